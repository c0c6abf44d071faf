/*
 * Drives AsyncExiftool end to end, against the installed exiftool or against small shell scripts
 * that linger, die halfway or record the signal that ended them. The fixture gives a test its own
 * temporary folder, where it makes images, sends commands, waits on the returned futures and
 * checks the reply or the caught error; after a write, tags are read back from the disk. Tests
 * that end a process first wait for the pid file its script writes. Changes to the environment,
 * the current folder or permissions are undone by scope guards. The last test runs this same
 * program again as a child and kills it.
 */
#include "AsyncExiftool.h"
#include "ExifToolError.h"
#include "ExiftoolArgumentError.h"
#include "ExiftoolError.h"
#include "ExiftoolTestSupport.h"
#include "ProcessEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace exiftool_test;

namespace {

// gtest builds a new fixture for every test, so each one starts with an empty folder that is
// deleted with the fixture. Anything that would block the deletion must be undone inside the test
// body.
class AsyncExiftoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Makes missing parent folders first, so a name such as "roll one/frame 1.jpg" works, and
    // returns the absolute path for use in commands.
    QString image(const QString& name)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        makeImage(file);
        return file;
    }

    QTemporaryDir m_dir;
};

// Makes the next-IFD pointer of IFD0 point far past the end of the file:
// with -ignoreMinorErrors exiftool drops the bad directory, writes the file
// and reports it on a warning line that names the file.
void breakIfd1Pointer(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    // The length is given because the literal holds zero bytes. The TIFF header follows these six
    // bytes, and offsets inside the block count from it. Without a match indexOf gives -1, so tiff
    // becomes 5, which the check below turns into a failure.
    const qsizetype tiff = data.indexOf(QByteArray("Exif\0\0", 6)) + 6;
    ASSERT_GT(tiff, 5);
    // "II" marks little-endian data and decides the byte order of every read and of the write
    // below.
    const bool little = data.mid(tiff, 2) == "II";
    auto read16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(data.constData() + at) : qFromBigEndian<quint16>(data.constData() + at);
    };
    auto read32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(data.constData() + at) : qFromBigEndian<quint32>(data.constData() + at);
    };
    // The four bytes at offset 4 of the TIFF header give the position of IFD0, relative to that
    // header.
    const qsizetype ifd0 = tiff + read32(tiff + 4);
    // An IFD is a two-byte entry count, twelve bytes an entry, then the pointer to the next IFD.
    // With 3 entries the pointer lies 2 + 36 = 38 bytes after the start of IFD0.
    const qsizetype next = ifd0 + 2 + 12 * read16(ifd0);
    const quint32 far = 0x7ffffff0;
    if (little)
        qToLittleEndian(far, data.data() + next);
    else
        qToBigEndian(far, data.data() + next);
    // readAll left the position at the end. The data has kept its length, so writing from the
    // start replaces the file exactly.
    f.seek(0);
    f.write(data);
}

// Environment variable through which the last test tells its child process where the script shall
// write its pid.
const char* const pidFileVariable = "ROLLKEEP_TEST_BRIDGE_PID_FILE";

// A stand-in for exiftool that writes its process id to `pidFile` and, when
// it is ended by SIGINT or SIGTERM, the signal's name to `pidFile`.signal.
QString pidRecordingScript(const QString& folder, const QString& pidFile)
{
    const QByteArray signalFile = pidFile.toUtf8() + ".signal";
    // The traps are set before the pid is written, so whoever has seen the pid may send a signal
    // and count on its being recorded. The exit codes follow the shell's custom of 128 plus the
    // signal number: 130 for SIGINT (2), 143 for SIGTERM (15).
    return writeFile(folder + u"/lingering-exiftool"_s,
                     "#!/bin/sh\n"
                     "trap 'echo INT > \"" + signalFile + "\"; exit 130' INT\n"
                     "trap 'echo TERM > \"" + signalFile + "\"; exit 143' TERM\n"
                     "echo $$ > \"" + pidFile.toUtf8() + "\"\n"
                     // Like a stay-open exiftool, it outlives a closed input.
                     "while :; do read -r line || sleep 0.1; done\n",
                     true);
}

