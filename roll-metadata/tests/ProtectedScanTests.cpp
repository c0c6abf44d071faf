// Scans the user protected against being written: read-only by their mode,
// another user's, or locked (immutable, append-only). A roll's write replaces
// each scan with a new file, which a writable folder would allow; these are
// left as they are, and the failure names each.
#include "ExifToolError.h"
#include "FilmRollWriterFixture.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The catalogue and the scans the child test is to find, given in its
// environment by the test that starts it as an ordinary user.
constexpr const char* catalogueVariable = "ROLLKEEP_PROTECTED_CATALOGUE";
constexpr const char* rollVariable = "ROLLKEEP_PROTECTED_ROLL";
constexpr const char* protectedVariable = "ROLLKEEP_PROTECTED_SCANS";

struct Inode {
    ino_t inode = 0;
    QByteArray bytes;
    friend bool operator==(const Inode&, const Inode&) = default;
};

Inode inodeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
    QFile file(path);
    return {status.st_ino, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
}

// Sets or clears the file's immutable and append-only marks; false when that
// is not allowed (it takes root) or the file system has no such marks.
bool setLockFlags(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int current = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &current) == 0;
    if (done) {
        current = (current & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | flags;
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &current) == 0;
    }
    ::close(descriptor);
    return done;
}

// The files the failed write named as protected; fails the test when the
// write did not fail or named other causes.
QStringList protectedNamed(const std::function<void()>& write)
{
    QStringList named;
    try {
        write();
        ADD_FAILURE() << "the write said nothing of the protected scans";
    } catch (const ExifToolError& error) {
        for (const FileError& fileError : error.fileErrors()) {
            EXPECT_EQ(fileError.cause(), FileError::Cause::protectedScan) << qPrintable(error.message());
            named.append(fileError.file());
        }
    }
    named.sort();
    return named;
}

} // namespace

// In the test's own rights (root in CI): a scan no one has the write bit on
// is the user's protection even where the kernel would let the write
// through; locked scans (which only root can lock) are left alone too.
TEST_F(FilmRollWriterTest, ScansReadOnlyByTheirModeOrLockedAreLeftAsTheyAreAndNamed)
{
    struct Case {
        QString name;
        std::optional<QFile::Permissions> permissions;
        int lockFlags = 0;
    };
    const QList<Case> cases = {
        {u"writable.jpg"_s, std::nullopt, 0},
        {u"no write bit.jpg"_s, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, 0},
        {u"immutable.jpg"_s, std::nullopt, FS_IMMUTABLE_FL},
        {u"append only.jpg"_s, std::nullopt, FS_APPEND_FL},
    };
    QStringList expected;
    QHash<QString, Inode> before;
    QStringList locked;
    const auto unlock = qScopeGuard([&] {
        for (const QString& path : std::as_const(locked))
            setLockFlags(path, 0);
    });
    for (const Case& row : cases) {
        const QString path = scan(row.name);
        if (row.permissions) {
            ASSERT_TRUE(QFile::setPermissions(path, *row.permissions));
        }
        if (row.lockFlags) {
            if (!setLockFlags(path, row.lockFlags)) {
                std::printf("Not locking %s: %s (locking a file takes root and a file system with such marks)\n",
                    qPrintable(row.name), std::strerror(errno));
                continue;
            }
            locked.append(path);
        }
        if (row.permissions || row.lockFlags) {
            expected.append(path);
            before.insert(path, inodeOf(path));
        }
    }
    expected.sort();

    FilmRollWriter writer(rollID);
    EXPECT_EQ(protectedNamed([&] { awaitFuture(writer.writeMetadata(*queue)); }), expected);
    for (auto scan = before.cbegin(); scan != before.cend(); ++scan)
        EXPECT_EQ(inodeOf(scan.key()), scan.value()) << qPrintable(scan.key());
    EXPECT_EQ(readBack(folder.filePath(u"writable.jpg"_s))[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

// As an ordinary user, without root's power over every file: a scan made
// read-only and one owned by another user, both in a folder the user may
// write, keep their bytes and inodes; the user's own writable scan is
// written. The write runs in a child test started as "nobody".
TEST_F(FilmRollWriterTest, AsAnOrdinaryUserReadOnlyScansAndAnotherUsersAreLeftAsTheyAre)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Making a scan of another user and starting the write as an ordinary user take root.";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        GTEST_SKIP() << "No user \"nobody\", or no setpriv to run the write as that user.";
    const QString own = scan(u"own.jpg"_s);
    const QString readOnly = scan(u"read only.jpg"_s);
    const QString others = scan(u"another user's.jpg"_s);
    const QString catalogue = folder.filePath(u"Rollkeep.db"_s);
    queue.reset(); // the child opens the catalogue as its own

    // Everything to the ordinary user, but the other user's scan.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    QStringList everything{folder.path()};
    for (QDirIterator entry(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
             QDirIterator::Subdirectories);
         entry.hasNext();)
        everything.append(entry.next());
    for (const QString& path : std::as_const(everything)) {
        if (path != others) {
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Inode readOnlyBefore = inodeOf(readOnly);
    const Inode othersBefore = inodeOf(others);

    const QString program = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    const QStringList asNobody = {u"--reuid=nobody"_s, u"--regid=%1"_s.arg(nobody->pw_gid), u"--clear-groups"_s};
    // The test program and the scans' folder must be reachable by that
    // user: a build or a temporary folder inside a private one is not.
    const auto nobodyCan = [&](const QStringList& command) {
        QProcess probe;
        probe.start(u"setpriv"_s, asNobody + command);
        return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    };
    if (!nobodyCan({program, u"--gtest_list_tests"_s, u"--gtest_filter=ProtectedScanChild.*"_s})
        || !nobodyCan({u"test"_s, u"-w"_s, folder.path()})) {
        GTEST_SKIP() << "The user \"nobody\" cannot run " << qPrintable(program) << " or write in "
                     << qPrintable(folder.path()) << ": one of their folders is closed to other users.";
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(catalogueVariable), catalogue);
    environment.insert(QString::fromLatin1(rollVariable), QString::number(rollID));
    environment.insert(QString::fromLatin1(protectedVariable), QStringList{readOnly, others}.join(u'\n'));
    environment.insert(u"HOME"_s, folder.path());
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(u"setpriv"_s,
        asNobody + QStringList{program, u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=ProtectedScanChild.*"_s});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    EXPECT_EQ(inodeOf(readOnly), readOnlyBefore);
    EXPECT_EQ(inodeOf(others), othersBefore);
    EXPECT_EQ(readBack(own)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

// Run only by the test above, as an ordinary user: writes the roll and
// expects exactly the scans it was given to be named as protected.
TEST(ProtectedScanChild, DISABLED_WritesTheRollAsAnOrdinaryUser)
{
    ASSERT_NE(::geteuid(), 0u);
    const QString catalogue = qEnvironmentVariable(catalogueVariable);
    ASSERT_FALSE(catalogue.isEmpty());
    QStringList expected = qEnvironmentVariable(protectedVariable).split(u'\n');
    expected.sort();
    const PrivateRuntimeFolder runtime;
    DatabaseQueue queue(catalogue);
    bool isNumber = false;
    const qint64 roll = qEnvironmentVariable(rollVariable).toLongLong(&isNumber);
    ASSERT_TRUE(isNumber);
    FilmRollWriter writer(roll);
    EXPECT_EQ(protectedNamed([&] { awaitFuture(writer.writeMetadata(queue)); }), expected);
}
