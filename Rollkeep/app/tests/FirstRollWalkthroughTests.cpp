/*
 * Drives the application through its own widgets and events in one long test, then judges the
 * result by what an outside program reads from the image files. The steps build on one another and
 * must keep their order, since they leave state in the windows, the database or the settings that
 * later ones wait for. Waiting runs the event loop, in which the application does its work. The
 * folders outlive the first application object, so a second one on the same settings can show what
 * was kept.
 */
#include "ActivityManager.h"
#include "ApertureField.h"
#include "AppContext.h"
#include "AppTestFolders.h"
#include "CommittingLineEdit.h"
#include "DatabaseQueue.h"
#include "FilmDatePicker.h"
#include "FilmRollInspector.h"
#include "FilmRollSidebar.h"
#include "MainWindow.h"
#include "ModelPicker.h"
#include "Onboarding.h"
#include "PhotoImporterViewModifier.h"
#include "RollkeepApp.h"
#include "ShutterSpeedField.h"
#include "SidebarTabSelection.h"
#include "TimeIntervalPicker.h"
#include "UserDefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

constexpr int waitLimit = 20000;

void choose(QComboBox* picker, const QString& text)
{
    QVERIFY(picker);
    // Waits for the list to be filled. The match must lie above row 0, so neither a missing entry
    // (-1) nor the first row counts. The text is a prefix: Nikon finds an entry that begins with
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(picker->findText(text, Qt::MatchStartsWith) > 0, waitLimit);
    const int row = picker->findText(text, Qt::MatchStartsWith);
    picker->setCurrentIndex(row);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a user's choice, so
    // it is emitted here for whatever listens to it.
    Q_EMIT picker->activated(row);
}