// The signal that ended the stand-in, once it has recorded it. The shell
// makes the file before it writes the name into it.
QString endingSignal(const QString& pidFile)
{
    QFile file(pidFile + u".signal"_s);
    QDeadlineTimer deadline(10000);
    // A new QFileInfo is made in each round, since one that is kept may go on reporting the size
    // it cached.
    while (QFileInfo(file).size() == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Waits up to 30 seconds for the script's pid and gives 0 if none came. Callers must check for a
// value above 0 before using it, because 0 is no single process: kill() would take it as the
// caller's whole process group.
pid_t waitForPid(const QString& pidFile)
{
    // Waiting for a size above zero, not for the file to exist, matters because the shell creates
    // the file before echo fills it.
    QDeadlineTimer deadline(30000);
    while (QFileInfo(pidFile).size() == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

bool setImmutable(const QString& file, bool immutable)
{
    // Reading is enough for these ioctls, and an immutable file could not be opened for writing
    // when the flag is to be cleared again.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first and one bit is changed, so the file's other attributes
    // survive. File systems without such flags fail here, which gives false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

TEST_F(AsyncExiftoolTest, CommandsInARowEachReadTheirOwnStatus)
{
    AsyncExiftool bridge;
    EXPECT_EQ(bridge.exiftoolLocation(), systemExiftool);
    // Creating a bridge counts as no command.
    EXPECT_EQ(await(bridge.commandCounter()), 0);

    // The exact version is expected, so this test and the others that ask for -ver must be adapted
    // when another exiftool is installed.
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);

    // The content does not match the .jpg ending, so exiftool fails on this file and ends the
    // command with status 1.
    const QString text = writeFile(path(u"notes.jpg"_s), "just some text\n");
    try {
        await(bridge.sendCommand(QStringList{u"-EXIF:Make=X"_s, text}));
        FAIL() << "a text file named .jpg was written";
    } catch (const ExifToolError& error) {
        EXPECT_EQ(error.status(), 1);
        ASSERT_EQ(error.fileErrors().size(), 1);
        EXPECT_EQ(error.fileErrors()[0].status(), FileError::Status::error);
        EXPECT_EQ(error.fileErrors()[0].file(), text);
        EXPECT_TRUE(error.message().contains(u"weren't updated due to errors"_s));
    }

    // The failure above does not leak into the next command.
    EXPECT_EQ(await(bridge.sendCommandText({u"-echo"_s, u"third"_s}, true)), u"third\n"_s);
    // The failed command is counted too: -ver, the refused write and the echo make 3.
    EXPECT_EQ(await(bridge.commandCounter()), 3);
}

TEST_F(AsyncExiftoolTest, WritesABatchWithProgressAndTheEditingSoftwareTag)
{
    // Three formats in one batch, in a folder and under names with spaces, so that a path split at
    // a space would show up as a missing file.
    const QStringList files = {image(u"roll one/frame 1.jpg"_s), image(u"roll one/frame 2.tif"_s),
                               image(u"roll one/frame 3.png"_s)};
    QJsonArray objects;
    for (const QString& file : files) {
        objects.append(QJsonObject{{u"SourceFile"_s, file},
                                   {u"EXIF:Make"_s, u"Nikon"_s},
                                   {u"EXIF:MetadataEditingSoftware"_s, u"Rollkeep"_s}});
    }
    const QString json = path(u"Roll_1.json"_s);
    writeJson(json, objects);

    auto progress = std::make_shared<ExiftoolProgress>();
    // The total is set by the caller; the bridge is expected to advance the completed count and
    // the current file name.
    progress->setTotalUnitCount(files.size());
    QSignalSpy changes(progress.get(), &ExiftoolProgress::changed);

    AsyncExiftool bridge;
    const QByteArray reply = await(bridge.sendCommand(ExiftoolCommand::writeImages(json, files, true), true, progress));

    EXPECT_EQ(reply, QByteArray("3 image files updated\n"));
    EXPECT_EQ(progress->completedUnitCount(), 3);
    EXPECT_EQ(progress->file(), files.last());
    // A lower bound: at least one change for each of the three files, with further signals
    // allowed.
    EXPECT_GE(changes.size(), 3);
    for (const QString& file : files) {
        EXPECT_EQ(readTag(file, u"EXIF:Make"_s), u"Nikon"_s) << qPrintable(file);
        EXPECT_EQ(readTag(file, u"EXIF:MetadataEditingSoftware"_s), u"Rollkeep"_s) << qPrintable(file);
    }
    // exiftool keeps the old version as name_original unless it is told to overwrite, so such a
    // file would mean that the option was not passed.
    EXPECT_FALSE(QFile::exists(files[0] + u"_original"_s));
}

TEST_F(AsyncExiftoolTest, AwkwardFileNamesArePassedWhole)
{
    const QString previousFolder = QDir::currentPath();
    // The relative name used below resolves only while the temporary folder is current. The
    // current folder belongs to the whole process, hence the guard, which also acts when an
    // assertion leaves the test early.
    QDir::setCurrent(m_dir.path());
    const auto restore = qScopeGuard([&previousFolder] { QDir::setCurrent(previousFolder); });
    const QStringList names = {u"with space.jpg"_s, u"it's \"quoted\".jpg"_s, u"Æblé ü 写真.jpg"_s,
                               u"-all=.jpg"_s, u"Roll 2 - Portra 400/a - b.jpg"_s};
    QJsonArray objects;
    QStringList files;
    for (const QString& name : names) {
        const QString file = image(name);
        files.append(file);
        objects.append(QJsonObject{{u"SourceFile"_s, file}, {u"EXIF:Model"_s, u"FM2"_s}});
    }
    writeJson(path(u"x.json"_s), objects);

    // The file beginning with "-" is given by its relative name; the builder
    // makes it absolute so that exiftool cannot read it as an option.
    QStringList given = files;
    // Index 3 is "-all=.jpg". The JSON still names the file by its absolute path, so the write
    // succeeds only if the command's path ends up matching it.
    given[3] = names[3];

    AsyncExiftool bridge;
    await(bridge.sendCommand(ExiftoolCommand::writeFromJson(path(u"x.json"_s), given, true)));
    for (const QString& file : files)
        EXPECT_EQ(readTag(file, u"EXIF:Model"_s), u"FM2"_s) << qPrintable(file);

    // A problem line whose path holds " - " still names that file.
    const QString broken = writeFile(path(u"Roll 2 - Portra 400/broken - scan.jpg"_s), "not an image");
    try {
        await(bridge.sendCommand(ExiftoolCommand::writeFromJson(path(u"x.json"_s), {broken}, true)));
        FAIL() << "a broken file was written";
    } catch (const ExifToolError& error) {
        // Exactly one problem line is not required here, just that the last one is split at the
        // right " - ": the folder name and the file name each hold one as well.
        ASSERT_FALSE(error.fileErrors().isEmpty());
        EXPECT_EQ(error.fileErrors().last().file(), broken);
    }
}

TEST_F(AsyncExiftoolTest, ArgumentWithLineBreakIsRefusedAndNothingIsSent)
{
    const QString keep = image(u"keep.jpg"_s);
    AsyncExiftool bridge;
    // Gives the file a tag whose survival is checked at the end, and brings the command counter to
    // 1.
    await(bridge.sendCommand(QStringList{u"-EXIF:Make=Canon"_s, u"-overwrite_original"_s, keep}));

    // Sent line by line this would be "-all=" and the other file: every tag erased.
    const QString evil = path(u"evil\n-all=\n"_s) + keep;
    try {
        await(bridge.sendCommand(QStringList{u"-EXIF:Model=X"_s, u"-overwrite_original"_s, evil}));
        FAIL() << "an argument with a line break was sent";
    } catch (const ExiftoolArgumentError& error) {
        EXPECT_TRUE(error.description().contains(evil));
    }
    // The command builder refuses such a path as well, before there is anything to send.
    EXPECT_THROW(ExiftoolCommand::writeImages(path(u"r.json"_s), {evil}, true), ExiftoolArgumentError);
    EXPECT_EQ(readTag(keep, u"EXIF:Make"_s), u"Canon"_s);
    // Still 1 from the first write: a refused command does not use up a number.
    EXPECT_EQ(await(bridge.commandCounter()), 1);
}

TEST_F(AsyncExiftoolTest, FailuresThatExiftoolAnswersWithStatusZero)
{
    const QString a = image(u"a.jpg"_s);
    const QString b = image(u"b.jpg"_s);
    writeJson(path(u"only-a.json"_s), {QJsonObject{{u"SourceFile"_s, a}, {u"EXIF:Make"_s, u"Leica"_s}}});
    writeJson(path(u"unknown.json"_s), {QJsonObject{{u"SourceFile"_s, a}, {u"EXIF:NoSuchTag"_s, u"x"_s}}});

    AsyncExiftool bridge;
    struct Case {
        const char* name;
        ExiftoolCommand command;
    };
    // In turn: the JSON file does not exist, b.jpg has no object in it, and the tag name is
    // unknown. exiftool ends all three with status 0, so the failure has to be found in what it
    // prints or leaves undone.
    const QList<Case> cases = {
        {"missing exchange file", ExiftoolCommand::writeImages(path(u"missing.json"_s), {a}, true)},
        {"file with no object", ExiftoolCommand::writeImages(path(u"only-a.json"_s), {a, b}, true)},
        {"unknown tag", ExiftoolCommand::writeImages(path(u"unknown.json"_s), {a}, true)},
    };
    // One bridge serves all cases, so each also runs after the failure of the one before.
    for (const Case& c : cases) {
        try {
            await(bridge.sendCommand(c.command, true));
            ADD_FAILURE() << c.name << ": reported as success";
        } catch (const ExifToolError& error) {
            EXPECT_EQ(error.status(), 0) << c.name;
        }
    }
    // The one file that had an object was written all the same.
    EXPECT_EQ(readTag(a, u"EXIF:Make"_s), u"Leica"_s);
}

TEST_F(AsyncExiftoolTest, WarningLineFailsTheCommand)
{
    const QString file = image(u"odd.jpg"_s);
    AsyncExiftool bridge;
    // Writing a tag first makes sure that the file has the Exif block which breakIfd1Pointer looks
    // for and damages.
    await(bridge.sendCommand(QStringList{u"-EXIF:Make=Nikon"_s, u"-overwrite_original"_s, file}));
    breakIfd1Pointer(file);

    try {
        // -m is the short form of -ignoreMinorErrors. With it the write goes through with status
        // 0, yet the warning still has to arrive as an exception.
        await(bridge.sendCommand(QStringList{u"-m"_s, u"-EXIF:Model=F3"_s, u"-overwrite_original"_s, file}));
        FAIL() << "a warning was not reported";
    } catch (const ExifToolError& error) {
        EXPECT_EQ(error.status(), 0);
        ASSERT_EQ(error.fileErrors().size(), 1);
        EXPECT_EQ(error.fileErrors()[0].status(), FileError::Status::warning);
        EXPECT_EQ(error.fileErrors()[0].file(), file);
    }
}

// exiftool replaces a read-only file (it writes a copy and renames it over
// the original), so what it cannot write is a file in a read-only folder,
// or, for root, whom permissions do not bind, an immutable file.
TEST_F(AsyncExiftoolTest, UnwritableFileGivesPerFileError)
{
    const QString file = image(u"locked/a.jpg"_s);
    const QString folder = path(u"locked"_s);
    std::function<void()> unlock;
    if (::geteuid() == 0) {
        // Skipping returns from the test before the guard exists, which is fine because nothing
        // has been changed yet.
        if (!setImmutable(file, true))
            GTEST_SKIP() << "this file system cannot make a file immutable";
        unlock = [file] { setImmutable(file, false); };
    } else {
        // Without write permission no entry can be created or renamed in the folder, while read
        // and execute still let exiftool find and open the image.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        unlock = [folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); };
    }
    // Must run before the fixture goes away: an immutable file or a read-only folder would keep
    // the temporary folder from being deleted.
    const auto restore = qScopeGuard([&unlock] { unlock(); });

    AsyncExiftool bridge;
    try {
        await(bridge.sendCommand(QStringList{u"-EXIF:Make=X"_s, u"-overwrite_original"_s, file}));
        ADD_FAILURE() << "an unwritable file was written";
    } catch (const ExifToolError& error) {
        EXPECT_EQ(error.status(), 1);
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.description());
        EXPECT_EQ(error.fileErrors()[0].status(), FileError::Status::error);
        EXPECT_EQ(error.fileErrors()[0].file(), file);
    }
}

TEST_F(AsyncExiftoolTest, AnotherCommandsReadyMarkerIsReplyText)
{
    AsyncExiftool bridge;
    // This is the bridge's first command, so 7 is not its own number. If any ready marker were
    // taken as the end, the reply would come back empty and the rest would spill into the next
    // one.
    EXPECT_EQ(await(bridge.sendCommandText({u"-echo"_s, u"{ready7}"_s}, true)), u"{ready7}\n"_s);
}

TEST_F(AsyncExiftoolTest, MissingOrNotExecutableProgramIsAnError)
{
    // Written without the executable flag that the script helpers pass, so the file exists but
    // cannot be started. It must be reported just like a path that does not exist.
    const QString notExecutable = writeFile(path(u"exiftool"_s), "#!/bin/sh\n");
    for (const QString& location : {path(u"nowhere/exiftool"_s), notExecutable}) {
        AsyncExiftool bridge(location);
        try {
            await(bridge.sendCommand(QStringList{u"-ver"_s}));
            ADD_FAILURE() << "ran " << qPrintable(location);
        } catch (const ExiftoolError& error) {
            EXPECT_EQ(error.kind(), ExiftoolError::Kind::exiftoolNotFound);
            EXPECT_TRUE(error.description().contains(location)) << qPrintable(error.description());
        }
    }
}

TEST_F(AsyncExiftoolTest, SearchThatFindsNoProgramNamesEveryPlace)
{
    const QByteArray previousPath = qgetenv("PATH");
    // PATH applies to the whole process, and later tests may need the real one to find exiftool.
    const auto restore = qScopeGuard([&previousPath] { qputenv("PATH", previousPath); });
    // The search path is now just the test's empty folder. It must be set before the bridge is
    // made, whose location is read straight after construction.
    qputenv("PATH", m_dir.path().toUtf8());

    AsyncExiftool bridge;
    EXPECT_TRUE(bridge.exiftoolLocation().isEmpty());
    try {
        await(bridge.startExiftool());
        ADD_FAILURE() << "a program was started";
    } catch (const ExiftoolError& error) {
        EXPECT_EQ(error.kind(), ExiftoolError::Kind::exiftoolNotFound);
        // The error lists where the search looked, so the one folder in PATH must appear in it
        // with the program's name appended.
        EXPECT_TRUE(error.at().contains(path(u"exiftool"_s))) << qPrintable(error.at());
    }
}

TEST_F(AsyncExiftoolTest, StartingRunsTheToolBeforeAnyCommand)
{
    const QString pidFile = path(u"pid"_s);
    {
        // The script ignores its arguments, so the configuration path need not lead to a file.
        AsyncExiftool bridge(pidRecordingScript(m_dir.path(), pidFile), path(u"unused.config"_s));
        await(bridge.startExiftool());
        // startExiftool() may finish before the shell has got as far as recording its pid, so the
        // file is waited for.
        const pid_t pid = waitForPid(pidFile);
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(processIsGone(pid));
        // A second start finds it running; no command was sent.
        await(bridge.startExiftool());
        EXPECT_EQ(await(bridge.commandCounter()), 0);

        bridge.terminate();
        EXPECT_EQ(endingSignal(pidFile), u"INT"_s);
        // Queued behind the termination, which waits for the end.
        await(bridge.commandCounter());
        EXPECT_TRUE(processIsGone(pid));
    }

    // The real tool: started first, then it answers.
    AsyncExiftool bridge;
    await(bridge.startExiftool());
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);
    // Starting the tool uses no number; just the -ver command is counted.
    EXPECT_EQ(await(bridge.commandCounter()), 1);
}

TEST_F(AsyncExiftoolTest, AFolderNamedLikeAnImageIsNamedAsNotWritten)
{
    const QString a = image(u"a.jpg"_s);
    const QString folder = path(u"x.jpg"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString b = image(u"b.jpg"_s);
    QJsonArray objects;
    // The folder has an object in the JSON like the two images, so a missing object cannot be the
    // reason it is left out.
    for (const QString& file : {a, folder, b})
        objects.append(QJsonObject{{u"SourceFile"_s, file}, {u"EXIF:Make"_s, u"Pentax"_s}});
    writeJson(path(u"r.json"_s), objects);

    AsyncExiftool bridge;
    try {
        await(bridge.sendCommand(ExiftoolCommand::writeImages(path(u"r.json"_s), {a, folder, b}, true), true));
        FAIL() << "a folder counted as written";
    } catch (const ExifToolError& error) {
        // The shortfall is found by count, 2 written out of 3 given, and the one problem entry
        // must name the folder, not an image beside it.
        EXPECT_TRUE(error.message().contains(u"wrote 2 of 3"_s)) << qPrintable(error.message());
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.description());
        EXPECT_EQ(error.fileErrors()[0].file(), folder);
    }
    EXPECT_EQ(readTag(a, u"EXIF:Make"_s), u"Pentax"_s);
    EXPECT_EQ(readTag(b, u"EXIF:Make"_s), u"Pentax"_s);
}

TEST_F(AsyncExiftoolTest, TheConfigurationIsCheckedAgainBeforeEveryStart)
{
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv gives an empty value both for an unset and for an empty variable; either is put back
    // as unset.
    const auto restore = qScopeGuard([&previousRuntime] {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    });
    ASSERT_TRUE(QDir().mkdir(path(u"runtime"_s)));
    // Owner-only access is what the XDG rules ask of a runtime folder.
    QFile::setPermissions(path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(u"runtime"_s)));
    const QString config = path(u"runtime/Rollkeep/rollkeep-exiftool.config"_s);
    auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    AsyncExiftool bridge;
    await(bridge.startExiftool());
    // The configuration must be in place by the time the start is reported as done, before a
    // command is sent.
    EXPECT_EQ(read(config), ExiftoolConfigFile::contents());

    // Changed while the tool ran, then a link to code of someone else's in
    // its place: each next start puts the shipped text back first.
    writeFile(config, "die 'not ours';\n");
    // A running tool has already read its configuration, so it is ended here to make the next
    // command start a new one.
    bridge.terminate();
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);
    EXPECT_EQ(read(config), ExiftoolConfigFile::contents());

    const QString planted = writeFile(path(u"planted.config"_s), "die 'not ours';\n");
    // QFile::link does not replace an existing file, so the name has to be freed first.
    ASSERT_TRUE(QFile::remove(config));
    ASSERT_TRUE(QFile::link(planted, config));
    bridge.terminate();
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);
    // The link itself must be replaced. Writing through it would give the right text too, but
    // would overwrite the file it points to, which the last check rules out.
    EXPECT_FALSE(QFileInfo(config).isSymLink());
    EXPECT_EQ(read(config), ExiftoolConfigFile::contents());
    EXPECT_EQ(read(planted), QByteArray("die 'not ours';\n"));
}

