#include "AppTestCase.h"
#include "AppTestCatalogue.h"

#include "ActivityManager.h"
#include "CameraEditView.h"
#include "FilmDatePicker.h"
#include "ContentView.h"
#include "MainWindow.h"
#include "MetaInspector.h"
#include "MetadataViewerWindow.h"
#include "Onboarding.h"
#include "RKCamera.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// A focus stop as a screen reader announces it.
struct Stop {
    QWidget* widget;
    QString name;
};

// The focus stops of the window in the order real Tab keys reach them,
// once round.
QList<Stop> tabStops(QWidget* window)
{
    QList<Stop> stops;
    window->activateWindow();
    // The application's own active window: a sheet counts as active with its
    // parent window, whose keys it would not receive.
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, waitLimit)) {
        qWarning("The window under test did not become active");
        return stops;
    }
    QWidget* first = nullptr;
    for (int presses = 0; presses < 200; ++presses) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == first || focus->window() != window)
            break;
        if (!first)
            first = focus;
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(focus);
        stops << Stop{focus, announced ? announced->text(QAccessible::Name) : QString()};
    }
    return stops;
}

// The stops that announce nothing, or the value they hold in place of a
// name.
QStringList unnamed(const QList<Stop>& stops)
{
    QStringList found;
    for (const Stop& stop : stops) {
        QString value;
        if (auto* box = qobject_cast<QComboBox*>(stop.widget))
            value = box->currentText();
        else if (auto* text = qobject_cast<QLineEdit*>(stop.widget))
            value = text->text();
        if (stop.name.trimmed().isEmpty() || (!value.isEmpty() && stop.name == value))
            found << u"%1 \"%2\" (value \"%3\")"_s.arg(QString::fromLatin1(stop.widget->metaObject()->className()),
                                                        stop.name, value);
    }
    return found;
}

QStringList names(const QList<Stop>& stops)
{
    QStringList all;
    for (const Stop& stop : stops)
        all << stop.name;
    return all;
}

} // namespace

// Every control a Tab reaches has a name that says what it sets, not what
// it holds: walked with real Tab keys through each window and sheet.
class AccessibleNamesTests : public AppTestCase {
    Q_OBJECT

private:
    FilmRoll m_roll;
    FilmPhoto m_photo;

private Q_SLOTS:
    void init()
    {
        AppTestCase::init();
        // Dated, so that the date advance can be set too.
        FilmRoll roll = FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner);
        roll.captureDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
        m_roll = AppTestCatalogue::storeRoll(queue(), roll);
        m_photo = AppTestCatalogue::storeScan(queue(), m_roll, m_data->filePath(u"one.jpg"_s));
    }

    void theMainWindowsStopsSayWhatTheySet_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("roll inspector") << 0
                                        << QStringList{u"Film Stock"_s, u"File Source"_s, u"Interval unit"_s,
                                                       u"Set Capture Date"_s};
        QTest::newRow("photo inspector") << 1 << QStringList{u"Film Stock"_s, u"Pin Capture Date"_s};
    }

    void theMainWindowsStopsSayWhatTheySet()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, named);
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(m_roll.id);
        activity.setPhotoSelection({*m_photo.id});
        m_app->defaults().setInspectorTabSelection(tab);
        QVERIFY(showActiveMainWindow());
        MetaInspector* inspector = m_app->mainWindow()->contentView()->inspector();
        // The inspector's rows are all shown once its date row is.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto* date = inspector->findChild<FilmDatePicker*>();
                return date && date->isVisible();
            }(),
            waitLimit);

        const QList<Stop> stops = tabStops(m_app->mainWindow());
        QVERIFY(stops.size() > 5);
        const QStringList silent = unnamed(stops);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_s)));
        for (const QString& name : named)
            QVERIFY2(names(stops).contains(name), qPrintable(names(stops).join(u", "_s)));
        QVERIFY(!names(stops).contains(u"Enabled"_s));
    }

    void theViewersStopsSayWhatTheySet()
    {
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(m_photo.id);
        // Its fields come once the photo is read.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->findChild<FilmDatePicker*>(), waitLimit);
        const QList<Stop> stops = tabStops(viewer);
        QVERIFY(stops.size() > 3);
        const QStringList silent = unnamed(stops);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_s)));
        for (const QString& name : {u"Film Stock"_s, u"Pin Capture Date"_s})
            QVERIFY2(names(stops).contains(name), qPrintable(names(stops).join(u", "_s)));
    }

    void theSettingsStopsSayWhatTheySet()
    {
        m_app->showSettings();
        const QList<Stop> stops = tabStops(m_app->settingsWindow());
        QVERIFY(!stops.isEmpty());
        const QStringList silent = unnamed(stops);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_s)));
    }

    void anEditSheetsStopsSayWhatTheySet()
    {
        RKCamera camera;
        camera.make = u"Nikon"_s;
        camera.model = u"FM2"_s;
        const qint64 id = queue().write([&](Database& db) {
            camera.insert(db);
            return db.lastInsertRowId();
        });
        camera.id = id;
        CameraEditView sheet(m_app->context(), camera, false);
        sheet.show();
        const QList<Stop> stops = tabStops(&sheet);
        QVERIFY(stops.size() > 3);
        const QStringList silent = unnamed(stops);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_s)));
    }

    // Each page of the welcome, the model pages' combo boxes included.
    void theWelcomesStopsSayWhatTheySet()
    {
        QVERIFY(showActiveMainWindow());
        Onboarding* welcome
            = Onboarding::present(m_app->context(), m_app->importer(), new QWidget, m_app->mainWindow());
        QStringList silent;
        for (int page = 0; page < 7; ++page) {
            // A new page shows once the event loop turns.
            QTRY_VERIFY_WITH_TIMEOUT(!welcome->pageTransition() && welcome->pageContent()->isVisible(), waitLimit);
            const QList<Stop> stops = tabStops(welcome);
            QVERIFY(!stops.isEmpty());
            for (const QString& stop : unnamed(stops))
                silent << u"page %1: %2"_s.arg(page).arg(stop);
            if (!welcome->continueButton()->isVisible() || !welcome->continueButton()->isEnabled())
                break;
            QTest::mouseClick(welcome->continueButton(), Qt::LeftButton);
        }
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_s)));
    }
};

QTEST_MAIN(AccessibleNamesTests)
#include "AccessibleNamesTests.moc"