void type(CommittingLineEdit* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    // Typing replaces a selection, so the old value goes; Return then ends the entry as a user
    // would.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// A photographer's first roll, through the real main window: onboarding
// skipped, a folder of three scans dropped, the roll's camera, lens, film,
// exposure and dates chosen in the roll inspector, the metadata written with
// Ctrl+E and read back from the scans by exiftool.
class FirstRollWalkthroughTests : public QObject {
    Q_OBJECT

private:
    // Filled in initTestCase(), before the test makes a RollkeepApp, and kept until the test
    // object goes, so both launches share the folders.
    std::unique_ptr<AppTestFolders> m_folders;
    QTemporaryDir m_scans;

    // Looks the inspector up anew in each round, because it may not exist yet, and accepts it only
    // with a roll loaded. Returns null when the time runs out, which the caller checks.
    FilmRollInspector* rollInspector(MainWindow* window)
    {
        FilmRollInspector* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = window->findChild<FilmRollInspector*>();
                return found && found->currentRoll().has_value();
            },
            waitLimit);
        return shown ? found : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folders = std::make_unique<AppTestFolders>();
        QVERIFY(m_scans.isValid());
    }

    void firstRollFromDropToExif()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QFAIL("exiftool is not installed");

        // Scans named out of order on purpose: dates step in file-name order.
        const QString scans = m_scans.filePath(QStringLiteral("Beach Day"));
        QVERIFY(QDir().mkpath(scans));
        const QStringList names{QStringLiteral("frame_03.jpg"), QStringLiteral("frame_01.jpg"),
                                QStringLiteral("frame_02.jpg")};
        for (const QString& name : names) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(QColor(200, 150, 90));
            QVERIFY(image.save(QDir(scans).filePath(name), "JPEG"));
        }

        // Held by pointer so that reset() can end this launch before the second begins; the
        // references and widget pointers taken from it are valid until then.
        auto launched = std::make_unique<RollkeepApp>();
        RollkeepApp& app = *launched;
        AppContext& context = app.context();
        // The models the photographer keeps (made in the New menu's sheets).
        context.database.write([](Database& database) {
            RKFilmStock film = RKFilmStock::new_();
            film.manufacturer = QStringLiteral("Ilford");
            film.name = QStringLiteral("HP5 Plus");
            film.speed = 400;
            film.insert(database);
            RKCamera camera;
            camera.make = QStringLiteral("Nikon");
            camera.model = QStringLiteral("FM2");
            camera.serialNumber = QStringLiteral("7712345");
            camera.insert(database);
            // Read back at once: lastInsertRowId() means the latest insert, and after the lens
            // goes in it would no longer name the camera.
            RKCamera stored = *RKCamera::fetchOne(database, database.lastInsertRowId());
            RKLens lens;
            lens.make = QStringLiteral("Nikon");
            lens.model = QStringLiteral("Nikkor 35mm f/2");
            lens.minFocalLength = 35;
            lens.maxAperture = 2;
            lens.minAperture = 16;
            lens.insert(database);
            stored.add(*RKLens::fetchOne(database, database.lastInsertRowId()), database);
        });

        app.showMainWindow();
        MainWindow* window = app.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Skip the onboarding.
        QTRY_VERIFY_WITH_TIMEOUT(app.onboardingSheet() != nullptr, waitLimit);
        Onboarding* onboarding = app.onboardingSheet();
        // Two pages are continued and the third is skipped; another page count would need other
        // clicks here.
        QTest::mouseClick(onboarding->continueButton(), Qt::LeftButton);
        QTest::mouseClick(onboarding->continueButton(), Qt::LeftButton);
        QTest::mouseClick(onboarding->skipButton(), Qt::LeftButton);
        QVERIFY(context.defaults.onboardingComplete());
        QTRY_VERIFY_WITH_TIMEOUT(app.onboardingSheet() == nullptr || !app.onboardingSheet()->isVisible(), waitLimit);

        // Drop the folder on the library's roll list, on its tab.
        context.defaults.setTabSelection(SidebarTab::rawValue(SidebarTabSelection::filmRolls));
        FilmRollSidebar* rollList = window->findChild<FilmRollSidebar*>();
        QVERIFY2(rollList, "the main window has no roll list");
        QTRY_VERIFY_WITH_TIMEOUT(rollList->isVisible(), waitLimit);
        // Set up before the drop, or an import that ends early would go unseen.
        QSignalSpy imported(rollList->importer(), &PhotoImporterViewModifier::importEnded);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(scans)});
        // The events go to the viewport, the widget under the pointer in an item view. The drag
        // enters first, as it would with a mouse, and has to be accepted.
        QWidget* receiver = rollList->view()->viewport();
        const QPoint centre = receiver->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        QTRY_VERIFY_WITH_TIMEOUT(!imported.isEmpty(), waitLimit);
        // The import leaves its new roll selected, and this id is what the later checks compare
        // and read by.
        const std::optional<qint64> rollID = context.activity.selectedRollID();
        QVERIFY(rollID.has_value());

        // The roll inspector of the new roll.
        context.defaults.setInspectorTabSelection(0);
        FilmRollInspector* inspector = rollInspector(window);
        QVERIFY2(inspector, "the main window's inspector column shows no roll inspector");
        QCOMPARE(inspector->rollID(), rollID);

        choose(qobject_cast<QComboBox*>(inspector->control(QStringLiteral("Film Stock"))), QStringLiteral("Ilford"));
        choose(qobject_cast<QComboBox*>(inspector->control(QStringLiteral("Camera"))), QStringLiteral("Nikon"));
        // The camera has to show in the name before the lens is chosen, so the lens choice meets
        // an inspector that has taken the camera in.
        QTRY_VERIFY_WITH_TIMEOUT(inspector->scanFilename().contains(u"NikonFM2"), waitLimit);
        choose(qobject_cast<QComboBox*>(inspector->control(QStringLiteral("Lens"))), QStringLiteral("Nikkor"));
        // Built from the stored models with spaces and the slash dropped: HP5 Plus and 400 give
        // HP5Plus400, and Nikon with Nikkor 35mm f/2 gives NikonNikkor35mmf2.
        QTRY_COMPARE_WITH_TIMEOUT(inspector->scanFilename(), QStringLiteral("HP5Plus400 NikonFM2 NikonNikkor35mmf2"),
                                  waitLimit);

        type(qobject_cast<ShutterSpeedField*>(inspector->control(QStringLiteral("ShutterSpeedField")))->textField(),
             QStringLiteral("1/125"));
        type(qobject_cast<ApertureField*>(inspector->control(QStringLiteral("ApertureField")))->textField(),
             QStringLiteral("8"));

        // A capture date, and one minute between frames.
        QTRY_VERIFY_WITH_TIMEOUT(inspector->datePicker() != nullptr, waitLimit);
        inspector->datePicker()->toggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(inspector->dateAdvancePicker()->isEnabled(), waitLimit);
        QComboBox* unit = inspector->dateAdvancePicker()->unitPicker();
        // Row 1 is minutes, as the check below shows: a typed 1 is stored as 60 seconds.
        unit->setCurrentIndex(1);
        Q_EMIT unit->activated(1);
        type(inspector->dateAdvancePicker()->textField(), QStringLiteral("1"));
        QTRY_COMPARE_WITH_TIMEOUT(
            context.database.read([&](Database& database) { return FilmRoll::fetchOne(database, rollID)->dateAdvance; }),
            std::optional<double>(60), waitLimit);
        // Read once the interval is stored; the three expected times are counted from it.
        const QDateTime start =
            *context.database.read([&](Database& database) { return FilmRoll::fetchOne(database, rollID)->captureDate; });

        // Ctrl+E writes the selected roll.
        bool hasWriteCommand = false;
        for (const QAction* action : window->findChildren<QAction*>())
            hasWriteCommand = hasWriteCommand || action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E);
        QVERIFY2(hasWriteCommand, "the main window has no Write Metadata command on Ctrl+E");
        QSignalSpy writing(&context.activity, &ActivityManager::metadataWritingChanged);
        // The closed sheet left no window active; the photographer clicks the
        // main window.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Still in the field typed last: the command is not taken as "end of line".
        CommittingLineEdit* typedLast = inspector->dateAdvancePicker()->textField();
        typedLast->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(typedLast->hasFocus(), waitLimit);
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
        // An empty set alone would also hold before writing starts. Two changes, one for the start
        // and one for the end, show that a write really ran.
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() >= 2 && context.activity.metadataWriting().isEmpty(), 60000);
        QVERIFY2(!context.activity.showError(),
                 qPrintable(context.activity.latestError() ? context.activity.latestError()->description() : QString()));

        // What exiftool reads back from the scans.
        QProcess exiftool;
        // JSON output, tag names with their group such as EXIF:Make, and plain numbers instead of
        // formatted text, so 1/125 comes back as 0.008.
        QStringList arguments{QStringLiteral("-j"), QStringLiteral("-G"), QStringLiteral("-n")};
        for (const QString& name : names)
            arguments.append(QDir(scans).filePath(name));
        exiftool.start(QStandardPaths::findExecutable(QStringLiteral("exiftool")), arguments);
        QVERIFY(exiftool.waitForFinished(60000));
        const QJsonArray files = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
        QCOMPARE(files.size(), 3);
        QMap<QString, QJsonObject> byName;
        // Looked up by file name later, so the order in which exiftool reports the files does not
        // matter.
        for (const QJsonValue& file : files)
            byName.insert(QFileInfo(file[QStringLiteral("SourceFile")].toString()).fileName(), file.toObject());

        const QStringList ordered{QStringLiteral("frame_01.jpg"), QStringLiteral("frame_02.jpg"),
                                  QStringLiteral("frame_03.jpg")};
        for (int index = 0; index < ordered.size(); ++index) {
            const QJsonObject tags = byName.value(ordered[index]);
            QCOMPARE(tags[QStringLiteral("EXIF:Make")].toString(), QStringLiteral("Nikon"));
            QCOMPARE(tags[QStringLiteral("EXIF:Model")].toString(), QStringLiteral("FM2"));
            // All digits, so exiftool may give it as a JSON number, for which toString() would be
            // empty; the variant turns both forms into text.
            QCOMPARE(tags[QStringLiteral("EXIF:SerialNumber")].toVariant().toString(), QStringLiteral("7712345"));
            QCOMPARE(tags[QStringLiteral("EXIF:LensModel")].toString(), QStringLiteral("Nikkor 35mm f/2"));
            QCOMPARE(tags[QStringLiteral("EXIF:Software")].toString(), QStringLiteral("Ilford HP5 Plus (Gelatin-silver)"));
            QCOMPARE(tags[QStringLiteral("EXIF:ISO")].toInt(), 400);
            QCOMPARE(tags[QStringLiteral("EXIF:ExposureTime")].toDouble(), 0.008);
            QCOMPARE(tags[QStringLiteral("EXIF:FocalLength")].toDouble(), 35.0);
            QVERIFY(tags.contains(QStringLiteral("EXIF:ApertureValue")));
            QCOMPARE(tags[QStringLiteral("EXIF:FileSource")].toInt(), 1);
            // One minute apart, from the roll's date, in file-name order.
            const QDateTime taken = QDateTime::fromString(tags[QStringLiteral("EXIF:DateTimeOriginal")].toString(),
                                                          QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            QVERIFY2(taken.isValid(), qPrintable(tags[QStringLiteral("EXIF:DateTimeOriginal")].toString()));
            // An index of 0, 1 and 2 gives 0, 60 and 120 seconds, so frame_02.jpg is expected a
            // minute after the start though it was created last.
            const QDateTime expected = start.addSecs(60 * index);
            // Compared as text to the second and in local time, because the date tag read here
            // carries neither fractions nor a time zone.
            QCOMPARE(taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")),
                     expected.toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        }

        // The next launch shows no onboarding.
        launched.reset();
        RollkeepApp relaunched;
        // Same folders, another application object: the answer comes from the saved onboarding
        // flag.
        QVERIFY(!relaunched.presentOnboarding());
        relaunched.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(relaunched.mainWindow()));
        // The sheet is presented, when due, as the window first shows.
        QVERIFY(relaunched.onboardingSheet() == nullptr);
    }
};

QTEST_MAIN(FirstRollWalkthroughTests)
#include "FirstRollWalkthroughTests.moc"