TEST_F(AsyncExiftoolTest, StopStartsTheToolFirstAndALaterCommandRestartsIt)
{
    AsyncExiftool bridge;
    await(bridge.stopExiftool());
    // Stopping is itself sent as a command, so it starts the tool and takes number 1.
    EXPECT_EQ(await(bridge.commandCounter()), 1);
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);

    bridge.terminate();
    EXPECT_EQ(await(bridge.sendCommandText({u"-ver"_s})), u"12.57"_s);
    // terminate() takes no number: the stop and the two -ver commands make 3.
    EXPECT_EQ(await(bridge.commandCounter()), 3);
}

TEST_F(AsyncExiftoolTest, CallersOnSeveralThreadsNeverInterleave)
{
    AsyncExiftool bridge;
    // Each thread appends to its own list, and the lists are read after both threads have been
    // joined, so they need no lock.
    QList<QFuture<QString>> futures[2];
    std::thread callers[2];
    for (int t = 0; t < 2; ++t) {
        callers[t] = std::thread([&bridge, &futures, t] {
            for (int i = 0; i < 20; ++i)
                futures[t].append(bridge.sendCommandText({u"-echo"_s, u"caller %1 command %2"_s.arg(t).arg(i)}, true));
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Each future must hold the text of its own call. A reply swapped between threads or shifted
    // by one would differ in the caller or the command number.
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(await(futures[t][i]), u"caller %1 command %2\n"_s.arg(t).arg(i));
    }
    // Two callers with 20 commands each; a lost update of the counter would give less than 40.
    EXPECT_EQ(await(bridge.commandCounter()), 40);
}

// exiftool cannot be made to die in the middle of a command; a stand-in
// that reads one command, answers half of it and exits can.
TEST_F(AsyncExiftoolTest, ToolDyingMidCommandFailsItAndTheNextCommandRestarts)
{
    // Reads the arguments line by line until the -execute line that closes a command, then prints
    // a line without a ready marker and exits with 3.
    const QString script = writeFile(path(u"dying-exiftool"_s),
                                     "#!/bin/sh\n"
                                     "while read -r line; do\n"
                                     "  case \"$line\" in -execute*) echo half a reply; exit 3;; esac\n"
                                     "done\n",
                                     true);
    AsyncExiftool bridge(script, path(u"unused.config"_s));
    // The first round leaves a dead process behind, so the second can get its half reply only from
    // a newly started one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            await(bridge.sendCommand(QStringList{u"-ver"_s}, true));
            ADD_FAILURE() << "a command without its ready marker succeeded";
        } catch (const ExifToolError& error) {
            // What the tool printed before it died is kept at the start of the message, ahead of
            // the bridge's own words.
            EXPECT_TRUE(error.message().startsWith(u"half a reply\n"_s)) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(u"ended before"_s));
        }
    }
    EXPECT_EQ(await(bridge.commandCounter()), 2);
}

