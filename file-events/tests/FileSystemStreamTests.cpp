/*
 * Exercises FileSystemStream on real temporary folders by changing files and comparing the events
 * that come back with the expected paths and flags. The fixture starts one stream on an empty
 * folder; a second folder beside it, unwatched, is where things are moved from and to. Events
 * arrive some time after the change, so the tests read them through helpers that wait for a
 * condition or for a silence. Order matters: events of the preparation are drained before the
 * change under test, and a marker file written last shows that earlier changes have been handled.
 */
#include "FileSystemStream.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using Events = QList<FSEvent>;

// These four pair a kind of change with the kind of item: createdFile is 0x100 | 0x10000 =
// 0x10100, modifiedFile is 0x1000 | 0x10000 = 0x11000.
const StreamEventFlag createdFile = StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile;
const StreamEventFlag removedFile = StreamEventFlag::itemRemoved | StreamEventFlag::itemIsFile;
const StreamEventFlag renamedFile = StreamEventFlag::itemRenamed | StreamEventFlag::itemIsFile;
const StreamEventFlag modifiedFile = StreamEventFlag::itemModified | StreamEventFlag::itemIsFile;

// The file is closed when `file` goes out of scope, and it is the close that streams report as
// itemModified. A failed ASSERT leaves this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& content = QByteArrayLiteral("scan"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// True when one single event has the path and contains the wanted flags; further flags on it do no
// harm. Creation and file bits spread over two events would not count.
bool has(const Events& events, const QString& path, StreamEventFlag flags)
{
    return std::any_of(events.begin(), events.end(),
        [&](const FSEvent& event) { return event.url == path && event.event.contains(flags); });
}

// Ignores the flags, which makes it the stricter choice for checking that a path was not reported
// in whatever form.
bool mentions(const Events& events, const QString& path)
{
    return std::any_of(events.begin(), events.end(), [&](const FSEvent& event) { return event.url == path; });
}

// Reads groups until `done` holds for the events gathered so far or five
// seconds have passed; with `groups` the groups themselves are kept too.
Events collectUntil(EventSequence<EventGroup>& sequence, const std::function<bool(const Events&)>& done,
    QList<EventGroup>* groups = nullptr)
{
    // `done` is asked before the first read, with an empty list, so a condition that holds for no
    // events would return without reading. Groups are added whole, so the result may hold events
    // beyond the one waited for. After a timeout the caller gets what there is and has to check it
    // again.
    Events all;
    QDeadlineTimer deadline(5000);
    while (!done(all) && !deadline.hasExpired()) {
        // The wait is for what remains of the five seconds, so many small groups cannot stretch
        // the total.
        auto group = sequence.next(std::chrono::milliseconds(deadline.remainingTime()));
        if (!group) {
            // No group means either that the wait ran out or that the sequence has ended. Leaving
            // at the end matters, as nothing more can come and the loop would spin until the
            // deadline.
            if (sequence.isFinished())
                break;
            continue;
        }
        all += group->events;
        if (groups)
            groups->append(*group);
    }
    return all;
}

// Whatever arrives until the stream has been quiet for `quiet`.
Events collectQuiet(EventSequence<EventGroup>& sequence, std::chrono::milliseconds quiet = 300ms)
{
    // The silence is measured anew after each group, so there is no overall limit: a folder that
    // keeps changing faster than `quiet` keeps this reading.
    Events all;
    while (auto group = sequence.next(quiet))
        all += group->events;
    return all;
}

// Gives a test a running stream on `root` with its reader in `groups`. A fatal failure in SetUp
// keeps the test body from running, so tests may use both without checking them.
class FileSystemStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        root = temporary.path() + u"/Roll 1"_s;
        outside = temporary.path() + u"/elsewhere"_s;
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(outside));
        stream = FileSystemStream::create({root}, 0.0, StreamCreateFlags::standard);
        ASSERT_TRUE(stream);
        // The reader is taken before the start, so it is in place when the first event can arrive.
        groups = stream->eventGroups();
        ASSERT_TRUE(stream->start());
    }

    QString inRoot(const QString& name) const { return root + u'/' + name; }

    // Members are destroyed in reverse order, so the stream is gone before the temporary folder is
    // deleted. Declared after the stream, the folder would be removed under a live watch.
    QTemporaryDir temporary;
    QString root;
    QString outside;
    std::unique_ptr<FileSystemStream> stream;
    std::shared_ptr<EventSequence<EventGroup>> groups;
};

