#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"
#include "WheelTurn.h"

#include "ActivityManager.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "MainWindow.h"
#include "MetadataViewerWindow.h"
#include "Onboarding.h"
#include "PhotoMetadataView.h"
#include "PhotoTable.h"
#include "PhotoView.h"
#include "RKFilmStock.h"
#include "RollView.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// A control whose value a key or the wheel changes at once.
bool isValueControl(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || (button && button->isCheckable());
}

} // namespace

// The keys a user presses as a window opens (an arrow "to the next photo",
// Space, Page Down) and a wheel turning over its controls change nothing:
// the window opens with the focus on no control that changes a value, and a
// control takes the keys and the wheel only once given the focus by a click
// or Tab, its focus then drawn.
class StrayKeysTests : public AppTestCase {
    Q_OBJECT

private:
    FilmRoll m_roll;
    QList<FilmPhoto> m_photos;

    // The roll and its photos as the catalogue holds them.
    std::pair<FilmRoll, QList<FilmPhoto>> stored()
    {
        QList<FilmPhoto> photos;
        for (const FilmPhoto& photo : m_photos)
            photos << AppTestCatalogue::storedPhoto(queue(), photo.id);
        return {AppTestCatalogue::storedRoll(queue(), m_roll.id), photos};
    }

private Q_SLOTS:
    void init()
    {
        AppTestCase::init();
        const QList<qint64> stocks = queue().write([](Database& database) {
            QList<qint64> ids;
            for (const auto& [make, name, speed] : {std::tuple{u"Ilford"_s, u"HP5 Plus"_s, 400},
                     std::tuple{u"Kodak"_s, u"Portra"_s, 160}, std::tuple{u"Kodak"_s, u"Gold"_s, 200}}) {
                RKFilmStock stock;
                stock.manufacturer = make;
                stock.name = name;
                stock.speed = speed;
                stock.insert(database);
                ids << database.lastInsertRowId();
            }
            return ids;
        });
        FilmRoll roll = FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner);
        roll.captureDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        roll.aperture = 8;
        m_roll = AppTestCatalogue::storeRoll(queue(), roll);
        for (const QString& name : {u"frame1.jpg"_s, u"frame2.jpg"_s}) {
            FilmPhoto photo = AppTestCatalogue::storeScan(queue(), m_roll, m_data->filePath(name));
            photo.filmStockID = stocks.at(1);
            photo.captureDate = QDateTime(QDate(2024, 5, 2), QTime(9, 30), Qt::UTC);
            photo.datePinned = true;
            queue().write([&](Database& database) { photo.save(database); });
            m_photos << photo;
        }
    }

    // Return on a photo opens its viewer with the focus on the picture; keys
    // and wheel turns that meet it leave the photo as it was.
    void theViewerOpensWithNothingAKeyChanges()
    {
        m_app->activityManager().selectRollID(m_roll.id);
        QVERIFY(showActiveMainWindow());
        PhotoTable* table = m_app->mainWindow()->contentView()->rollView()->table();
        QTRY_COMPARE_WITH_TIMEOUT(table->model() ? table->model()->rowCount() : 0, 2, waitLimit);
        table->setFocus();
        table->selectionModel()->select(
            table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const qint64 first = table->displayedPhotoIDs().first();
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->metadataViewer(first), waitLimit);
        MetadataViewerWindow* viewer = m_app->metadataViewer(first);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTRY_VERIFY_WITH_TIMEOUT(viewer->view()->controls() && viewer->view()->controls()->isVisible(), waitLimit);
        QCOMPARE(QApplication::focusWidget(), viewer->view()->photoView());
        // So also where the window system activates the window only once
        // its photo is shown (it then gives the focus to the window's first
        // control that takes it).
        m_app->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->mainWindow()));
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QCOMPARE(QApplication::focusWidget(), viewer->view()->photoView());
        const std::pair<FilmRoll, QList<FilmPhoto>> before = stored();

        // Each checked on its own: a key and the next could take each other
        // back.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Space,
                 Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(stored() == before, qPrintable(QKeySequence(key).toString()));
        }
        int turned = 0;
        for (QWidget* control : viewer->view()->controls()->findChildren<QWidget*>()) {
            if (!control->isVisible() || !control->isEnabled())
                continue;
            for (int notches : {-1, 1}) {
                turnWheel(control, notches);
                QVERIFY2(stored() == before, control->metaObject()->className());
            }
            turned += qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control);
        }
        // The film stock and camera pickers and the date field (the lens
        // picker waits for a camera).
        QCOMPARE(turned, 3);
        QCOMPARE(m_app->metadataViewer(first), viewer);

        // Tab gives the first control the focus, drawn.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(isValueControl(focused));
        QVERIFY(viewer->testAttribute(Qt::WA_KeyboardFocusChange));
    }

    // The other windows open with the focus on a button, a tab bar or a
    // sheet's name field: nothing a stray key stores.
    void everyWindowOpensWithTheFocusOnNoValueControl()
    {
        m_app->activityManager().selectRollID(m_roll.id);
        QVERIFY(showActiveMainWindow());
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), waitLimit);
        QVERIFY2(!isValueControl(QApplication::focusWidget()), "main window");

        m_app->showSettings();
        QVERIFY(QTest::qWaitForWindowActive(m_app->settingsWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), waitLimit);
        QVERIFY2(!isValueControl(QApplication::focusWidget()), "settings");
        m_app->settingsWindow()->close();

        m_app->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->mainWindow()));
        m_app->activityManager().createCamera();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() != m_app->mainWindow(), waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), waitLimit);
        QVERIFY2(!isValueControl(QApplication::focusWidget()), "camera sheet");
        QApplication::activeWindow()->close();

        m_app.reset();
        UserDefaults().setOnboardingComplete(false);
        m_app = std::make_unique<RollkeepApp>();
        m_app->showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->onboardingSheet(), waitLimit);
        QVERIFY(QTest::qWaitForWindowActive(m_app->onboardingSheet()));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), waitLimit);
        QVERIFY2(!isValueControl(QApplication::focusWidget()), "onboarding");
    }
};

QTEST_MAIN(StrayKeysTests)
#include "StrayKeysTests.moc"
