// The main window's content on a catalogue of 1,000 rolls of 36 photos:
// the time from the window shown to the roll list drawn; from a roll chosen
// with the keyboard in the roll list to the status bar and the roll
// inspector showing it; and, while stepping through the rolls as the "next
// roll" command does, the longest time the window could not draw.
// Build and run: bash bench/run.sh browser-roll-list
#include "BenchCatalogue.h"
#include "EventLoopWait.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "StepBound.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "CollectionSidebar.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FilmDatePicker.h"
#include "FilmRollInspector.h"
#include "TimeIntervalPicker.h"
#include "FilmRollListModel.h"
#include "FilmRollSidebar.h"
#include "MetaInspector.h"
#include "RollManager.h"
#include "RollView.h"
#include "StatusBar.h"
#include "StoredPath.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int waitLimitMs = 10000;
constexpr int photosPerRoll = 36;
constexpr int folderRolls = 200;

bool runUntil(const std::function<bool()>& done)
{
    return waitFor(done, waitLimitMs);
}

// Notes when one widget is painted while `ready` holds: the paint that
// draws what `ready` waits for.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, std::function<bool()> ready)
        : m_ready(std::move(ready))
    {
        widget->installEventFilter(this);
    }
    bool drawn = false;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            drawn = drawn || m_ready();
        }
        return false;
    }

private:
    std::function<bool()> m_ready;
};

// The longest gap between two turns of the event loop while it runs: how
// long the window could not have drawn a frame.
class FrameWatch : public QObject
{
public:
    FrameWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString expectedStatus(int rolls)
{
    return StatusBar::text(0, photosPerRoll, rolls);
}

bool showsRoll(ContentView& view, qint64 rollID, int rolls)
{
    StatusBar* bar = view.rollView()->statusBar();
    auto* inspector = qobject_cast<FilmRollInspector*>(view.inspector()->inspector());
    return bar && bar->roll() == rollID && bar->text() == expectedStatus(rolls) && inspector
        && inspector->rollID() == rollID && inspector->currentRoll().has_value();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepBench"));
    QCoreApplication::setApplicationName(QStringLiteral("RollkeepBench"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    using std::chrono::minutes;
    StepBound::begin("making the catalogue and the folder rolls' scans", minutes(10));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Rollkeep.db"));
    const BenchCatalogue::Size size{1000, photosPerRoll, 20, 40, 30};
    {
        DatabaseQueue queue(path);
        DatabaseManager::prepare(queue);
        BenchCatalogue::fill(queue, size);
        // Most rolls are collections; the last ones are folder rolls on real
        // folders that hold their scans, so each gets its watcher as at
        // launch and keeps its photos when its folder is reconciled.
        queue.write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET directoryURL = NULL WHERE id <= ?"),
                             {size.rolls - folderRolls});
            for (int id = size.rolls - folderRolls + 1; id <= size.rolls; ++id) {
                const QString rollFolder = folder.filePath(QStringLiteral("Roll %1").arg(id));
                QDir().mkpath(rollFolder);
                BenchCatalogue::writeImages(rollFolder, photosPerRoll);
                database.execute(QStringLiteral("UPDATE filmRoll SET directoryURL = ? WHERE id = ?"), {rollFolder, id});
                QList<qint64> photos;
                database.forEachRow(QStringLiteral("SELECT id FROM filmPhoto WHERE filmRollId = ? ORDER BY id"), {id},
                                    [&](const SqlStatement& row) { photos.append(row.requiredInt64(0)); });
                for (qsizetype p = 0; p < photos.size(); ++p) {
                    const QString name = QStringLiteral("IMG_%1").arg(p + 1, 4, 10, QLatin1Char('0'));
                    database.execute(QStringLiteral("UPDATE filmPhoto SET url = ?, filename = ? WHERE id = ?"),
                                     {StoredPath::encode(rollFolder + u'/' + name + QStringLiteral(".jpg")), name,
                                      photos.at(p)});
                }
            }
        });
    }

