// A roll's folder renamed within its parent: what the catalogue holds of
// it follows, on a real catalogue file.
#include "DepartedPhotos.h"
#include "ObservedCatalogueFixture.h"
#include "RollFolderChanges.h"
#include "RollFolderMove.h"
#include "SqlStatement.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class RollFolderMoveTest : public ObservedCatalogueFixture {
protected:
    qint64 photoAt(qint64 roll, const QString& path)
    {
        return write([&](Database& db) { return inserted(db, FilmPhoto::fromFilePath(path, roll)); });
    }

    QStringList urlsOf(qint64 roll, const QString& table = u"filmPhoto"_s)
    {
        return read([&](Database& db) {
            QStringList urls;
            db.forEachRow(u"SELECT url FROM \"%1\" WHERE filmRollId = ? ORDER BY url"_s.arg(table), {roll},
                [&](const SqlStatement& row) { urls.append(row.requiredText(0)); });
            return urls;
        });
    }

    FilmRoll roll(qint64 id)
    {
        return *read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    }
};

// The roll, a roll whose folder lies inside its folder, a collection's photo
// of one of its scans and the values kept for a scan that left all follow;
// a roll on a folder whose name only begins alike stays where it is.
TEST_F(RollFolderMoveTest, ARenamedFolderTakesItsRollNestedRollsCollectionsAndKeptValuesAlong)
{
    const qint64 outer = addRoll(u"Roll 12"_s, u"/scans/Roll 12/"_s);
    const qint64 nested = addRoll(QString(), u"/scans/Roll 12/B"_s);
    const qint64 alike = addRoll(u"Roll 120"_s, u"/scans/Roll 120/"_s);
    const qint64 picks = addRoll(u"Picks"_s);
    photoAt(outer, u"/scans/Roll 12/a.jpg"_s);
    const qint64 leaving = photoAt(outer, u"/scans/Roll 12/b.jpg"_s);
    photoAt(nested, u"/scans/Roll 12/B/x.jpg"_s);
    photoAt(alike, u"/scans/Roll 120/z.jpg"_s);
    photoAt(picks, u"/scans/Roll 12/a.jpg"_s);
    write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 5.6 WHERE id = ?"_s, {leaving}); });
    write([&](Database& db) { return RollFolderChanges::filesLeft(db, outer, {u"/scans/Roll 12/b.jpg"_s}); });

    const QList<RollFolderMove::MovedRoll> moved = write(
        [&](Database& db) { return RollFolderMove::follow(db, u"/scans/Roll 12"_s, u"/scans/Roll 12 Italy"_s); });

    ASSERT_EQ(moved.size(), 2);
    QList<std::pair<qint64, QString>> rolls;
    for (const RollFolderMove::MovedRoll& roll : moved)
        rolls.append({roll.roll, roll.folder});
    std::sort(rolls.begin(), rolls.end());
    EXPECT_EQ(rolls, (QList<std::pair<qint64, QString>>{{outer, u"/scans/Roll 12 Italy/"_s},
                         {nested, u"/scans/Roll 12 Italy/B"_s}}));
    EXPECT_EQ(roll(outer).name, u"Roll 12 Italy"_s);
    EXPECT_EQ(roll(nested).name, u"B"_s);
    EXPECT_EQ(roll(alike).directoryURL, u"/scans/Roll 120/"_s);
    EXPECT_EQ(urlsOf(outer), QStringList{u"/scans/Roll 12 Italy/a.jpg"_s});
    EXPECT_EQ(urlsOf(outer, u"departedPhoto"_s), QStringList{u"/scans/Roll 12 Italy/b.jpg"_s});
    EXPECT_EQ(urlsOf(nested), QStringList{u"/scans/Roll 12 Italy/B/x.jpg"_s});
    EXPECT_EQ(urlsOf(alike), QStringList{u"/scans/Roll 120/z.jpg"_s});
    EXPECT_EQ(urlsOf(picks), QStringList{u"/scans/Roll 12 Italy/a.jpg"_s});

    // Renamed once more, a roll the user named keeps its name.
    write([&](Database& db) { db.execute(u"UPDATE filmRoll SET name = 'Holiday' WHERE id = ?"_s, {outer}); });
    write([&](Database& db) { return RollFolderMove::follow(db, u"/scans/Roll 12 Italy"_s, u"/scans/Rome"_s); });
    EXPECT_EQ(roll(outer).name, u"Holiday"_s);
    EXPECT_EQ(roll(outer).directoryURL, u"/scans/Rome/"_s);
    EXPECT_EQ(roll(nested).directoryURL, u"/scans/Rome/B"_s);

    // The scan that left comes back under the new name with its values.
    write([&](Database& db) { return RollFolderChanges::fileArrived(db, outer, u"/scans/Rome/b.jpg"_s); });
    EXPECT_EQ(read([&](Database& db) {
        return db.scalar(u"SELECT aperture FROM filmPhoto WHERE id = ?"_s, {leaving}).toDouble();
    }), 5.6);
}

} // namespace