TEST_F(AsyncExiftoolTest, DestroyingTheBridgeEndsTheProcessAndFailsQueuedCommands)
{
    const QString pidFile = path(u"pid"_s);
    const QString script = pidRecordingScript(m_dir.path(), pidFile);
    QFuture<QByteArray> inFlight;
    QFuture<QByteArray> queued;
    {
        AsyncExiftool bridge(script, path(u"unused.config"_s));
        inFlight = bridge.sendCommand(QStringList{u"-ver"_s});
        // The script never answers the first command, so this one is still waiting when the bridge
        // is destroyed.
        queued = bridge.sendCommand(QStringList{u"-ver"_s});
        // The bridge may go out of scope only once the script has set its traps and written its
        // pid; otherwise there would be neither a process to check nor a recorded signal.
        QDeadlineTimer deadline(30000);
        while (QFileInfo(pidFile).size() == 0 && !deadline.hasExpired())
            QThread::msleep(10);
        ASSERT_GT(QFileInfo(pidFile).size(), 0);
    }
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processIsGone(pid)) << "the tool outlived its bridge";
    // SIGINT, on which exiftool removes the file it was rewriting.
    EXPECT_EQ(endingSignal(pidFile), u"INT"_s);

    for (QFuture<QByteArray>* future : {&inFlight, &queued}) {
        // Checked before waiting, since waiting on a future that the destructor had left open
        // would hang the test. On a finished one waitForFinished() rethrows the stored exception.
        ASSERT_TRUE(future->isFinished());
        EXPECT_THROW(future->waitForFinished(), ExiftoolError);
    }
}


