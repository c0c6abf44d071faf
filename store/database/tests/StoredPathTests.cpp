/*
 * Pins down the text in which paths and dates are stored: StoredPath turns a location into plain
 * path text and back, and StoreDate does the same for a moment in time. The tests compare exact
 * texts and values, so a change in what either writes shows up here. The cases held in tables add
 * a text of their row to the failure message, which tells the rows apart.
 */
#include "StoreDate.h"
#include "StoredPath.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(StoredPath, encodesThePlainPathAndReadsBothForms)
{
    const QString path = QStringLiteral("/Volumes/Archive/Scans/Roll 3/frame 01.tif");
    EXPECT_EQ(StoredPath::encode(path), path);
    EXPECT_EQ(StoredPath::decode(path), path);
    // "%203" reads as the escape "%20" followed by the digit 3, so this URL and the plain path
    // above name the same "Roll 3".
    EXPECT_EQ(StoredPath::decode(QStringLiteral("file:///Volumes/Archive/Scans/Roll%203/frame%2001.tif")), path);
    // The same file always gives the same text.
    EXPECT_EQ(StoredPath::encode(QStringLiteral("/Volumes//Archive/./Scans/x/../Roll 3/frame 01.tif")), path);
    // A folder keeps its final slash.
    EXPECT_EQ(StoredPath::encode(QStringLiteral("/Volumes/Archive/Scans/Roll 3/")),
              QStringLiteral("/Volumes/Archive/Scans/Roll 3/"));
    EXPECT_EQ(StoredPath::decode(QStringLiteral("/Volumes/Archive/Scans/Roll 3/")),
              QStringLiteral("/Volumes/Archive/Scans/Roll 3/"));
    // The expected text is worked out at run time, because a relative path is completed from the
    // current directory of the process.
    EXPECT_EQ(StoredPath::encode(QStringLiteral("relative/a.tif")), QDir::current().absoluteFilePath(QStringLiteral("relative/a.tif")));
    // A file URL that is not a valid local URL names no location.
    EXPECT_FALSE(StoredPath::decode(QStringLiteral("file://remote-host/a.tif")).has_value());
}

TEST(StoredPath, fileNameRules)
{
    // Only the last dot splits a name: "frame.01.tif" keeps "frame.01". A leading dot starts no
    // extension, so ".hidden" stays whole. A folder's final slash is ignored, and its name is
    // split like a file's.
    const struct {
        const char* path;
        const char* last;
        const char* withoutExtension;
    } cases[] = {
        {"/Scans/Roll 7/frame.01.tif", "frame.01.tif", "frame.01"},
        {"/a/IMG_0042.tif", "IMG_0042.tif", "IMG_0042"},
        {"/a/scan.final.jpg", "scan.final.jpg", "scan.final"},
        {"/a/noext", "noext", "noext"},
        {"/a/.hidden", ".hidden", ".hidden"},
        {"/Scans/Summer.2019/", "Summer.2019", "Summer"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(StoredPath::lastPathComponent(path), QString::fromUtf8(c.last)) << c.path;
        EXPECT_EQ(StoredPath::fileNameWithoutExtension(path), QString::fromUtf8(c.withoutExtension)) << c.path;
    }
}

TEST(StoreDate, writesOneFormAndReadsTheShorterOnes)
{
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC);
    EXPECT_EQ(StoreDate::toText(date), QStringLiteral("2024-05-01 10:00:00.250"));
    // The same moment two hours ahead shows 12:00 on its own clock. The text carries no offset, so
    // it must still say 10:00, the time in UTC.
    EXPECT_EQ(StoreDate::toText(date.toOffsetFromUtc(7200)), QStringLiteral("2024-05-01 10:00:00.250"));
    // Every field its full width, at both ends of each and past four-digit years.
    const struct {
        QDateTime date;
        const char* text;
    } written[] = {
        {QDateTime(QDate(5, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), "0005-01-02 03:04:05.006"},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), "1970-01-01 00:00:00.000"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), "9999-12-31 23:59:59.999"},
        {QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10, 11), Qt::UTC), "12345-06-07 08:09:10.011"},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC), "-044-03-15 12:00:00.000"},
    };
    // Four characters is the least width of a year, not the greatest: 12345 takes five. A minus
    // sign counts towards the four, which is why the year -44 gives "-044".
    for (const auto& [when, text] : written)
        EXPECT_EQ(StoreDate::toText(when), QString::fromLatin1(text)) << text;
    EXPECT_EQ(StoreDate::fromText(u"2024-05-01 10:00:00.250"), date);
    EXPECT_EQ(StoreDate::fromText(u"2024-05-01"), QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(StoreDate::fromText(u"2024-05-01 10:00"), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(StoreDate::fromText(u"2024-05-01 10:00:07"), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 7), Qt::UTC));
    // Month 13 has the right shape but names no day. It must give nothing instead of running over
    // into the next year.
    EXPECT_FALSE(StoreDate::fromText(u"2024-13-01").has_value());
    EXPECT_FALSE(StoreDate::fromText(u"yesterday").has_value());
    // 86400 seconds are one whole day after the start of 1970, and the half second becomes 500 ms.
    EXPECT_EQ(StoreDate::fromSeconds(86400.5), QDateTime(QDate(1970, 1, 2), QTime(0, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(StoreDate::fromDocumentText(StoreDate::toDocumentText(date)), date);
}

} // namespace
