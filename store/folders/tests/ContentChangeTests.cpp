/*
 * Runs a real StorageCoordinator on a temporary roll folder and checks which paths it reports when
 * files there are written, renamed or moved. SetUp builds a database, a roll row and a coordinator
 * whose callback appends each report to a list guarded by a mutex. The tests clear that list,
 * change the disk, then poll it through hears(). The polling runs no event loop, so reports must
 * come from another thread for a test to pass.
 */
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "Database.h"
#include "OwnRewrites.h"
#include "StorageCoordinator.h"
#include "WriteLeftovers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Compared member by member, which QList::contains relies on: the right path with the wrong
// isFolder is no match.
struct Heard {
    QString path;
    bool isFolder = false;
    bool operator==(const Heard&) const = default;
};

// An existing file is truncated, and the file is closed on return. A failed assertion leaves only
// this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes = QByteArrayLiteral("\xFF\xD8 scan"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// What a storage coordinator tells of files whose content may have changed,
// through the real watcher: what shows the files' pictures needs it, since
// the photo list does not change when a scan is rewritten under its name.
class ContentChangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        folder = temporary.path() + u"/Roll 1"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + u"/IMG_0001.jpg"_s);
        queue = std::make_unique<DatabaseQueue>(temporary.path() + u"/Rollkeep.db"_s);
        DatabaseManager::prepare(*queue);
        const qint64 roll = queue->write([&](Database& db) {
            db.execute(u"INSERT INTO filmRoll (name, directoryURL) VALUES (?, ?)"_s, {u"Roll 1"_s, folder});
            return db.lastInsertRowId();
        });
        coordinator = StorageCoordinator::create(roll, folder, *queue);
        ASSERT_TRUE(coordinator);
        // Registered before begin(), so that no report of the started watch can be missed.
        coordinator->onContentChanged([this](const QString& path, bool isFolder) {
            std::lock_guard lock(mutex);
            heard.append({path, isFolder});
        });
        coordinator->begin();
    }

    void TearDown() override
    {
        // Must be reset here, not left to the destructor: mutex and heard are declared after the
        // coordinator, so they would be destroyed first while its callback could still use them.
        // The queue goes last because the coordinator was created on it.
        coordinator.reset();
        queue.reset();
    }

    // Whether `what` is heard of within 10 s.
    bool hears(const Heard& what)
    {
        // Reports stay in the list, so one that came before this call counts too. The lock is
        // released before each sleep, or the callback could not append.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            {
                std::lock_guard lock(mutex);
                if (heard.contains(what))
                    return true;
            }
            QThread::msleep(10);
        }
        return false;
    }

    QTemporaryDir temporary;
    QString folder;
    std::unique_ptr<DatabaseQueue> queue;
    std::unique_ptr<StorageCoordinator> coordinator;
    std::mutex mutex;
    QList<Heard> heard;
};

} // namespace

TEST_F(ContentChangeTest, WhatMayHaveChangedAFilesPictureIsHeardOf)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        Heard heard;
    };
    const QString scan = folder + u"/IMG_0001.jpg"_s;
    const QString elsewhere = temporary.path() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere + u"/Outtakes"_s));
    // The cases run in order on one folder, so each must leave the scan and the folder at their
    // places for the next.
    const QList<Case> cases{
        {"a scan rewritten in place, piece by piece",
            [&] {
                QFile file(scan);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // Four flushed pieces of 64 KiB, 20 ms apart, spread 256 KiB over at least 80 ms;
                // one matching report is enough.
                for (int piece = 0; piece < 4; ++piece) {
                    file.write(QByteArray(64 * 1024, char(piece)));
                    file.flush();
                    QThread::msleep(20);
                }
            },
            {scan, false}},
        {"a new scan written", [&] { writeBytes(folder + u"/IMG_0002.jpg"_s); }, {folder + u"/IMG_0002.jpg"_s, false}},
        {"a scan saved over another, by a rename",
            [&] {
                writeBytes(elsewhere + u"/saved.jpg"_s);
                // QFile::rename refuses to replace an existing file, so the old scan is removed
                // first.
                ASSERT_TRUE(QFile::remove(scan));
                ASSERT_TRUE(QFile::rename(elsewhere + u"/saved.jpg"_s, scan));
            },
            {scan, false}},
        {"a folder of scans moved in",
            [&] {
                // Written before the move, outside the roll's folder; the report expected is for
                // the moved folder itself, not for the scan in it.
                writeBytes(elsewhere + u"/Outtakes/IMG_0009.jpg"_s);
                ASSERT_TRUE(QDir().rename(elsewhere + u"/Outtakes"_s, folder + u"/Outtakes"_s));
            },
            {folder + u"/Outtakes"_s, true}},
        {"the roll's folder moved away and back",
            [&] {
                ASSERT_TRUE(QDir().rename(folder, elsewhere + u"/Roll 1"_s));
                QThread::msleep(200);
                ASSERT_TRUE(QDir().rename(elsewhere + u"/Roll 1"_s, folder));
            },
            {folder, true}},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.what);
        {
            std::lock_guard lock(mutex);
            // The first and third cases expect the same entry, so one left in the list would
            // satisfy the later case without a new report.
            heard.clear();
        }
        change.change();
        EXPECT_TRUE(hears(change.heard));
    }
}

// A rewrite of Rollkeep's own, as exiftool makes it: a temporary file
// written beside the scan and renamed over it. The scan is heard of, its
// picture may have changed; the temporary file shows none and is not, unless
// the rewrite is someone else's.
TEST_F(ContentChangeTest, TheTemporaryFileOfAnOwnRewriteIsNotHeardOf)
{
    const QString scan = folder + u"/IMG_0001.jpg"_s;
    const QString temporaryFile = WriteLeftovers::exiftoolTempFile(scan);
    // Both rounds use the same two paths, so the second also shows that the exemption ends with
    // the own rewrite.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "Rollkeep's rewrite" : "another program's");
        {
            std::lock_guard lock(mutex);
            heard.clear();
        }
        // Announced before the temporary file exists, since its creation may already be noticed.
        if (own)
            OwnRewrites::expect(OwnRewrites::newWrite(), {scan});
        QFile file(temporaryFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int piece = 0; piece < 3; ++piece) {
            file.write(QByteArray(16 * 1024, char(piece)));
            file.flush();
        }
        file.close();
        // Unlike QFile::rename, the POSIX call replaces the existing scan in one step.
        ASSERT_EQ(::rename(QFile::encodeName(temporaryFile).constData(), QFile::encodeName(scan).constData()), 0);
        if (own)
            OwnRewrites::written(scan);
        ASSERT_TRUE(hears({scan, false}));
        {
            std::lock_guard lock(mutex);
            // Relies on order: the temporary file is written before the rename, so its reports are
            // expected by the time the scan's is heard.
            EXPECT_EQ(heard.contains({temporaryFile, false}), !own);
        }
        // Until the coordinator has claimed the rename: the temporary file
        // is its own rewrite's until then.
        QDeadlineTimer deadline(10000);
        while (OwnRewrites::isOwnTemporary(temporaryFile) && !deadline.hasExpired())
            QThread::msleep(10);
        ASSERT_FALSE(OwnRewrites::isOwnTemporary(temporaryFile));
    }
}
