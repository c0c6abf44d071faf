#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Library tests get a core application, so that event loops, queued calls and
// QSignalSpy::wait work, and a private set of standard folders.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
