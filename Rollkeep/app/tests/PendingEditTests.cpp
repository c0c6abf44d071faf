/*
 * Drives the running application through its widgets while text is still uncommitted in a field,
 * then checks the outcome in up to three places: the field itself, the catalogue row and the tags
 * in the JPEG files. Before each test row init() makes a new folder of scans; the test then calls
 * startWithRoll(), which fills m_app and m_roll that the other helpers rely on, so it has to come
 * first. Helpers that look up a field wait until the inspector has caught up with the selection
 * and give null when it does not. Slow work such as a metadata write is awaited with a time limit,
 * while values that must be stored at once are compared without waiting.
 */
#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "ApertureField.h"
#include "AppContext.h"
#include "CollectionSidebar.h"
#include "CommittingLineEdit.h"
#include "ContentView.h"
#include "ExposureValueField.h"
#include "FileCommands.h"
#include "FilmDatePicker.h"
#include "FilmRollCommands.h"
#include "FilmRollInspector.h"
#include "TimeIntervalPicker.h"
#include "MainWindow.h"
#include "MenuBar.h"
#include "MetaInspector.h"
#include "MetadataViewerWindow.h"
#include "MetadataWriteError.h"
#include "PhotoInspector.h"
#include "PhotoTable.h"
#include "ReadOnlyPath.h"
#include "RollManager.h"
#include "RollView.h"
#include "RollkeepApp.h"
#include "SidebarButton.h"
#include "SidebarTabSelection.h"
#include "UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds, so 20 seconds. It bounds waits on the interface; runs of exiftool get 60000
// instead.
constexpr int waitLimit = 20000;
// Kept in alphabetical order: the table sorts by file name, so the first id from listedPhotos()
// belongs to the first name here, and the tests pair the two.
const QStringList scanNames{u"frame_01.jpg"_s, u"frame_02.jpg"_s, u"frame_03.jpg"_s};

// A set, so that it can be compared with the activity manager's photo selection whatever the
// order. A photo without an id counts as -1 rather than being dropped, which keeps such a photo
// from passing unnoticed.
QSet<qint64> shownIDs(const PhotoSelection& photos)
{
    QSet<qint64> ids;
    for (const std::optional<qint64>& id : photos.ids())
        ids.insert(id.value_or(-1));
    return ids;
}

// A plain 120 x 80 picture with no exposure values of its own, so an aperture or shutter speed
// read back later can only come from a metadata write.
void makeScan(const QString& path)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 150, 90));
    image.save(path, "JPEG");
}

} // namespace

// A value typed in a field and not yet committed (no Return, the focus still
// in the field) when the user runs a command: the command first stores it,
// as a click elsewhere would, and then acts on what the field shows. The
// scans are written by the real exiftool and read back with it.
class PendingEditTests : public AppTestCase {
    Q_OBJECT

private:
    // The folder of the scans, inside the temporary directory m_data; init() sets it anew for each
    // test row.
    QString m_scans;
    // The roll as addRoll() returned it, before startWithRoll() changes its exposure in the
    // catalogue. Use it for its id and read the current values with storedRoll().
    FilmRoll m_roll;
    // Filled through ReadOnlyPath::make() and handed to undo() in cleanup(); it stays empty in
    // tests that make nothing read-only.
    QString m_readOnly;

    // Asked for each time instead of being kept, because a test may replace m_app and with it the
    // window.
    MainWindow* window() { return m_app->mainWindow(); }

    // Reads the catalogue and not the inspector, so a value that is only displayed does not count
    // as stored.
    FilmRoll storedRoll(std::optional<qint64> id) { return AppTestCatalogue::storedRoll(queue(), id); }
    // An empty result means the photo has no aperture of its own; a metadata write then gives its
    // scan the roll's, here 16.
    std::optional<double> storedAperture(qint64 photoID)
    {
        return AppTestCatalogue::storedPhoto(queue(), photoID).aperture;
    }

