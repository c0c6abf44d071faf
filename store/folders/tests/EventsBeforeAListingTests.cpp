// A listing of a roll's folder and the events queued before it: once the
// listing has decided where every file went, the renames that led there are
// never applied again over it. Each picture is told by its contents (its
// width), so a value found on another picture shows.
#include "BusyQueue.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FileSystemStream.h"
#include "FilmPhoto.h"
#include "FolderChecks.h"
#include "RollManager.h"
#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Volume { ext4, tmpfs, exfat };

class EventsBeforeAListingTest : public ::testing::TestWithParam<Volume> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QDir base(folder.path());
        switch (GetParam()) {
        case Volume::ext4:
            scans = folder.filePath(u"Roll"_s);
            break;
        case Volume::tmpfs:
            tmpfs = std::make_unique<SmallTmpfs>(folder.filePath(u"Tmpfs"_s), 16 * 1024 * 1024);
            if (!tmpfs->isMounted())
                GTEST_SKIP() << qPrintable(tmpfs->reason());
            scans = tmpfs->path() + u"/Roll"_s;
            break;
        case Volume::exfat:
            exfat = ExfatVolume::stickIn(base);
            if (!exfat->isMounted())
                GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(exfat->reason());
            scans = exfat->path() + u"/Roll"_s;
            break;
        }
        ASSERT_TRUE(QDir().mkpath(scans));
        manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s));
    }

    void TearDown() override
    {
        manager.reset();
        exfat.reset();
        tmpfs.reset();
    }

    DatabaseQueue& queue() { return manager->dbQueue(); }

    // A picture of its own width, which names it.
    void writeScan(const QString& name, int width)
    {
        QImage image(width, 24, QImage::Format_RGB32);
        image.fill(QColor(width, 120, 200));
        ASSERT_TRUE(image.save(scans + u'/' + name, "PNG"));
    }

    static int widthOf(const QString& path) { return QImage(path).width(); }

    // Each photo's aperture by the width of the picture at its name.
    QMap<int, double> aperturesByPicture()
    {
        QMap<int, double> found;
        for (const FilmPhoto& photo : queue().read([&](Database& db) {
                 return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ?"_s, {roll});
             })) {
            if (!QFileInfo(photo.url).fileName().startsWith(u"zz"))
                found.insert(widthOf(photo.url), photo.aperture.value_or(0));
        }
        return found;
    }

    // Changes are handled in order: once a scan written last has its photo,
    // every change before it is handled.
    void settle()
    {
        writeScan(u"zz_marker.png"_s, 300);
        ASSERT_TRUE(eventually([&] {
            return queue().read([&](Database& db) {
                return db.scalar(u"SELECT count(*) FROM filmPhoto WHERE filmRollId = ? AND filename = 'zz_marker'"_s,
                           {roll}).toInt() == 1;
            });
        })) << "the watch fell silent";
    }

    // A watched roll of `frames` scans p0 … pN, each with an aperture of
    // its own, once its watch has read the folder: the apertures by picture.
    QMap<int, double> rollWithValues(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            writeScan(u"p%1.png"_s.arg(frame), 40 + 8 * frame);
        FolderChecks checks(*manager);
        roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
        EXPECT_TRUE(checks.waitFor(roll));
        queue().write([&](Database& db) {
            for (int frame = 0; frame < frames; ++frame) {
                db.execute(u"UPDATE filmPhoto SET aperture = ? WHERE filmRollId = ? AND filename = ?"_s,
                    {2.0 + frame, roll, u"p%1"_s.arg(frame)});
            }
        });
        const QMap<int, double> given = aperturesByPicture();
        EXPECT_EQ(given.size(), frames);
        return given;
    }

    // With the catalogue held busy, `start` begins a reading of the folder
    // (which waits for the catalogue), and p0, p1 and p2 are rotated through
    // a temporary name as `mv` does it. The catalogue is let go once every
    // rename is in the watch's queue; returns once the reading and every
    // change after it are handled.
    void rotateWhileHeld(const std::function<void()>& start)
    {
        FolderChecks checks(*manager);
        const auto at = [&](const QString& name) { return scans + u'/' + name; };
        // Told on the watch's own thread, while this one waits.
        std::atomic<bool> lastRenameSeen = false;
        const QString lastName = at(u"p1.png"_s);
        const QMetaObject::Connection seeing = QObject::connect(manager.get(), &RollManager::fileChangedOnDisk,
            [&lastRenameSeen, lastName](const QString& path) {
                if (path == lastName)
                    lastRenameSeen = true;
            });
        const auto stopSeeing = qScopeGuard([&seeing] { QObject::disconnect(seeing); });
        {
            BusyQueue busy(queue());
            start();
            ASSERT_TRUE(rename(at(u"p0.png"_s), at(u"rot.tmp"_s)));
            ASSERT_TRUE(rename(at(u"p2.png"_s), at(u"p0.png"_s)));
            ASSERT_TRUE(rename(at(u"p1.png"_s), at(u"p2.png"_s)));
            ASSERT_TRUE(rename(at(u"rot.tmp"_s), at(u"p1.png"_s)));
            ASSERT_TRUE(eventually([&] { return lastRenameSeen.load(); }));
            ASSERT_TRUE(busy.release());
        }
        ASSERT_TRUE(checks.waitFor(roll));
        settle();
    }

    static bool rename(const QString& from, const QString& to)
    {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }

    QTemporaryDir folder;
    std::unique_ptr<SmallTmpfs> tmpfs;
    std::unique_ptr<ExfatVolume> exfat;
    QString scans;
    std::unique_ptr<RollManager> manager;
    qint64 roll = 0;
};

// Five scans with values; as their roll's watch starts, three of them are
// rotated through a temporary name. The catch-up is held behind the
// catalogue until every rename is queued, so it lists the folder after the
// rotation: each value stays on its own picture.
TEST_P(EventsBeforeAListingTest, ARotationQueuedBeforeTheCatchUpIsNotAppliedAgainAfterIt)
{
    const QMap<int, double> given = rollWithValues(5);
    // The watch starts anew, as at every start; its catch-up reads the
    // catalogue first, which waits.
    rotateWhileHeld([&] { manager->addStorageCoordinator(roll, scans); });
    EXPECT_EQ(aperturesByPicture(), given);
}

// Events lost, then a rotation queued while the rescan that follows waits
// behind the catalogue: the rescan lists the folder after the rotation,
// which is not applied again after it.
TEST_P(EventsBeforeAListingTest, ARotationQueuedBeforeARescanIsNotAppliedAgainAfterIt)
{
    const QMap<int, double> given = rollWithValues(3);
    rotateWhileHeld([] { FileSystemStream::injectQueueOverflowForTesting(); });
    EXPECT_EQ(aperturesByPicture(), given);
}

INSTANTIATE_TEST_SUITE_P(Volumes, EventsBeforeAListingTest,
    ::testing::Values(Volume::ext4, Volume::tmpfs, Volume::exfat), [](const auto& volume) {
        switch (volume.param) {
        case Volume::ext4:
            return "ext4";
        case Volume::tmpfs:
            return "tmpfs";
        case Volume::exfat:
            return "exFAT";
        }
        return "";
    });

} // namespace
