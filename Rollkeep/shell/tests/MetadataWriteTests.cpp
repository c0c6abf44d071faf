/*
 * Runs real metadata writes on generated scans and checks what the user is told when one fails. A
 * test fills a catalogue with a roll and its photos, starts the write through the activity and
 * waits for its signals with the event loop running; scans are then read back with exiftool or
 * compared byte for byte. The failedWrite helper turns a failing run into the error the user would
 * see. Other tests build errors by hand to pin the wording and the alert's layout. A folder made
 * read-only and a mounted disk are kept in members, so that cleanup undoes them after a failed
 * test too.
 */
#include "ErrorAlertContent.h"
#include "ExiftoolProgress.h"
#include "FilmRollWriter.h"
#include "RKCamera.h"
#include "ShellTestCatalogue.h"
#include "ReadOnlyPath.h"
#include "SmallTmpfs.h"
#include "StoreLogCapture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString activityLog = QStringLiteral(ROLLKEEP_BUNDLE_ID ".ActivityManager");

// What exiftool itself reads back from the file.
QString exifTag(const QString& path, const QString& tag)
{
    // -s3 prints the bare value without the tag's name, and trimmed() takes off the line end, so
    // the result compares directly with the expected text. The call blocks this thread, so it
    // belongs after the write is over.
    QProcess exiftool;
    exiftool.start(QStandardPaths::findExecutable(u"exiftool"_s), {u"-s3"_s, u"-"_s + tag, path});
    // waitForFinished() also returns false when the program could not be started. The marker text
    // makes the caller's QCOMPARE fail with a reason in its output.
    if (!exiftool.waitForFinished(30000))
        return u"<exiftool did not finish>"_s;
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

} // namespace

class MetadataWriteTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test leave out all the test functions, so a missing tool shows
        // as one clear message and not as a row of write errors.
        if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
            QFAIL("exiftool is not installed (Debian package libimage-exiftool-perl)");
    }

    void init()
    {
        m_catalogue = std::make_unique<ShellTestCatalogue>();
        // The private working folder is looked for under this directory, as runtime/Rollkeep.
        // Setting it for each test keeps the user's real one out of the run and lets the
        // privateFolderLink case put a link in its place.
        qputenv("XDG_RUNTIME_DIR", m_catalogue->folder.filePath(u"runtime"_s).toUtf8());
    }

    void cleanup()
    {
        // The order matters: the folder has to be writable again and the small disk gone before
        // the catalogue's folder, which holds both, can be removed. Qt Test calls cleanup after
        // failed and skipped rows as well, so the tests leave all undoing to it.
        ReadOnlyPath::undo(m_readOnly);
        m_disk.reset();
        m_catalogue.reset();
    }

    void aWriteFillsTheScansAndLeavesTheWritingSet()
    {
        RKCamera camera = RKCamera::new_();
        camera.make = u"Nikon"_s;
        camera.model = u"F3"_s;
        // The stored record is taken back because it carries the id: the roll needs it to point at
        // the camera, and writeMetadata needs the roll's own.
        camera = m_catalogue->store(camera);
        FilmRoll roll = FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner);
        roll.cameraID = camera.id;
        roll = m_catalogue->store(roll);
        QStringList scans;
        for (int i = 1; i <= 3; ++i) {
            scans << m_catalogue->scan(u"scans/frame-%1.jpg"_s.arg(i));
            m_catalogue->photo(roll, scans.last());
        }
        ActivityManager& activity = m_catalogue->activity();
        // The spies must exist before the write begins, or an early signal would be lost and the
        // count of two never reached.
        QSignalSpy writing(&activity, &ActivityManager::metadataWritingChanged);
        QSignalSpy writers(&activity, &ActivityManager::writersChanged);
        StoreLogCapture log;

        activity.writeMetadata(*roll.id);
        // The roll is in the writing set before anything else can run here,
        // so the second request is refused.
        QVERIFY(activity.isWriting(roll.id));
        activity.writeMetadata(*roll.id);
        QVERIFY(log.contains(activityLog,
                             u"Roll %1 is already writing, ignoring request to write metadata."_s.arg(*roll.id)));

        // Two changes make one whole run, the roll entering the writing set and leaving it. The
        // refused request adds none, otherwise the count could pass 2 and this wait would time
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() == 2, 60000);
        QVERIFY(!activity.isWriting(roll.id));
        QVERIFY(!activity.showError());
        QCOMPARE(writers.count(), 1);
        // The refused request has to stop before this message is logged, so two calls give one
        // entry.
        QCOMPARE(log.lines(activityLog).filter(u"Beginning to write metadata"_s).size(), 1);
        QVERIFY(log.contains(activityLog, u"Adding roll %1 to writing set"_s.arg(*roll.id)));
        QVERIFY(log.contains(activityLog, u"Removing roll %1 from writing set"_s.arg(*roll.id)));
        // Make and Model come from the roll's camera and FileSource from the roll itself, so each
        // scan shows that both records were read.
        for (const QString& scan : scans) {
            QCOMPARE(exifTag(scan, u"Make"_s), u"Nikon"_s);
            QCOMPARE(exifTag(scan, u"Model"_s), u"F3"_s);
            QCOMPARE(exifTag(scan, u"FileSource"_s), u"Film Scanner"_s);
        }

        // The second write goes through the same writer.
        FilmRollWriter* first = &activity.writer(roll.id);
        activity.writeMetadata(*roll.id);
        // Four, because the spy still holds the two changes of the first run.
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() == 4, 60000);
        QCOMPARE(&activity.writer(roll.id), first);
        QCOMPARE(writers.count(), 1);
        // Three and not six: the progress counts the scans of one write and begins again with the
        // next.
        QCOMPARE(first->progress()->completedUnitCount(), 3);
    }

    // Each common cause of a failed write, made with real files, gives its
    // own sentence naming the file or folder; exiftool's lines stay below.
    void eachCommonCauseSaysWhatToDo_data()
    {
        // The cause picks the setup branch in the test, and the kind is an enum value carried as
        // an int. The sentence is searched for within the description and not compared whole, so a
        // row can give just its telling part.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence"); // %1: the file or folder named
        using Kind = MetadataWriteError::Kind;
        QTest::newRow("read-only folder") << u"readOnlyFolder"_s << int(Kind::exiftoolError)
                                          << u"The folder \u201C%1\u201D is read-only, so \u201CRO 01.jpg\u201D could "
                                             u"not be written: make the folder writable, then write the roll again."_s;
        QTest::newRow("deleted scan") << u"deletedScan"_s << int(Kind::exiftoolError)
                                      << u"The scan \u201C%1\u201D is no longer there: choose Film Roll \u203A "
                                         u"Refresh Folder to update the roll."_s;
        // exiftool writes through a copy named "<name>_exiftool_tmp", over
        // the 255-byte limit for this name of 250; the folder is writable.
        QTest::newRow("name too long") << u"longName"_s << int(Kind::exiftoolError)
                                       << u"The name of \u201Caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026aaaaaaaa.jpg\u201D in "
                                          u"the folder \u201C%1\u201D is too long to be written: it has 250 "
                                          u"characters, and a scan's name may have at most 242, since exiftool writes "
                                          u"each scan through a copy whose name is 13 characters longer, and a file "
                                          u"name may take at most 255 bytes. Shorten the name to 242 characters or "
                                          u"fewer, then write the roll again."_s;
        // A path of 4,085 bytes in a writable folder: the copy's passes the
        // 4,095-byte limit, though its name is short.
        QTest::newRow("path too long") << u"longPath"_s << int(Kind::exiftoolError)
                                       << u"is too long to be written: it has 4085 bytes, "
                                          u"and a scan's path may have at most 4082 bytes, since exiftool writes each "
                                          u"scan through a copy whose path is 13 bytes longer, and a path may take at "
                                          u"most 4095 bytes. Move the roll's folder"_s;
        // The message promises that the scan stayed as it was, and the test holds it to that by
        // comparing the file's bytes.
        QTest::newRow("full disk") << u"fullDisk"_s << int(Kind::exiftoolError)
                                   << u"The disk holding the folder \u201C%1\u201D is full, so \u201CFull 01.jpg\u201D "
                                      u"could not be written and stayed as it was: free some space on that disk"_s;
        QTest::newRow("text named .jpg") << u"textAsJpeg"_s << int(Kind::exiftoolError)
                                         << u"\u201C%1\u201D is not a readable JPEG image (it is damaged, or another "
                                            u"kind of file): replace it with a good copy or remove it from the roll."_s;
        // Unlike the text file above, this one begins as a real JPEG, so the advice allows for a
        // copy still under way besides a damaged scan.
        QTest::newRow("JPEG cut short") << u"cutJpeg"_s << int(Kind::exiftoolError)
                                        << u"The scan \u201C%1\u201D ends before its picture does: it is damaged, or "
                                           u"still being copied, so it was left as it was. Write the roll again when "
                                           u"it is complete, or replace it with a good copy."_s;
        // No file or folder is to blame, so the sentence has no place for a name.
        QTest::newRow("no exiftool") << u"noExiftool"_s << int(Kind::exiftoolMissing)
                                     << u"Install the Debian package libimage-exiftool-perl"_s;
        QTest::newRow("private folder a symbolic link")
            << u"privateFolderLink"_s << int(Kind::privateFolder)
            << u"Rollkeep cannot use its private working folder \u201C%1\u201D. It is a symbolic link"_s;
    }

    void eachCommonCauseSaysWhatToDo()
    {
        QFETCH(QString, cause);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        // Every case has this good scan in the roll beside its own cause, so that the report can
        // be checked for leaving it out.
        const QString good = m_catalogue->scan(u"good.jpg"_s);
        m_catalogue->photo(roll, good);
        QString named;
        // A scan the failed write must leave byte for byte as it was.
        QString untouched;
        // Read before the write starts, as the state to compare with afterwards. Cases that leave
        // the path unset skip the comparison.
        QByteArray untouchedBytes;
        if (cause == u"readOnlyFolder"_s) {
            const QString scan = m_catalogue->scan(u"ro/RO 01.jpg"_s);
            m_catalogue->photo(roll, scan);
            named = QFileInfo(scan).absolutePath();
            // Root can write into a folder whose permissions forbid it, so there it has to be made
            // immutable; where that fails too, the case cannot be produced and is skipped.
            // m_readOnly keeps what cleanup has to undo.
            if (!ReadOnlyPath::make(named, m_readOnly))
                QSKIP("running as root, and the folder cannot be made immutable here either: root writes anywhere");
        } else if (cause == u"longName"_s) {
            // 246 letters and .jpg make 250 bytes, and the copy's name 250 + 13 = 263, over the
            // limit of 255. The longest name that still works is 255 - 13 = 242, the number in the
            // message.
            const QString scan = m_catalogue->scan(u"long/"_s + QString(246, u'a') + u".jpg"_s);
            m_catalogue->photo(roll, scan);
            named = QFileInfo(scan).absolutePath();
            // A short name in the same folder can be written, which leaves the long name as the
            // one cause.
            m_catalogue->photo(roll, m_catalogue->scan(u"long/short.jpg"_s));
        } else if (cause == u"longPath"_s) {
            QString relative = u"deep"_s;
            // Builds a path of exactly 4085 bytes, so that the copy's is 4085 + 13 = 4098 and
            // passes 4095. base counts the folder and the slash behind it. Each turn of the loop
            // adds 201 bytes, a slash and 200 letters, as long as more than 20 bytes stay free
            // after it. With a base of 30, twenty turns reach 30 + 4 + 4020 = 4054.
            const qsizetype base = QFile::encodeName(m_catalogue->folder.path()).size() + 1;
            while (base + relative.size() + 201 + 20 < 4085)
                relative += u'/' + QString(200, u'd');
            // The 5 stands for the slash and .jpg. From 4054 bytes that leaves 4085 - 4054 - 5 =
            // 26 letters, and 4054 + 1 + 26 + 4 = 4085. The loop leaves between 21 and 221 bytes,
            // so the file name stays under 255 and the path's length is the one cause.
            relative += u'/' + QString(4085 - base - relative.size() - 5, u'f') + u".jpg"_s;
            const QString scan = m_catalogue->scan(relative);
            // Measured in encoded bytes, as the file system counts them, so that a slip in the
            // arithmetic fails here and not later as an unexpected message.
            QCOMPARE(QFile::encodeName(scan).size(), 4085);
            m_catalogue->photo(roll, scan);
            named = scan;
        } else if (cause == u"fullDisk"_s) {
            // A file system of 512 KiB inside the catalogue's folder can be filled without
            // touching the real disk. Where mounting is not possible, the case is skipped with the
            // reason.
            m_disk = std::make_unique<SmallTmpfs>(m_catalogue->folder.filePath(u"disk"_s), 512 * 1024);
            if (!m_disk->isMounted())
                QSKIP(qPrintable(m_disk->reason()));
            named = m_disk->path();
            // Made while the disk still has room; fill() comes last.
            untouched = m_catalogue->scan(u"disk/Full 01.jpg"_s, {320, 240});
            m_catalogue->photo(roll, untouched);
            untouchedBytes = fileBytes(untouched);
            // fileBytes gives an empty array for a file it cannot read, and two empty arrays would
            // pass the comparison at the end.
            QVERIFY(!untouchedBytes.isEmpty());
            QVERIFY(m_disk->fill());
        } else if (cause == u"deletedScan"_s) {
            named = m_catalogue->scan(u"gone.jpg"_s);
            m_catalogue->photo(roll, named);
            // Removed after the photo is stored, so the roll still refers to it.
            QVERIFY(QFile::remove(named));
        } else if (cause == u"textAsJpeg"_s) {
            named = textFile(u"bad.jpg"_s);
            m_catalogue->photo(roll, named);
        } else if (cause == u"cutJpeg"_s) {
            // As a copy that stopped half-way leaves it.
            named = m_catalogue->scan(u"cut.jpg"_s, {640, 480});
            m_catalogue->photo(roll, named);
            QFile cut(named);
            // Keeps the first 60 percent: 10,000 bytes become 6,000. The multiplication comes
            // first because 6 / 10 alone is 0 in integers.
            QVERIFY(cut.resize(cut.size() * 6 / 10));
            untouched = named;
            // Taken after the cut, since the shortened file is what the write must leave alone.
            untouchedBytes = fileBytes(named);
        } else if (cause == u"noExiftool"_s) {
            // No exiftool anywhere on PATH when the roll's writer is made.
            const QByteArray path = qgetenv("PATH");
            qputenv("PATH", QFile::encodeName(m_catalogue->folder.filePath(u"empty-bin"_s)));
            // The activity keeps one writer for a roll, so failedWrite gets this one, which found
            // no exiftool. PATH can therefore be put back at once, before a failing check could
            // leave the process without it.
            m_catalogue->activity().writer(roll.id);
            qputenv("PATH", path);
        } else if (cause == u"privateFolderLink"_s) {
            const QString runtime = m_catalogue->folder.filePath(u"runtime"_s);
            const QString elsewhere = m_catalogue->folder.filePath(u"elsewhere"_s);
            QVERIFY(QDir().mkpath(runtime));
            // Both folders exist with owner-only rights, so that the link is the one thing wrong
            // with the private folder.
            QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            named = runtime + u"/Rollkeep"_s;
            QVERIFY(QFile::link(elsewhere, named));
        }

        const MetadataWriteError error = failedWrite(roll);
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.title(), u"Metadata Not Written"_s);
        // Calling arg() on a text without %1 prints a warning, so rows that name nothing are used
        // as they are.
        const QString expected = sentence.contains(u"%1"_s) ? sentence.arg(named) : sentence;
        QVERIFY2(error.description().contains(expected), qPrintable(error.description()));
        if (error.kind() == MetadataWriteError::Kind::exiftoolError) {
            // exiftool's own line, naming the file, stays below.
            const QString below = error.recoverySuggestion().value_or(QString());
            // For a folder, fileName() gives the last part of its path, such as ro, so the check
            // works for the cases that name a folder as well.
            QVERIFY2(below.contains(u"error: "_s) && below.contains(QFileInfo(named).fileName()), qPrintable(below));
            // The good scan beside it was written.
            QVERIFY2(!below.contains(good), qPrintable(below));
        }
        // Set for the full disk and the cut JPEG, where a write that gave up half-way could have
        // left a changed file behind.
        if (!untouched.isEmpty())
            QCOMPARE(fileBytes(untouched), untouchedBytes);
    }

    // Scans left alone as another program's, as cut short, or as read-only,
    // each said by what the user can do, one file named or a count and the
    // first (every read-only one is named).
    void scansLeftAloneAreSaidAsSuch()
    {
        // Status and text are the same for all these errors, so the sentences can differ by file
        // and cause alone. The errors are built by hand and no such file needs to exist.
        const auto leftAlone = [](const QString& file, FileError::Cause cause) {
            return FileError(FileError::Status::error, u"left alone"_s, file, cause);
        };
        const MetadataWriteError one = MetadataWriteError::exiftoolError(
            u"2 of 3 scans were written."_s, {leftAlone(u"/scans/3.tif"_s, FileError::Cause::beingWritten)});
        QCOMPARE(one.description(),
            u"The scan \u201C/scans/3.tif\u201D is still being written by another program, so it was left as it "
            u"was: write the roll again when it is complete."_s);
        // Errors are gathered by cause: four of them with two causes give two sentences, each with
        // its count of 2 and its first file, joined by a line break.
        const MetadataWriteError several = MetadataWriteError::exiftoolError(u"1 of 5 scans were written."_s,
            {leftAlone(u"/scans/2.tif"_s, FileError::Cause::beingWritten),
                leftAlone(u"/scans/3.tif"_s, FileError::Cause::beingWritten),
                leftAlone(u"/scans/4.jpg"_s, FileError::Cause::incomplete),
                leftAlone(u"/scans/5.jpg"_s, FileError::Cause::incomplete)});
        QCOMPARE(several.description(),
            u"2 scans are still being written by another program, among them \u201C/scans/2.tif\u201D, so they "
            u"were left as they were: write the roll again when they are complete.\n"
            u"2 scans end before their pictures do, among them \u201C/scans/4.jpg\u201D: they are damaged, or "
            u"still being copied, so they were left as they were. Write the roll again when they are complete, or "
            u"replace them with good copies."_s);
        // The first argument of exiftoolError, here the summary of how many were written, is what
        // appears below the sentences.
        QCOMPARE(several.recoverySuggestion(), std::optional(u"1 of 5 scans were written."_s));

        // Protected scans are each named: the user has to find every one.
        const MetadataWriteError readOnly = MetadataWriteError::exiftoolError(u"1 of 3 scans were written."_s,
            {leftAlone(u"/scans/1.tif"_s, FileError::Cause::protectedScan),
                leftAlone(u"/scans/2.tif"_s, FileError::Cause::protectedScan)});
        QCOMPARE(readOnly.description(),
            u"2 scans are read-only, so Rollkeep left them as they are: make them writable to write them. They are "
            u"\u201C/scans/1.tif\u201D, \u201C/scans/2.tif\u201D."_s);
        const MetadataWriteError oneReadOnly = MetadataWriteError::exiftoolError(u"2 of 3 scans were written."_s,
            {leftAlone(u"/scans/3.tif"_s, FileError::Cause::protectedScan)});
        QCOMPARE(oneReadOnly.description(),
            u"The scan \u201C/scans/3.tif\u201D is read-only, so Rollkeep left it as it is: make it writable to "
            u"write it."_s);

        // Saved by another program during the write; not reached because
        // exiftool stopped answering, or because the write was stopped.
        const MetadataWriteError unwritten = MetadataWriteError::exiftoolError(u"1 of 6 scans were written."_s,
            {leftAlone(u"/scans/2.tif"_s, FileError::Cause::changedMeanwhile),
                leftAlone(u"/scans/3.tif"_s, FileError::Cause::notAnswering),
                leftAlone(u"/scans/4.tif"_s, FileError::Cause::notAnswering),
                leftAlone(u"/scans/5.tif"_s, FileError::Cause::stopped),
                leftAlone(u"/scans/6.tif"_s, FileError::Cause::stopped)});
        // Five errors with three causes make three sentences. The cause that occurs once takes the
        // singular form with its file named; the other two give their count and the first file.
        QCOMPARE(unwritten.description(),
            u"The scan \u201C/scans/2.tif\u201D was saved by another program while the roll was being written, so "
            u"Rollkeep left it as that program saved it: write the roll again to write it.\n"
            u"exiftool stopped answering while the roll was being written, so Rollkeep ended it, and 2 scans were not "
            u"written, among them \u201C/scans/3.tif\u201D. Write the roll again; if exiftool stops answering again, "
            u"make sure the disk holding the scans answers (a network drive may have gone away).\n"
            u"The write was stopped before 2 scans were written, among them \u201C/scans/5.tif\u201D: write the roll "
            u"again to write them."_s);
    }

    // The second failure comes while the alert for the first is up: the
    // alert goes on telling the first, beside the second, until dismissed.
    void twoFailuresInARowAreBothToldUntilDismissed()
    {
        // The two rolls fail for different causes, so that each sentence can be traced to its
        // roll.
        const FilmRoll first = m_catalogue->collection(u"Summer"_s);
        const QString gone = m_catalogue->scan(u"gone.jpg"_s);
        m_catalogue->photo(first, gone);
        QVERIFY(QFile::remove(gone));
        const FilmRoll second = m_catalogue->collection(u"Winter"_s);
        const QString bad = textFile(u"bad.jpg"_s);
        m_catalogue->photo(second, bad);
        ActivityManager& activity = m_catalogue->activity();

        QVERIFY(failedWrite(first).description().contains(gone));
        QVERIFY(activity.showError());
        const MetadataWriteError latest = failedWrite(second);
        QVERIFY(latest.description().contains(bad));
        // latestError() moves on to the newest failure, while shownErrors() keeps both in the
        // order they came.
        QCOMPARE(activity.latestError(), std::optional(latest));
        QVERIFY(activity.showError());

        const QList<MetadataWriteError> shown = activity.shownErrors();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).rollID(), first.id);
        QCOMPARE(shown.at(0).rollName(), u"Summer"_s);
        QCOMPARE(shown.at(1).rollName(), u"Winter"_s);
        const ErrorAlertContent alert = ErrorAlertContent::of(shown);
        QCOMPARE(alert.title, u"Metadata Not Written"_s);
        // With two rolls in one alert, each sentence begins with the name of its roll; the test
        // also compares their positions, as the earlier failure has to be read first.
        const QString summer = u"\u201CSummer\u201D: The scan \u201C%1\u201D is no longer there"_s.arg(gone);
        const QString winter = u"\u201CWinter\u201D: \u201C%1\u201D is not a readable JPEG image"_s.arg(bad);
        QVERIFY2(alert.text.contains(summer) && alert.text.contains(winter), qPrintable(alert.text));
        QVERIFY2(alert.text.indexOf(summer) < alert.text.indexOf(winter), qPrintable(alert.text));
        // exiftool's own lines stay below, each under its roll.
        QVERIFY2(alert.informativeText.contains(u"\u201CSummer\u201D:\n"_s)
                     && alert.informativeText.contains(u"\u201CWinter\u201D:\n"_s),
                 qPrintable(alert.informativeText));

        // The same roll failing again takes its own place, not a second one.
        failedWrite(first);
        // Summer failed last but keeps the first place, because its entry is replaced and not
        // moved to the end.
        QCOMPARE(activity.shownErrors().size(), 2);
        QCOMPARE(activity.shownErrors().at(0).rollName(), u"Summer"_s);

        // Dismissed, the alert starts again from the next failure.
        activity.setShowError(false);
        // Dismissing empties the list, so the failure after it stands alone and Summer does not
        // come back.
        QVERIFY(activity.shownErrors().isEmpty());
        failedWrite(second);
        QCOMPARE(activity.shownErrors().size(), 1);
        QCOMPARE(activity.shownErrors().first().rollName(), u"Winter"_s);
    }

    // A roll of many scans in a read-only folder fails with a line for each:
    // below the sentences the alert shows a reply's first lines, so that it
    // stays on the screen, and every line is in its details.
    void aLongReplyShowsItsFirstLinesAndAllOfItInTheDetails()
    {
        QStringList lines;
        // One arg() call fills both places marked %1, so each line names the same scan twice.
        for (int scan = 1; scan <= 60; ++scan)
            lines.append(u"Error: Error creating file: /scans/Scan%1.jpg_exiftool_tmp - /scans/Scan%1.jpg"_s.arg(scan));
        const QString longReply = lines.join(u'\n');
        // Exactly as many lines as the alert shows, the longest reply that is not cut.
        const QString shortReply = lines.first(ErrorAlertContent::linesShown).join(u'\n');
        // These errors never went through a write, so forRoll gives them the roll whose name the
        // alert puts above their lines.
        const MetadataWriteError summer = MetadataWriteError::exiftoolError(longReply).forRoll(1, u"Summer"_s);
        const MetadataWriteError winter = MetadataWriteError::exiftoolError(shortReply).forRoll(2, u"Winter"_s);

        const ErrorAlertContent alone = ErrorAlertContent::of({summer});
        // 60 lines less the 8 shown leave 52, so the number in the text holds as long as
        // linesShown is 8. A single roll gets no heading.
        QCOMPARE(alone.informativeText,
            lines.first(ErrorAlertContent::linesShown).join(u'\n') + u"\n\u2026 and 52 more lines, under Show Details"_s);
        QCOMPARE(alone.detailedText, longReply);

        const ErrorAlertContent both = ErrorAlertContent::of({summer, winter});
        QVERIFY2(both.informativeText.endsWith(u"\n\n\u201CWinter\u201D:\n"_s + shortReply), qPrintable(both.informativeText));
        // With 8 lines shown, the line breaks are 1 after Summer's heading, 7 within its lines, 1
        // before the note on the rest, 2 between the rolls, 1 after Winter's heading and 7 within
        // its lines: 19, which is 2 * 8 + 3.
        QCOMPARE(both.informativeText.count(u'\n'), 2 * ErrorAlertContent::linesShown + 3);
        // Once one reply is cut, the details hold both in full, including Winter's, which had
        // fitted.
        QCOMPARE(both.detailedText,
            u"\u201CSummer\u201D:\n"_s + longReply + u"\n\n\u201CWinter\u201D:\n"_s + shortReply);

        // A reply that fits is shown whole, with nothing more to see.
        const ErrorAlertContent fits = ErrorAlertContent::of({winter});
        QCOMPARE(fits.informativeText, shortReply);
        QVERIFY(fits.detailedText.isEmpty());
    }

    void anyOtherFailureIsUnknownWithItsReasonBelow()
    {
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        m_catalogue->photo(roll, m_catalogue->scan(u"frame.jpg"_s));
        // The writer's read of the roll's photos fails.
        m_catalogue->queue().write([](Database& database) { database.execute(u"ALTER TABLE filmProcess RENAME TO filmProcessGone"_s); });

        // A failure that fits no known cause gets the general sentence, and the database's own
        // reason goes below it, where it can still be read.
        const MetadataWriteError error = failedWrite(roll);
        QCOMPARE(error.kind(), MetadataWriteError::Kind::unknown);
        QCOMPARE(error.description(), u"The operation couldn't be completed."_s);
        const QString below = error.recoverySuggestion().value_or(QString());
        QVERIFY2(below.contains(u"filmProcess"_s), qPrintable(below));
        QVERIFY(m_catalogue->activity().showError());
    }

    void theGuiThreadRunsOnWhileTiffScansAreWritten()
    {
        // The scans are made with Qt's own image writer, so without the plugin there would be
        // nothing to write.
        if (!QImageWriter::supportedImageFormats().contains("tiff"))
            QFAIL("Qt's TIFF plugin is missing (Debian package qt6-image-formats-plugins)");
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        // Twelve scans of 1600 by 1200 pixels are meant to make the write last for many timer
        // intervals. The numbers are padded to two digits, scan-01 to scan-12.
        for (int i = 1; i <= 12; ++i)
            m_catalogue->photo(roll, m_catalogue->scan(u"tiff/scan-%1.tif"_s.arg(i, 2, 10, QChar(u'0')), {1600, 1200}, "TIFF"));
        ActivityManager& activity = m_catalogue->activity();
        FilmRollWriter& writer = activity.writer(roll.id);
        // The spy sits on the progress object before the write starts, so the write has to go on
        // using that same object for the count to rise.
        QSignalSpy progress(writer.progress().get(), &ExiftoolProgress::changed);

        int ticksWhileWriting = 0;
        QTimer ticker;
        ticker.setInterval(5);
        // The timer fires from this thread's event loop, so a write that blocked the thread would
        // leave the count at 0. Ticks outside the write prove nothing and are not counted.
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (activity.isWriting(roll.id))
                ++ticksWhileWriting;
        });
        ticker.start();
        activity.writeMetadata(*roll.id);
        QVERIFY(activity.isWriting(roll.id));
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 120000);
        ticker.stop();

        QVERIFY(!activity.showError());
        QVERIFY2(ticksWhileWriting > 0, "the GUI thread waited for the write");
        QVERIFY(progress.count() > 0);
        QCOMPARE(writer.progress()->totalUnitCount(), 12);
        QCOMPARE(writer.progress()->completedUnitCount(), 12);
    }

    // An exiftool that never answers: the roll's progress says so after a
    // while, and the user's stop ends the write with every scan named.
    void aWriteWhoseExiftoolDoesNotAnswerCanBeStopped()
    {
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        QStringList scans;
        for (const QString& name : {u"a.jpg"_s, u"b.jpg"_s}) {
            scans.append(m_catalogue->scan(name));
            m_catalogue->photo(roll, scans.last());
        }
        // The stand-in is the exiftool on PATH when the roll's writer is made.
        const QString bin = m_catalogue->folder.filePath(u"stuck-bin"_s);
        QVERIFY(QDir().mkpath(bin));
        QFile standIn(bin + u"/exiftool"_s);
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // The script reads its input and prints nothing, so no command is ever answered; at the
        // end of the input it sleeps between attempts and does not spin. An interrupt makes it
        // exit.
        standIn.write("#!/bin/sh\ntrap 'exit 130' INT\nwhile :; do read -r line || sleep 0.1; done\n");
        // Closing writes out what is still buffered, so the script is complete before anything
        // runs it.
        standIn.close();
        QVERIFY(standIn.setPermissions(standIn.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        ActivityManager& activity = m_catalogue->activity();
        FilmRollWriter& writer = activity.writer(roll.id);
        qputenv("PATH", path);

        QSignalSpy errors(&activity, &ActivityManager::latestErrorChanged);
        activity.writeMetadata(*roll.id);
        // Silence alone does not end the write: the roll is still in the writing set afterwards,
        // and it takes stopWrite to bring it out.
        QTRY_VERIFY_WITH_TIMEOUT(!writer.progress()->isAnswering(), 60000);
        QVERIFY(activity.isWriting(roll.id));
        activity.stopWrite(*roll.id);
        QVERIFY(errors.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 10000);
        const MetadataWriteError error = *activity.latestError();
        // No answer ever came, so both scans count as unwritten, and the first of them is the one
        // named.
        QCOMPARE(error.description(),
            u"The write was stopped before 2 scans were written, among them \u201C%1\u201D: write the roll again "
            u"to write them."_s.arg(scans.first()));
        // The flag returns once the write has ended, so a later write of this roll does not begin
        // as one that is stuck.
        QVERIFY(writer.progress()->isAnswering());
    }

private:
    // Writes the roll and returns the error the write ends with, once the
    // roll has left the writing set.
    MetadataWriteError failedWrite(const FilmRoll& roll)
    {
        // QVERIFY returns without a value and cannot be used in a function that has a result. A
        // write that does not fail as expected is therefore reported as a fileImport error with
        // its own text, which the caller's checks then show. The roll must be stored, since its id
        // is dereferenced.
        ActivityManager& activity = m_catalogue->activity();
        QSignalSpy errors(&activity, &ActivityManager::latestErrorChanged);
        activity.writeMetadata(*roll.id);
        // wait() runs the event loop and returns at the next signal, so the error has to arrive
        // from the loop and not from within writeMetadata itself.
        if (!errors.wait(60000) || !activity.latestError())
            return MetadataWriteError::fileImport(u"the write did not fail"_s);
        // The error can be announced while the roll is still in the writing set. A caller that
        // wrote the same roll again at that moment would be refused.
        if (!QTest::qWaitFor([&] { return !activity.isWriting(roll.id); }, 10000))
            return MetadataWriteError::fileImport(u"the roll stayed in the writing set"_s);
        return *activity.latestError();
    }

    static QByteArray fileBytes(const QString& path)
    {
        // A file that is missing or cannot be opened looks the same as an empty one, so a caller
        // that compares contents has to rule that out first.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString textFile(const QString& name)
    {
        const QString path = m_catalogue->folder.filePath(name);
        // The name may end in .jpg, but the content is plain text. If the file cannot be opened
        // the path is returned all the same, with no file made there.
        QFile text(path);
        if (text.open(QIODevice::WriteOnly))
            text.write("this is no JPEG at all\n");
        return path;
    }

    std::unique_ptr<ShellTestCatalogue> m_catalogue;
    // Lies inside the catalogue's folder. Being declared after the catalogue it is also destroyed
    // before it, the same order cleanup follows.
    std::unique_ptr<SmallTmpfs> m_disk;
    // Filled when a folder is made read-only, and handed to undo after every test, whether or not
    // that one changed a folder.
    QString m_readOnly;
};

int main(int argc, char* argv[])
{
    // The temporary folder stands in for the user's configuration and has to outlive the
    // application and the tests, hence its place at the top. The variable and both names are set
    // before QApplication is made, so that nothing reads the user's settings first.
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"MetadataWriteTests"_s);
    QApplication application(argc, argv);
    MetadataWriteTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MetadataWriteTests.moc"
