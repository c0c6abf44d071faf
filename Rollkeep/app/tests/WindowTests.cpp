/*
 * Exercises how the application's windows open, close, come back and lay out their contents, using
 * real key and wheel events. The main window and the settings window are reused, so the tests
 * compare pointers, while a closed viewer is dropped and a new one is made on request. A typical
 * test stores rolls and photos with the helpers at the end of the class, selects them through the
 * activity manager and then shows a window. Loading and closing may finish in a later turn of the
 * event loop, so such results are polled with a time limit.
 */
#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmRollInspector.h"
#include "MainWindow.h"
#include "MetaInspector.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "MetadataViewerWindow.h"
#include "PhotoMetadataView.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"
#include "WheelTurn.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class WindowTests : public AppTestCase {
    Q_OBJECT

private Q_SLOTS:
    void theMainWindowHidesOnCloseAndComesBackWithItsState()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        // Selected before the window is shown, so the check at the end can tell that the selection
        // outlived the close.
        m_app->activityManager().selectRollID(roll.id);
        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), u"Rollkeep"_s);
        QCOMPARE(window->objectName(), u"Rollkeep"_s);
        QVERIFY(window->contentView());

        QVERIFY(window->close());
        // Closing only hides the main window; the application goes on returning the same object.
        QVERIFY(window->isHidden());
        QCOMPARE(m_app->mainWindow(), window);

        // Ctrl+0 from another of the application's windows.
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        // Sent to the settings window, so the shortcut has to work while the main window is
        // hidden. A shortcut needs an active window, hence the wait above.
        QTest::keyClick(settings, Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        QCOMPARE(m_app->mainWindow(), window);
        QCOMPARE(m_app->activityManager().selectedRollID(), roll.id);
    }

    void theSettingsWindowIsNonModalAndSixHundredWideOnEveryTab()
    {
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(!settings->isModal());
        QTabWidget* tabs = settings->tabs();
        QStringList labels;
        QList<int> heights;
        for (int index = 0; index < tabs->count(); ++index) {
            labels << tabs->tabText(index);
            tabs->setCurrentIndex(index);
            // Read straight after the tab change with no events processed between, so the window
            // must have its size by the time setCurrentIndex returns.
            QCOMPARE(settings->width(), 600);
            heights << settings->height();
        }
        QCOMPARE(labels, (QStringList{u"General"_s, u"Film Processes"_s, u"Updates"_s}));
        // The height follows the tab: the Updates tab's page is taller than the General tab's form.
        QVERIFY2(heights.at(2) > heights.at(0), qPrintable(u"%1 vs %2"_s.arg(heights.at(2)).arg(heights.at(0))));

        // Showing it again brings the same window forward.
        m_app->showSettings();
        QCOMPARE(m_app->settingsWindow(), settings);
    }

    void oneViewerWindowPerPhoto()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        const FilmPhoto first = storePhoto(roll, u"one.jpg"_s);
        const FilmPhoto second = storePhoto(roll, u"two.jpg"_s);

        MetadataViewerWindow* viewer = m_app->openMetadataViewer(first.id);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->objectName(), u"MetadataViewer"_s);
        QVERIFY(viewer->view());
        // The title is polled because it depends on the photo and its roll being read. "one.jpg"
        // in "Roll 1" gives the file name without its extension, a dash and the roll's name.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), u"one \u2014 Roll 1"_s, 5000);

        // Asked for again, from a view: the same window.
        Q_EMIT m_app->activityManager().metadataViewerRequested(first.id);
        QCOMPARE(m_app->metadataViewer(first.id), viewer);
        MetadataViewerWindow* other = m_app->openMetadataViewer(second.id);
        QVERIFY(other != viewer);

        // A closed viewer is gone; asking again opens a new one.
        QVERIFY(viewer->close());
        // Polled, since the application may forget the viewer only after close() has returned. The
        // old pointer must not be used after this.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->metadataViewer(first.id), nullptr, 5000);
        QVERIFY(m_app->openMetadataViewer(first.id));
    }

    void viewersAskedForTogetherOpenInOrderOnePerTurn()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        QList<qint64> photoIDs;
        for (const QString& name : {u"one.jpg"_s, u"two.jpg"_s, u"three.jpg"_s})
            photoIDs << *storePhoto(roll, name).id;

        // The turn of the event loop in which each window is first seen.
        int turn = 0;
        // -1 marks a viewer that has not been seen yet.
        QList<int> openedIn(photoIDs.size(), -1);
        QTimer turns;
        turns.setInterval(0);
        // A timer with interval 0 fires about once per pass of the event loop, so its count serves
        // as the turn number. An entry is filled only while it is negative, which keeps the first
        // sighting.
        connect(&turns, &QTimer::timeout, this, [&] {
            ++turn;
            for (qsizetype index = 0; index < photoIDs.size(); ++index) {
                if (openedIn[index] < 0 && m_app->metadataViewer(photoIDs[index]))
                    openedIn[index] = turn;
            }
        });
        turns.start();
        // As "Edit Metadata" on three photos asks.
        for (qint64 photoID : photoIDs)
            Q_EMIT m_app->activityManager().metadataViewerRequested(photoID);
        // Nothing has opened by the time the signals return: the requests are taken up in later
        // turns.
        QCOMPARE(m_app->metadataViewer(photoIDs.first()), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!openedIn.contains(-1), 5000);
        // Strictly increasing, so two windows in one turn fail: turns 2, 3, 4 pass, while 2, 2, 3
        // do not.
        QVERIFY2(openedIn[0] < openedIn[1] && openedIn[1] < openedIn[2],
                 qPrintable(u"opened in turns %1, %2, %3"_s.arg(openedIn[0]).arg(openedIn[1]).arg(openedIn[2])));
        for (qint64 photoID : photoIDs)
            QVERIFY(QTest::qWaitForWindowExposed(m_app->metadataViewer(photoID)));
    }

    void aViewerWithoutAPhotoSaysSo()
    {
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        // With no photo there is no view at all, and the message is the window's only label.
        QCOMPARE(viewer->view(), nullptr);
        const QList<QLabel*> labels = viewer->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), u"Missing Image"_s);
    }

    // Each row holds the key together with its modifiers; Escape has none.
    void aViewerClosesFromTheKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    }

    void aViewerClosesFromTheKeyboard()
    {
        QFETCH(QKeyCombination, key);
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        const FilmPhoto photo = storePhoto(roll, u"one.jpg"_s);
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(photo.id);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        // The combo box is looked up among the controls, which do not exist until the photo has
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->view()->controls(), 5000);
        // Pressed where the keyboard is: in one of the photo's controls.
        QWidget* focused = viewer->view()->controls()->findChild<QComboBox*>();
        QVERIFY(focused);
        focused->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(focused->hasFocus(), 5000);
        // Sent to the combo box and not to the window, so the test also fails if the control keeps
        // the key to itself.
        QTest::keyClick(focused, key.key(), key.keyboardModifiers());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->metadataViewer(photo.id), nullptr, 5000);
    }

    void ctrlWClosesTheSettingsButNotTheMainWindow()
    {
        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        // keyClick delivers the key before it returns, so a close caused by it would already show
        // here.
        QVERIFY(window->isVisible());

        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(settings->isHidden(), 5000);
    }

    void aWheelOverAnUnfocusedSettingChangesNothing()
    {
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTabWidget* tabs = settings->tabs();
        // Snapshot of every stored setting. A new QSettings is made at each call, and comparing
        // two snapshots also shows a change to a key that no control displays.
        const auto stored = [] {
            QSettings defaults;
            QMap<QString, QVariant> values;
            for (const QString& key : defaults.allKeys())
                values.insert(key, defaults.value(key));
            return values;
        };
        int turned = 0;
        for (int index = 0; index < tabs->count(); ++index) {
            tabs->setCurrentIndex(index);
            // Puts the focus on the tab bar, so that none of the page's own controls has it when
            // the wheel turns.
            tabs->tabBar()->setFocus();
            const QMap<QString, QVariant> before = stored();
            const QList<QWidget*> controls = tabs->widget(index)->findChildren<QWidget*>();
            for (QWidget* control : controls) {
                auto* box = qobject_cast<QComboBox*>(control);
                auto* spin = qobject_cast<QAbstractSpinBox*>(control);
                // Other widgets are passed over, and so are hidden or disabled boxes, which a user
                // could not turn the wheel on.
                if ((!box && !spin) || !control->isVisible() || !control->isEnabled())
                    continue;
                const QString shown = box ? box->currentText() : spin->text();
                // Both directions are needed, since a control at one end of its range can move
                // only one way. Comparing after each notch keeps a step down and a step back up
                // from cancelling out unseen.
                for (int notches : {-1, 1, 1}) {
                    turnWheel(control, notches);
                    QCOMPARE(box ? box->currentText() : spin->text(), shown);
                }
                ++turned;
            }
            // Lets a setting whose write was put off reach the store before the snapshots are
            // compared.
            QCoreApplication::processEvents();
            QCOMPARE(stored(), before);
        }
        // The aperture style, file source, viewer background and update frequency.
        QVERIFY2(turned >= 4, qPrintable(QString::number(turned)));

        // Given the focus, a picker takes the wheel as the user meant it to.
        auto* apertureStyle = settings->findChild<QComboBox*>(u"apertureStyle"_s);
        QVERIFY(apertureStyle);
        // The loop has left the last tab open, and a control on a hidden page cannot take the
        // focus.
        tabs->setCurrentIndex(0);
        apertureStyle->setFocus();
        QTRY_VERIFY(apertureStyle->hasFocus());
        const int chosen = apertureStyle->currentIndex();
        // Turns towards a side that has an entry: at index 0 there is none before it, so -1 moves
        // down the list; from a later index, 1 moves up.
        turnWheel(apertureStyle, chosen == 0 ? -1 : 1);
        QVERIFY(apertureStyle->currentIndex() != chosen);
    }

    void theInspectorKeepsToItsPane_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<int>("tab");
        // Three sizes by three tabs make nine rows, named like "1200x760, roll inspector". A
        // window cannot be resized below its minimum, so asking for 0 by 0 gives the smallest size
        // it allows.
        const QList<std::pair<const char*, QSize>> sizes{
            {"1200x760", QSize(1200, 760)}, {"1600x1000", QSize(1600, 1000)}, {"minimum", QSize(0, 0)}};
        const QList<std::pair<const char*, int>> tabs{{"roll", 0}, {"photo", 1}, {"metadata", 2}};
        for (const auto& [sizeName, size] : sizes) {
            for (const auto& [tabName, tab] : tabs)
                QTest::addRow("%s, %s inspector", sizeName, tabName) << size << tab;
        }
    }

    void theInspectorKeepsToItsPane()
    {
        QFETCH(QSize, windowSize);
        QFETCH(int, tab);
        // Long names, as real gear has them, make a long scanning file name.
        RKFilmStock film = RKFilmStock::new_();
        film.manufacturer = u"Foma Bohemia"_s;
        film.name = u"Fomapan 200 Creative"_s;
        film.speed = 200;
        RKCamera camera;
        camera.make = u"Nikon"_s;
        camera.model = u"FM2 Titanium Limited Edition"_s;
        RKLens lens = RKLens::new_();
        lens.make = u"Nikon"_s;
        lens.model = u"AF-S DX Zoom-Nikkor 35-70mm f/3.3-4.5 IF-ED VR II"_s;
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        const FilmPhoto photo = storePhoto(roll, u"one.jpg"_s);
        // Puts the same film, camera and lens on the roll and on the photo, so that each of the
        // three tabs has the long names to show.
        m_app->rollManager().dbQueue().write([&](Database& database) {
            film.insert(database);
            // lastInsertRowId gives only the latest insert, so each id is taken before the next
            // record goes in.
            film.id = database.lastInsertRowId();
            camera.insert(database);
            camera.id = database.lastInsertRowId();
            lens.insert(database);
            lens.id = database.lastInsertRowId();
            camera.add(lens, database);
            // In the order of the first three placeholders in both statements; the id of the roll
            // or photo is appended as the fourth.
            const QVariantList models{*film.id, *camera.id, *lens.id};
            database.execute(u"UPDATE filmRoll SET filmStockId = ?, cameraId = ?, lensId = ? WHERE id = ?"_s,
                             models + QVariantList{*roll.id});
            database.execute(u"UPDATE filmPhoto SET filmStockId = ?, cameraId = ?, lensId = ? WHERE id = ?"_s,
                             models + QVariantList{*photo.id});
        });
        m_app->activityManager().selectRollID(roll.id);
        m_app->activityManager().setPhotoSelection({*photo.id});
        // Like the selection, set before the window is shown, so that the pane opens on the
        // inspector under test.
        m_app->defaults().setInspectorTabSelection(tab);

        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        window->resize(windowSize);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MetaInspector* pane = window->contentView()->inspector();
        QScrollArea* scroll = pane->scrollArea();
        // Each inspector names the lens somewhere once it has read the photo or roll.
        const auto namesTheLens = [&] {
            for (QWidget* shown : pane->inspector()->findChildren<QWidget*>()) {
                auto* label = qobject_cast<QLabel*>(shown);
                auto* picker = qobject_cast<QComboBox*>(shown);
                const QString text = label ? label->text() + label->toolTip() : picker ? picker->currentText() : QString();
                if (text.contains(u"Zoom-Nikkor"_s))
                    return true;
            }
            return false;
        };
        // Measuring has to wait for this: an inspector that is still empty would fit in any pane.
        QTRY_VERIFY_WITH_TIMEOUT(namesTheLens(), 5000);
        // Only the roll tab has this header; for the other two the cast gives null and the block
        // is skipped.
        if (auto* rollInspector = qobject_cast<FilmRollInspector*>(pane->inspector())) {
            // A shortened name is given whole in the tooltip.
            auto* header = rollInspector->findChild<QLabel*>(u"Scanning Filename"_s);
            const QString name = rollInspector->scanFilename();
            QVERIFY(name.contains(u"Zoom-Nikkor"_s));
            QVERIFY2(header->text() == name || header->toolTip().contains(name), qPrintable(header->toolTip()));
        }

        // The viewport is the part of the scroll area that shows content, without the room taken
        // by a vertical scroll bar.
        const int room = scroll->viewport()->width();
        QVERIFY2(pane->inspector()->width() <= room,
                 qPrintable(u"inspector %1 wide in a pane of %2"_s.arg(pane->inspector()->width()).arg(room)));
        // Fields are measured one by one, because a child can reach past the edge of an inspector
        // that itself fits.
        for (QWidget* field : pane->inspector()->findChildren<QWidget*>()) {
            // Skips fields that are hidden inside the inspector or have no width, and widgets
            // other than combo boxes, line edits and labels.
            if (!field->isVisibleTo(pane->inspector()) || field->width() == 0
                || !(qobject_cast<QComboBox*>(field) || qobject_cast<QLineEdit*>(field) || qobject_cast<QLabel*>(field)))
                continue;
            // The field's position is relative to its own parent, so it is mapped to the viewport
            // to compare all fields on one scale.
            const QRect placed(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
            // QRect::right() is left + width - 1, the last pixel covered. In a viewport 300 wide,
            // a field at 10 with width 290 ends at 299 and fits; with width 291 it ends at 300 and
            // fails.
            QVERIFY2(placed.left() >= 0 && placed.right() < room,
                     qPrintable(u"%1 \"%2\" spans %3-%4 of %5"_s.arg(QString::fromLatin1(field->metaObject()->className()),
                                                                   field->objectName())
                                    .arg(placed.left()).arg(placed.right()).arg(room)));
        }
    }

private:
    // Writes through the running application's own queue, so the windows under test read the same
    // database.
    FilmRoll storeRoll(const QString& name)
    {
        return AppTestCatalogue::storeRoll(m_app->rollManager().dbQueue(), name);
    }

    // The file name is resolved inside the test's data folder. The roll must have been stored
    // already, as the photo is attached to it.
    FilmPhoto storePhoto(const FilmRoll& roll, const QString& fileName)
    {
        return AppTestCatalogue::storeScan(m_app->rollManager().dbQueue(), roll, m_data->filePath(fileName));
    }
};

// The folders are constructed before the QApplication and, as locals are destroyed in reverse
// order, outlive both it and the tests.
int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    WindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowTests.moc"
