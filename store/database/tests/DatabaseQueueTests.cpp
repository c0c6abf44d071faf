/*
 * Runs the database queue, the migrator and two SQL functions against real SQLite files in
 * temporary folders. The first fixture keeps the queue as it is constructed; the second calls
 * separateReads() on it, so that reads go on beside writes and a write-ahead log lies next to the
 * file. Tests look at the results through the queue, through a second Database on the same file,
 * or through signal spies, which must exist before the write they watch. Blocking writes announce
 * before they return, while the announcements of awaited writes need the event loop to run.
 * Several tests close the queue first, because the state of the file after closing is what they
 * check.
 */
#include "CapturedStandardOutput.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "ReadOnlyPath.h"
#include "StoreError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <thread>


namespace {

// Gives each test a new folder and a queue on a new file with two empty tables: "item", whose NOT
// NULL name makes it easy to provoke a failing insert, and "other", for telling one table's
// changes from another's.
class DatabaseQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        queue = std::make_unique<DatabaseQueue>(folder.filePath(QStringLiteral("test.db")));
        queue->write([](Database& db) {
            db.execute(QStringLiteral("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"));
            db.execute(QStringLiteral("CREATE TABLE other (id INTEGER PRIMARY KEY)"));
        });
    }

    // Goes through the queue like any other read, so calling it inside another access on the same
    // thread throws; one test below relies on that. The table name is pasted into the SQL, since a
    // name cannot be bound.
    qint64 count(const QString& table)
    {
        return queue->read([&](Database& db) {
            return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
        });
    }

    // Declared before the queue and so destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir folder;
    std::unique_ptr<DatabaseQueue> queue;
};

TEST_F(DatabaseQueueTest, blockingWriteCommitsAndAnnouncesItsTablesOnce)
{
    QSignalSpy spy(queue.get(), &DatabaseQueue::databaseChanged);
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {QStringLiteral("a")});
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {QStringLiteral("b")});
    });
    // No event loop has run since the write, so the announcement must have come before write()
    // returned. Two inserts into one table make one signal with one name.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QSet<QString>>(), QSet<QString>{QStringLiteral("item")});
    EXPECT_EQ(count(QStringLiteral("item")), 2);
}

TEST_F(DatabaseQueueTest, failedWriteRollsBackAndAnnouncesNothing)
{
    QSignalSpy spy(queue.get(), &DatabaseQueue::databaseChanged);
    EXPECT_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('kept?')"));
        // The NULL breaks the NOT NULL rule after the first insert has already succeeded, so the
        // count of 0 below shows that the whole write was undone, not just its last statement.
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES (NULL)"));
    }),
                 StoreError);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(count(QStringLiteral("item")), 0);
    // The queue is usable again after the failure.
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO other DEFAULT VALUES")); });
    EXPECT_EQ(spy.count(), 1);
    // Only "other" is named: the table touched by the failed write must not leak into the next
    // announcement.
    EXPECT_EQ(spy.at(0).at(0).value<QSet<QString>>(), QSet<QString>{QStringLiteral("other")});
}

TEST_F(DatabaseQueueTest, deletingEveryRowIsAnnounced)
{
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('a')")); });
    // Made after the insert, so the one signal it counts can only be that of the deletion.
    QSignalSpy spy(queue.get(), &DatabaseQueue::databaseChanged);
    // Without a WHERE clause SQLite would truncate silently; it must still tell.
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM item")); });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).value<QSet<QString>>().contains(QStringLiteral("item")));
}

