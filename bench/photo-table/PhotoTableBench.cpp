// The photo table on a folder roll of 1,000 real 24-megapixel JPEGs: the
// time from selecting the roll to the table filled and to every visible
// thumbnail drawn, and the frames of a scroll from the top to the bottom
// with nothing cached. Goals: filled under 100 ms, visible thumbnails under
// 1 s, no frame over 50 ms while scrolling.
// Then the table of every photo (no roll selected) on a catalogue of 1,000
// rolls of 36 photos: selection to filled, a header click's sort, Ctrl+A and
// a right-click until the menu shows (and until the catalogue's models are
// in its submenus), and a roll's write until its rows are
// updated, each with the longest time the event loop was held; the
// process's memory. Goals: filled under 250 ms, menu under 50 ms, no
// event-loop gap over 50 ms.
// Last, the main window's content with the photo inspector on that table:
// Ctrl+A until the inspector shows all the photos (goal under 100 ms), and
// the inspector's read of the selection alone, for a quarter of the photos
// and for all.
// Between the two, edits and writes while the table shows every photo, 20
// of each, with the longest event-loop gap of each (goal: none over 50 ms).
// Build and run: bash bench/run.sh photo-table
// ROLLKEEP_BENCH_PHOTOS sets another number of photos.
#include "ActivityManager.h"
#include "AppContext.h"
#include "BenchCatalogue.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "EventLoopWait.h"
#include "FilmDatePicker.h"
#include "FreedMemory.h"
#include "GapMeter.h"
#include "Goal.h"
#include "InspectorTabSelection.h"
#include "MetaInspector.h"
#include "ObservedQueries.h"
#include "PhotoInspector.h"
#include "PhotoMetadataMenu.h"
#include "PhotoTable.h"
#include "PhotoTableMenu.h"
#include "PhotoTableModel.h"
#include "PhotoThumbnailDelegate.h"
#include "ProcessStatus.h"
#include "RollManager.h"
#include "RollView.h"
#include "RowUpdates.h"
#include "ScanFolder.h"
#include "StepBound.h"
#include "ThumbnailCache.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int waitLimitMs = 60000;
constexpr QSize scanSize(6000, 4000);
bool waitFor(const std::function<bool()>& done)
{
    return ::waitFor(done, waitLimitMs);
}

// Distinct pictures; the others are copies of them under their own names.
constexpr int distinctScans = 16;

// The GUI thread's own processor time: what a frame costs it, apart from
// the time it waits for a processor on a busy machine.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

bool visibleThumbnailsDrawn(PhotoTable& table)
{
    const QRect visible = table.viewport()->rect();
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex index = table.model()->index(row, PhotoTableModel::thumbnail);
        if (!table.visualRect(index).intersects(visible))
            continue;
        const QString path = index.data(PhotoTableModel::pathRole).toString();
        const qint64 id = index.data(PhotoTableModel::photoIDRole).toLongLong();
        if (ThumbnailCache::shared().cachedImage(path, id, PhotoThumbnailDelegate::maxSize).isNull())
            return false;
    }
    return table.thumbnailDelegate()->pendingCount() == 0;
}

struct Figure
{
    std::vector<double> times;
    std::vector<double> gaps;
};

QString summary(const std::vector<double>& values)
{
    return QStringLiteral("median %1 ms (%2 to %3)")
        .arg(percentile(values, 50), 0, 'f', 0)
        .arg(percentile(values, 0), 0, 'f', 0)
        .arg(percentile(values, 100), 0, 'f', 0);
}

// With a `timeGoal`, every round must be under it; with `gapGoal`, no
// round may hold the event loop over 50 ms.
void printFigure(const char* name, const Figure& figure, std::optional<double> timeGoal = std::nullopt,
    bool gapGoal = false)
{
    QString goals;
    if (timeGoal)
        goals += QStringLiteral("; goal < %1 ms: %2").arg(*timeGoal).arg(QString::fromLatin1(Goal::below(figure.times, *timeGoal)));
    if (gapGoal)
        goals += QStringLiteral("; gap goal at most 50 ms: %1").arg(QString::fromLatin1(Goal::atMost(figure.gaps, 50)));
    std::printf("  %-34s %s; longest event-loop gap %s%s\n", name, qPrintable(summary(figure.times)),
        qPrintable(summary(figure.gaps)), qPrintable(goals));
}