// Waiting for itemModified also gathers the creation, which comes before it. The removal is then
// read into a fresh list, so it cannot be confused with the earlier events.
TEST_F(FileSystemStreamTest, ReportsCreationWriteAndRemovalOfFiles)
{
    const QString path = inRoot(QStringLiteral("IMG_0001.jpg"));
    writeFile(path);
    Events events = collectUntil(*groups, [&](const Events& e) { return has(e, path, modifiedFile); });
    ASSERT_TRUE(has(events, path, createdFile));
    ASSERT_TRUE(has(events, path, modifiedFile));
    EXPECT_FALSE(events.first().event.contains(StreamEventFlag::itemIsDir));

    ASSERT_TRUE(QFile::remove(path));
    events = collectUntil(*groups, [&](const Events& e) { return has(e, path, removedFile); });
    EXPECT_TRUE(has(events, path, removedFile));
}

TEST_F(FileSystemStreamTest, AttributeChangeIsInodeMetadata)
{
    const QString path = inRoot(QStringLiteral("a.jpg"));
    writeFile(path);
    // Drains creation and write, so that the wait below, which takes the first event of whatever
    // kind, can end only on the permission change.
    collectQuiet(*groups);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    const Events events = collectUntil(*groups, [&](const Events& e) { return !e.isEmpty(); });
    EXPECT_TRUE(has(events, path, StreamEventFlag::itemInodeMetaMod | StreamEventFlag::itemIsFile));
}

TEST_F(FileSystemStreamTest, RenameInsideGivesBothHalvesWithOneCookieInOneGroup)
{
    const QString from = inRoot(QStringLiteral("a.jpg"));
    const QString to = inRoot(QStringLiteral("b.jpg"));
    writeFile(from);
    collectQuiet(*groups);

    ASSERT_TRUE(QFile::rename(from, to));
    QList<EventGroup> received;
    // Waits for the second half and keeps the groups. Had the halves been delivered apart, two
    // groups would have been received and the size check would fail.
    collectUntil(*groups, [&](const Events& e) { return has(e, to, renamedFile); }, &received);
    ASSERT_EQ(received.size(), 1);
    const Events& events = received.first().events;
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].url, from);
    EXPECT_EQ(events[1].url, to);
    // Compared for equality, not containment: a rename must not carry creation or removal bits as
    // well.
    EXPECT_EQ(events[0].event, renamedFile);
    EXPECT_EQ(events[1].event, renamedFile);
    // inotify gives the two halves of a move one shared cookie and uses 0 for events that belong
    // to no move, so a nonzero equal pair is what ties the names together.
    EXPECT_NE(events[0].cookie, 0u);
    EXPECT_EQ(events[0].cookie, events[1].cookie);
    EXPECT_LT(events[0].id, events[1].id);
}

TEST_F(FileSystemStreamTest, MovesAcrossTheFolderEdgeGiveOneUnpairedHalf)
{
    // The file is written outside the watched folder, so its creation gives no event and the move
    // in is the first thing the stream hears of.
    const QString arriving = outside + u"/in.jpg"_s;
    writeFile(arriving);
    ASSERT_TRUE(QFile::rename(arriving, inRoot(QStringLiteral("in.jpg"))));
    Events events = collectUntil(*groups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, inRoot(QStringLiteral("in.jpg")));
    // An arriving file counts as renamed, not as created, although its old name is unknown to the
    // stream.
    EXPECT_EQ(events[0].event, renamedFile);

    ASSERT_TRUE(QFile::rename(inRoot(QStringLiteral("in.jpg")), outside + u"/out.jpg"_s));
    // Reads until silence instead of stopping at the first event, so that an unwanted second half
    // for the outside path would be caught by the size check.
    events = collectQuiet(*groups);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, inRoot(QStringLiteral("in.jpg")));
    EXPECT_EQ(events[0].event, renamedFile);
    EXPECT_FALSE(mentions(events, outside + u"/out.jpg"_s));
}

