// Another program holds the catalogue's write lock (an inspection or backup
// tool's `BEGIN IMMEDIATE`) while scans arrive in a watched roll: the
// arrivals wait and are stored, in order, once the lock is released, and
// the user, who changed nothing, is told of no failed change.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "FilmPhoto.h"
#include "FolderChecks.h"
#include "RollManager.h"
#include "StoreLogCapture.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString coordinatorLog = u"RollkeepCore.StorageCoordinator"_s;

void writeImage(const QString& path)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "JPEG")) << qPrintable(path);
}

TEST(CatalogueRefusalTest, ScansArrivingWhileAnotherProgramHoldsTheCatalogueAreStoredOnceItIsReleased)
{
    StoreLogCapture log;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString catalogue = folder.filePath(u"Rollkeep.db"_s);
    const QString scans = folder.filePath(u"Roll"_s);
    ASSERT_TRUE(QDir().mkpath(scans));
    for (int frame = 1; frame <= 3; ++frame)
        writeImage(scans + u"/f_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')));
    RollManager manager(catalogue);
    FolderChecks checks(manager);
    const qint64 roll = *await(manager.addRoll(scans, FileSource::filmScanner)).id;
    ASSERT_TRUE(checks.waitFor(roll));
    QSignalSpy failed(&manager.dbQueue(), &DatabaseQueue::writeFailed);
    const auto names = [&] {
        QStringList found;
        for (const FilmPhoto& photo : manager.dbQueue().read([&](Database& db) {
                 return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ? ORDER BY \"t\".\"id\""_s, {roll});
             }))
            found.append(photo.filename);
        return found;
    };
    const QString refused = u"The catalogue cannot take the changes of Roll for now"_s;

    {
        Database other(catalogue, false);
        other.execute(u"BEGIN IMMEDIATE"_s);
        writeImage(scans + u"/f_04.jpg"_s);
        ASSERT_TRUE(eventually([&] { return log.mentions(coordinatorLog, refused); }))
            << qPrintable(log.lines(coordinatorLog).join(u'\n'));
        writeImage(scans + u"/f_05.jpg"_s);

        // A write now would leave f_04 and f_05 out: the roll says it may
        // lag behind, and bringing it in step names them.
        EXPECT_TRUE(manager.mayLagBehind(roll));
        QStringList outside = await(manager.bringInStep(roll));
        outside.sort();
        EXPECT_EQ(outside, (QStringList{scans + u"/f_04.jpg"_s, scans + u"/f_05.jpg"_s}));
        other.execute(u"COMMIT"_s);
    }

    ASSERT_TRUE(eventually([&] { return names().size() == 5; })) << qPrintable(names().join(u", "_s));
    // Stored in the order they came.
    EXPECT_EQ(names(), (QStringList{u"f_01"_s, u"f_02"_s, u"f_03"_s, u"f_04"_s, u"f_05"_s}));
    EXPECT_FALSE(manager.mayLagBehind(roll));
    EXPECT_TRUE(await(manager.bringInStep(roll)).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.size(), 0) << "the user was told of a failed change";
}

} // namespace