TEST_F(DatabaseQueueTest, aCommittedWriteNamesTheRowsItChangedUpToALimitPerTable)
{
    std::optional<DatabaseChange> change;
    // Catches the announcement that carries row numbers; databaseChanged gives table names only.
    // The blocking writes below fill it before they return.
    QObject::connect(queue.get(), &DatabaseQueue::rowsChanged, queue.get(),
                     [&](const DatabaseChange& announced) { change = announced; });
    queue->write([](Database& db) {
        // Row 5 is inserted and updated, row 8 inserted and deleted, yet each is expected once:
        // the set holds the rows touched, whether or not they still exist.
        db.execute(QStringLiteral("INSERT INTO item (id, name) VALUES (3, 'a'), (5, 'b'), (8, 'c')"));
        db.execute(QStringLiteral("UPDATE item SET name = 'B' WHERE id = 5"));
        db.execute(QStringLiteral("DELETE FROM item WHERE id = 8"));
    });
    ASSERT_TRUE(change);
    EXPECT_EQ(change->tables(), QSet<QString>{QStringLiteral("item")});
    EXPECT_EQ(change->rows(QStringLiteral("item")), (QSet<qint64>{3, 5, 8}));
    // A table that was not touched gives an empty set. An absent value means the opposite, that
    // any of its rows may have changed, so callers must tell the two apart.
    EXPECT_EQ(change->rows(QStringLiteral("other")), QSet<qint64>{});

    // Past the limit the table stands for all its rows; so it does when
    // later changes, folded in, pass it together.
    change.reset();
    // The recursive query yields 1, 2, 3 and so on up to rowLimit + 1, one row more than is listed
    // singly. The update of "item" in the same write shows that the limit counts for each table by
    // itself.
    queue->write([](Database& db) {
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO other (id) SELECT i FROM n"),
                   {DatabaseChange::rowLimit + 1});
        db.execute(QStringLiteral("UPDATE item SET name = 'x' WHERE id = 3"));
    });
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->rows(QStringLiteral("other")).has_value());
    EXPECT_TRUE(change->touches(QStringLiteral("other")));
    EXPECT_EQ(change->rows(QStringLiteral("item")), QSet<qint64>{3});
    DatabaseChange folded;
    DatabaseChange half;
    // Rows 0 to rowLimit - 1 are exactly rowLimit rows, which are still listed one by one.
    for (qint64 row = 0; row < DatabaseChange::rowLimit; ++row)
        half.note(QStringLiteral("item"), row);
    folded.unite(half);
    EXPECT_EQ(folded.rows(QStringLiteral("item"))->size(), DatabaseChange::rowLimit);
    DatabaseChange more;
    // Row -1 is not among those already noted, so folding it in makes rowLimit + 1 different rows;
    // a repeated one would not have passed the limit.
    more.note(QStringLiteral("item"), -1);
    folded.unite(more);
    EXPECT_FALSE(folded.rows(QStringLiteral("item")).has_value());

    // A rolled-back write names nothing.
    change.reset();
    EXPECT_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('gone')"));
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES (NULL)"));
    }),
                 StoreError);
    EXPECT_FALSE(change);
}

TEST_F(DatabaseQueueTest, nestedAccessOnTheSameThreadThrowsInsteadOfDeadlocking)
{
    // The inner access could only wait for the outer one, which in turn waits for it on the same
    // thread; hence an error at once.
    EXPECT_THROW(queue->read([this](Database&) { return queue->read([](Database&) { return 1; }); }), StoreError);
    try {
        queue->write([this](Database&) { queue->write([](Database&) {}); });
        FAIL() << "nested write did not throw";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::reentrantAccess);
    }
    // The refused accesses must also have let go of the queue, or this read would fail or hang.
    EXPECT_EQ(count(QStringLiteral("item")), 0);
}

TEST_F(DatabaseQueueTest, awaitedAccessesRunOnTheWorkerAndAnnounceOnTheQueueThread)
{
    QThread* announcedOn = nullptr;
    QSet<QString> announced;
    // The queue is the context object, so the lambda runs on the thread the queue lives in, here
    // the test's own.
    QObject::connect(queue.get(), &DatabaseQueue::databaseChanged, queue.get(), [&](const QSet<QString>& tables) {
        announcedOn = QThread::currentThread();
        announced = tables;
    });
    QSignalSpy spy(queue.get(), &DatabaseQueue::databaseChanged);
    QFuture<Qt::HANDLE> written = queue->writeAsync([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('async')"));
        return QThread::currentThreadId();
    });
    // Waiting runs this thread's event loop, through which the announcement of an awaited write
    // arrives; blocking on the future alone would not deliver it.
    ASSERT_TRUE(spy.wait(5000));
    // The result is the id of the thread that ran the closure, which must be the worker and not
    // this one.
    EXPECT_NE(written.result(), QThread::currentThreadId());
    EXPECT_EQ(announcedOn, QThread::currentThread());
    EXPECT_EQ(announced, QSet<QString>{QStringLiteral("item")});

    QFuture<QString> name = queue->readAsync(
        [](Database& db) { return db.scalar(QStringLiteral("SELECT name FROM item")).toString(); });
    EXPECT_EQ(name.result(), QStringLiteral("async"));
}

