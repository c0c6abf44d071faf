/*
 * Types a new shutter speed or process name without committing it, presses Escape, and compares
 * both the field and the database. This is done in the metadata viewer, the two inspectors and the
 * settings' process table. Before each test init() stores a roll at 1/125 s and a photo whose own
 * shutter speed is empty, so the photo's field shows the roll's value. An edit written by mistake
 * would therefore appear as a value on the photo or a changed one on the roll.
 */
#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "CommittingLineEdit.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "ExposureValueField.h"
#include "FilmDatePicker.h"
#include "FilmProcess.h"
#include "FilmProcessTable.h"
#include "FilmRollInspector.h"
#include "MainWindow.h"
#include "MetaInspector.h"
#include "MetadataViewerWindow.h"
#include "PhotoInspector.h"
#include "PhotoMetadataView.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "ShutterSpeedField.h"
#include "UserDefaults.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds. It is an upper limit: the polling macros go on as soon as their condition
// holds.
constexpr int waitLimit = 10000;

// Leaves the field focused with an uncommitted edit. A failed check returns from this helper only,
// so the calling test goes on, already marked as failed.
void typeWithoutReturn(QLineEdit* text, const QString& typed)
{
    QVERIFY(text);
    text->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(text->hasFocus());
    // The typed characters replace the selection; without it they would be added to the value on
    // display.
    text->selectAll();
    QTest::keyClicks(text, typed);
    QCOMPARE(text->text(), typed);
}

} // namespace

// Escape in the application's windows: with a value being typed it puts the
// stored value back and writes nothing; a second Escape closes the viewer or
// the settings, as one without an edit always did.
class WindowEscapeTests : public AppTestCase {
    Q_OBJECT

private:
    FilmRoll m_roll;
    FilmPhoto m_photo;