TEST_F(AsyncExiftoolTest, AnIdleToolIsEndedWithSigintAndTheNextCommandStartsAnother)
{
    const QString pidFile = path(u"pid"_s);
    AsyncExiftool bridge(pidRecordingScript(m_dir.path(), pidFile), path(u"unused.config"_s));
    // Long enough for the stand-in's shell to have set its traps and
    // recorded its pid on a loaded machine: a SIGINT before that would end
    // it without a word.
    const std::chrono::milliseconds idleTime(1000);
    // Set before the start, so the idle time already applies to a tool that has never been given a
    // command.
    bridge.endWhenIdle(idleTime);

    await(bridge.startExiftool());
    const pid_t first = waitForPid(pidFile);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(waitUntilGone(first)) << "the idle tool was left running";
    EXPECT_EQ(endingSignal(pidFile), u"INT"_s);

    // Both files are left from the first process. If they stayed, waitForPid would return the old
    // pid at once and the check for a second process would fail.
    QFile::remove(pidFile);
    QFile::remove(pidFile + u".signal"_s);
    // The stand-in never answers, so this command stays in flight: a tool
    // with work is not idle.
    const QFuture<QByteArray> inFlight = bridge.sendCommand(QStringList{u"-ver"_s});
    const pid_t second = waitForPid(pidFile);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // Twice the idle time, 2 seconds, so a timer that ignored the command in flight would have
    // fired by now.
    QThread::msleep(2 * idleTime.count());
    EXPECT_FALSE(processIsGone(second)) << "a tool with a command in flight was ended";
    bridge.terminate();
    EXPECT_TRUE(waitUntilGone(second));
    // A command cut off by terminate() is expected to fail as an ExifToolError, like one whose
    // tool dies midway. Commands failed by the bridge's destructor are checked for ExiftoolError,
    // a name that differs just in the case of one letter.
    EXPECT_THROW(await(inFlight), ExifToolError);
}


