#include "ExiftoolProgress.h"
#include "FilmRollWriter.h"
#include "RKCamera.h"
#include "ShellTestCatalogue.h"
#include "StoreLogCapture.h"

#include <QApplication>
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
    QProcess exiftool;
    exiftool.start(QStandardPaths::findExecutable(u"exiftool"_s), {u"-s3"_s, u"-"_s + tag, path});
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
        if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
            QFAIL("exiftool is not installed (Debian package libimage-exiftool-perl)");
    }

    void init()
    {
        m_catalogue = std::make_unique<ShellTestCatalogue>();
        qputenv("XDG_RUNTIME_DIR", m_catalogue->folder.filePath(u"runtime"_s).toUtf8());
    }

    void cleanup() { m_catalogue.reset(); }

    void aWriteFillsTheScansAndLeavesTheWritingSet()
    {
        RKCamera camera = RKCamera::new_();
        camera.make = u"Nikon"_s;
        camera.model = u"F3"_s;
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

        QTRY_VERIFY_WITH_TIMEOUT(writing.count() == 2, 60000);
        QVERIFY(!activity.isWriting(roll.id));
        QVERIFY(!activity.showError());
        QCOMPARE(writers.count(), 1);
        QCOMPARE(log.lines(activityLog).filter(u"Beginning to write metadata"_s).size(), 1);
        QVERIFY(log.contains(activityLog, u"Adding roll %1 to writing set"_s.arg(*roll.id)));
        QVERIFY(log.contains(activityLog, u"Removing roll %1 from writing set"_s.arg(*roll.id)));
        for (const QString& scan : scans) {
            QCOMPARE(exifTag(scan, u"Make"_s), u"Nikon"_s);
            QCOMPARE(exifTag(scan, u"Model"_s), u"F3"_s);
            QCOMPARE(exifTag(scan, u"FileSource"_s), u"Film Scanner"_s);
        }

        // The second write goes through the same writer.
        FilmRollWriter* first = &activity.writer(roll.id);
        activity.writeMetadata(*roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() == 4, 60000);
        QCOMPARE(&activity.writer(roll.id), first);
        QCOMPARE(writers.count(), 1);
        QCOMPARE(first->progress()->completedUnitCount(), 3);
    }

    void exiftoolsRefusalShowsItsPerFileMessages()
    {
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        const QString good = m_catalogue->scan(u"good.jpg"_s);
        const QString bad = m_catalogue->folder.filePath(u"bad.jpg"_s);
        QFile text(bad);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is no JPEG at all\n");
        text.close();
        m_catalogue->photo(roll, good);
        m_catalogue->photo(roll, bad);
        ActivityManager& activity = m_catalogue->activity();
        QSignalSpy shown(&activity, &ActivityManager::showErrorChanged);

        activity.writeMetadata(*roll.id);
        QVERIFY(shown.wait(60000));
        QVERIFY(activity.showError());
        QVERIFY(activity.latestError());
        const MetadataWriteError& error = *activity.latestError();
        QCOMPARE(error.kind(), MetadataWriteError::Kind::exiftoolError);
        QCOMPARE(error.description(), u"There was a problem writing metadata to the roll."_s);
        const QString suggestion = error.recoverySuggestion().value_or(QString());
        QVERIFY2(suggestion.contains(bad), qPrintable(suggestion));
        // The failed run leaves the writing set, so it can be started again.
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 10000);
    }

    void anyOtherFailureIsUnknown()
    {
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        m_catalogue->photo(roll, m_catalogue->scan(u"frame.jpg"_s));
        ActivityManager& activity = m_catalogue->activity();
        // The writer's read of the roll's photos fails.
        m_catalogue->queue().write([](Database& database) { database.execute(u"ALTER TABLE filmProcess RENAME TO filmProcessGone"_s); });
        QSignalSpy errors(&activity, &ActivityManager::latestErrorChanged);

        activity.writeMetadata(*roll.id);
        QVERIFY(errors.wait(60000));
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::unknown);
        QCOMPARE(activity.latestError()->description(), u"The operation couldn't be completed."_s);
        QCOMPARE(activity.latestError()->recoverySuggestion(), std::nullopt);
        QVERIFY(activity.showError());
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 10000);
    }

    void theGuiThreadRunsOnWhileTiffScansAreWritten()
    {
        if (!QImageWriter::supportedImageFormats().contains("tiff"))
            QFAIL("Qt's TIFF plugin is missing (Debian package qt6-image-formats-plugins)");
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        for (int i = 1; i <= 12; ++i)
            m_catalogue->photo(roll, m_catalogue->scan(u"tiff/scan-%1.tif"_s.arg(i, 2, 10, QChar(u'0')), {1600, 1200}, "TIFF"));
        ActivityManager& activity = m_catalogue->activity();
        FilmRollWriter& writer = activity.writer(roll.id);
        QSignalSpy progress(writer.progress().get(), &ExiftoolProgress::changed);

        int ticksWhileWriting = 0;
        QTimer ticker;
        ticker.setInterval(5);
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

private:
    std::unique_ptr<ShellTestCatalogue> m_catalogue;
};

int main(int argc, char* argv[])
{
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"MetadataWriteTests"_s);
    QApplication application(argc, argv);
    MetadataWriteTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MetadataWriteTests.moc"
