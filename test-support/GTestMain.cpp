#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Library tests get a core application, so that event loops, queued calls and
// QSignalSpy::wait work, and standard folders of their own. Each test process
// has its own folders, so test programs running side by side never share a
// settings file or a cache.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("No private folder for the test's settings: %s", qPrintable(home.errorString()));
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