TEST_F(FileSystemStreamTest, FollowsSubfoldersAsTheyAreMadeRenamedAndMovedOut)
{
    const QString sub = inRoot(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub + u"/deeper"_s));
    // Written at once, possibly before the new folders are watched: reported
    // all the same.
    writeFile(sub + u"/deeper/early.jpg"_s);
    // Two folder levels and the file appear faster than watches can be placed, so the stream has
    // to find what was already inside a new folder and report it as created.
    Events events = collectUntil(*groups, [&](const Events& e) { return has(e, sub + u"/deeper/early.jpg"_s, createdFile); });
    EXPECT_TRUE(has(events, sub, StreamEventFlag::itemCreated | StreamEventFlag::itemIsDir));
    EXPECT_TRUE(has(events, sub + u"/deeper/early.jpg"_s, createdFile));
    collectQuiet(*groups);

    const QString renamed = inRoot(QStringLiteral("renamed"));
    ASSERT_TRUE(QDir().rename(sub, renamed));
    // An inotify watch stays with the folder itself when it is renamed, so the path kept for it,
    // and for the folder below it, has to change. Otherwise this file would be reported under the
    // old name.
    writeFile(renamed + u"/deeper/late.jpg"_s);
    events = collectUntil(*groups, [&](const Events& e) { return has(e, renamed + u"/deeper/late.jpg"_s, modifiedFile); });
    EXPECT_TRUE(has(events, renamed + u"/deeper/late.jpg"_s, createdFile));
    EXPECT_FALSE(mentions(events, sub + u"/deeper/late.jpg"_s));

    ASSERT_TRUE(QDir().rename(renamed, outside + u"/gone"_s));
    // Lets the move out be handled before the write that must go unseen; a write made too early
    // could still be reported.
    collectQuiet(*groups);
    writeFile(outside + u"/gone/deeper/after.jpg"_s);
    events = collectQuiet(*groups);
    // gtest evaluates the streamed message only if the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(events.isEmpty()) << events.first().url.toStdString();
}

TEST_F(FileSystemStreamTest, DoesNotFollowSymbolicLinksIntoOtherTrees)
{
    // QFile::link makes a symbolic link named by the second argument and pointing at the first.
    ASSERT_TRUE(QFile::link(outside, inRoot(QStringLiteral("link"))));
    collectQuiet(*groups);
    writeFile(outside + u"/hidden-away.jpg"_s);
    // Written after the hidden file, so once the marker is seen a report of the earlier write
    // would have been read too. This avoids waiting for a silence to prove an absence.
    writeFile(inRoot(QStringLiteral("marker.jpg")));
    const Events events = collectUntil(*groups, [&](const Events& e) { return mentions(e, inRoot(QStringLiteral("marker.jpg"))); });
    EXPECT_FALSE(mentions(events, inRoot(QStringLiteral("link/hidden-away.jpg"))));
    EXPECT_FALSE(mentions(events, outside + u"/hidden-away.jpg"_s));
}

TEST_F(FileSystemStreamTest, TwoStreamsOnOneFolderEachGetEveryEventAndStopApart)
{
    auto second = FileSystemStream::create({root}, 0.0, StreamCreateFlags::standard);
    auto secondGroups = second->eventGroups();
    ASSERT_TRUE(second->start());

    const QString first = inRoot(QStringLiteral("1.jpg"));
    writeFile(first);
    EXPECT_TRUE(has(collectUntil(*groups, [&](const Events& e) { return has(e, first, modifiedFile); }), first, modifiedFile));
    // The first reader has already consumed its copy of these events; the second still gets its
    // own.
    EXPECT_TRUE(has(collectUntil(*secondGroups, [&](const Events& e) { return has(e, first, modifiedFile); }), first, modifiedFile));

    second->stop();
    EXPECT_FALSE(second->isRunning());
    const QString after = inRoot(QStringLiteral("2.jpg"));
    writeFile(after);
    EXPECT_TRUE(has(collectUntil(*groups, [&](const Events& e) { return has(e, after, modifiedFile); }), after, modifiedFile));
    // Stopping one stream ends its sequence without the new file, while the check before shows
    // that the other stream on the same folder goes on.
    EXPECT_FALSE(mentions(collectQuiet(*secondGroups), after));
    EXPECT_TRUE(secondGroups->isFinished());
}

TEST_F(FileSystemStreamTest, StoppedStreamDeliversNothingAndCannotRestart)
{
    stream->stop();
    // A second stop must be harmless, and a stopped stream stays stopped: start() then returns
    // false.
    stream->stop();
    EXPECT_FALSE(stream->start());
    EXPECT_FALSE(stream->isRunning());
    writeFile(inRoot(QStringLiteral("late.jpg")));
    EXPECT_TRUE(collectQuiet(*groups).isEmpty());
    EXPECT_TRUE(groups->isFinished());
    // Subscribing after the stop hands out a sequence that has ended already, so a late reader
    // does not wait for events that cannot come.
    EXPECT_TRUE(stream->eventGroups()->isFinished());
}

