#pragma once

#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"

#include <QImage>
#include <QString>

// Rolls and scans the application's tests put straight into its catalogue.
namespace AppTestCatalogue {

inline FilmRoll storeRoll(DatabaseQueue& queue, const FilmRoll& roll)
{
    return queue.write([&](Database& database) {
        roll.insert(database);
        return *FilmRoll::fetchOne(database, database.lastInsertRowId());
    });
}

inline FilmRoll storeRoll(DatabaseQueue& queue, const QString& name)
{
    return storeRoll(queue, FilmRoll::collection(name, FileSource::filmScanner));
}

// A small grey JPEG at `path`, stored as a photo of the roll.
inline FilmPhoto storeScan(DatabaseQueue& queue, const FilmRoll& roll, const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::darkGray);
    image.save(path, "JPEG");
    return queue.write([&](Database& database) {
        FilmPhoto::fromFilePath(path, roll.id).insert(database);
        return *FilmPhoto::fetchOne(database, database.lastInsertRowId());
    });
}

// The roll and the photo as the catalogue holds them now.
inline FilmRoll storedRoll(DatabaseQueue& queue, std::optional<qint64> id)
{
    return *queue.read([&](Database& database) { return FilmRoll::fetchOne(database, id); });
}

inline FilmPhoto storedPhoto(DatabaseQueue& queue, std::optional<qint64> id)
{
    return *queue.read([&](Database& database) { return FilmPhoto::fetchOne(database, id); });
}

} // namespace AppTestCatalogue