// The table of every photo on a 1,000-roll catalogue.
int tableOfAllPhotos(AppContext& context, const FilmRoll& empty)
{
    constexpr int rounds = 5;
    RollManager& rollManager = context.rollManager;
    ActivityManager& activity = context.activity;
    activity.selectRollID(empty.id);
    RollView view(context);
    view.resize(1150, 820);
    view.show();
    waitFor([&] { return view.table()->model()->rowCount() == 0; });

    Figure filled, sorted, menu, menuModels, written;
    std::vector<double> delivered;
    for (int round = 0; round < rounds; ++round) {
        activity.selectRollID(empty.id);
        waitFor([&] { return view.table()->rollID() == empty.id && view.table()->model()->rowCount() == 0; });
        QCoreApplication::processEvents();
        {
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            activity.selectRollID(std::nullopt);
            PhotoTable* table = view.table();
            bool done = false;
            QObject::connect(table, &PhotoTable::filled, table, [&] { done = true; });
            double deliveredMs = -1;
            const QMetaObject::Connection delivery = QObject::connect(table->photosQuery(),
                &QueryBindingBase::resultDelivered, table, [&] { deliveredMs = double(clock.elapsed()); });
            if (!waitFor([&] { return done; }))
                return 1;
            QObject::disconnect(delivery);
            delivered.push_back(deliveredMs);
            table->viewport()->repaint();
            filled.times.push_back(double(clock.elapsed()));
            filled.gaps.push_back(double(gaps.longest()));
        }
        PhotoTable* table = view.table();
        {
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            table->clickHeader(round % 2 ? PhotoSortKey::filename : PhotoSortKey::camera);
            waitFor([&] { return table->photoModel()->isArranged(); });
            table->viewport()->repaint();
            sorted.times.push_back(double(clock.elapsed()));
            sorted.gaps.push_back(double(gaps.longest()));
        }
        {
            // As the key and the click do: the selection goes through the
            // activity manager to the views that follow it, then the menu
            // is made from the clicked row, shown, and its models arrive.
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            table->selectAll();
            PhotoTableMenu* shown = table->makeMenu(table->menuPhotoIDs(table->model()->index(0, 1)));
            shown->popup(table->viewport()->mapToGlobal(QPoint(50, 50)));
            waitFor([&] { return shown->isVisible(); });
            menu.times.push_back(double(clock.elapsed()));
            waitFor([&] { return shown->photoMetadataMenu()->isFilled(); });
            menuModels.times.push_back(double(clock.elapsed()));
            menu.gaps.push_back(double(gaps.longest()));
            menuModels.gaps.push_back(double(gaps.longest()));
            shown->close();
            table->clearSelection();
            QCoreApplication::processEvents();
        }
        {
            // A roll's photos rewritten, as a metadata write's bookkeeping does.
            const qint64 rollID = 1 + round * 100;
            int changed = 0;
            QObject::connect(table->photoModel(), &QAbstractItemModel::dataChanged, table,
                [&] { ++changed; });
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            rollManager.dbQueue().write([&](Database& database) {
                database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"aperture\" = ? WHERE \"filmRollId\" = ?"),
                    { 2.0 + round, rollID });
            });
            waitFor([&] { return changed > 0 && table->photoModel()->isArranged(); });
            QCoreApplication::processEvents();
            written.times.push_back(double(clock.elapsed()));
            written.gaps.push_back(double(gaps.longest()));
        }
    }
    // The parts of the fill, each alone: the photo list query and the
    // table's sort of its result.
    std::vector<double> queried, arranged;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QList<PhotoMetadata> photos = rollManager.dbQueue().read(
            [](Database& database) { return PhotoMetadata::Query { std::nullopt }.fetch(database); });
        queried.push_back(double(clock.restart()));
        const QList<qsizetype> order = PhotoSortOrder::initial().arrange(photos);
        arranged.push_back(double(clock.elapsed()));
    }
    std::printf("photo table, every photo: %d rows of %d rolls, load average %s\n",
        view.table()->model()->rowCount(), 1000, qPrintable(loadAverage()));
    printFigure("selected -> table filled:", filled, 250, true);
    std::printf("    the photo list delivered: %s\n", qPrintable(summary(delivered)));
    std::printf("    the photo list query alone: %s; the sort alone: %s\n",
        qPrintable(summary(queried)), qPrintable(summary(arranged)));
    printFigure("header click -> sorted:", sorted, std::nullopt, true);
    printFigure("Ctrl+A, right-click -> menu shown:", menu, 50, true);
    printFigure("  -> its models in the submenus:", menuModels, std::nullopt, true);
    printFigure("roll written -> rows updated:", written, std::nullopt, true);
    std::printf("  memory: resident %lld MB, peak %lld MB\n", processMegabytes("VmRSS:"),
        processMegabytes("VmHWM:"));
    return 0;
}

