#pragma once

#include "FilmProcess.h"
#include "ModelNameIndex.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;

// Every camera, lens, film stock and process of the catalogue, read once
// for a read of photos, which then finds a photo's models among them: the
// model its photo or roll names by id, or else the one its file name names
// (see ModelNameIndex). The stored views match by name in SQL, which scans
// every model table for every photo.
class PhotoModels
{
public:
    static PhotoModels load(Database& database);

    // `chosenID`: the id the photo, or else its roll, holds; an id of no
    // row gives nothing, as the stored view's join does.
    std::optional<RKCamera> camera(std::optional<qint64> chosenID, const QString& filename) const;
    std::optional<RKLens> lens(std::optional<qint64> chosenID, const QString& filename) const;
    std::optional<RKFilmStock> filmStock(std::optional<qint64> chosenID, const QString& filename) const;
    std::optional<FilmProcess> filmProcess(const std::optional<RKFilmStock>& filmStock) const;

private:
    template <typename R> struct Models
    {
        QHash<qint64, R> byID;
        ModelNameIndex names;

        void load(Database& database, const QString& searchTerm);
        std::optional<R> find(std::optional<qint64> chosenID, const QString& filename) const;
    };

    Models<RKCamera> m_cameras;
    Models<RKLens> m_lenses;
    Models<RKFilmStock> m_filmStocks;
    QHash<qint64, FilmProcess> m_processes;
};
