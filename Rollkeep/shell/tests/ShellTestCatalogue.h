#pragma once

#include "ActivityManager.h"
#include "AppContext.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "RollManager.h"
#include "UserDefaults.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A real catalogue in a fresh temporary folder, with the state the
// application hands its views. The activity manager is made on demand, so
// that a test can fill the catalogue before it reads the first roll.
class ShellTestCatalogue {
public:
    ShellTestCatalogue()
        : rollManager(std::make_unique<RollManager>(folder.filePath(QStringLiteral("Rollkeep.db"))))
    {
    }

    DatabaseQueue& queue() { return rollManager->dbQueue(); }

    ActivityManager& activity()
    {
        if (!m_activity) {
            m_activity = std::make_unique<ActivityManager>(queue());
            m_context = std::make_unique<AppContext>(AppContext{queue(), *rollManager, *m_activity, defaults});
        }
        return *m_activity;
    }

    AppContext& context()
    {
        activity();
        return *m_context;
    }

    template <typename Record>
    Record store(Record record)
    {
        queue().write([&](Database& database) {
            record.insert(database);
            record.id = database.lastInsertRowId();
        });
        return record;
    }

    FilmRoll collection(const QString& name) { return store(FilmRoll::collection(name, FileSource::filmScanner)); }

    // A roll tied to a real (empty) folder of that name in the temporary folder.
    FilmRoll folderRoll(const QString& name)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(path);
        return store(FilmRoll::forDirectory(path, FileSource::filmScanner));
    }

    // A real image file in the temporary folder; `format` as QImage writes it.
    QString scan(const QString& fileName, QSize size = {64, 48}, const char* format = "JPEG")
    {
        const QString path = folder.filePath(fileName);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB888);
        image.fill(QColor(120, 90, 60));
        image.save(path, format);
        return path;
    }

    FilmPhoto photo(const FilmRoll& roll, const QString& path) { return store(FilmPhoto::fromFilePath(path, roll.id)); }

    QTemporaryDir folder;
    std::unique_ptr<RollManager> rollManager;
    UserDefaults defaults;

private:
    std::unique_ptr<ActivityManager> m_activity;
    std::unique_ptr<AppContext> m_context;
};