TEST_F(DatabaseQueueTest, awaitedAccessesRunInTheOrderTheyWereQueuedEvenWhenTheLastIsWaitedOnFirst)
{
    // Each closure takes its index by value, because it may run long after the loop has moved on.
    QList<QFuture<void>> writes;
    for (int index = 0; index < 50; ++index) {
        writes.append(queue->writeAsync([index](Database& db) {
            db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {QString::number(index)});
        }));
    }
    // Waiting on the newest first must not let it overtake the older ones.
    writes.last().waitForFinished();
    EXPECT_EQ(count(QStringLiteral("item")), 50);
    const QStringList names = queue->read([](Database& db) {
        QStringList list;
        // Ids rise in the order of insertion, so sorting by id gives back the order in which the
        // writes ran: "0" to "49".
        db.forEachRow(QStringLiteral("SELECT name FROM item ORDER BY id"), {},
                      [&](const SqlStatement& row) { list.append(row.requiredText(0)); });
        return list;
    });
    QStringList expected;
    for (int index = 0; index < 50; ++index)
        expected.append(QString::number(index));
    EXPECT_EQ(names, expected);
}

TEST_F(DatabaseQueueTest, awaitedFailureCarriesTheStoreErrorThroughTheFuture)
{
    QFuture<void> failing =
        queue->writeAsync([](Database& db) { db.execute(QStringLiteral("INSERT INTO missing VALUES (1)")); });
    try {
        // Waiting is enough to rethrow what the closure threw, even for a future without a result,
        // and it must still be a StoreError with its kind and text.
        failing.waitForFinished();
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::database);
        EXPECT_TRUE(error.description().contains(QStringLiteral("missing")));
        // Which catalogue said so, not only SQLite's bare text.
        EXPECT_TRUE(error.description().contains(folder.filePath(QStringLiteral("test.db"))))
            << error.description().toStdString();
    }
}

TEST_F(DatabaseQueueTest, aReadOnAnotherConnectionDelaysAWriteInsteadOfFailingIt)
{
    // A second connection to the file, as a backup tool or a second reader
    // has one, inside a read transaction.
    Database reader(folder.filePath(QStringLiteral("test.db")), false);
    reader.execute(QStringLiteral("BEGIN"));
    // A plain BEGIN takes no lock yet; this first SELECT does, and it keeps the lock until the
    // COMMIT. Without it the write would have nothing to wait for.
    ASSERT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM item")).toInt(), 0);
    // It lets go while the write waits for it.
    std::thread finishing([&] {
        QThread::msleep(300);
        reader.execute(QStringLiteral("COMMIT"));
    });
    EXPECT_NO_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {QStringLiteral("waited")});
    }));
    // Joined before the reader goes out of scope, since the thread still uses it; destroying a
    // thread that was not joined would also end the program.
    finishing.join();
    EXPECT_EQ(count(QStringLiteral("item")), 1);
}

TEST_F(DatabaseQueueTest, foreignKeysAreEnforcedAndCollationAndCapitalisationAreRegistered)
{
    queue->write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE child (parent INTEGER REFERENCES item(id))"));
    });
    // No item has the id 42, and SQLite checks references only on a connection where enforcement
    // was turned on, so this throws only if the queue did that.
    EXPECT_THROW(queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO child VALUES (42)")); }),
                 StoreError);

    queue->write([](Database& db) {
        for (const char* name : {"Film 10", "film 9", "Film 1", "Alpha"})
            db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {QString::fromUtf8(name)});
    });
    const QStringList ordered = queue->read([](Database& db) {
        QStringList names;
        db.forEachRow(QStringLiteral("SELECT name FROM item ORDER BY name COLLATE localizedStandardCompare"), {},
                      [&](const SqlStatement& row) { names << row.requiredText(0); });
        return names;
    });
    // Digits compare as numbers and case is ignored. Compared byte by byte, "Film 10" would come
    // before "film 9", since "F" sorts before "f".
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Film 1"), QStringLiteral("film 9"),
                                    QStringLiteral("Film 10")}));
    // The first letter of a word is raised and the rest lowered, so "wORLD" gives "World"; the
    // double space must survive, so words cannot simply be split and joined again.
    EXPECT_EQ(queue->read([](Database& db) {
        return db.scalar(QStringLiteral("SELECT capitalized('hello wORLD  zeiss')")).toString();
    }),
              QStringLiteral("Hello World  Zeiss"));
}

