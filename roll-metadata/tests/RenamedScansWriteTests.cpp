// Scans renamed while Rollkeep is closed, or renumbered through temporary
// names while it watches, renamed over one another, or deleted and restored
// from a copy, on real JPEG and TIFF scans: each photo follows its file, and
// the next write puts each photo's own values into its own picture.
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FilmRollWriterFixture.h"
#include "RollManager.h"
#include "StoredPath.h"

#include <QMap>

#include <functional>

#include <cstdio>
#include <utime.h>

namespace {

// The pictures are told apart by their colours, and the JPEG ones also by
// their widths: frame N is 60 + N wide. Uncompressed TIFFs of one width are
// of one size, as a card batch or a lab's scans often are.
int widthOf(int frame)
{
    return 60 + frame;
}
constexpr int oneWidth = 64;

QRgb colourOf(int frame)
{
    return qRgb(25 * frame, 255 - 25 * frame, 128);
}

// The frame whose colour the picture in the file shows.
int frameShownBy(const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return 0;
    const QRgb shown = image.pixel(image.width() / 2, image.height() / 2);
    int nearest = 0;
    int distance = 3 * 256;
    for (int frame = 1; frame <= 8; ++frame) {
        const QRgb colour = colourOf(frame);
        const int apart = std::abs(qRed(shown) - qRed(colour)) + std::abs(qGreen(shown) - qGreen(colour))
            + std::abs(qBlue(shown) - qBlue(colour));
        if (apart < distance) {
            distance = apart;
            nearest = frame;
        }
    }
    return nearest;
}

// Each frame's own aperture; the roll's is f/8.
double apertureOf(int frame)
{
    static const double apertures[] = {1.4, 2.0, 2.8, 4.0, 5.6, 11.0, 16.0, 22.0};
    return apertures[frame - 1];
}

bool isTiff(const QString& name)
{
    return name.endsWith(u".tif"_s);
}

class RenamedScansTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void open() { manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s)); }
    DatabaseQueue& queue() const { return manager->dbQueue(); }

    // A roll of `count` frames named by `name`, each with its own aperture
    // on a roll of f/8 and frame 2 with a pinned date.
    void makeRoll(int count, const std::function<QString(int)>& name, const QString& in = {})
    {
        scans = in.isEmpty() ? folder.filePath(u"Scans"_s) : in;
        ASSERT_TRUE(QDir().mkpath(scans));
        for (int frame = 1; frame <= count; ++frame) {
            const QString path = scans + u'/' + name(frame);
            QImage image(isTiff(path) ? oneWidth : widthOf(frame), 40, QImage::Format_RGB32);
            image.fill(colourOf(frame));
            ASSERT_TRUE(image.save(path, isTiff(path) ? "TIFF" : "JPEG"));
            // The TIFFs saved in one second, as a scanner's batch; the
            // JPEGs a minute apart, as a camera takes them.
            const time_t saved = 1714557600 + (isTiff(path) ? 0 : 60 * frame);
            const struct utimbuf times{saved, saved};
            ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
        }
        open();
        roll = *awaitFuture(manager->addRoll(scans, FileSource::filmScanner)).id;
        queue().write([&](Database& db) {
            db.execute(u"UPDATE filmRoll SET aperture = 8, captureDate = ?, dateAdvance = 900 WHERE id = ?"_s,
                {QDateTime(QDate(2024, 5, 1), QTime(14, 0), Qt::UTC), roll});
            for (int frame = 1; frame <= count; ++frame) {
                db.execute(u"UPDATE filmPhoto SET aperture = ? WHERE filmRollId = ? AND filename = ?"_s,
                    {apertureOf(frame), roll, StoredPath::deletingPathExtension(name(frame))});
            }
            db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filmRollId = ? AND filename = ?"_s,
                {pinned, roll, StoredPath::deletingPathExtension(name(2))});
            FilmRoll::advanced({roll}, db);
        });
        for (int frame = 1; frame <= count; ++frame)
            idOfFrame.insert(frame, photoAt(name(frame)).id.value_or(-1));
    }

    FilmPhoto photoAt(const QString& name)
    {
        const QList<FilmPhoto> found = queue().read([&](Database& db) {
            return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ? AND \"t\".\"url\" = ?"_s,
                {roll, scans + u'/' + name});
        });
        return found.value(0);
    }

    QStringList names()
    {
        QStringList found;
        for (const FilmPhoto& photo : queue().read([&](Database& db) { return FilmRoll::fetchOne(db, roll)->images(db); }))
            found.append(QFileInfo(photo.url).fileName());
        found.sort();
        return found;
    }

    // Changes are handled in order: once a marker written last has its
    // photo, every rename before it has been handled.
    void settle()
    {
        const QString marker = u"zz_marker_%1.jpg"_s.arg(++markers);
        QImage(8, 8, QImage::Format_RGB32).save(scans + u'/' + marker, "JPEG");
        ASSERT_TRUE(eventually([&] { return photoAt(marker).id.has_value(); })) << "the watch fell silent";
        ASSERT_TRUE(QFile::remove(scans + u'/' + marker));
        ASSERT_TRUE(eventually([&] { return !photoAt(marker).id; }));
    }

    // The file `name` holds frame `frame`'s picture, its photo is that
    // frame's photo with its values, and once written, the file holds them.
    void expectFrameAt(const QString& name, int frame)
    {
        SCOPED_TRACE(qPrintable(u"%1 holds frame %2"_s.arg(name).arg(frame)));
        const FilmPhoto photo = photoAt(name);
        EXPECT_EQ(photo.id, idOfFrame.value(frame));
        EXPECT_EQ(photo.aperture, apertureOf(frame));
        EXPECT_EQ(photo.datePinned, frame == 2);
        if (frame == 2) {
            EXPECT_EQ(photo.captureDate, pinned);
        }
        const QJsonObject written = readBack(scans + u'/' + name);
        EXPECT_EQ(frameShownBy(scans + u'/' + name), frame);
        if (!isTiff(name)) {
            EXPECT_EQ(number(written[u"File:ImageWidth"_s]), widthOf(frame));
        }
        if (writtenOnce) {
            EXPECT_DOUBLE_EQ(number(written[u"EXIF:FNumber"_s]), apertureOf(frame));
            if (frame == 2) {
                EXPECT_EQ(written[u"EXIF:DateTimeOriginal"_s].toString(), exifDate(pinned));
            }
        }
    }

    void write()
    {
        FilmRollWriter writer(roll);
        ASSERT_NO_THROW(awaitFuture(writer.writeMetadata(queue())));
        writtenOnce = true;
    }

    static void rename(const QString& folderPath, const QString& from, const QString& to)
    {
        ASSERT_TRUE(QFile::rename(folderPath + u'/' + from, folderPath + u'/' + to)) << qPrintable(from);
    }

    const QDateTime pinned{QDate(2024, 6, 15), QTime(18, 30), Qt::UTC};
    QTemporaryDir folder;
    PrivateRuntimeFolder runtime;
    std::unique_ptr<RollManager> manager;
    QString scans;
    qint64 roll = 0;
    QMap<int, qint64> idOfFrame;
    int markers = 0;
    bool writtenOnce = false;
};

