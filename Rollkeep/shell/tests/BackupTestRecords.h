#pragma once

#include "CustomsManager.h"
#include "CustomsManagerBox.h"
#include "Database.h"
#include "DatabaseQueue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Records and files for the tests of the models backup.

// Every field of every record, the pairings included, in order.
inline bool sameBackup(const CustomsManager& a, const CustomsManager& b)
{
    return a.toJson() == b.toJson();
}

inline RKFilmStock filmStock(std::optional<qint64> id, const QString& manufacturer, const QString& name,
                             qint64 speed, qint64 process)
{
    RKFilmStock film;
    film.id = id;
    film.manufacturer = manufacturer;
    film.name = name;
    film.speed = speed;
    film.colorBalance = process == 1 ? RKFilmStock::ColorBalance::blackWhite : RKFilmStock::ColorBalance::daylight;
    film.filmProcessID = process;
    return film;
}

inline CustomsManager backupOf(QList<RKCamera> cameras, QList<RKLens> lenses, QList<RKFilmStock> filmStocks,
                               QList<CameraLens> cameraLenses = {})
{
    CustomsManager backup;
    backup.cameras = std::move(cameras);
    backup.lenses = std::move(lenses);
    backup.filmStocks = std::move(filmStocks);
    backup.cameraLenses = std::move(cameraLenses);
    return backup;
}

inline void importInto(DatabaseQueue& queue, const CustomsManager& backup)
{
    const CustomsManager::ImportList everything;
    queue.write([&](Database& database) { backup.importModels(database, everything); });
}

inline QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

// A column "type" with a row for each format Export writes.
inline void addBackupTypeRows()
{
    QTest::addColumn<BackupContentType>("type");
    QTest::newRow("property list") << BackupContentType::propertyList;
    QTest::newRow("JSON") << BackupContentType::json;
}

// The backup as Export writes it in the format `type`; gives the file's path.
inline QString writeBackup(const QTemporaryDir& folder, const CustomsManager& backup, BackupContentType type)
{
    return writeFile(folder, QStringLiteral("Rollkeep Backup.") + BackupContentTypes::fileSuffix(type),
                     CustomsManager::Box{backup}.representation(type));
}