// The queue once its reads are separate from its writes, as the catalogue
// uses it.
class SeparateReadsTest : public DatabaseQueueTest {
protected:
    // The separation is asserted for every test of this fixture: on a single connection the held
    // reads below would block the accesses that are meant to run beside them.
    void SetUp() override
    {
        DatabaseQueueTest::SetUp();
        queue->separateReads();
        ASSERT_TRUE(queue->readsAreSeparate());
    }

    // A blocking write, which is why the closure may hold the name by reference.
    void insert(const QString& name)
    {
        queue->write([&](Database& db) { db.execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), {name}); });
    }

    // Starts an awaited read that counts the items, holds on until `release`
    // (at most 10 s), as a fetch of every photo caught half-way, and counts
    // them again: what it found, or -1 when its two counts differ or the
    // hold ran out.
    QFuture<qint64> heldCount()
    {
        QFuture<qint64> held = queue->readAsync([this](Database& db) {
            // The snapshot of a read begins with its first statement, so this count comes before
            // the signal below. What others commit from then on must not show in the second count.
            const QString sql = QStringLiteral("SELECT count(*) FROM item");
            const qint64 first = db.scalar(sql).toLongLong();
            inside.release();
            // The time limit keeps a failing test from hanging: if nobody releases the read, it
            // ends by itself and gives -1.
            const bool released = release.tryAcquire(1, 10000);
            const qint64 second = db.scalar(sql).toLongLong();
            return released && first == second ? first : -1;
        });
        // Returns only once the read is under way, so that what the test does next really happens
        // beside it and not before it.
        EXPECT_TRUE(inside.tryAcquire(1, 10000));
        return held;
    }

    // Two signals in opposite directions: the read releases `inside` when it has begun, and the
    // test releases `release` to let it finish.
    QSemaphore inside;
    QSemaphore release;
};

TEST_F(SeparateReadsTest, aBlockingReadOnTheQueueThreadGoesOnWhileAnAwaitedReadIsHeld)
{
    insert(QStringLiteral("a"));
    QFuture<qint64> held = heldCount();
    // Waiting behind the held read, this would return only once the hold
    // ran out, and the held read would report that.
    EXPECT_EQ(count(QStringLiteral("item")), 1);
    release.release();
    // 1 and not -1: the read was let go in time, so the count above did not have to wait for it.
    EXPECT_EQ(held.result(), 1);
}

