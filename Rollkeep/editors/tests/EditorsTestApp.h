#pragma once

#include "ActivityManager.h"
#include "AppContext.h"
#include "DatabaseQueue.h"
#include "RollManager.h"
#include "UserDefaults.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real catalogue in a fresh temporary folder with the application's shared
// state around it, as the main window hands it to its views.
class EditorsTestApp {
public:
    EditorsTestApp()
        : rollManager(std::make_unique<RollManager>(folder.filePath(QStringLiteral("Rollkeep.db"))))
        , activity(std::make_unique<ActivityManager>(rollManager->dbQueue()))
        , defaults(std::make_unique<UserDefaults>())
        , context{rollManager->dbQueue(), *rollManager, *activity, *defaults}
    {
    }

    DatabaseQueue& queue() { return rollManager->dbQueue(); }

    // A folder under the temporary one holding `count` small JPEG scans
    // named frame_01.jpg, frame_02.jpg, …
    QString makeScanFolder(const QString& name, int count)
    {
        QDir(folder.path()).mkpath(name);
        const QString path = folder.filePath(name);
        for (int index = 1; index <= count; ++index)
            makeScan(QStringLiteral("%1/frame_%2.jpg").arg(path).arg(index, 2, 10, QLatin1Char('0')));
        return path;
    }

    static void makeScan(const QString& path)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(120, 90, 60));
        image.save(path, "JPEG");
    }

    QTemporaryDir folder;
    std::unique_ptr<RollManager> rollManager;
    std::unique_ptr<ActivityManager> activity;
    std::unique_ptr<UserDefaults> defaults;
    AppContext context;
};

// Points the settings at a fresh folder: call before anything reads them.
inline void isolateSettings(const QTemporaryDir& configFolder)
{
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepTests"));
    QCoreApplication::setApplicationName(QStringLiteral("RollkeepEditorsTests"));
}