    // Reads the database, not the field. An empty result means the photo has no value of its own,
    // even while its field shows the roll's.
    std::optional<double> storedShutterSpeed()
    {
        return AppTestCatalogue::storedPhoto(queue(), m_photo.id).shutterSpeed;
    }
    std::optional<double> storedRollShutterSpeed()
    {
        return AppTestCatalogue::storedRoll(queue(), m_roll.id).shutterSpeed;
    }

private Q_SLOTS:
    // Hides the base class's slot of the same name, so that one has to be called here, and first,
    // before the queue is used. Qt Test runs this before each test and each data row.
    void init()
    {
        AppTestCase::init();
        FilmRoll roll = FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner);
        // Stored as 0.008 and shown as "1/125s". Only the roll gets it.
        roll.shutterSpeed = 1.0 / 125;
        m_roll = AppTestCatalogue::storeRoll(queue(), roll);
        m_photo = AppTestCatalogue::storeScan(queue(), m_roll, m_data->filePath(u"one.jpg"_s));
    }

    void theFirstEscapeInAViewerTakesTheEditBackTheSecondClosesIt()
    {
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(m_photo.id);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        // The controls are missing until the viewer has its photo, and the search below needs
        // them.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->view()->controls(), waitLimit);
        auto* field = viewer->view()->controls()->findChild<ShutterSpeedField*>();
        QVERIFY(field);
        CommittingLineEdit* text = field->textField();
        QCOMPARE(text->text(), u"1/125s"_s);

        typeWithoutReturn(text, u"1/30"_s);
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), u"1/125s"_s);
        // The focus has to stay, since the second Escape goes to the same field.
        QVERIFY(text->hasFocus());
        QCOMPARE(m_app->metadataViewer(m_photo.id), viewer);
        QVERIFY(viewer->isVisible());
        // Neither the typed 1/30 nor the roll's 1/125 on display may end up on the photo.
        QCOMPARE(storedShutterSpeed(), std::nullopt);

        QTest::keyClick(text, Qt::Key_Escape);
        // Once the viewer is closed its field may be gone as well, so from here on only the
        // database is read.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->metadataViewer(m_photo.id), nullptr, waitLimit);
        QCOMPARE(storedShutterSpeed(), std::nullopt);
        QCOMPARE(storedRollShutterSpeed(), std::optional(1.0 / 125));
    }

    // The main window stays; Escape without an edit changes nothing either.
    void escapeTakesTheEditBackInTheInspectors_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("roll inspector") << 0;
        QTest::newRow("photo inspector") << 1;
    }

    void escapeTakesTheEditBackInTheInspectors()
    {
        QFETCH(int, tab);
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(m_roll.id);
        activity.setPhotoSelection({*m_photo.id});
        // Chosen before the window is shown, so that the wanted inspector is up from the start.
        m_app->defaults().setInspectorTabSelection(tab);
        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        MetaInspector* inspector = window->contentView()->inspector();
        QWidget* control = nullptr;
        // The lambda is called at every poll and looks the inspector up afresh, as it may be
        // replaced while the window loads. A control is taken only once its roll or photos are
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (auto* roll = qobject_cast<FilmRollInspector*>(inspector->inspector()))
                    control = roll->currentRoll() ? roll->control(u"ShutterSpeedField"_s) : nullptr;
                else if (auto* photos = qobject_cast<PhotoInspector*>(inspector->inspector()))
                    control = photos->photos().isEmpty() ? nullptr : photos->control(u"ShutterSpeedField"_s);
                return control != nullptr;
            }(),
            waitLimit);
        CommittingLineEdit* text = qobject_cast<ExposureValueField*>(control)->textField();
        // Holds for both rows: the roll's own value in one, the value the photo takes from its
        // roll in the other.
        QCOMPARE(text->text(), u"1/125s"_s);

        typeWithoutReturn(text, u"1/30"_s);
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), u"1/125s"_s);
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        // Leaving the field afterwards writes nothing.
        window->contentView()->inspectorToggle()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!text->hasFocus());
        QCOMPARE(text->text(), u"1/125s"_s);
        QCOMPARE(storedShutterSpeed(), std::nullopt);
        QCOMPARE(storedRollShutterSpeed(), std::optional(1.0 / 125));
    }

    // The film-process table's field: Escape closes the field unwritten; the
    // next Escape closes the window.
    void theFirstEscapeInTheSettingsTakesTheEditBackTheSecondClosesThem()
    {
        const qint64 processID = queue().write([](Database& database) {
            FilmProcess { std::nullopt, u"Caffenol"_s, std::nullopt, false }.insert(database);
            return database.lastInsertRowId();
        });
        // Fetches the name anew at each call. The result is dereferenced, so the row must still
        // exist.
        const auto storedName
            = [&] { return queue().read([&](Database& database) { return FilmProcess::fetchOne(database, processID)->process; }); };
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        settings->tabs()->setCurrentIndex(1);
        auto* processes = qobject_cast<FilmProcessTable*>(settings->tabs()->currentWidget());
        QVERIFY(processes);
        QTableView* view = processes->table();
        // The process stored above is the fifth row, at index 4; its name is in column 1.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 5, waitLimit);
        const QModelIndex cell = view->model()->index(4, 1);
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* text = view->findChild<QLineEdit*>();
        typeWithoutReturn(text, u"Caffenol-C"_s);

        QTest::keyClick(text, Qt::Key_Escape);
        // The view may delete the editor or only hide it; either counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!view->findChild<QLineEdit*>() || !view->findChild<QLineEdit*>()->isVisible(),
                                 waitLimit);
        QVERIFY(settings->isVisible());
        QCOMPARE(storedName(), u"Caffenol"_s);
        QCOMPARE(cell.data().toString(), u"Caffenol"_s);

        // The second Escape is sent to the table, so the focus must have come back from the editor
        // first.
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isVisible(), waitLimit);
        QCOMPARE(storedName(), u"Caffenol"_s);
    }
};

QTEST_MAIN(WindowEscapeTests)
#include "WindowEscapeTests.moc"