TEST_F(SeparateReadsTest, aWriteCommitsBesideAHeldReadAndEveryReadStartedAfterItSeesIt)
{
    insert(QStringLiteral("a"));
    QFuture<qint64> held = heldCount();
    QSignalSpy spy(queue.get(), &DatabaseQueue::databaseChanged);
    // Commits while the held read is open. That read goes on seeing one item, whereas the count
    // started just below must see two.
    insert(QStringLiteral("b"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(count(QStringLiteral("item")), 2);
    // An awaited write and a read queued behind it, while the first read
    // still sees the file as it began, statement after statement.
    QFuture<void> third = queue->writeAsync(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('c')")); });
    // Queued behind the awaited write, it must find all three items, a, b and c, although it does
    // not use the writing connection's turn.
    QFuture<qint64> after = queue->readAsync(
        [](Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM item")).toLongLong(); });
    release.release();
    // Still 1, although b was committed during the read and c may have been.
    EXPECT_EQ(held.result(), 1);
    third.waitForFinished();
    EXPECT_EQ(after.result(), 3);
    // The event loop has not run until here, so the announcement of the third insert is still on
    // its way. With that of "b" it makes two.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SeparateReadsTest, anAccessInsideAnotherIsRefusedWhicheverConnectionsTheyUse)
{
    try {
        queue->write([this](Database& db) {
            db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('uncommitted')"));
            // On a connection of its own this read would miss the row just inserted, so it is
            // refused instead of giving an answer that leaves it out. The error passes out of the
            // outer write and rolls it back, hence the 0 at the end.
            count(QStringLiteral("item"));
        });
        FAIL() << "a read inside a write did not throw";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::reentrantAccess);
    }
    EXPECT_THROW(queue->read([this](Database&) { insert(QStringLiteral("x")); }), StoreError);
    EXPECT_EQ(count(QStringLiteral("item")), 0);
}

TEST_F(SeparateReadsTest, theFileIsLeftWithItsRollbackJournalAndEveryWriteWhenTheQueueCloses)
{
    insert(QStringLiteral("kept"));
    const QString path = folder.filePath(QStringLiteral("test.db"));
    // Shows that the log was in use, so that its absence after the close means something.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    queue.reset();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    // The file alone holds the write, and it opens where nothing may be
    // written beside it: a file in log mode would not even be read there.
    {
        // In a block of its own so that this connection is closed before the file and folder lose
        // their write permission.
        Database copy(path, false, Database::Access::readOnly);
        EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }
    // Restores the permissions however the test ends, the skip included. It exists before either
    // call to make(), so a file already changed is put back even when the folder then fails. The
    // folder comes first, as it was changed last.
    struct Undo {
        QString file;
        QString folder;
        ~Undo()
        {
            ReadOnlyPath::undo(folder);
            ReadOnlyPath::undo(file);
        }
    } undo;
    if (!ReadOnlyPath::make(path, undo.file) || !ReadOnlyPath::make(folder.path(), undo.folder))
        GTEST_SKIP() << "the file and its folder cannot be made read-only here";
    // Declared after `undo`, so it is closed while everything is still read-only.
    DatabaseQueue reopened(path);
    reopened.separateReads();
    // separateReads() does not throw when no log can be kept: the queue stays on its one
    // connection and still reads.
    EXPECT_FALSE(reopened.readsAreSeparate());
    EXPECT_EQ(
        reopened.read([](Database& db) { return db.scalar(QStringLiteral("SELECT name FROM item")); }).toString(),
        QStringLiteral("kept"));
}

// A backup tool, `cp` or `rsync` copies the catalogue file alone, at a
// moment of its own: while the program runs, the file itself must soon hold
// each edit, not the log beside it only.
TEST_F(SeparateReadsTest, aCopyOfTheFileAloneHoldsAnEditOnceTheLogIsCopiedIntoIt)
{
    // Made before the edit, so that a checkpoint following at once is not missed.
    QSignalSpy checkpointed(queue.get(), &DatabaseQueue::logCheckpointed);
    insert(QStringLiteral("edited"));
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy.db"));
    const auto copyHoldsTheEdit = [&] {
        // QFile::copy() does not overwrite, so the last round's copy has to go. Its log files go
        // too, or SQLite could read them together with the new copy.
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        if (!QFile::copy(folder.filePath(QStringLiteral("test.db")), copy))
            return false;
        Database alone(copy, false);
        return alone.scalar(QStringLiteral("SELECT count(*) FROM item WHERE name = 'edited'")).toInt() == 1;
    };
    // The 20 seconds are for all rounds together: each wait gets what is left, and at least 1 ms.
    QDeadlineTimer limit(20000);
    bool held = copyHoldsTheEdit();
    // A checkpoint signal does not by itself prove that this edit is in the file, so a new copy is
    // looked at after each one until the edit is found or a wait times out.
    while (!held && checkpointed.wait(int(std::max<qint64>(1, limit.remainingTime()))))
        held = copyHoldsTheEdit();
    EXPECT_TRUE(held) << "no checkpoint copied the edit into the file";
    EXPECT_GE(checkpointed.count(), 1);
    // The program goes on in log mode: the next edit reaches the file too.
    checkpointed.clear();
    queue->write([](Database& db) { db.execute(QStringLiteral("UPDATE item SET name = 'edited again'")); });
    ASSERT_TRUE(checkpointed.wait(20000));
    Database alone(folder.filePath(QStringLiteral("test.db")), false, Database::Access::readOnly);
    // Read through the log as well, this shows only that nothing was lost;
    // the copy above is the file alone.
    EXPECT_EQ(alone.scalar(QStringLiteral("SELECT name FROM item")).toString(), QStringLiteral("edited again"));
}

// After a crash the log and its index stay beside the catalogue; a user who
// deletes them as temporary files must lose at most the last moment's edits.
TEST_F(DatabaseQueueTest, anEditSurvivesAKillAndTheDeletionOfTheLogLeftBehind)
{
    const QString path = folder.filePath(QStringLiteral("test.db"));
    // Closes the fixture's queue, which has already made the tables, so that the child is the only
    // one to have the file open.
    queue.reset();
    QProcess child;
    child.start(QStringLiteral(CHECKPOINT_CRASH_CHILD), {path});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    QDeadlineTimer limit(60000);
    // The output may arrive in pieces, so it is collected until the whole line is there. The loop
    // also ends when the child exits or a minute has passed, and the assertion below then prints
    // the child's error text.
    while (!said.contains("checkpointed\n") && child.state() == QProcess::Running && !limit.hasExpired()) {
        child.waitForReadyRead(int(std::max<qint64>(1, limit.remainingTime())));
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("checkpointed\n")) << child.readAllStandardError().toStdString();
    // SIGKILL: nothing of the program's own close runs.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // A proper close would have removed the log, so finding it shows that the child was cut off in
    // log mode.
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal"))) << "the killed program left no log behind";
    ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
    QFile::remove(path + QStringLiteral("-shm"));
    Database after(path, false);
    // With the log gone only the file can supply this row: had the edit been in the log alone, the
    // text would be empty.
    EXPECT_EQ(after.scalar(QStringLiteral("SELECT name FROM item")).toString(), QStringLiteral("before the crash"));
}

TEST_F(SeparateReadsTest, aQueueClosingBesideAnotherConnectionLeavesTheFileInLogModeForIt)
{
    insert(QStringLiteral("kept"));
    const QString path = folder.filePath(QStringLiteral("test.db"));
    // A second reader of the file, as a backup tool has one.
    Database other(path, false, Database::Access::readOnly);
    // A connection reads the file only when a statement needs it, so this SELECT makes the second
    // reader a real user of the log before the queue closes.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM item")).toInt(), 1);
    queue.reset();
    // Leaving log mode needs the file to oneself. With this reader still connected the queue must
    // close without the switch, and the reader must keep finding the row.
    EXPECT_EQ(other.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT name FROM item")).toString(), QStringLiteral("kept"));
}

// A folder that refuses new files cannot hold the log beside the catalogue:
// the catalogue opens as before, on its one connection.
TEST_F(SeparateReadsTest, aFolderThatRefusesNewFilesKeepsTheRollbackJournal)
{
    insert(QStringLiteral("kept"));
    const QString path = folder.filePath(QStringLiteral("test.db"));
    queue.reset();
    QString undoFolder;
    if (!ReadOnlyPath::make(folder.path(), undoFolder))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    // Made only once the folder has been changed, and before the queue below, which is therefore
    // closed before the folder becomes writable again.
    struct Undo {
        QString folder;
        ~Undo() { ReadOnlyPath::undo(folder); }
    } undo{undoFolder};
    DatabaseQueue reopened(path);
    reopened.separateReads();
    EXPECT_FALSE(reopened.readsAreSeparate());
    EXPECT_EQ(
        reopened.read([](Database& db) { return db.scalar(QStringLiteral("SELECT name FROM item")); }).toString(),
        QStringLiteral("kept"));
}

// With the log, SQLite would go on writing into a file that was deleted or
// replaced: what the user does next would be lost when the program ends.
TEST_F(SeparateReadsTest, aWriteToACatalogueMovedOrDeletedIsRefusedAndSaid)
{
    const QString path = folder.filePath(QStringLiteral("test.db"));
    const QString moves[] = {QStringLiteral("deleted"), QStringLiteral("renamed"), QStringLiteral("replaced by a copy")};
    // Three ways for a file to go away under an open connection, each with its own queue. In the
    // first round the new queue replaces the one from SetUp; later rounds start with none.
    for (const QString& how : moves) {
        SCOPED_TRACE(how.toStdString());
        queue = std::make_unique<DatabaseQueue>(path);
        queue->write([](Database& db) {
            // The first round finds the table from SetUp; later ones start from a new file, since
            // the old one was removed, and have to create it.
            db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS item (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"));
        });
        queue->separateReads();
        ASSERT_TRUE(queue->readsAreSeparate());
        insert(QStringLiteral("before"));
        if (how == moves[0]) {
            ASSERT_TRUE(QFile::remove(path));
        } else if (how == moves[1]) {
            ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
        } else {
            // The hardest case: afterwards a file with the right name lies at the path, but it is
            // not the one the connection holds. A check that merely asks whether the path exists
            // would let the write through.
            ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".copy")));
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + QStringLiteral(".copy"), path));
        }
        QSignalSpy failed(queue.get(), &DatabaseQueue::writeFailed);
        try {
            insert(QStringLiteral("after"));
            ADD_FAILURE() << "the write went into the file that went away";
        } catch (const StoreError& error) {
            // A transaction asks whether the file has moved before it begins, so the refusal comes
            // before the insert runs, with SQLite's own code for a moved database.
            EXPECT_EQ(error.sqliteCode(), SQLITE_READONLY_DBMOVED);
        }
        // The failure is both thrown to the caller and announced by a signal, once.
        EXPECT_EQ(failed.count(), 1);
        // Closed before the files are removed, so that the next round can start afresh at the same
        // path.
        queue.reset();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".old"));
    }
}

