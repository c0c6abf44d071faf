// Random sequences of what users do to a roll's scans: renames, swaps and
// rotations through temporary names, a scan renamed over another, an older
// copy restored from a backup (as rsync or as cp -p copies), a scan deleted
// and a new one saved (which takes its freed inode), on the work disk, a
// tmpfs and an exFAT stick, while Rollkeep watches and while it is closed.
// Each picture is told by what the file holds. After each sequence, every value the user gave is on
// its own picture or kept, never on another picture and never dropped.
//
// A fixed seed; ROLLKEEP_RANDOM_FOLDER_RUNS sets the number of sequences of
// each volume and way (8 by default), ROLLKEEP_RANDOM_FOLDER_SEED the first.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FilmPhoto.h"
#include "FolderChecks.h"
#include "LookAlikeScans.h"
#include "RollManager.h"
#include "SmallTmpfs.h"
#include "SqlStatement.h"
#include "WatchMarker.h"
#include "StoredPath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 batchTime = 1714557600;

enum class Volume { workDisk, tmpfs, exfat };

struct Leg {
    Volume volume;
    bool live;
};

std::string legName(const ::testing::TestParamInfo<Leg>& info)
{
    const char* const volumes[] = {"WorkDisk", "Tmpfs", "Exfat"};
    return std::string(volumes[int(info.param.volume)]) + (info.param.live ? "Watched" : "Closed");
}

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