TEST_F(FileSystemStreamTest, EachKindHasOneSubscriberAndEventsComeBeforeTheirGroup)
{
    const QString early = inRoot(QStringLiteral("early.jpg"));
    writeFile(early);
    collectQuiet(*groups);

    // Asking for groups again ends the earlier sequence. The single events asked for below are
    // another kind and leave this new one open.
    auto replacement = stream->eventGroups();
    EXPECT_TRUE(groups->isFinished());
    auto single = stream->events();

    const QString path = inRoot(QStringLiteral("three.jpg"));
    writeFile(path);
    const Events grouped = collectUntil(*replacement, [&](const Events& e) { return has(e, path, modifiedFile); });
    // The replacement begins with what happens after it was taken, so the file written earlier is
    // absent.
    EXPECT_FALSE(mentions(grouped, early));
    Events singles;
    // tryNext() does not wait, so this empties what has arrived by now and would miss whatever
    // came later.
    while (auto event = single->tryNext())
        singles.append(*event);
    // Every event reached the single-event reader before its group was
    // yielded, so nothing is missing there once the group has arrived.
    EXPECT_EQ(singles, grouped);
}

TEST_F(FileSystemStreamTest, OverflowAsksEveryRunningStreamToRescanItsFolders)
{
    // Created but not started, so it is not among the running streams and must hear nothing of the
    // overflow.
    auto stopped = FileSystemStream::create({outside}, 0.0, StreamCreateFlags::standard);
    auto stoppedGroups = stopped->eventGroups();
    const QString second = temporary.path() + u"/Roll 2"_s;
    ASSERT_TRUE(QDir().mkpath(second));
    auto twoFolders = FileSystemStream::create({root, second}, 0.0, StreamCreateFlags::standard);
    auto twoFolderGroups = twoFolders->eventGroups();
    ASSERT_TRUE(twoFolders->start());

    FileSystemStream::injectQueueOverflowForTesting();
    // The value is 0x1 | 0x4 = 0x5: rescan the folder, because the kernel lost events.
    const StreamEventFlag lost = StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped;
    Events events = collectUntil(*groups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, root);
    EXPECT_EQ(events[0].event, lost);

    // A stream with two folders gets one such event for each, in the order the folders were given
    // to create().
    events = collectUntil(*twoFolderGroups, [&](const Events& e) { return e.size() >= 2; });
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].url, root);
    EXPECT_EQ(events[1].url, second);
    EXPECT_EQ(events[1].event, lost);
    EXPECT_TRUE(collectQuiet(*stoppedGroups, 100ms).isEmpty());
}

TEST_F(FileSystemStreamTest, RootRemovalIsReportedOnlyWhenAskedFor)
{
    const QString watched = temporary.path() + u"/Roll 3"_s;
    ASSERT_TRUE(QDir().mkpath(watched));
    auto withRoot = FileSystemStream::create({watched}, 0.0, StreamCreateFlags::standard | StreamCreateFlags::watchRoot);
    auto withRootGroups = withRoot->eventGroups();
    ASSERT_TRUE(withRoot->start());
    // Same folder and same options except watchRoot, so a difference between the two readers can
    // come only from that bit.
    auto without = FileSystemStream::create({watched}, 0.0, StreamCreateFlags::standard);
    auto withoutGroups = without->eventGroups();
    ASSERT_TRUE(without->start());

    ASSERT_TRUE(QDir(watched).removeRecursively());
    const Events events = collectUntil(*withRootGroups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, watched);
    // Equality shows that the removal is told as rootChanged alone, without itemRemoved or a kind
    // of item.
    EXPECT_EQ(events[0].event, StreamEventFlag::rootChanged);
    EXPECT_TRUE(collectQuiet(*withoutGroups, 100ms).isEmpty());
}