QString cameraName(int frame)
{
    return u"IMG_%1.jpg"_s.arg(frame, 4, 10, QLatin1Char('0'));
}

QString rollName(int frame)
{
    return u"Roll12_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0'));
}

// A file manager's batch rename while Rollkeep is closed, after a write
// gave every scan a new inode (exiftool writes through a copy): at the next
// start each photo is found under its file's new name with its values, and
// the next write puts them into the right pictures.
TEST_F(RenamedScansTest, ScansRenamedWhileClosedAfterAWriteKeepTheirValues)
{
    makeRoll(6, cameraName);
    write();
    manager.reset();
    for (int frame = 1; frame <= 6; ++frame)
        rename(scans, cameraName(frame), rollName(frame));

    open();
    QStringList expected;
    for (int frame = 1; frame <= 6; ++frame)
        expected.append(rollName(frame));
    ASSERT_TRUE(eventually([&] { return names() == expected; }));
    write();
    for (int frame = 1; frame <= 6; ++frame)
        expectFrameAt(rollName(frame), frame);
}

// A roll renumbered the other way round while watched, as bulk renamers do
// it: every frame to a temporary name first, then to its new number. The
// temporary names are scans' names, or names the roll ignores ("temp…").
TEST_F(RenamedScansTest, ARollRenumberedThroughTemporaryNamesKeepsEachValueOnItsPicture)
{
    const auto frameName = [](int frame) { return u"frame_%1.jpg"_s.arg(frame); };
    makeRoll(4, frameName);
    for (const QString& temporary : {u"tmp_rename_%1.jpg"_s, u"temp_%1.jpg"_s}) {
        SCOPED_TRACE(qPrintable(temporary));
        // Which frame each name holds now.
        QMap<int, int> frameAt;
        for (int number = 1; number <= 4; ++number)
            frameAt[number] = number;
        if (temporary.startsWith(u"temp"_s)) {
            for (int number = 1; number <= 4; ++number)
                frameAt[number] = 5 - number;
        }
        for (int number = 1; number <= 4; ++number)
            rename(scans, frameName(number), temporary.arg(number));
        for (int number = 1; number <= 4; ++number)
            rename(scans, temporary.arg(number), frameName(5 - number));
        settle();
        ASSERT_EQ(names(), (QStringList{frameName(1), frameName(2), frameName(3), frameName(4)}));
        for (int number = 1; number <= 4; ++number)
            expectFrameAt(frameName(5 - number), frameAt[number]);
    }
    write();
    // After both renumberings every frame is back under its first name.
    for (int number = 1; number <= 4; ++number)
        expectFrameAt(frameName(number), number);
}

