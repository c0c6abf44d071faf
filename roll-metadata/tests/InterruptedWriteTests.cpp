#include "FilmRollWriterFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

const char* const databaseVariable = "ROLLKEEP_TEST_WRITER_DATABASE";
const char* const rollVariable = "ROLLKEEP_TEST_WRITER_ROLL";

// A roll of big enough TIFF scans, written over and over by another
// process (this test program run as the helper below), so that the test
// can kill that process while exiftool is in the middle of a file.
class InterruptedWriteTest : public FilmRollWriterTest
{
protected:
    void SetUp() override
    {
        FilmRollWriterTest::SetUp();
        for (int i = 1; i <= 6; ++i)
            scans.append(scan(u"frame %1.tif"_s.arg(i), QSize(2000, 1500)));
    }

    void TearDown() override
    {
        if (exiftool > 0 && !processIsGone(exiftool)) {
            ::kill(exiftool, SIGKILL);
            waitUntilGone(exiftool);
        }
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(30000);
        }
        FilmRollWriterTest::TearDown();
    }

    // Starts the helper and stops its exiftool (SIGSTOP) at a moment when
    // one scan's temporary file exists; gives that file.
    QString stopAWriteInTheMiddle()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(databaseVariable), folder.filePath(u"Rollkeep.db"_s));
        environment.insert(QString::fromLatin1(rollVariable), QString::number(rollID));
        helper.setProcessEnvironment(environment);
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=FilmRollWriterHelper.*"_s });
        if (!helper.waitForStarted(30000))
            return {};
        QString temp;
        exiftool = stopExiftoolMidFile(
            pid_t(helper.processId()), scans, temp, [this] { return helper.state() == QProcess::Running; });
        return temp;
    }

    // Each scan is still a whole image.
    void expectScansWhole()
    {
        for (const QString& file : std::as_const(scans))
            EXPECT_EQ(QImage(file).size(), QSize(2000, 1500)) << qPrintable(file);
    }

    QStringList scans;
    QProcess helper;
    pid_t exiftool = 0;
};

} // namespace

// Run only as the child of the tests below: writes the roll again and
// again until it is killed.
TEST(FilmRollWriterHelper, DISABLED_WritesARollUntilKilled)
{
    const QString database = qEnvironmentVariable(databaseVariable);
    ASSERT_FALSE(database.isEmpty());
    DatabaseQueue queue(database);
    FilmRollWriter writer(qEnvironmentVariable(rollVariable).toLongLong());
    for (int write = 0; write < 1000; ++write)
        awaitFuture(writer.writeMetadata(queue));
    ADD_FAILURE() << "the helper was not killed";
}

TEST_F(InterruptedWriteTest, AKilledApplicationLeavesNoTemporaryFileAndTheNextWriteSucceeds)
{
    const QString temp = stopAWriteInTheMiddle();
    ASSERT_FALSE(temp.isEmpty()) << "no write was caught in the middle";

    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    // The kernel has sent exiftool SIGINT for its parent's end; it acts on
    // it once it runs again, removing the file it was writing.
    ::kill(exiftool, SIGCONT);
    ASSERT_TRUE(waitUntilGone(exiftool));
    EXPECT_EQ(leftovers(), QStringList());
    expectScansWhole();

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    for (const QString& file : std::as_const(scans))
        EXPECT_EQ(readBack(file)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(file);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(InterruptedWriteTest, ATemporaryFileOfAKilledExiftoolDoesNotBlockTheNextWrite)
{
    const QString temp = stopAWriteInTheMiddle();
    ASSERT_FALSE(temp.isEmpty()) << "no write was caught in the middle";

    // Killed outright, exiftool cannot clean up: its temporary file stays.
    // (Stopped, it never acts on the SIGINT its parent's end sends it.)
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    ::kill(exiftool, SIGKILL);
    ASSERT_TRUE(waitUntilGone(exiftool));
    ASSERT_TRUE(QFileInfo::exists(temp));
    expectScansWhole();

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    for (const QString& file : std::as_const(scans))
        EXPECT_EQ(readBack(file)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(file);
    EXPECT_EQ(leftovers(), QStringList());
}