// Run only as the child of the test below: holds a bridge whose tool runs
// until this process is killed.
TEST(AsyncExiftoolHelper, DISABLED_HoldsARunningBridge)
{
    const QString pidFile = qEnvironmentVariable(pidFileVariable);
    ASSERT_FALSE(pidFile.isEmpty());
    // The script goes into the folder of the pid file, which belongs to the parent test and is
    // deleted along with its fixture.
    AsyncExiftool bridge(pidRecordingScript(QFileInfo(pidFile).absolutePath(), pidFile), u"unused.config"_s);
    const QFuture<QByteArray> neverAnswered = bridge.sendCommand(QStringList{u"-ver"_s});
    // An upper limit: should the parent fail to kill it, the helper ends by itself after a minute.
    QThread::sleep(60);
    ADD_FAILURE() << "the helper was not killed";
}

TEST_F(AsyncExiftoolTest, ToolEndsWhenTheApplicationIsKilled)
{
    const QString pidFile = path(u"pid"_s);
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(pidFileVariable), pidFile);
    helper.setProcessEnvironment(environment);
    // Runs this test program again, with the filter set to the helper alone, so the child does not
    // start this test in turn.
    helper.start(QCoreApplication::applicationFilePath(),
                 {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=AsyncExiftoolHelper.*"_s});
    ASSERT_TRUE(helper.waitForStarted(30000));

    const pid_t tool = waitForPid(pidFile);
    ASSERT_GT(tool, 0);
    EXPECT_FALSE(processIsGone(tool));

    // kill() sends SIGKILL, so no destructor runs in the helper and the bridge there cannot end
    // its tool itself. The script also outlives a closed input, so the SIGINT expected below has
    // to come by another way.
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_TRUE(waitUntilGone(tool, 10000)) << "the tool outlived the killed application";
    EXPECT_EQ(endingSignal(pidFile), u"INT"_s);
    // Cleans up after a failure: the script loops without end, and a survivor would keep running
    // after the tests.
    if (!processIsGone(tool))
        ::kill(tool, SIGKILL);
}