TEST_F(FileSystemStreamTest, AFolderMovedOutAndStraightBackIsStillWatched)
{
    const QString sub = inRoot(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub + u"/deeper"_s));
    collectQuiet(*groups);
    // Moved out and back at once: both halves arrive in one read, the move
    // back first re-watched and then (the bookkeeping being path-based) the
    // leftover move-out dropped that same watch.
    for (int round = 0; round < 5; ++round) {
        // No pause between the moves, so that they pile up before being handled. Five rounds make
        // it likelier that a leftover move out is met after a move back.
        ASSERT_TRUE(QDir().rename(sub, outside + u"/sub"_s));
        ASSERT_TRUE(QDir().rename(outside + u"/sub"_s, sub));
    }
    collectQuiet(*groups);
    // Written one level down, because the watch of the nested folder has to survive the moves too.
    const QString inside = sub + u"/deeper/after.jpg"_s;
    writeFile(inside);
    const Events afterwards = collectUntil(*groups, [&](const Events& e) { return has(e, inside, modifiedFile); });
    EXPECT_TRUE(has(afterwards, inside, createdFile));

    // Another folder taking the place of one that left: the newcomer is
    // watched, the one that left is not.
    const QString other = outside + u"/other"_s;
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir().rename(sub, outside + u"/left"_s));
    ASSERT_TRUE(QDir().rename(other, sub));
    collectQuiet(*groups);
    // A watch still held on the departed folder would report this under its old path, as
    // sub/deeper/unseen.jpg. That is why the last check looks for that name and not for the real
    // one.
    writeFile(outside + u"/left/deeper/unseen.jpg"_s);
    const QString newcomer = sub + u"/new.jpg"_s;
    writeFile(newcomer);
    const Events events = collectUntil(*groups, [&](const Events& e) { return has(e, newcomer, modifiedFile); });
    EXPECT_TRUE(has(events, newcomer, createdFile));
    EXPECT_FALSE(mentions(events, sub + u"/deeper/unseen.jpg"_s));
}

TEST_F(FileSystemStreamTest, AFolderThatGoesAwayIsWatchedAgainWhenItIsBack)
{
    const QString watched = temporary.path() + u"/Roll 3"_s;
    ASSERT_TRUE(QDir().mkpath(watched));
    auto withRoot
        = FileSystemStream::create({watched}, 0.0, StreamCreateFlags::standard | StreamCreateFlags::watchRoot);
    auto withRootGroups = withRoot->eventGroups();
    ASSERT_TRUE(withRoot->start());
    auto without = FileSystemStream::create({watched}, 0.0, StreamCreateFlags::standard);
    auto withoutGroups = without->eventGroups();
    ASSERT_TRUE(without->start());
    // Waits for the write to be finished and then checks that the creation was among the events
    // read on the way.
    const auto created = [](EventSequence<EventGroup>& sequence, const QString& path) {
        return has(collectUntil(sequence, [&](const Events& e) { return has(e, path, modifiedFile); }), path,
            createdFile);
    };

    // Moved away, then deleted after it came back once.
    for (const bool deleted : {false, true}) {
        // Names the round in failure messages, since both rounds run the same checks.
        SCOPED_TRACE(deleted ? "deleted" : "moved away");
        if (deleted)
            ASSERT_TRUE(QDir(watched).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(watched, outside + u"/Roll 3"_s));
        const auto gone = [&](const Events& e) { return has(e, watched, StreamEventFlag::rootChanged); };
        EXPECT_TRUE(gone(collectUntil(*withRootGroups, gone)));

        if (deleted)
            ASSERT_TRUE(QDir().mkpath(watched));
        else
            ASSERT_TRUE(QDir().rename(outside + u"/Roll 3"_s, watched));
        // Changes made during the absence are unknown, so the return asks for a rescan. With
        // watchRoot the event has 0x1 | 0x20 = 0x21; without it just 0x1.
        const auto back = [&](const Events& e) { return has(e, watched, StreamEventFlag::mustScanSubDirs); };
        EXPECT_TRUE(has(collectUntil(*withRootGroups, back), watched,
            StreamEventFlag::mustScanSubDirs | StreamEventFlag::rootChanged));
        const Events plain = collectUntil(*withoutGroups, back);
        ASSERT_TRUE(back(plain));
        EXPECT_FALSE(has(plain, watched, StreamEventFlag::rootChanged));

        const QString later = watched + u"/later.jpg"_s;
        writeFile(later);
        EXPECT_TRUE(created(*withRootGroups, later));
        EXPECT_TRUE(created(*withoutGroups, later));
        // Empties both readers before the second round, whose waits must be ended by its own
        // events and not by leftovers.
        collectQuiet(*withRootGroups, 100ms);
        collectQuiet(*withoutGroups, 100ms);
    }
}