// A swap through a temporary name (A to tmp, B to A, tmp to B), twice in a
// row, before the watch handles any of it.
TEST_F(RenamedScansTest, ASwapMovesEachValueWithItsPicture)
{
    makeRoll(3, rollName);
    const QString a = rollName(1);
    const QString b = rollName(3);
    rename(scans, a, u"swap.jpg"_s);
    rename(scans, b, a);
    rename(scans, u"swap.jpg"_s, b);
    settle();
    write();
    expectFrameAt(a, 3);
    expectFrameAt(b, 1);
    expectFrameAt(rollName(2), 2);
}

QString tiffName(int frame)
{
    return u"frame_%1.tif"_s.arg(frame, 2, 10, QLatin1Char('0'));
}

// As a user types it in a terminal (no shell: the arguments as they are).
void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(120000)) << qPrintable(program);
    ASSERT_EQ(process.exitCode(), 0) << qPrintable(program) << ": " << process.readAllStandardError().toStdString();
}

class RestoredRollTest : public RenamedScansTest {
protected:
    // Eight uncompressed TIFFs of one size and one time, each with its own
    // values, deleted while Rollkeep is closed and restored by `restore`
    // (from the copy `backup` into the empty `scans`): the freed inodes go
    // to the restored files in another order. Once the catch-up has
    // recorded what it found, each photo is still on its own picture, and a
    // write puts its own values there.
    void expectRestoredInPlace(const std::function<void(const QString& backup)>& restore)
    {
        makeRoll(8, tiffName);
        QSet<qint64> sizes;
        QMap<QString, qint64> inodeBefore;
        for (int frame = 1; frame <= 8; ++frame) {
            sizes.insert(QFileInfo(scans + u'/' + tiffName(frame)).size());
            inodeBefore.insert(tiffName(frame), inodeOf(tiffName(frame)));
        }
        ASSERT_EQ(sizes.size(), 1) << "the scans must be of one size";
        const QString backup = folder.filePath(u"Backup"_s);
        run(u"cp"_s, {u"-a"_s, scans, backup});
        manager.reset();
        run(u"rm"_s, {u"-rf"_s, scans});
        ASSERT_TRUE(QDir().mkpath(scans));
        restore(backup);
        int reused = 0;
        for (int frame = 1; frame <= 8; ++frame) {
            const qint64 inode = inodeOf(tiffName(frame));
            reused += inodeBefore.values().contains(inode) && inodeBefore.value(tiffName(frame)) != inode;
        }
        RecordProperty("inodesReusedByAnotherFrame", reused);

        open();
        ASSERT_TRUE(eventually([&] {
            for (int frame = 1; frame <= 8; ++frame) {
                if (recordedInode(tiffName(frame)) != inodeOf(tiffName(frame)))
                    return false;
            }
            return true;
        })) << "the catch-up never recorded the restored files";
        for (int frame = 1; frame <= 8; ++frame)
            expectFrameAt(tiffName(frame), frame);
        write();
        for (int frame = 1; frame <= 8; ++frame)
            expectFrameAt(tiffName(frame), frame);
    }

    qint64 inodeOf(const QString& name) const
    {
        struct stat status {};
        return ::stat(QFile::encodeName(scans + u'/' + name).constData(), &status) == 0 ? qint64(status.st_ino) : -1;
    }

    qint64 recordedInode(const QString& name)
    {
        return queue().read([&](Database& db) {
            return db
                .scalar(u"SELECT fileInode FROM filmPhoto WHERE filmRollId = ? AND url = ?"_s, {roll, scans + u'/' + name})
                .toLongLong();
        });
    }
};

TEST_F(RestoredRollTest, ARollRestoredWithRsyncKeepsEachValueOnItsPicture)
{
    expectRestoredInPlace([&](const QString& backup) { run(u"rsync"_s, {u"-a"_s, backup + u'/', scans + u'/'}); });
}