// The longest event-loop gap of each repetition, and whether none passed
// the goal; and of the gaps, the longest the GUI thread worked, waited for a
// processor, and was blocked.
struct Gaps
{
    Figure figure;
    std::vector<double> work;
    std::vector<double> queued;
    std::vector<double> blocked;

    void add(double time, GapMeter& gaps)
    {
        figure.times.push_back(time);
        figure.gaps.push_back(double(gaps.longest()));
        work.push_back(gaps.longestWork());
        queued.push_back(gaps.longestQueued());
        blocked.push_back(gaps.longestBlocked());
    }
};

void printGaps(const char* name, const Gaps& gaps)
{
    const double longest = percentile(gaps.figure.gaps, 100);
    std::printf("  %-46s %s; longest event-loop gap %s: %s\n", name, qPrintable(summary(gaps.figure.times)),
        qPrintable(summary(gaps.figure.gaps)), Goal::verdict(longest <= 50));
    std::printf("      of the gaps, the longest the GUI thread worked %s, waited for a processor %s, was blocked %s\n",
        qPrintable(summary(gaps.work)), qPrintable(summary(gaps.queued)), qPrintable(summary(gaps.blocked)));
}

// Edits and writes while the table shows every photo, each repeated: one
// photo edited on the GUI thread, as a field of the photo inspector writes
// it, until its row is updated; a roll's photos rewritten until their rows
// are updated; and every photo's row rewritten with its own values, which
// makes the table read its whole list again, followed at once by a read of
// one photo and an edit of it on the GUI thread (as the inspector reads and
// writes) while that list is read, until the table has both. Goal: no
// event-loop gap over 50 ms.
int editsWhileEveryPhotoIsShown(AppContext& context, const FilmRoll& empty)
{
    constexpr int rounds = 20;
    DatabaseQueue& queue = context.database;
    ActivityManager& activity = context.activity;
    activity.selectRollID(empty.id);
    RollView view(context);
    view.resize(1150, 820);
    view.show();
    activity.selectRollID(std::nullopt);
    if (!waitFor([&] { return view.table()->rollID() == std::nullopt && view.table()->model()->rowCount() > 0
                && view.table()->photoModel()->isArranged(); }))
        return 1;
    PhotoTable* table = view.table();
    int changed = 0;
    QObject::connect(table->photoModel(), &QAbstractItemModel::dataChanged, table, [&] { ++changed; });
    int delivered = 0;
    QObject::connect(table->photosQuery(), &QueryBindingBase::resultDelivered, table, [&] { ++delivered; });
    const auto editPhoto = [&](qint64 photoID, double aperture) {
        queue.write([&](Database& database) {
            RowUpdates::updatePhotos(database, { photoID }, { FilmPhoto::Columns::aperture }, { aperture });
        });
    };

    Gaps edited, written, duringFetch;
    std::vector<double> editWrites, waited;
    for (int round = 0; round < rounds; ++round) {
        {
            const qint64 photoID = 1 + round * 1700;
            changed = 0;
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            editPhoto(photoID, 1.4 + round);
            editWrites.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!waitFor([&] { return changed > 0 && table->photoModel()->isArranged(); }))
                return 1;
            QCoreApplication::processEvents();
            edited.add(double(clock.elapsed()), gaps);
        }
        {
            const qint64 rollID = 1 + round * 47;
            changed = 0;
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            queue.write([&](Database& database) {
                database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"aperture\" = ? WHERE \"filmRollId\" = ?"),
                    { 2.0 + round, rollID });
            });
            if (!waitFor([&] { return changed > 0 && table->photoModel()->isArranged(); }))
                return 1;
            QCoreApplication::processEvents();
            written.add(double(clock.elapsed()), gaps);
        }
        {
            // More rows than a change names one by one: the table reads
            // every photo again.
            queue.write([&](Database& database) {
                database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"focalLength\" = \"focalLength\""));
            });
            delivered = 0;
            const qint64 photoID = 7 + round * 1500;
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            const std::optional<PhotoMetadata> photo
                = queue.read([&](Database& database) { return PhotoMetadata::filterPhoto(database, photoID); });
            editPhoto(photoID, photo && photo->aperture ? *photo->aperture + 1 : 5.6);
            waited.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!waitFor([&] { return delivered >= 2 && table->photoModel()->isArranged(); }))
                return 1;
            QCoreApplication::processEvents();
            duringFetch.add(double(clock.elapsed()), gaps);
        }
    }
    std::printf("edits while every photo is shown: %d rows, %d repetitions each, load average %s (goal: no "
                "event-loop gap over 50 ms)\n",
        table->model()->rowCount(), rounds, qPrintable(loadAverage()));
    printGaps("one photo edited -> row updated:", edited);
    std::printf("    the edit's write alone: %s\n", qPrintable(summary(editWrites)));
    printGaps("a roll's photos written -> rows updated:", written);
    printGaps("every row rewritten; read, edit -> updated:", duringFetch);
    std::printf("    the read and the edit of one photo while every photo is read again: %s\n",
        qPrintable(summary(waited)));
    return 0;
}