TEST_F(FileSystemStreamTest, AFolderMissingAtTheStartIsWatchedOnceItIsThere)
{
    const QString later = temporary.path() + u"/Later"_s;
    auto waiting = FileSystemStream::create({later}, 0.0, StreamCreateFlags::standard);
    auto waitingGroups = waiting->eventGroups();
    // start() returns false because there is nothing to watch yet, but the stream counts as
    // running and waits for the folder. The false result alone therefore does not mean that the
    // stream is dead.
    EXPECT_FALSE(waiting->start());
    EXPECT_TRUE(waiting->isRunning());

    ASSERT_TRUE(QDir().mkpath(later));
    Events events = collectUntil(*waitingGroups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, later);
    // The folder may have been filled before it was found, so its appearance is told as a rescan
    // request, not as a creation.
    EXPECT_EQ(events[0].event, StreamEventFlag::mustScanSubDirs);
    const QString file = later + u"/first.jpg"_s;
    writeFile(file);
    events = collectUntil(*waitingGroups, [&](const Events& e) { return has(e, file, modifiedFile); });
    EXPECT_TRUE(has(events, file, createdFile));
}

TEST_F(FileSystemStreamTest, UnmountEndsTheWatchAndOnlyAnotherFolderAtThePathIsItsReturn)
{
    // Stands in for a real unmount: the folder stays on disk, yet the stream must behave as if its
    // file system had gone.
    FileSystemStream::injectUnmountForTesting(root);
    Events events = collectUntil(*groups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].url, root);
    EXPECT_EQ(events[0].event, StreamEventFlag::unmount);

    // What the unmount left at the path (here the folder itself, as a bare
    // mount point would be) is no return, even once another folder that was
    // missing has been found since.
    const QString witness = temporary.path() + u"/Witness"_s;
    auto witnessStream = FileSystemStream::create({witness}, 0.0, StreamCreateFlags::standard);
    auto witnessGroups = witnessStream->eventGroups();
    // The result is ignored, as the folder does not exist yet and start() gives false.
    witnessStream->start();
    ASSERT_TRUE(QDir().mkpath(witness));
    // The witness being found shows that missing folders have been looked for since the unmount,
    // so `root` had its chance to be taken as returned.
    ASSERT_FALSE(collectUntil(*witnessGroups, [&](const Events& e) { return !e.isEmpty(); }).isEmpty());
    writeFile(inRoot(QStringLiteral("unseen.jpg")));
    EXPECT_TRUE(collectQuiet(*groups, 100ms).isEmpty());

    // Mounted again: another folder at the path.
    ASSERT_TRUE(QDir().rename(root, outside + u"/bare"_s));
    // The path is the same but the folder is a new one, and that difference is what makes it a
    // return.
    ASSERT_TRUE(QDir().mkpath(root));
    events = collectUntil(*groups, [&](const Events& e) { return !e.isEmpty(); });
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].event, StreamEventFlag::mustScanSubDirs);
    const QString file = inRoot(QStringLiteral("seen.jpg"));
    writeFile(file);
    events = collectUntil(*groups, [&](const Events& e) { return has(e, file, modifiedFile); });
    EXPECT_TRUE(has(events, file, createdFile));
}

// Waits, with a limit, for the event thread to bring `condition` about.
bool becomes(const std::function<bool()>& condition)
{
    // Asks every 5 ms for up to five seconds, and once more at the end, so a condition that comes
    // true during the last sleep still counts. The condition must bear being called repeatedly.
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        std::this_thread::sleep_for(5ms);
    return condition();
}