class RandomFolderSequences : public ::testing::TestWithParam<Leg> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        switch (GetParam().volume) {
        case Volume::workDisk:
            base = folder.filePath(u"disk"_s);
            QDir().mkpath(base);
            break;
        case Volume::tmpfs:
            tmpfs = std::make_unique<SmallTmpfs>(folder.filePath(u"tmpfs"_s), 64 * 1024 * 1024);
            if (!tmpfs->isMounted())
                GTEST_SKIP() << qPrintable(tmpfs->reason());
            base = tmpfs->path();
            break;
        case Volume::exfat:
            stick = std::make_unique<ExfatVolume>(
                folder.filePath(u"Stick"_s), folder.filePath(u"stick.img"_s), 64 * 1024 * 1024);
            if (!stick->isMounted())
                GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(stick->reason());
            base = stick->path();
            break;
        }
    }

    void TearDown() override
    {
        manager.reset();
        stick.reset();
        tmpfs.reset();
    }

    void open(const QString& catalogue) { manager = std::make_unique<RollManager>(catalogue); }
    DatabaseQueue& queue() { return manager->dbQueue(); }

    QString path(const QString& name) const { return scans + u'/' + name; }
    QStringList files() const { return QDir(scans).entryList({u"*.tif"_s}, QDir::Files, QDir::Name); }

    bool rename(const QString& from, const QString& to)
    {
        log.append(u"mv %1 %2"_s.arg(from, to));
        return std::rename(QFile::encodeName(path(from)).constData(), QFile::encodeName(path(to)).constData()) == 0;
    }

    // Every change made so far is handled (WatchMarker).
    void settle() { ASSERT_TRUE(markerSeen(queue(), roll, scans, ++markers)) << "the watch fell silent"; }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    QString freshName() { return u"n%1.tif"_s.arg(++names); }

    // One random step on the folder.
    void step()
    {
        QStringList present = files();
        if (present.isEmpty())
            present.append(QString());
        const QString first = present[pick(present.size())];
        const int kind = int(pick(6));
        if (first.isEmpty() || kind == 4) {
            // An older copy restored, to a new name or over a scan, as
            // rsync does (made whole under a hidden name) or as cp -p does
            // (written under its name, its time set afterwards).
            const int picture = 1 + int(pick(pictures));
            const QString target = pick(2) == 0 || first.isEmpty() ? freshName() : first;
            const bool inPlace = pick(2) == 0;
            log.append(u"restore picture %1 as %2%3"_s.arg(picture).arg(target, inPlace ? u" in place"_s : QString()));
            rewriting(target, picture);
            const QString original = backup + u"/p%1.tif"_s.arg(picture);
            ASSERT_TRUE(inPlace ? LookAlikeScans::copyInPlaceKeepingTime(original, path(target))
                                : LookAlikeScans::copyKeepingTime(original, path(target)));
            return;
        }
        present.removeOne(first);
        switch (kind) {
        case 0:
            ASSERT_TRUE(rename(first, freshName()));
            break;
        case 1:
            if (present.isEmpty())
                return;
            {
                const QString second = present[pick(present.size())];
                ASSERT_TRUE(rename(first, u"swap.tmp"_s));
                ASSERT_TRUE(rename(second, first));
                ASSERT_TRUE(rename(u"swap.tmp"_s, second));
            }
            break;
        case 2:
            if (present.size() < 2)
                return;
            {
                const QString second = present.takeAt(pick(present.size()));
                const QString third = present[pick(present.size())];
                ASSERT_TRUE(rename(first, u"rot.tmp"_s));
                ASSERT_TRUE(rename(third, first));
                ASSERT_TRUE(rename(second, third));
                ASSERT_TRUE(rename(u"rot.tmp"_s, second));
            }
            break;
        case 3:
            if (present.isEmpty())
                return;
            ASSERT_TRUE(rename(first, present[pick(present.size())]));
            break;
        case 5: {
            // Deleted, and a new scan saved, which takes the freed inode.
            const QString target = pick(2) == 0 ? first : freshName();
            const int picture = ++newPictures;
            log.append(u"rm %1; new picture %2 as %3"_s.arg(first).arg(picture).arg(target));
            rewriting(target, picture);
            ASSERT_TRUE(QFile::remove(path(first)));
            ASSERT_TRUE(LookAlikeScans::save(path(target), picture, timeOf(picture)));
            break;
        }
        }
    }

    // Another picture saved under a scan's name may be that scan saved
    // again (rescanned, retouched): where nothing tells otherwise, the
    // name's values go on with it.
    void rewriting(const QString& name, int picture)
    {
        if (const int before = LookAlikeScans::shownBy(path(name)); before != 0 && before != picture)
            savedOver.insert({picture, before});
    }

    // Whether the value of picture `value` may be on a file showing `shown`:
    // its own, one saved over its name, or a new picture where the value's
    // own is nowhere in the folder (a name keeps its values where nothing
    // tells that the file under it is not its scan saved again).
    bool mayCarry(int shown, int value, const QSet<int>& shownNow) const
    {
        if (shown > firstNewPicture && !shownNow.contains(value))
            return true;
        QSet<int> reached{shown};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [later, earlier] : savedOver) {
                if (reached.contains(later) && !reached.contains(earlier)) {
                    reached.insert(earlier);
                    grew = true;
                }
            }
        }
        return reached.contains(value);
    }

    static constexpr int firstNewPicture = 100;

    qint64 timeOf(int picture) const { return lookAlike ? batchTime : batchTime + 60 * picture; }

    // The rule, on what the catalogue holds and what the files show.
    void check()
    {
        struct Photo {
            QString url;
            std::optional<double> aperture;
        };
        QList<Photo> photos;
        QList<double> kept;
        queue().read([&](Database& db) {
            db.forEachRow(u"SELECT url, aperture FROM filmPhoto WHERE filmRollId = ?"_s, {roll}, [&](const SqlStatement& row) {
                photos.append({row.requiredText(0), row.value(1).isNull() ? std::nullopt : std::optional(row.value(1).toDouble())});
            });
            db.forEachRow(u"SELECT aperture FROM departedPhoto WHERE filmRollId = ? AND aperture IS NOT NULL"_s, {roll},
                [&](const SqlStatement& row) { kept.append(row.value(0).toDouble()); });
        });
        QList<double> found = kept;
        QSet<int> shownNow;
        for (const QString& name : files())
            shownNow.insert(LookAlikeScans::shownBy(path(name)));
        QStringList listed;
        for (const Photo& photo : std::as_const(photos)) {
            const QString name = QFileInfo(photo.url).fileName();
            if (name.startsWith(u"zz_marker"))
                continue;
            listed.append(name);
            if (!photo.aperture)
                continue;
            found.append(*photo.aperture);
            const int shown = LookAlikeScans::shownBy(path(name));
            EXPECT_TRUE(mayCarry(shown, int(*photo.aperture), shownNow)) << "picture " << *photo.aperture << "'s value is on " << qPrintable(name)
                                                   << ", which shows picture " << shown;
        }
        listed.sort();
        EXPECT_EQ(listed, files()) << "the roll is not in step with its folder";
        for (int picture = 1; picture <= pictures; ++picture)
            EXPECT_TRUE(found.contains(double(picture))) << "picture " << picture << "'s value is dropped";
    }

    void runSequence(quint32 seed)
    {
        random.seed(seed);
        log.clear();
        names = 0;
        markers = 0;
        savedOver.clear();
        scans = base + u"/roll_%1"_s.arg(seed);
        backup = base + u"/backup_%1"_s.arg(seed);
        ASSERT_TRUE(QDir().mkpath(scans));
        ASSERT_TRUE(QDir().mkpath(backup));
        pictures = 3 + int(pick(3));
        newPictures = firstNewPicture;
        lookAlike = pick(3) != 0;
        for (int picture = 1; picture <= pictures; ++picture) {
            const QString name = u"p%1.tif"_s.arg(picture);
            ASSERT_TRUE(LookAlikeScans::save(path(name), picture, timeOf(picture)));
            ASSERT_TRUE(LookAlikeScans::copyKeepingTime(path(name), backup + u'/' + name));
        }
        const QString catalogue = folder.filePath(u"catalogue_%1.db"_s.arg(seed));
        open(catalogue);
        FolderChecks checks(*manager);
        roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
        // The watch has read the folder once before anything changes in it:
        // events older than the listing of a watch's start are another
        // matter than what a file is.
        ASSERT_TRUE(checks.waitFor(roll));
        queue().write([&](Database& db) {
            for (int picture = 1; picture <= pictures; ++picture)
                db.execute(u"UPDATE filmPhoto SET aperture = ? WHERE filmRollId = ? AND filename = ?"_s,
                    {double(picture), roll, u"p%1"_s.arg(picture)});
        });
        const bool live = GetParam().live;
        if (!live)
            manager.reset();
        const int steps = 2 + int(pick(5));
        for (int count = 0; count < steps; ++count) {
            step();
            if (HasFatalFailure())
                return;
            if (live && pick(2) == 0)
                settle();
        }
        if (!live) {
            if (stick) {
                stick->unmount();
                stick->mount();
                ASSERT_TRUE(stick->isMounted()) << qPrintable(stick->reason());
            }
            open(catalogue);
        }
        settle();
        check();
        manager.reset();
        QDir(scans).removeRecursively();
        QDir(backup).removeRecursively();
        QFile::remove(catalogue);
    }

    QTemporaryDir folder;
    std::unique_ptr<SmallTmpfs> tmpfs;
    std::unique_ptr<ExfatVolume> stick;
    std::unique_ptr<RollManager> manager;
    QString base;
    QString scans;
    QString backup;
    qint64 roll = 0;
    std::mt19937 random;
    QStringList log;
    QSet<std::pair<int, int>> savedOver; // a picture saved over a name, and the one it held
    int names = 0;
    int markers = 0;
    int pictures = 0;
    int newPictures = 0;
    bool lookAlike = true;
};

TEST_P(RandomFolderSequences, EveryValueStaysOnItsPictureOrKept)
{
    const int runs = fromEnvironment("ROLLKEEP_RANDOM_FOLDER_RUNS", 8);
    const quint32 first = quint32(fromEnvironment("ROLLKEEP_RANDOM_FOLDER_SEED", 5300));
    for (int run = 0; run < runs; ++run) {
        const quint32 seed = first + quint32(run);
        SCOPED_TRACE(u"seed %1"_s.arg(seed).toStdString());
        runSequence(seed);
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << ", " << (lookAlike ? "look-alikes" : "times of their own") << ": "
                          << qPrintable(log.join(u"; "_s));
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, RandomFolderSequences,
    ::testing::Values(Leg{Volume::workDisk, false}, Leg{Volume::workDisk, true}, Leg{Volume::tmpfs, false},
        Leg{Volume::tmpfs, true}, Leg{Volume::exfat, false}, Leg{Volume::exfat, true}),
    legName);

} // namespace