    // The photos' ids in the table's order (by file name), once it lists them.
    QList<qint64> listedPhotos()
    {
        PhotoTable* table = window()->contentView()->rollView()->table();
        // The model may not be set yet and the rows arrive later, so both are polled. An empty
        // list tells the caller that the wait ran out.
        if (!QTest::qWaitFor(
                [table] { return table->model() && table->model()->rowCount() == scanNames.size(); }, waitLimit))
            return {};
        return table->displayedPhotoIDs();
    }

    // The folder roll of three scans at f/16 and 1/125 s, selected, its
    // inspector on show.
    void startWithRoll()
    {
        m_app = startFreshApplication(*m_data);
        // result() has to deliver the roll before the update below, which finds the row by its id.
        m_roll = m_app->rollManager().addRoll(m_scans, FileSource::filmScanner).result();
        // Set in the catalogue before the roll is selected. 1.0 / 125 is 0.008, the number the
        // data rows expect for scans that keep the roll's shutter speed. The photos get no values
        // of their own, so they follow the roll.
        queue().write([&](Database& database) {
            database.execute(u"UPDATE filmRoll SET aperture = 16, shutterSpeed = ? WHERE id = ?"_s,
                             {1.0 / 125, *m_roll.id});
        });
        m_app->activityManager().selectRollID(m_roll.id);
        // Tab 0 holds the roll inspector; tests that type for a photo switch to tab 1 afterwards.
        m_app->defaults().setInspectorTabSelection(0);
        QVERIFY(showActiveMainWindow());
    }

    // The field of the inspector on show, once it shows the selected roll or
    // photos.
    CommittingLineEdit* field(const QString& name)
    {
        MetaInspector* inspector = window()->contentView()->inspector();
        const ActivityManager& activity = m_app->activityManager();
        QWidget* control = nullptr;
        // The control is looked up again on each pass, since the inspector may be swapped or
        // rebuilt while it loads; a pointer taken once could belong to the inspector that was
        // there before.
        const bool shown = QTest::qWaitFor(
            [&] {
                // Being visible is not enough. The roll inspector must have a current roll, and
                // the photo inspector must show exactly the selected photos, or the text could be
                // typed into a field that still belongs to the previous selection.
                if (auto* roll = qobject_cast<FilmRollInspector*>(inspector->inspector()))
                    control = roll->currentRoll() ? roll->control(name) : nullptr;
                else if (auto* photos = qobject_cast<PhotoInspector*>(inspector->inspector()))
                    control = shownIDs(photos->photos()) == activity.photoSelection() ? photos->control(name) : nullptr;
                return control && control->isVisible();
            },
            waitLimit);
        // The named control is a wrapper around the line edit. A timeout or a control of another
        // type gives null, which typeWithoutReturn() reports as a failure.
        auto* exposure = qobject_cast<ExposureValueField*>(control);
        return shown && exposure ? exposure->textField() : nullptr;
    }

    // Typed as a user does, ending with neither Return nor a click elsewhere.
    static void typeWithoutReturn(CommittingLineEdit* text, const QString& typed)
    {
        QVERIFY(text);
        text->setFocus(Qt::MouseFocusReason);
        // Focus arrives only once the window is active, so it is awaited; keys sent earlier would
        // not reproduce a user typing in the field.
        QTRY_VERIFY(text->hasFocus());
        // The typed text has to replace what is there: without this, "22" would be added to "f/16"
        // instead of taking its place.
        text->selectAll();
        QTest::keyClicks(text, typed);
        // Makes sure that the edit is really pending. Had the typing already been committed, the
        // tests would pass without trying anything.
        QVERIFY(text->isEdited());
    }

