/*
 * Tests a private working folder below $XDG_RUNTIME_DIR and the clean-up of what interrupted
 * writes leave beside scans. The fixture points the variable at a temporary folder before each
 * test and restores it afterwards, so that opening the folder creates or checks one that belongs
 * to the test. From there the tests go through file modes, whole-file writes, planted links,
 * refused folders and locks between two threads. The leftover tests don't use the fixture: they
 * build their own tree or judge bare path names.
 */
#include "FileUtilities.h"
#include "PrivateWorkingFolder.h"
#include "WriteLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array for a file that can't be opened as well as for an empty one, so compare its
// result with text that isn't empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh $XDG_RUNTIME_DIR for each test, so that "Rollkeep" inside it is
// the test's own.
class PrivateWorkingFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        // The environment belongs to the whole process, so this has to come before the first call
        // that looks up the folder, and TearDown has to undo it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for a variable that isn't set, so an empty old value is
        // restored by unsetting it.
        if (m_previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_previous);
    }

    QString folder() const { return m_runtime.filePath(u"Rollkeep"_s); }

    QTemporaryDir m_runtime;
    QByteArray m_previous;
};

} // namespace

TEST_F(PrivateWorkingFolderTest, IsMadeWithMode0700AndWritesItsFilesWhole)
{
    // Asking for the location only works out the path; the folder is created by open().
    ASSERT_EQ(PrivateWorkingFolder::location(), folder());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    const PrivateWorkingFolder opened = PrivateWorkingFolder::open();
    EXPECT_EQ(opened.path(), folder());
    struct stat status
    {
    };
    // lstat doesn't follow links, so the mode is that of the entry itself. The mask 07777 also
    // covers the set-user-ID, set-group-ID and sticky bits, which must all be clear.
    ASSERT_EQ(::lstat(QFile::encodeName(folder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    opened.writeFile(u"Roll_1.json"_s, "[1]");
    opened.writeFile(u"Roll_1.json"_s, "[2]");
    EXPECT_EQ(contents(opened.filePath(u"Roll_1.json"_s)), QByteArray("[2]"));
    EXPECT_EQ(opened.readFile(u"Roll_1.json"_s), QByteArray("[2]"));
    EXPECT_EQ(opened.readFile(u"missing"_s), std::nullopt);
    // Nothing is left beside it from writing it aside.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { u"Roll_1.json"_s });
    // A name that leads out of the folder is refused.
    EXPECT_THROW(opened.writeFile(u"../escape"_s, "x"), FileAccessError);
}

TEST_F(PrivateWorkingFolderTest, AFileIsNeverWrittenOrReadThroughASymbolicLink)
{
    const PrivateWorkingFolder opened = PrivateWorkingFolder::open();
    const QString victim = m_runtime.filePath(u"victim.txt"_s);
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // The link stands at the very name that is used next. Reading gives nullopt, as for a missing
    // file, and writing replaces the link itself, so the target keeps its text.
    ASSERT_TRUE(QFile::link(victim, opened.filePath(u"rollkeep-exiftool.config"_s)));
    EXPECT_EQ(opened.readFile(u"rollkeep-exiftool.config"_s), std::nullopt);

    opened.writeFile(u"rollkeep-exiftool.config"_s, "1;");
    EXPECT_EQ(contents(victim), QByteArray("precious"));
    const QFileInfo written(opened.filePath(u"rollkeep-exiftool.config"_s));
    EXPECT_FALSE(written.isSymLink());
    EXPECT_EQ(contents(written.filePath()), QByteArray("1;"));

    // A lock file is not opened through a link either.
    ASSERT_TRUE(QFile::link(victim, opened.filePath(u"Roll_1.lock"_s)));
    EXPECT_THROW(opened.lock(u"Roll_1.lock"_s), FileAccessError);
}

TEST_F(PrivateWorkingFolderTest, AnythingButTheUsersOwnMode0700FolderIsRefusedByName)
{
    // The link's target is itself a folder of mode 0700, so in the first case the link is the only
    // ground for refusal.
    const QString elsewhere = m_runtime.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);

    struct Case
    {
        const char* name;
        std::function<bool()> make;
        // A fragment that the error's reason must contain, so that a case can't pass by being
        // refused on other grounds.
        const char* reason;
        bool rootOnly = false;
    };
    const QByteArray native = QFile::encodeName(folder());
    const QList<Case> cases = {
        { "symbolic link", [&] { return QFile::link(elsewhere, folder()); }, "symbolic link" },
        { "open to others",
            [&] { return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 0755) == 0; },
            "0755" },
        { "a file", [&] { return QFile(folder()).open(QIODevice::WriteOnly); }, "not a folder" },
        // Only root can give a folder to another user.
        { "another user's",
            [&] {
                return ::mkdir(native.constData(), 0700) == 0
                    && ::chown(native.constData(), 65534, 65534) == 0;
            },
            "another user", true },
    };
    for (const Case& c : cases) {
        // Runs at the end of each round, also after a continue, so the next case finds the name
        // free. QFile::remove comes first because it deletes a link or a file itself; it fails on
        // a real folder, which is then removed with its contents. Starting with removeRecursively
        // could reach through the link into its target.
        const auto cleanUp = qScopeGuard([&] {
            if (!QFile::remove(folder()))
                QDir(folder()).removeRecursively();
        });
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        // A case that can't be set up is reported as a failure, and the others still run.
        if (!c.make()) {
            ADD_FAILURE() << c.name << ": could not be set up";
            continue;
        }
        try {
            (void)PrivateWorkingFolder::open();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const FileAccessError& error) {
            EXPECT_EQ(error.path(), folder()) << c.name;
            EXPECT_TRUE(error.description().contains(folder())) << c.name;
            EXPECT_TRUE(error.reason().contains(QString::fromLatin1(c.reason)))
                << c.name << ": " << qPrintable(error.reason());
        }
    }
    // Nothing was written into the link's target.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(PrivateWorkingFolderTest, ALockExcludesAnotherHolderUntilReleased)
{
    const PrivateWorkingFolder opened = PrivateWorkingFolder::open();
    // Held in an optional so that reset() can release it in the middle of the test. The second
    // thread gets the lock only then, so reset() must come before join(), or the join would never
    // return.
    std::optional<FileLock> first(opened.lock(u"Roll_7.lock"_s));

    std::atomic<bool> waited = false;
    std::atomic<bool> acquired = false;
    std::thread second([&] {
        // The thread opens the folder for itself, so the two holders share only the lock file's
        // name. Both are in one process, so the lock must work between threads too.
        const PrivateWorkingFolder again = PrivateWorkingFolder::open();
        const FileLock lock = again.lock(u"Roll_7.lock"_s, [&] { waited = true; });
        acquired = true;
    });
    // The second holder says it waits before it blocks.
    for (int i = 0; i < 3000 && !waited; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(waited);
    // The loop above waits at most 3000 times 10 ms, about 30 seconds. The first lock is still
    // held here, so the second can't have been acquired yet.
    EXPECT_FALSE(acquired);
    first.reset();
    second.join();
    EXPECT_TRUE(acquired);

    // Another name is another lock.
    const FileLock other = opened.lock(u"Roll_8.lock"_s, [] { ADD_FAILURE() << "waited for a free lock"; });
}

TEST(WriteLeftovers, RemovesWhatInterruptedWritesLeftOfTheGivenScansOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Creates the parent folders and a file of one byte, and returns its full path.
    auto make = [&](const QString& name) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    };
    const QString scan = make(u"roll/a.jpg"_s);
    const QString other = make(u"roll/b.jpg"_s);
    make(u"roll/a.jpg_exiftool_tmp"_s);
    make(u"roll/b.jpg_exiftool_tmp"_s);
    make(u"roll/.rollkeep-replace-Ab12Cd/a.jpg"_s);
    const QString outside = make(u"outside/keep.txt"_s);
    // This link is named like a replacement folder but points outside the scan's folder, to show
    // that removal doesn't reach its target.
    ASSERT_TRUE(QFile::link(root.filePath(u"outside"_s), root.filePath(u"roll/.rollkeep-replace-link"_s)));
    make(u"elsewhere/.rollkeep-replace-zz/c.jpg"_s);

    const QStringList removed = WriteLeftovers::remove({ scan });
    // The three are a.jpg's temporary file, the replacement folder, counted once with the file in
    // it, and the link.
    EXPECT_EQ(removed.size(), 3) << qPrintable(removed.join(u", "_s));
    QStringList left
        = QDir(root.filePath(u"roll"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // b.jpg's own temporary file is not a leftover of a.jpg's write.
    EXPECT_EQ(left, (QStringList { u"a.jpg"_s, u"b.jpg"_s, u"b.jpg_exiftool_tmp"_s }));
    EXPECT_TRUE(QFile::exists(other));
    // A link is removed, never followed.
    EXPECT_TRUE(QFile::exists(outside));
    // Only the folder that holds the given scan is searched, so a leftover elsewhere stays.
    EXPECT_TRUE(QFile::exists(root.filePath(u"elsewhere/.rollkeep-replace-zz/c.jpg"_s)));
}

TEST(WriteLeftovers, KnowsItsLeftoversByName)
{
    struct Case
    {
        const char* path;
        bool leftover;
    };
    // The "_exiftool_tmp" ending counts, not the words elsewhere in the name, and a replacement
    // folder needs its leading dot. A file inside such a folder is a leftover too, although its
    // own name is ordinary.
    const Case cases[] = {
        { "/scans/a.jpg", false },
        { "/scans/a.jpg_exiftool_tmp", true },
        { "/scans/a.tif_exiftool_tmp", true },
        { "/scans/.rollkeep-replace-x1Y2z3", true },
        { "/scans/.rollkeep-replace-x1Y2z3/a.jpg", true },
        { "/scans/rollkeep-replace/a.jpg", false },
        { "/scans/exiftool_tmp.jpg", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteLeftovers::isLeftover(QString::fromUtf8(c.path)), c.leftover) << c.path;
    EXPECT_EQ(WriteLeftovers::exiftoolTempFile(u"/s/a.jpg"_s), u"/s/a.jpg_exiftool_tmp"_s);
    // The replacement folder is placed beside the scan. Only the fixed start of the template is
    // compared.
    EXPECT_TRUE(WriteLeftovers::replaceFolderTemplate(u"/s/a.jpg"_s).startsWith(u"/s/.rollkeep-replace-"_s));
}