TEST_F(RestoredRollTest, ARollRestoredFileByFileInReverseOrderKeepsEachValueOnItsPicture)
{
    expectRestoredInPlace([&](const QString& backup) {
        for (int frame = 8; frame >= 1; --frame)
            run(u"cp"_s, {u"-p"_s, backup + u'/' + tiffName(frame), scans + u'/' + tiffName(frame)});
    });
}

// A scan renamed over another (mv, or a renamer that overwrites) keeps its
// own photo and values, whether the watch sees the rename or the catch-up
// at the next start finds it; the values of the scan it replaced are kept
// as for any file that left.
TEST_F(RenamedScansTest, AScanRenamedOverAnotherKeepsItsOwnValuesLiveAndAtTheCatchUp)
{
    makeRoll(4, rollName);
    const auto renameOver = [&](int from, int to) {
        ASSERT_EQ(std::rename(QFile::encodeName(scans + u'/' + rollName(from)).constData(),
                      QFile::encodeName(scans + u'/' + rollName(to)).constData()),
            0);
    };
    renameOver(1, 2);
    settle();
    ASSERT_EQ(names(), (QStringList{rollName(2), rollName(3), rollName(4)}));
    expectFrameAt(rollName(2), 1);

    manager.reset();
    renameOver(3, 4);
    open();
    ASSERT_TRUE(eventually([&] { return names() == QStringList{rollName(2), rollName(4)}; }));
    expectFrameAt(rollName(4), 3);

    write();
    expectFrameAt(rollName(2), 1);
    expectFrameAt(rollName(4), 3);
    const auto keptAperture = [&](int frame) {
        return queue().read([&](Database& db) {
            return db.scalar(u"SELECT count(*) FROM departedPhoto WHERE id = ? AND aperture = ?"_s,
                         {idOfFrame.value(frame), apertureOf(frame)})
                .toInt();
        });
    };
    EXPECT_EQ(keptAperture(2), 1) << "the values of the scan replaced live are kept";
    EXPECT_EQ(keptAperture(4), 1) << "the values of the scan replaced while closed are kept";
}

// On an exFAT stick (no inode numbers, names that ignore case), scans
// renamed while Rollkeep is closed, one in case only and one outright, and
// the stick plugged in again: the next write puts each photo's own values,
// the pinned date among them, into its own picture, and renames nothing.
class ExfatStickTest : public RenamedScansTest {
protected:
    void SetUp() override
    {
        RenamedScansTest::SetUp();
        volume = ExfatVolume::stickIn(QDir(folder.path()));
        if (!volume->isMounted())
            GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(volume->reason());
    }
    // The watch lets go of the volume before it is unmounted.
    void TearDown() override
    {
        manager.reset();
        volume.reset();
    }

    std::unique_ptr<ExfatVolume> volume;
};

TEST_F(ExfatStickTest, ScansRenamedWhileClosedGetTheirOwnValuesWritten)
{
    ExfatVolume& stick = *volume;
    const auto cardName = [](int frame) { return u"IMG_%1.JPG"_s.arg(frame, 4, 10, QLatin1Char('0')); };
    makeRoll(4, cardName, stick.path() + u"/DCIM"_s);
    manager.reset();
    for (const auto& [from, to] : {std::pair(cardName(2), u"FRAME_02.JPG"_s), std::pair(cardName(3), u"img_0003.jpg"_s)}) {
        // As mv does it: QFile::rename refuses a name in another case here.
        ASSERT_EQ(std::rename(QFile::encodeName(scans + u'/' + from).constData(),
                      QFile::encodeName(scans + u'/' + to).constData()),
            0);
    }
    stick.unmount();
    stick.mount();
    ASSERT_TRUE(stick.isMounted()) << qPrintable(stick.reason());

    open();
    const QStringList expected{u"FRAME_02.JPG"_s, cardName(1), cardName(4), u"img_0003.jpg"_s};
    ASSERT_TRUE(eventually([&] { return names() == expected; })) << qPrintable(names().join(u", "_s));
    write();
    QStringList onStick = QDir(scans).entryList(QDir::Files);
    onStick.sort();
    EXPECT_EQ(onStick, expected);
    expectFrameAt(cardName(1), 1);
    expectFrameAt(u"FRAME_02.JPG"_s, 2);
    expectFrameAt(u"img_0003.jpg"_s, 3);
    expectFrameAt(cardName(4), 4);
}

} // namespace