    // Each scan's tags as exiftool reads them, by file name.
    QMap<QString, QJsonObject> readBack()
    {
        QProcess exiftool;
        // -j prints JSON, -G puts the group before each tag name, which gives keys such as
        // "EXIF:FNumber", and -n prints plain numbers, so an exposure of 1/500 s reads as 0.002
        // and not as text.
        QStringList arguments{u"-j"_s, u"-G"_s, u"-n"_s};
        for (const QString& name : scanNames)
            arguments.append(QDir(m_scans).filePath(name));
        exiftool.start(QStandardPaths::findExecutable(u"exiftool"_s), arguments);
        // On a timeout the map is empty. The tests then fail on its size, or on the tag, since a
        // missing name or tag reads as 0.
        if (!exiftool.waitForFinished(60000))
            return {};
        QMap<QString, QJsonObject> tags;
        // SourceFile repeats the path given on the command line; only the file name is kept, so
        // that results can be looked up by the names in scanNames.
        for (const QJsonValue& file : QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array())
            tags.insert(QFileInfo(file[u"SourceFile"_s].toString()).fileName(), file.toObject());
        return tags;
    }

    // The roll inspector's control of that kind, once it shows the roll.
    QWidget* rollControl(const QString& kind)
    {
        MetaInspector* inspector = window()->contentView()->inspector();
        QWidget* control = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                auto* roll = qobject_cast<FilmRollInspector*>(inspector->inspector());
                if (!roll || !roll->currentRoll())
                    return false;
                // The kinds spelled in words have their own accessors on the roll inspector; other
                // names go to control(). The pickers may not exist yet, so each is tested before
                // its inner widget is taken, and null means another pass.
                if (kind == u"capture date")
                    control = roll->datePicker() ? roll->datePicker()->dateControl() : nullptr;
                else if (kind == u"date toggle")
                    control = roll->datePicker() ? roll->datePicker()->toggle() : nullptr;
                else if (kind == u"date advance")
                    control = roll->dateAdvancePicker() ? roll->dateAdvancePicker()->textField() : nullptr;
                else if (kind == u"file source")
                    control = roll->fileSourcePicker();
                else if (auto* exposure = qobject_cast<ExposureValueField*>(roll->control(kind)))
                    control = exposure->textField();
                else
                    control = roll->control(kind);
                // Also waits until the control is enabled, as a disabled widget cannot take the
                // focus the test is about to give it.
                return control && control->isVisible() && control->isEnabled();
            },
            waitLimit);
        return shown ? control : nullptr;
    }

    // Runs Write Metadata as asked and waits for its end.
    void writeMetadata(const QString& how, QWidget* typedIn)
    {
        ActivityManager& activity = m_app->activityManager();
        QAction* write = m_app->menuBar()->filmRollCommands()->writeMetadataAction();
        // A shortcut or menu entry does nothing while its action is disabled, and the action may
        // be enabled only after the roll has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), waitLimit);
        // Has to exist before the command is given, or the signal for the start of the write could
        // be missed.
        QSignalSpy writing(&activity, &ActivityManager::metadataWritingChanged);
        if (how == u"shortcut") {
            // Sent to the focused control and not to the window, so the control gets its chance to
            // handle the key first, as it does with a real keyboard.
            QTest::keyClick(typedIn, Qt::Key_E, Qt::ControlModifier);
        } else {
            // Chosen in the open menu with the mouse; the menu takes no focus
            // from the field.
            QMenu* menu = m_app->menuBar()->menu(u"Film Roll"_s);
            // Opened just below the field. The click further down uses actionGeometry(), which is
            // in the menu's own coordinates and is valid once the menu is visible.
            menu->popup(typedIn->mapToGlobal(QPoint(0, typedIn->height())));
            QTRY_VERIFY(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(write).center());
        }
        // Two changes are needed, one when the roll starts being written and one when it is done.
        // An empty set alone would also be true before the write has begun, and the tags would be
        // read too early.
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() >= 2 && activity.metadataWriting().isEmpty(), 60000);
    }