// The selection of the first `count` photos of the catalogue read alone, as
// the inspector's query reads it: the ids of the photos still stored and the
// first one's record.
std::vector<double> selectedPhotosFetch(DatabaseQueue& queue, int count, int rounds)
{
    PhotoMetadata::SelectionQuery query;
    for (qint64 id = 1; id <= count; ++id)
        query.photoIDs.insert(id);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype fetched = queue.read([&](Database& database) { return query.fetch(database).size(); });
        times.push_back(double(clock.elapsed()));
        if (fetched != count)
            std::printf("    (%lld photos fetched of %d)\n", (long long)fetched, count);
    }
    return times;
}

// The main window's content with the photo inspector, on the table of
// every photo: Ctrl+A in the table until the inspector shows the selection,
// drawn, and the selection cleared until it shows none again.
int inspectorOfAllPhotos(AppContext& context, const FilmRoll& empty)
{
    constexpr int rounds = 5;
    ActivityManager& activity = context.activity;
    context.defaults.setInspectorTabSelection(InspectorTab::rawValue(InspectorTabSelection::photo));
    activity.selectRollID(empty.id);
    ContentView content(context);
    content.resize(1600, 900);
    content.show();
    activity.selectRollID(std::nullopt);
    PhotoTable* table = content.rollView()->table();
    if (!waitFor([&] { return table->rollID() == std::nullopt && table->model()->rowCount() > 0; }))
        return 1;
    const int rows = table->model()->rowCount();
    const auto inspected = [&] { return qobject_cast<PhotoInspector*>(content.inspector()->inspector()); };
    const auto shows = [&](qsizetype count) {
        PhotoInspector* inspector = inspected();
        return inspector && content.inspector()->photos().size() == count && inspector->photos().size() == count;
    };
    table->setFocus();
    QCoreApplication::processEvents();

    Figure shown, cleared;
    std::vector<double> delivered;
    for (int round = 0; round < rounds; ++round) {
        {
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            double deliveredMs = -1;
            const QMetaObject::Connection delivery = QObject::connect(content.selectedPhotosQuery(),
                &QueryBindingBase::resultDelivered, &content, [&] { deliveredMs = double(clock.elapsed()); });
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
            QApplication::sendEvent(table, &selectAll);
            if (!waitFor([&] { return shows(rows); }))
                return 1;
            content.inspector()->repaint();
            shown.times.push_back(double(clock.elapsed()));
            shown.gaps.push_back(double(gaps.longest()));
            QObject::disconnect(delivery);
            delivered.push_back(deliveredMs);
        }
        {
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            table->clearSelection();
            if (!waitFor([&] { return shows(0); }))
                return 1;
            content.inspector()->repaint();
            cleared.times.push_back(double(clock.elapsed()));
            cleared.gaps.push_back(double(gaps.longest()));
        }
    }
    const std::vector<double> quarter = selectedPhotosFetch(context.database, rows / 4, rounds);
    const std::vector<double> whole = selectedPhotosFetch(context.database, rows, rounds);
    std::printf("photo inspector, every photo selected: %d rows, load average %s\n", rows,
        qPrintable(loadAverage()));
    printFigure("Ctrl+A -> inspector shows them:", shown, 100);
    std::printf("    the selected photos delivered: %s\n", qPrintable(summary(delivered)));
    std::printf("    the selection read alone: %d photos %s; %d photos %s\n", rows / 4,
        qPrintable(summary(quarter)), rows, qPrintable(summary(whole)));
    printFigure("selection cleared -> inspector empty:", cleared);
    return 0;
}