TEST(DatabaseQueueTrace, printsStatementTextButNeverBoundValues)
{
    QTemporaryDir folder;
    CapturedStandardOutput captured;
    {
        // The second argument turns on the printing of statements. The block closes the queue
        // before the captured text is read.
        DatabaseQueue traced(folder.filePath(QStringLiteral("trace.db")), true);
        traced.write([](Database& db) {
            db.execute(QStringLiteral("CREATE TABLE t (secret TEXT)"));
            db.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("hunter2")});
        });
    }
    const QString text = QString::fromUtf8(captured.text());
    // The statement appears with its "?" and not with the value put in, so user data passed as
    // bound values stays out of the output.
    EXPECT_TRUE(text.contains(QStringLiteral("SQL: INSERT INTO t VALUES (?)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
}

TEST(DatabaseQueueOpen, aPathIsNeverReadAsAUri)
{
    QTemporaryDir folder;
    const QString odd = folder.filePath(QStringLiteral("file:cat?mode=memory.db"));
    {
        DatabaseQueue queue(odd);
        queue.write([](Database& db) { db.execute(QStringLiteral("CREATE TABLE t (x)")); });
    }
    // The file must exist under the whole name, with the colon and the question mark as ordinary
    // characters.
    EXPECT_TRUE(QFile::exists(odd));
}

// Three migrations of which the second breaks a foreign key: the first must stay, the second must
// vanish as a whole and the third must not run.
TEST(DatabaseMigratorTest, failingMigrationRollsBackAndStopsTheLaterOnes)
{
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("m.db")));
    DatabaseMigrator migrator;
    migrator.registerMigration(QStringLiteral("one"),
                               [](Database& db) { db.execute(QStringLiteral("CREATE TABLE a (x)")); });
    migrator.registerMigration(QStringLiteral("two"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        db.execute(QStringLiteral("CREATE TABLE b (p INTEGER REFERENCES parent(id))"));
        db.execute(QStringLiteral("INSERT INTO b VALUES (7)")); // enforcement is off: only the check sees it
    });
    migrator.registerMigration(QStringLiteral("three"),
                               [](Database& db) { db.execute(QStringLiteral("CREATE TABLE c (x)")); });
    try {
        migrator.migrate(queue);
        FAIL() << "no error";
    } catch (const StoreError& error) {
        // This kind, and not the general database one, shows that the error came from the check
        // after the migration and not from the insert itself.
        EXPECT_EQ(error.kind(), StoreError::Kind::foreignKeyViolation);
    }
    queue.read([](Database& db) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), QStringList{QStringLiteral("one")});
        // scalar() gives an invalid value when there is no row: "b" was rolled back with its
        // migration, and "c" was not created at all.
        EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('b', 'c')")).isValid());
        // Enforcement is back on after the failure.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    });
}