private Q_SLOTS:
    // A failure here keeps the whole class from running, which is clearer than each read back
    // failing for want of the tool.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
            QFAIL("exiftool is not installed");
    }

    // Runs before each data row, so no row sees tags written by an earlier one. Only files are
    // made here; the application is started by startWithRoll().
    void init()
    {
        // Assigning a new directory destroys the previous object, and QTemporaryDir removes its
        // folder with it.
        m_data = std::make_unique<QTemporaryDir>();
        m_scans = m_data->filePath(u"Beach Day"_s);
        QVERIFY(QDir().mkpath(m_scans));
        for (const QString& name : scanNames)
            makeScan(QDir(m_scans).filePath(name));
    }

    // Runs after failed and skipped tests too, which is why the read-only state is undone here and
    // not at the end of the test that sets it. The application goes first, and the path is
    // writable again before the base class cleans up.
    void cleanup()
    {
        m_app.reset();
        ReadOnlyPath::undo(m_readOnly);
        m_readOnly.clear();
        AppTestCase::cleanup();
    }

    void aWriteTakesTheValueBeingTyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("forFirstPhoto");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tag");
        // The number expected in the tag of the scans the value was typed for; "others" is for the
        // remaining scans. The two differ only when a single photo is edited: its scan gets 22
        // while the rest keep the roll's 16.
        QTest::addColumn<double>("typedFor");
        QTest::addColumn<double>("others");
        QTest::newRow("roll's aperture, Ctrl+E")
            << "shortcut" << false << "ApertureField" << "22" << "f/22" << "EXIF:FNumber" << 22.0 << 22.0;
        QTest::newRow("roll's shutter speed, Film Roll menu") << "menu" << false << "ShutterSpeedField" << "1/500"
                                                              << "1/500s" << "EXIF:ExposureTime" << 0.002 << 0.002;
        QTest::newRow("first photo's aperture, Ctrl+E")
            << "shortcut" << true << "ApertureField" << "22" << "f/22" << "EXIF:FNumber" << 22.0 << 16.0;
        QTest::newRow("first photo's shutter speed, Film Roll menu") << "menu" << true << "ShutterSpeedField"
                                                                     << "1/500" << "1/500s" << "EXIF:ExposureTime"
                                                                     << 0.002 << 0.008;
        // Handled as when the focus leaves: the stored value comes back, and
        // the scans get what the field then shows.
        QTest::newRow("an aperture that does not read, Ctrl+E")
            << "shortcut" << false << "ApertureField" << "wide" << "f/16" << "EXIF:FNumber" << 16.0 << 16.0;
    }

    void aWriteTakesTheValueBeingTyped()
    {
        QFETCH(QString, how);
        QFETCH(bool, forFirstPhoto);
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, tag);
        QFETCH(double, typedFor);
        QFETCH(double, others);
        startWithRoll();
        if (forFirstPhoto) {
            // The selection is set before the tab is switched; field() then waits until the photo
            // inspector shows this very photo.
            m_app->activityManager().setPhotoSelection({listedPhotos().first()});
            m_app->defaults().setInspectorTabSelection(1);
        }
        CommittingLineEdit* text = field(fieldName);
        typeWithoutReturn(text, typed);

        writeMetadata(how, text);
        ActivityManager& activity = m_app->activityManager();
        QVERIFY2(!activity.showError(),
                 qPrintable(activity.latestError() ? activity.latestError()->description() : QString()));
        // The committed text is the formatted one: "22" typed comes back as "f/22", which shows
        // that the field was parsed and refreshed and not merely read.
        QCOMPARE(text->text(), shown);
        QVERIFY(!text->isEdited());
        // The typing can go on where it was (the window here may have lost
        // the keyboard to the closed menu).
        QApplication::setActiveWindow(window());
        QTRY_VERIFY(text->hasFocus());

        const QMap<QString, QJsonObject> tags = readBack();
        QCOMPARE(tags.size(), scanNames.size());
        for (const QString& name : scanNames) {
            // With the first photo edited, frame_01.jpg expects typedFor and the other two expect
            // others. With the roll edited, all three expect typedFor.
            const double expected = forFirstPhoto && name != scanNames.first() ? others : typedFor;
            // The shutter speeds pass through the file and through JSON as decimals, so they are
            // compared with a tolerance and not bit by bit.
            QVERIFY2(qFuzzyCompare(tags[name][tag].toDouble(), expected),
                     qPrintable(u"%1: %2 = %3, not %4"_s.arg(name, tag).arg(tags[name][tag].toDouble()).arg(expected)));
        }
    }

    // Ctrl+E writes the roll whatever control of the roll inspector has the
    // focus, with what that control shows: a date and time field took it as
    // "end of line", and the roll was not written while the user believed it
    // was.
    void ctrlEWritesTheRollFromEveryControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("minuteTyped");
        QTest::newRow("capture date, nothing typed") << "capture date" << false;
        QTest::newRow("capture date, a minute typed") << "capture date" << true;
        QTest::newRow("capture date's toggle") << "date toggle" << false;
        QTest::newRow("date advance") << "date advance" << false;
        QTest::newRow("film stock picker") << "Film Stock" << false;
        QTest::newRow("file source picker") << "file source" << false;
        QTest::newRow("exposure compensation") << "EVField" << false;
        QTest::newRow("aperture") << "ApertureField" << false;
    }

    void ctrlEWritesTheRollFromEveryControl()
    {
        QFETCH(QString, control);
        QFETCH(bool, minuteTyped);
        startWithRoll();
        // Local time, while the catalogue holds UTC. The test converts for the stored value and
        // expects local time in the tag.
        const QDateTime date(QDate(2024, 5, 1), QTime(10, 0));
        queue().write([&](Database& database) {
            database.execute(u"UPDATE filmRoll SET captureDate = ? WHERE id = ?"_s, {date.toUTC(), *m_roll.id});
            FilmRoll::advanceDates(database, *m_roll.id, date.toUTC(), std::nullopt);
        });
        QWidget* focus = rollControl(control);
        QVERIFY(focus);
        focus->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        if (minuteTyped) {
            auto* edit = qobject_cast<QDateTimeEdit*>(focus);
            // The date was stored after the roll had been selected, so the inspector may still be
            // catching up. Typing before it shows 10:00 would edit some other value.
            QTRY_COMPARE(edit->dateTime(), date);
            // Digits go to the selected section, so "45" changes 10:00 to 10:45 and leaves the
            // date and the hour alone.
            edit->setSelectedSection(QDateTimeEdit::MinuteSection);
            QTest::keyClicks(edit, u"45"_s);
        }

        writeMetadata(u"shortcut"_s, focus);
        ActivityManager& activity = m_app->activityManager();
        QVERIFY2(!activity.showError(),
                 qPrintable(activity.latestError() ? activity.latestError()->description() : QString()));
        // The write must commit the value without taking the focus away, so that the user can go
        // on in the same control.
        QVERIFY(focus->hasFocus());
        // 45 * 60 is 2700 seconds, so 10:00 becomes 10:45 and the tag is expected to read
        // 2024:05:01 10:45:00.
        const QDateTime written = minuteTyped ? date.addSecs(45 * 60) : date;
        QCOMPARE(storedRoll(m_roll.id).captureDate, std::optional(written.toUTC()));
        const QMap<QString, QJsonObject> tags = readBack();
        QCOMPARE(tags[scanNames.first()][u"EXIF:FNumber"_s].toDouble(), 16.0);
        QCOMPARE(tags[scanNames.first()][u"EXIF:DateTimeOriginal"_s].toString(),
                 written.toString(u"yyyy:MM:dd HH:mm:ss"_s));
    }

    // The catalogue cannot take the edit: the field shows the stored value
    // again and the alert says so, as when the focus leaves; the write then
    // runs with the stored value.
    void aRefusedValueBeingTypedIsReportedAndTheStoredOneWritten()
    {
        startWithRoll();
        const QString catalogue = queue().path();
        // Closed before the catalogue is made read-only, so that the next application finds it in
        // that state from its start.
        m_app.reset();
        if (!ReadOnlyPath::make(catalogue, m_readOnly))
            QSKIP("running as root, and the catalogue cannot be made immutable here either: root writes anywhere");
        // Started over the same catalogue, without startWithRoll(), which would add and update a
        // roll and so need to write to it.
        m_app = std::make_unique<RollkeepApp>();
        ActivityManager& activity = m_app->activityManager();
        // Cleared so that the error checked below can only come from what happens after this
        // point.
        activity.setShowError(false);
        activity.selectRollID(m_roll.id);
        QVERIFY(showActiveMainWindow());

        CommittingLineEdit* text = field(u"ApertureField"_s);
        typeWithoutReturn(text, u"22"_s);
        writeMetadata(u"shortcut"_s, text);
        QVERIFY(activity.showError());
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::catalogueWrite);
        QCOMPARE(text->text(), u"f/16"_s);
        QCOMPARE(storedRoll(m_roll.id).aperture, std::optional(16.0));
        // Only the catalogue is read-only; the scans can still be written, so the tags show which
        // value the write used.
        const QMap<QString, QJsonObject> tags = readBack();
        for (const QString& name : scanNames)
            QCOMPARE(tags[name][u"EXIF:FNumber"_s].toDouble(), 16.0);
    }

    // The viewer of a photo, open and active, with its aperture field shown.
    CommittingLineEdit* viewerAperture(MetadataViewerWindow* viewer)
    {
        // Gives null when there is no viewer, when it does not become active, or when no aperture
        // field is found in it.
        if (!viewer || !QTest::qWaitForWindowActive(viewer))
            return nullptr;
        ApertureField* field = nullptr;
        QTest::qWaitFor(
            [&] {
                // Searched for on each pass, because the viewer's fields may be built some time
                // after its window opens.
                field = viewer->findChild<ApertureField*>();
                return field && field->isVisible() && field->textField()->isEnabled();
            },
            waitLimit);
        return field ? field->textField() : nullptr;
    }

    // Ctrl+E in a viewer writes the roll of the photo it shows, not the roll
    // selected in the main window, with the value being typed in the viewer
    // stored first; its title says so while the roll is written.
    void ctrlEInAViewerWritesItsPhotosRoll_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("2.8 typed, not committed") << u"2.8"_s;
    }

    void ctrlEInAViewerWritesItsPhotosRoll()
    {
        QFETCH(QString, typed);
        startWithRoll();
        // Taken while the first roll is still selected: once the other roll is chosen, the table
        // no longer lists these photos.
        const QList<qint64> photos = listedPhotos();
        QCOMPARE(photos.size(), scanNames.size());
        // An empty second roll, selected in the main window, so that a write aimed at the main
        // window's selection would not pass for one aimed at the viewer's photo.
        const FilmRoll other = AppTestCatalogue::storeRoll(queue(), u"Other"_s);
        m_app->activityManager().selectRollID(other.id);
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(photos.first());
        CommittingLineEdit* text = viewerAperture(viewer);
        QVERIFY(text);
        // Without typing, the field still takes the focus, so both rows send the key from the same
        // place.
        if (typed.isEmpty())
            text->setFocus(Qt::MouseFocusReason);
        else
            typeWithoutReturn(text, typed);

        ActivityManager& activity = m_app->activityManager();
        QSignalSpy writing(&activity, &ActivityManager::metadataWritingChanged);
        QTest::keyClick(text, Qt::Key_E, Qt::ControlModifier);
        // Checked straight after the key, without waiting: the write has to have begun by the time
        // the key is handled, and the title has to show it already.
        QVERIFY(activity.isWriting(m_roll.id));
        QVERIFY2(viewer->windowTitle().endsWith(u"Writing Metadata\u2026"_s), qPrintable(viewer->windowTitle()));
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() >= 2 && activity.metadataWriting().isEmpty(), 60000);
        QVERIFY2(!activity.showError(),
                 qPrintable(activity.latestError() ? activity.latestError()->description() : QString()));
        QVERIFY(!viewer->windowTitle().contains(u"Writing"_s));
        QCOMPARE(activity.selectedRollID(), other.id);

        const double first = typed.isEmpty() ? 16.0 : 2.8;
        // With nothing typed the photo must still have no aperture of its own; the 16 shown in the
        // viewer is the roll's and must not be copied to the photo by the shortcut.
        QCOMPARE(storedAperture(photos.first()), typed.isEmpty() ? std::nullopt : std::optional(2.8));
        const QMap<QString, QJsonObject> tags = readBack();
        QCOMPARE(tags.size(), scanNames.size());
        for (const QString& name : scanNames) {
            // With 2.8 typed, frame_01.jpg expects 2.8 and the other two 16, so a value stored for
            // the whole roll would be caught.
            const double expected = name == scanNames.first() ? first : 16.0;
            QCOMPARE(tags[name][u"EXIF:FNumber"_s].toDouble(), expected);
        }
    }

    // What is typed in a viewer is stored when the viewer closes, whichever
    // way; a key of the main window's menus that the viewer has no command
    // for runs in the main window, which comes forward.
    void aViewerStoresWhatIsTypedAsItCloses_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Ctrl+W") << u"Ctrl+W"_s;
        QTest::newRow("the window's close button") << u"close"_s;
        QTest::newRow("Ctrl+T, a command of the main window") << u"Ctrl+T"_s;
    }

    void aViewerStoresWhatIsTypedAsItCloses()
    {
        QFETCH(QString, gesture);
        startWithRoll();
        const QList<qint64> photos = listedPhotos();
        QCOMPARE(photos.size(), scanNames.size());
        // A QPointer turns null when the window is destroyed, which is how the end of the test
        // tells a viewer that is gone from one that is merely hidden.
        QPointer<MetadataViewerWindow> viewer = m_app->openMetadataViewer(photos.first());
        CommittingLineEdit* text = viewerAperture(viewer);
        typeWithoutReturn(text, u"2.8"_s);
        // Counted before the gesture, since Ctrl+T adds a roll: the later check expects exactly
        // one more.
        const qsizetype rolls = queue().read([](Database& database) { return FilmRoll::fetchAll(database).size(); });

        if (gesture == u"Ctrl+W")
            QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
        else if (gesture == u"close")
            viewer->close();
        else
            QTest::keyClick(text, Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(storedAperture(photos.first()), std::optional(2.8), waitLimit);
        if (gesture == u"Ctrl+T") {
            QTRY_VERIFY_WITH_TIMEOUT(window()->isActiveWindow(), waitLimit);
            QTRY_COMPARE_WITH_TIMEOUT(
                queue().read([](Database& database) { return FilmRoll::fetchAll(database).size(); }), rolls + 1,
                waitLimit);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(viewer.isNull(), waitLimit);
        }
    }

    // The other commands that read or change the catalogue, and another
    // roll or photo chosen: the typed value is stored first, for the records
    // it was typed for, before the command does anything else.
    void otherCommandsTakeTheValueBeingTyped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("typedForPhoto");
        QTest::newRow("Refresh Folder") << "refresh" << false;
        QTest::newRow("Delete") << "delete" << false;
        QTest::newRow("Export") << "export" << false;
        QTest::newRow("Import") << "import" << false;
        QTest::newRow("next roll") << "next roll" << false;
        QTest::newRow("next roll, from the photo inspector") << "next roll" << true;
        QTest::newRow("another photo clicked") << "another photo" << true;
    }

    void otherCommandsTakeTheValueBeingTyped()
    {
        QFETCH(QString, command);
        QFETCH(bool, typedForPhoto);
        startWithRoll();
        // Gives "next roll" somewhere to go, and serves as the record that must never receive the
        // typed aperture.
        const FilmRoll other = AppTestCatalogue::storeRoll(queue(), u"Roll 2"_s);
        const QList<qint64> photos = listedPhotos();
        if (typedForPhoto) {
            m_app->activityManager().setPhotoSelection({photos.first()});
            m_app->defaults().setInspectorTabSelection(1);
        }
        CommittingLineEdit* text = field(u"ApertureField"_s);
        typeWithoutReturn(text, u"22"_s);

        FilmRollCommands* filmRoll = m_app->menuBar()->filmRollCommands();
        if (command == u"refresh") {
            QTRY_VERIFY_WITH_TIMEOUT(filmRoll->refreshFolderAction()->isEnabled(), waitLimit);
            QTest::keyClick(text, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (command == u"delete") {
            // The sidebar's delete button acts on the tab on show, so the film rolls have to be
            // chosen first.
            m_app->defaults().setTabSelection(SidebarTab::rawValue(SidebarTabSelection::filmRolls));
            QTest::mouseClick(window()->contentView()->sidebar()->deleteButton(), Qt::LeftButton);
        } else if (command == u"export" || command == u"import") {
            QMenu* file = m_app->menuBar()->menu(u"File"_s);
            const QString entry = command == u"export" ? u"Export\u2026"_s : u"Import\u2026"_s;
            for (QAction* action : file->actions()) {
                // Matched by the exact text, including the single ellipsis character. Triggering
                // the action directly opens no menu and leaves the focus in the field, so it is
                // the command itself that has to store the value.
                if (action->text() == entry)
                    action->trigger();
            }
        } else if (command == u"next roll") {
            QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        } else {
            PhotoTable* table = window()->contentView()->rollView()->table();
            // Row 1 is the second photo in the table's order, the same one as photos.at(1). The
            // click goes to the viewport, whose coordinates visualRect() uses.
            const QModelIndex second = table->model()->index(1, 0);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(second).center());
        }
        // Stored at once, before any panel or alert of the command shows;
        // another roll is chosen once the rolls' order is read.
        if (command == u"next roll")
            QTRY_COMPARE_WITH_TIMEOUT(m_app->activityManager().selectedRollID(), other.id, waitLimit);
        if (typedForPhoto) {
            // Plain comparisons without a retry, so a value that is stored only later fails the
            // test. The second photo must stay empty, even when it is the one just clicked.
            QCOMPARE(storedAperture(photos.at(0)), std::optional(22.0));
            QCOMPARE(storedAperture(photos.at(1)), std::nullopt);
        } else {
            QCOMPARE(storedRoll(m_roll.id).aperture, std::optional(22.0));
        }
        QCOMPARE(storedRoll(other.id).aperture, std::nullopt);

        // Rejecting the confirmation keeps the roll and closes the alert, so nothing stays open
        // for the checks that follow or for the next test.
        if (QMessageBox* confirmation = window()->contentView()->sidebar()->confirmation())
            confirmation->reject();
        for (QFileDialog* panel : window()->findChildren<QFileDialog*>())
            panel->reject();
        if (command == u"another photo")
            QTRY_COMPARE_WITH_TIMEOUT(m_app->activityManager().photoSelection(), QSet<qint64>{photos.at(1)},
                                      waitLimit);
        // Asked again now that the panels are closed and the selection has settled, in case a late
        // commit stored the value for the newly chosen roll.
        QCOMPARE(storedRoll(other.id).aperture, std::nullopt);
    }
};

// Supplies main() with a QApplication. The .moc file included after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PendingEditTests)
#include "PendingEditTests.moc"