int allPhotos(const QString& folder)
{
    // A user's catalogue as a start opens it: made and closed first, so
    // that its pages lie in the file rather than in the write-ahead log.
    {
        DatabaseQueue made(folder + QStringLiteral("/All.db"));
        DatabaseManager::prepare(made);
        BenchCatalogue::fill(made);
    }
    RollManager rollManager(folder + QStringLiteral("/All.db"));
    const FilmRoll empty = rollManager.addRoll(FileSource::filmScanner).result();
    ActivityManager activity(rollManager.dbQueue());
    UserDefaults defaults;
    AppContext context { rollManager.dbQueue(), rollManager, activity, defaults };
    if (const int failed = tableOfAllPhotos(context, empty))
        return failed;
    if (const int failed = editsWhileEveryPhotoIsShown(context, empty))
        return failed;
    return inspectorOfAllPhotos(context, empty);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QApplication app(argc, argv);
    StepBound::begin("the photo-table benchmark, every figure", std::chrono::minutes(40));
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepBench"));
    QCoreApplication::setApplicationName(QStringLiteral("RollkeepPhotoTableBench"));
    const int count = qEnvironmentVariableIsSet("ROLLKEEP_BENCH_PHOTOS")
        ? qEnvironmentVariableIntValue("ROLLKEEP_BENCH_PHOTOS")
        : 1000;

    std::printf("Making %d JPEGs of %dx%d pixels (%d distinct)...\n", count, scanSize.width(),
        scanSize.height(), distinctScans);
    std::fflush(stdout);
    const QString folder = makeScanFolder(home.filePath(QStringLiteral("Big Roll")), count, distinctScans, scanSize);

    RollManager rollManager(home.filePath(QStringLiteral("Rollkeep.db")));
    const FilmRoll empty = rollManager.addRoll(FileSource::filmScanner).result();
    const FilmRoll roll = rollManager.addRoll(folder, FileSource::filmScanner).result();
    ActivityManager activity(rollManager.dbQueue());
    UserDefaults defaults;
    AppContext context { rollManager.dbQueue(), rollManager, activity, defaults };
    activity.selectRollID(empty.id);

    RollView view(context);
    view.resize(1150, 820);
    view.show();
    waitFor([&] { return view.table()->model()->rowCount() == 0; });
    QCoreApplication::processEvents();

    // The roll's photo list read alone, for comparison with the whole path.
    QElapsedTimer queryClock;
    queryClock.start();
    const qsizetype listed
        = rollManager.dbQueue()
              .read([&](Database& database) { return PhotoMetadata::Query { roll.id }.fetch(database); })
              .size();
    const qint64 queryMs = queryClock.elapsed();

    QElapsedTimer clock;
    clock.start();
    activity.selectRollID(roll.id);
    PhotoTable* table = view.table();
    bool filled = false;
    QObject::connect(table, &PhotoTable::filled, table, [&] { filled = true; });
    if (!waitFor([&] { return filled; })) {
        std::printf("The table was not filled within %d ms\n", waitLimitMs);
        return 1;
    }
    table->viewport()->repaint();
    const qint64 filledMs = clock.elapsed();
    if (!waitFor([&] { return visibleThumbnailsDrawn(*table); })) {
        std::printf("The visible thumbnails were not drawn within %d ms\n", waitLimitMs);
        return 1;
    }
    table->viewport()->repaint();
    const qint64 thumbnailsMs = clock.elapsed();

    // A scroll to the bottom, one row per frame; each frame runs what
    // arrived (thumbnails) and draws the table.
    QScrollBar* bar = table->verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> work;
    QElapsedTimer scrolling;
    scrolling.start();
    for (int position = bar->minimum(); position <= bar->maximum(); position += 75) {
        QElapsedTimer frame;
        frame.start();
        const double cpu = threadCpuMs();
        bar->setValue(position);
        QCoreApplication::processEvents();
        table->viewport()->repaint();
        work.push_back(threadCpuMs() - cpu);
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    const qint64 scrollMs = scrolling.elapsed();
    waitFor([&] { return visibleThumbnailsDrawn(*table); });
    const qint64 lastPageMs = scrolling.elapsed() - scrollMs;

    const auto over = [](const std::vector<double>& values, double limit) {
        return (long long)std::count_if(
            values.begin(), values.end(), [&](double value) { return value > limit; });
    };
    std::printf("photo table, roll of %d photos (%dx%d JPEG), load average %s on %d processors\n",
        table->model()->rowCount(), scanSize.width(), scanSize.height(), qPrintable(loadAverage()),
        QThread::idealThreadCount());
    std::printf("  selected -> table filled:             %6lld ms   (goal < 100 ms: %s)\n", filledMs,
        Goal::verdict(filledMs < 100));
    std::printf(
        "    of which the photo list query alone: %lld ms (%lld photos)\n", queryMs, (long long)listed);
    std::printf("  selected -> visible thumbnails drawn: %6lld ms   (goal < 1000 ms: %s)\n", thumbnailsMs,
        Goal::verdict(thumbnailsMs < 1000));
    std::printf("  scroll to bottom, one row a frame: %zu frames in %lld ms\n", frames.size(), scrollMs);
    std::printf(
        "    frame time:       median %.1f ms, 95th %.1f ms, max %.1f ms; over 16 ms: %lld, over 50 ms: %lld"
        "   (goal: none over 50 ms: %s)\n",
        percentile(frames, 50), percentile(frames, 95), percentile(frames, 100), over(frames, 16),
        over(frames, 50), Goal::verdict(over(frames, 50) == 0));
    std::printf("    GUI thread's own: median %.1f ms, 95th %.1f ms, max %.1f ms; over 16 ms: %lld, over 50 "
                "ms: %lld\n",
        percentile(work, 50), percentile(work, 95), percentile(work, 100), over(work, 16), over(work, 50));
    std::printf("  bottom page's thumbnails after the scroll stopped: %lld ms\n", lastPageMs);
    std::printf("  thumbnails decoded: %lld\n", ThumbnailCache::shared().decodeCount());
    std::fflush(stdout);
    return allPhotos(home.path());
}