TEST(FnSearch, matchesTheFileNameWithoutExtensionCaseSensitively)
{
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("s.db")));
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // An empty QVariant stands for SQL NULL, expected when path or term is NULL, when the term is
    // a number, or when its bytes are not valid UTF-8. Otherwise the answer is 1 or 0. Only the
    // last extension is cut off: "NikonNikkor50mmf1.8-01.tif" keeps its ".8", and "NikonNikkor
    // 50mm f/1.8" without spaces and slash is "NikonNikkor50mmf1.8", which it contains.
    const Case cases[] = {
        {"SELECT fnSearch('/Scans/Portra400-01.tif', 'Portra400')", 1},
        {"SELECT fnSearch('/Scans/portra400-01.tif', 'Portra400')", 0},
        {"SELECT fnSearch('file:///Scans/Roll%203/Portra400-01.tif', 'Portra400')", 1},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', 'tif')", 0},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', CAST('Portra' AS BLOB))", 1},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', x'ff00')", QVariant()},
        {"SELECT fnSearch(NULL, 'Portra400')", QVariant()},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', 400)", QVariant()},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', NULL)", QVariant()},
        // A term is also found with spaces, "/" and NUL out of name and term,
        // as a suggested file-name component leaves them out.
        {"SELECT fnSearch('/Scans/HP5Plus400 NikonF3HP-01.tif', 'HP5 Plus400')", 1},
        {"SELECT fnSearch('/Scans/HP5 Plus 400-01.tif', 'HP5Plus400')", 1},
        {"SELECT fnSearch('/Scans/NikonNikkor50mmf1.8-01.tif', 'NikonNikkor 50mm f/1.8')", 1},
        {"SELECT fnSearch('/Scans/AB-01.tif', 'A' || char(0) || 'B')", 1},
        {"SELECT fnSearch('/Scans/hp5plus400-01.tif', 'HP5 Plus400')", 0},
        // A term of nothing but those is found only as it is.
        {"SELECT fnSearch('/Scans/Portra400-01.tif', ' ')", 0},
        {"SELECT fnSearch('/Scans/Portra 400-01.tif', ' ')", 1},
        {"SELECT fnSearch('/Scans/Portra400-01.tif', '/')", 0},
    };
    for (const Case& c : cases) {
        const QVariant result =
            queue.read([&](Database& db) { return db.scalar(QString::fromUtf8(c.sql)); });
        // Compared first because toInt() turns NULL into 0, which would pass for "not found".
        EXPECT_EQ(result.isNull(), c.expected.isNull()) << c.sql;
        if (!c.expected.isNull()) {
            EXPECT_EQ(result.toInt(), c.expected.toInt()) << c.sql;
        }
    }
}

} // namespace

namespace {

TEST(DatabaseReads, tracksTheTablesAViewReadsEvenForARepeatedStatement)
{
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("r.db")));
    queue.write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE a (x); CREATE TABLE b (y); CREATE VIEW v AS SELECT x, y FROM a, b"));
    });
    const QString sql = QStringLiteral("SELECT * FROM v WHERE x = ?");
    // The second round repeats the statement in another read access, where even its first run can
    // come from the cache.
    for (int round = 0; round < 2; ++round) {
        queue.read([&](Database& db) {
            db.forEachRow(sql, {1}, [](const SqlStatement&) {}); // runs from the cache
            // A cached statement is not compiled again, so the tables must be remembered with it.
            // Expected are "a" and "b", the tables behind the view, even though both are empty and
            // no row is delivered.
            const QSet<QString> tables = db.tablesReadDuring([&] { db.forEachRow(sql, {1}, [](const SqlStatement&) {}); });
            EXPECT_TRUE(tables.contains(QStringLiteral("a")) && tables.contains(QStringLiteral("b"))) << round;
        });
    }
}

} // namespace