TEST_F(FileSystemStreamTest, AFileOpenForWritingIsBeingWrittenUntilItIsClosed)
{
    const auto writing = [](const QString& path) { return FileSystemStream::isBeingWritten(path); };
    const QString first = inRoot(u"scan.part"_s);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int piece = 0; piece < 3; ++piece) {
        file.write(QByteArray(4096, 'x'));
        // flush() hands Qt's buffer to the kernel; without it the write might not happen until
        // later and the stream's side would have nothing to notice.
        ASSERT_TRUE(file.flush());
    }
    EXPECT_TRUE(becomes([&] { return writing(first); }));

    // Renamed while open, as a program that writes under a temporary name
    // may do before it has finished: the new name is being written.
    const QString renamed = inRoot(u"scan.tif"_s);
    ASSERT_TRUE(QFile::rename(first, renamed));
    EXPECT_TRUE(becomes([&] { return writing(renamed); }));
    // No wait is needed: the rename that made the new name count as written also retires the old
    // one.
    EXPECT_FALSE(writing(first));
    // Its folder renamed too.
    const QString sub = inRoot(u"sub"_s);
    ASSERT_TRUE(QDir().mkdir(sub));
    // Once its creation is heard of, the new folder is watched.
    collectUntil(*groups, [&](const Events& e) { return mentions(e, sub); });
    const QString inSub = sub + u"/scan.tif"_s;
    ASSERT_TRUE(QFile::rename(renamed, inSub));
    EXPECT_TRUE(becomes([&] { return writing(inSub); }));
    const QString subRenamed = inRoot(u"sub renamed"_s);
    ASSERT_TRUE(QDir().rename(sub, subRenamed));
    // The folder was renamed, not the file, so the path kept for an open file below it has to
    // follow its parent.
    EXPECT_TRUE(becomes([&] { return writing(subRenamed + u"/scan.tif"_s); }));
    EXPECT_FALSE(writing(inSub));

    file.write(QByteArray(4096, 'y'));
    file.close();
    EXPECT_TRUE(becomes([&] { return !writing(subRenamed + u"/scan.tif"_s); }));
    // Streams hear of the file once, when it is closed, not of every write.
    const Events events = collectQuiet(*groups);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                  [](const FSEvent& event) { return event.event.contains(StreamEventFlag::itemModified); }),
        1);

    // A link to a file that was there before is made, not opened for
    // writing; a file moved out of the watched folder while open is
    // forgotten, and so are the open files of a folder moved out; a file
    // moved over one being written replaces it.
    const QString before = outside + u"/before.jpg"_s;
    writeFile(before);
    const QString link = inRoot(u"link.jpg"_s);
    // A hard link brings a new name into the folder without an open or a close. Treating the new
    // name as being written would leave it so for good, as no close would follow.
    ASSERT_TRUE(::link(QFile::encodeName(before).constData(), QFile::encodeName(link).constData()) == 0);
    QFile leaving(inRoot(u"leaving.jpg"_s));
    ASSERT_TRUE(leaving.open(QIODevice::WriteOnly));
    leaving.write("x");
    ASSERT_TRUE(leaving.flush());
    QFile inFolder(subRenamed + u"/open.jpg"_s);
    ASSERT_TRUE(inFolder.open(QIODevice::WriteOnly));
    inFolder.write("x");
    ASSERT_TRUE(inFolder.flush());
    QFile replaced(inRoot(u"replaced.jpg"_s));
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
    replaced.write("x");
    ASSERT_TRUE(replaced.flush());
    // The three files must first be known as being written, or the checks at the end would pass
    // without proving anything.
    EXPECT_TRUE(becomes([&] {
        return writing(leaving.fileName()) && writing(inFolder.fileName()) && writing(replaced.fileName());
    }));
    ASSERT_TRUE(QFile::rename(leaving.fileName(), outside + u"/left.jpg"_s));
    ASSERT_TRUE(QDir().rename(subRenamed, outside + u"/left folder"_s));
    writeFile(outside + u"/whole.jpg"_s);
    // The system call is used because QFile::rename refuses to replace an existing file.
    ASSERT_EQ(::rename(QFile::encodeName(outside + u"/whole.jpg"_s).constData(),
                  QFile::encodeName(replaced.fileName()).constData()),
        0);
    // Once the marker's events are in, the moves made before it have been handled, so the checks
    // below need no waiting.
    const QString marker = inRoot(u"marker.jpg"_s);
    writeFile(marker);
    collectUntil(*groups, [&](const Events& e) { return has(e, marker, modifiedFile); });
    EXPECT_FALSE(writing(link));
    EXPECT_FALSE(writing(inRoot(u"leaving.jpg"_s)));
    EXPECT_FALSE(writing(subRenamed + u"/open.jpg"_s));
    // The file is still open here, but its folder is not watched, so nothing is kept about it
    // under the new path.
    EXPECT_FALSE(writing(outside + u"/left.jpg"_s));
    EXPECT_FALSE(writing(replaced.fileName()));
}

