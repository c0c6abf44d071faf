#pragma once

#include "RollkeepApp.h"
#include "UserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// Fresh data and settings folders for the application under test: the
// catalogue goes to <data>/Rollkeep/Rollkeep.db. Call before the
// application object exists; the settings folder is read once per process.
class AppTestFolders {
public:
    AppTestFolders()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        RollkeepApp::setApplicationIdentity();
    }

    QString catalogueFolder() const { return data.filePath(QStringLiteral("Rollkeep")); }
    QString cataloguePath() const { return catalogueFolder() + QStringLiteral("/Rollkeep.db"); }

    QTemporaryDir data;
    QTemporaryDir config;
    QTemporaryDir runtime;
};

// The application on a catalogue folder of its own (`data`), with the
// settings cleared and onboarding marked done, since the first-run sheet
// would cover the windows under test.
inline std::unique_ptr<RollkeepApp> startFreshApplication(const QTemporaryDir& data)
{
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QSettings().clear();
    UserDefaults().setOnboardingComplete(true);
    return std::make_unique<RollkeepApp>();
}
