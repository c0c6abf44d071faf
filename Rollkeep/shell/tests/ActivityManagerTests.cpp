/*
 * Checks how ActivityManager selects rolls, steps between them, keeps a photo selection for each
 * and creates equipment from templates. Each test gets a fresh catalogue, and tests that need
 * rolls store them before first asking for activity(), because the manager picks a roll when it is
 * created. Navigation hands back futures that finish through the GUI thread's events, so the tests
 * wait with finishes() before they look at the selection. Messages are checked in two places: the
 * captured log and the captured standard output.
 */
#include "CapturedStandardOutput.h"
#include "ShellTestCatalogue.h"
#include "StoreError.h"
#include "StoreLogCapture.h"

#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString activityLog = QStringLiteral(ROLLKEEP_BUNDLE_ID ".ActivityManager");

// Runs the GUI thread's events (where navigation finishes) until the
// future is done; false when it is not done within ten seconds.
template <typename T>
bool finishes(const QFuture<T>& future)
{
    // Blocking on the future would stop the very events it waits for. Each processEvents call is
    // limited to 20 ms, so the deadline is looked at again between rounds.
    QDeadlineTimer deadline(10000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked afresh, so a future that finishes in the last round still counts. One that ended with
    // an exception is finished too; the exception stays in the future for the caller to take.
    return future.isFinished();
}

} // namespace

class ActivityManagerTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and every data row, so no roll,
    // selection or changed table reaches the next one.
    void init() { m_catalogue = std::make_unique<ShellTestCatalogue>(); }
    void cleanup() { m_catalogue.reset(); }

    void anEmptyCatalogueStartsWithNoRoll()
    {
        QCOMPARE(m_catalogue->activity().selectedRollID(), std::nullopt);
    }

    // The folder roll is stored first but would come last by name and after the collection in
    // navigation order, so the test passes only when the roll stored first is chosen.
    void theFirstRollIsSelectedAtCreation()
    {
        const FilmRoll first = m_catalogue->folderRoll(u"zeta"_s);
        m_catalogue->collection(u"Roll 1"_s);
        QCOMPARE(m_catalogue->activity().selectedRollID(), first.id);
    }

    void selectingLogsAndAnnouncesOnlyRealChanges()
    {
        const FilmRoll first = m_catalogue->collection(u"Roll 1"_s);
        const FilmRoll second = m_catalogue->folderRoll(u"Beach Day.scans"_s);
        ActivityManager& activity = m_catalogue->activity();
        QSignalSpy changes(&activity, &ActivityManager::selectedRollIDChanged);
        StoreLogCapture log;

        activity.selectRoll(second);
        activity.selectRollID(first.id);
        activity.selectRollID(first.id);
        activity.selectRollID(std::nullopt);

        // The first roll is selected from the start. Selecting the second, the first, the first
        // again and none makes three changes but four log lines: a request is logged even when it
        // changes nothing. No roll is logged as -1.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(log.lines(activityLog),
                 (QStringList{u"Selecting roll Directory Film Roll (Beach Day)"_s,
                              u"Selecting roll %1"_s.arg(*first.id), u"Selecting roll %1"_s.arg(*first.id),
                              u"Selecting roll -1"_s}));
    }

    void eachRollKeepsItsOwnPhotoSelection()
    {
        const FilmRoll a = m_catalogue->collection(u"A"_s);
        const FilmRoll b = m_catalogue->collection(u"B"_s);
        ActivityManager& activity = m_catalogue->activity();
        QSignalSpy selections(&activity, &ActivityManager::photoSelectionChanged);

        // Roll A is selected already and has no photos selected yet, so this call adds nothing to
        // the four signals counted below.
        activity.selectRollID(a.id);
        activity.setPhotoSelection({11, 12});
        activity.selectRollID(b.id);
        QCOMPARE(activity.photoSelection(), QSet<qint64>());
        activity.setPhotoSelection({21});
        activity.selectRollID(a.id);
        QCOMPARE(activity.photoSelection(), (QSet<qint64>{11, 12}));
        QCOMPARE(activity.rollSelects().size(), size_t(2));
        // Set, cleared by switching, set, restored by switching back.
        QCOMPARE(selections.count(), 4);
    }

    void navigationWalksCollectionsThenFoldersAndWraps_data()
    {
        // `printed` is the line expected on standard output; an empty text means that no line may
        // appear, as for each "next" row.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("forwards");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("printed");
        // Stored as: folder "b", collection X, folder "a", collection Y.
        // Navigation order: X, Y, a, b.
        QTest::newRow("next from a collection") << u"X"_s << true << u"Y"_s << QString();
        QTest::newRow("next from the last collection to the first folder") << u"Y"_s << true << u"a"_s << QString();
        QTest::newRow("next from the last wraps to the first") << u"b"_s << true << u"X"_s << QString();
        // In the order X, Y, a, b the roll b has index 3, so the step goes to index 2, which is a.
        QTest::newRow("previous from a folder") << u"b"_s << false << u"a"_s
                                                << u"Current index: 3, previous index: 2, start index: 0"_s;
        // X has index 0, so the previous index is -1, below the start index 0, and the step wraps
        // to the last roll, b.
        QTest::newRow("previous from the first wraps to the last") << u"X"_s << false << u"b"_s
                                                                    << u"Current index: 0, previous index: -1, start index: 0"_s;
    }

    void navigationWalksCollectionsThenFoldersAndWraps()
    {
        QFETCH(QString, start);
        QFETCH(bool, forwards);
        QFETCH(QString, expected);
        QFETCH(QString, printed);
        // The identifiers are given out as the rolls are stored, so the rows name rolls and this
        // table turns names into identifiers. The order of storing matters: walking by identifier
        // would lead from X to a, not to Y.
        QHash<QString, std::optional<qint64>> ids;
        ids[u"b"_s] = m_catalogue->folderRoll(u"b"_s).id;
        ids[u"X"_s] = m_catalogue->collection(u"X"_s).id;
        ids[u"a"_s] = m_catalogue->folderRoll(u"a"_s).id;
        ids[u"Y"_s] = m_catalogue->collection(u"Y"_s).id;
        ActivityManager& activity = m_catalogue->activity();
        activity.selectRollID(ids.value(start));

        // Log lines are kept off standard output meanwhile.
        StoreLogCapture log;
        CapturedStandardOutput output;
        QVERIFY(finishes(forwards ? activity.selectNextRoll(activity.selectedRollID())
                                  : activity.selectPreviousRoll(activity.selectedRollID())));
        const QStringList lines = output.lines();

        QCOMPARE(activity.selectedRollID(), ids.value(expected));
        QCOMPARE(lines, printed.isEmpty() ? QStringList() : QStringList{printed});
    }

    // With one roll the next index is 1 and the previous one -1. Both are outside the list, so
    // each step wraps to the same roll and logs that it did.
    void aSingleRollSelectsItselfAgainWithAnError()
    {
        const FilmRoll only = m_catalogue->collection(u"Only"_s);
        ActivityManager& activity = m_catalogue->activity();
        StoreLogCapture log;
        QVERIFY(finishes(activity.selectNextRoll(only.id)));
        QCOMPARE(activity.selectedRollID(), only.id);
        QVERIFY(finishes(activity.selectPreviousRoll(only.id)));
        QCOMPARE(activity.selectedRollID(), only.id);
        QVERIFY(log.contains(activityLog, u"Next index is out of bounds. Selecting first roll: %1"_s.arg(*only.id)));
        QVERIFY(log.contains(activityLog, u"Previous index is out of bounds. Selecting last roll: %1"_s.arg(*only.id)));
    }

    void navigationFromNoRollChangesNothing()
    {
        m_catalogue->collection(u"A"_s);
        ActivityManager& activity = m_catalogue->activity();
        // Clears the selection made at creation before the spy is attached, so that this change is
        // not counted.
        activity.selectRollID(std::nullopt);
        QSignalSpy changes(&activity, &ActivityManager::selectedRollIDChanged);
        StoreLogCapture log;
        QVERIFY(finishes(activity.selectNextRoll(std::nullopt)));
        // No roll has identifier 987. An unknown start, like a missing one, ends the navigation
        // normally: the future finishes, the log says why, and the selection stays.
        QVERIFY(finishes(activity.selectPreviousRoll(987)));
        QCOMPARE(changes.count(), 0);
        QVERIFY(log.contains(activityLog, u"Selecting roll after -1."_s));
        QVERIFY(log.contains(activityLog, u"Can't select next roll. Specified roll -1 not found."_s));
        QVERIFY(log.contains(activityLog, u"Can't select previous roll. Specified roll 987 not found."_s));
    }

    void aFailedNavigationReadReachesTheCaller()
    {
        m_catalogue->collection(u"A"_s);
        ActivityManager& activity = m_catalogue->activity();
        // The manager has to exist, with its roll selected, before the table is renamed, since it
        // reads the rolls when it is created.
        const std::optional<qint64> selected = activity.selectedRollID();
        m_catalogue->queue().writeWithoutTransaction([](Database& database) {
            database.execute(u"PRAGMA foreign_keys = OFF"_s);
            database.execute(u"ALTER TABLE filmRoll RENAME TO filmRollGone"_s);
        });
        // Kept in a variable because finishes() reports just that the future ended;
        // waitForFinished() is what throws the stored exception here.
        QFuture<void> next = activity.selectNextRoll(selected);
        QVERIFY(finishes(next));
        bool thrown = false;
        try {
            next.waitForFinished();
        } catch (const StoreError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(activity.selectedRollID(), selected);
    }

    void indexOfRollIsThePositionInDatabaseOrder()
    {
        m_catalogue->folderRoll(u"b"_s);
        const FilmRoll second = m_catalogue->collection(u"X"_s);
        ActivityManager& activity = m_catalogue->activity();
        const QFuture<std::optional<qsizetype>> found = activity.indexOfRoll(second.id);
        const QFuture<std::optional<qsizetype>> missing = activity.indexOfRoll(404);
        const QFuture<std::optional<qsizetype>> absent = activity.indexOfRoll(std::nullopt);
        QVERIFY(finishes(absent));
        // The folder roll b was stored first and has position 0, so X has 1. In navigation order,
        // collections first, X would have 0.
        QCOMPARE(found.result(), std::optional<qsizetype>(1));
        QCOMPARE(missing.result(), std::nullopt);
        QCOMPARE(absent.result(), std::nullopt);
    }

    void createRequestsInsertTheTemplateAndAskForItsSheet()
    {
        ActivityManager& activity = m_catalogue->activity();
        // Watches the camera request alone; creating the lens and the film must not emit it, so
        // the count stays 1.
        QSignalSpy cameras(&activity, &ActivityManager::presentCreateCameraChanged);
        activity.createCamera();
        activity.createLens();
        activity.createFilm();
        QCOMPARE(cameras.count(), 1);
        QVERIFY(activity.presentCreateCamera() && activity.presentCreateCamera()->id);
        QVERIFY(activity.presentCreateLens() && activity.presentCreateLens()->id);
        QVERIFY(activity.presentCreateFilm() && activity.presentCreateFilm()->id);
        QCOMPARE(activity.presentCreateLens()->maxAperture, 2.8);
        QCOMPARE(activity.presentCreateLens()->minFocalLength, 50.0);
        QCOMPARE(activity.presentCreateFilm()->speed, 100);
        // Reads the row back, so the camera offered to the sheet is shown to equal the stored one,
        // identifier included.
        const auto stored = m_catalogue->queue().read([&](Database& database) {
            return RKCamera::fetchOne(database, activity.presentCreateCamera()->id);
        });
        QCOMPARE(stored, activity.presentCreateCamera());
    }

    void aRefusedCreateIsPrintedAndAsksForNoSheet()
    {
        ActivityManager& activity = m_catalogue->activity();
        // The trigger aborts every camera insert with a text of its own, which the test can then
        // look for in what createCamera prints.
        m_catalogue->queue().write([](Database& database) {
            database.execute(u"CREATE TRIGGER refuseCameras BEFORE INSERT ON camera "
                             u"BEGIN SELECT RAISE(ABORT, 'cameras refused'); END"_s);
        });
        StoreLogCapture log;
        CapturedStandardOutput output;
        activity.createCamera();
        const QByteArray printed = output.text();
        QVERIFY2(printed.contains("cameras refused"), printed.constData());
        QCOMPARE(activity.presentCreateCamera(), std::nullopt);
        QCOMPARE(m_catalogue->queue().read([](Database& database) { return RKCamera::fetchAll(database).size(); }), 0);
    }

private:
    std::unique_ptr<ShellTestCatalogue> m_catalogue;
};

// The configuration folder and the application's names are set before anything can open QSettings,
// which on Unix keeps its files below XDG_CONFIG_HOME; otherwise the tests would work on the
// user's own settings. The folder is declared first and so is removed last, after the tests and
// the application are gone.
int main(int argc, char* argv[])
{
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"ActivityManagerTests"_s);
    QApplication application(argc, argv);
    ActivityManagerTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ActivityManagerTests.moc"