// Threads that ask, all at once and over and over, for the events the
// kernel holds are each answered, with the folder quiet: no ask is lost
// between the event thread's look at what was asked and its wake-up. A
// file written in the folder rescues an ask that was lost, so that the
// test ends and says so.
TEST_F(FileSystemStreamTest, EveryAskForPendingEventsIsAnsweredInAQuietFolder)
{
    constexpr int askers = 4;
    constexpr int rounds = 1500;
    std::atomic<int> answered = 0;
    std::atomic<int> round = 0;
    std::vector<std::thread> threads;
    for (int asker = 0; asker < askers; ++asker) {
        threads.emplace_back([&] {
            for (int mine = 1; mine <= rounds; ++mine) {
                // The askers wait here for the round number to reach theirs, which makes their
                // asks fall together. A negative number tells them to leave.
                while (round.load() < mine) {
                    if (round.load() < 0)
                        return;
                    std::this_thread::yield();
                }
                FileSystemStream::deliverPending();
                // Counted after the call returns, so the total is of asks answered, not of asks
                // made.
                ++answered;
            }
        });
    }
    bool lost = false;
    for (int next = 1; next <= rounds && !lost; ++next) {
        round = next;
        QDeadlineTimer bound(10000);
        // A round is over when the total reaches its number times four: 8 after the second round,
        // 6000 after the last.
        while (answered.load() < next * askers) {
            // The flag keeps the rescue file from being written more than once while the wait goes
            // on.
            if (bound.hasExpired() && !lost) {
                lost = true;
                writeFile(inRoot(u"rescue.jpg"_s));
            }
            std::this_thread::yield();
        }
    }
    // Has to come before the joins: after an early end the askers are still waiting for rounds
    // that will not be started, and join() would block.
    round = -1;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(lost) << "an ask was left unanswered until a file was written";
}

// Without folders there is no stream at all, while a missing folder still gives a stream and only
// its start reports failure.
TEST(FileSystemStream, CreationAndStartFailures)
{
    EXPECT_FALSE(FileSystemStream::create({}, 0.0, StreamCreateFlags::standard));
    QTemporaryDir temporary;
    auto stream = FileSystemStream::create({temporary.path() + u"/missing"_s}, 0.0, StreamCreateFlags::standard);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->start());
}

TEST(FileSystemStream, ManyStreamsShareOneInotifyDescriptor)
{
    QTemporaryDir temporary;
    std::vector<std::unique_ptr<FileSystemStream>> streams;
    for (int index = 0; index < 200; ++index) {
        const QString folder = temporary.path() + u'/' + QString::number(index);
        ASSERT_TRUE(QDir().mkpath(folder));
        streams.push_back(FileSystemStream::create({folder}, 0.0, StreamCreateFlags::standard));
        ASSERT_TRUE(streams.back()->start());
    }
    int inotifyDescriptors = 0;
    // The entries for inotify descriptors are links whose target is no real file, and QDir lists
    // such broken links only with QDir::System.
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        if (QFile::symLinkTarget(descriptor.filePath()).contains(u"inotify"))
            ++inotifyDescriptors;
    }
    // The count is for the whole process, so the 200 running streams must share one descriptor.
    EXPECT_EQ(inotifyDescriptors, 1);
}

TEST(FileSystemStream, DestroyedWhileEventsArrive)
{
    QTemporaryDir temporary;
    std::atomic<bool> writing = true;
    // Rewrites fifty names in turn, index 73 going to 23.jpg, so events keep coming without the
    // folder growing.
    std::thread writer([&] {
        for (int index = 0; writing; ++index) {
            QFile file(temporary.path() + u'/' + QString::number(index % 50) + u".jpg"_s);
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto stream = FileSystemStream::create({temporary.path()}, 0.0, StreamCreateFlags::standard);
        auto groups = stream->eventGroups();
        ASSERT_TRUE(stream->start());
        // Waiting for one group makes sure that delivery is under way when the stream is
        // destroyed.
        ASSERT_TRUE(groups->next(2s).has_value());
        // The reader is shared and outlives the stream; destroying the stream has to end the
        // sequence while the writer is still busy.
        stream.reset();
        // Drain whatever was buffered; the sequence must end without more.
        while (groups->tryNext()) { }
        EXPECT_TRUE(groups->isFinished());
    }
    // Must be cleared before the join, as the writer's loop ends on nothing else.
    writing = false;
    writer.join();
}

} // namespace