    StepBound::begin("opening the catalogue and watching its folder rolls", minutes(2));
    RollManager rollManager(path);
    ActivityManager activity(rollManager.dbQueue());
    UserDefaults defaults;
    defaults.setTabSelection(3);
    defaults.setInspectorTabSelection(0);
    defaults.setShowInspector(true);
    AppContext context{rollManager.dbQueue(), rollManager, activity, defaults};

    // Shown to drawn: the window, then every roll listed and painted.
    std::vector<double> shownToDrawn;
    StepBound::begin("window shown to the roll list drawn", minutes(3));
    for (int run = 0; run < 7; ++run) {
        ContentView view(context);
        view.resize(1400, 860);
        FilmRollSidebar* list = view.sidebar()->filmRollList();
        PaintWatch paints(list->view()->viewport(),
                          [&] { return list->model()->listedOrder().size() == size.rolls; });
        QElapsedTimer clock;
        clock.start();
        view.show();
        if (!runUntil([&] { return paints.drawn; })) {
            std::fprintf(stderr, "the roll list was not drawn: %lld of %d rolls listed, %d paints\n",
                         (long long)list->model()->listedOrder().size(), size.rolls, paints.paints);
            return 1;
        }
        shownToDrawn.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("window shown to 1,000 rolls drawn: median %.1f ms, slowest %.1f ms (goal < 100 ms: %s)\n",
                median(shownToDrawn), Goal::worst(shownToDrawn), Goal::below(shownToDrawn, 100));

    ContentView view(context);
    view.resize(1400, 860);
    view.show();
    FilmRollSidebar* list = view.sidebar()->filmRollList();
    if (!runUntil([&] { return list->model()->listedOrder().size() == size.rolls; }))
        return 1;
    const QList<qint64> listed = list->model()->listedOrder();
    StepBound::begin("Down key to the status bar and inspector", minutes(3));

    // A roll chosen with the keyboard: Down in the focused roll list.
    activity.setSelectedRollID(listed.first());
    if (!runUntil([&] { return showsRoll(view, listed.first(), size.rolls); }))
        return 1;
    list->view()->setFocus();
    std::vector<double> keyToShown;
    FrameWatch frames;
    frames.start();
    for (int step = 1; step <= 40; ++step) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(list->view(), &down);
        if (!runUntil([&] { return showsRoll(view, listed[step], size.rolls); })) {
            std::fprintf(stderr, "roll %lld was not shown\n", listed[step]);
            return 1;
        }
        keyToShown.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double keyFrames = frames.stop();
    std::printf("Down key to status bar and inspector updated: median %.1f ms, slowest %.1f ms (goal < 100 ms: %s)\n",
                median(keyToShown), Goal::worst(keyToShown), Goal::below(keyToShown, 100));

    // Stepping as the next-roll command does, across the end of the
    // collections into the folder rolls.
    StepBound::begin("next roll to the status bar and inspector", minutes(3));
    activity.setSelectedRollID(listed[size.rolls - folderRolls - 20]);
    if (!runUntil([&] { return showsRoll(view, listed[size.rolls - folderRolls - 20], size.rolls); }))
        return 1;
    frames.start();
    std::vector<double> stepToShown;
    for (int step = 0; step < 40; ++step) {
        const qint64 before = *activity.selectedRollID();
        QElapsedTimer clock;
        clock.start();
        activity.selectNextRoll(before);
        if (!runUntil([&] {
                return activity.selectedRollID() != before && showsRoll(view, *activity.selectedRollID(), size.rolls);
            })) {
            std::fprintf(stderr, "the next roll after %lld was not shown\n", before);
            return 1;
        }
        stepToShown.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double stepFrames = frames.stop();
    std::printf("next roll to status bar and inspector updated: median %.1f ms, slowest %.1f ms\n",
                median(stepToShown), *std::max_element(stepToShown.begin(), stepToShown.end()));
    std::printf("longest time without a frame: %.1f ms with the keyboard, %.1f ms stepping (goal < 50 ms: %s)\n",
                keyFrames, stepFrames, Goal::below({keyFrames, stepFrames}, 50));
    StepBound::begin("closing the window and the catalogue", minutes(3));
    return 0;
}
