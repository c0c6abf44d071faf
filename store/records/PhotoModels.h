#pragma once

#include "FilmProcess.h"
#include "ModelNameIndex.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class Database;

// The cameras, lenses, film stocks and processes a read of photos needs,
// read once for that read, which then finds a photo's models among them: the
// model its photo or roll names by id, or else the one its file name names
// (see ModelNameIndex). The stored views match by name in SQL, which scans
// every model table for every photo.
class PhotoModels
{
public:
    // What the photos of a read name: the ids they (or their rolls) hold,
    // and whether any holds none of a kind and so is matched by name, which
    // needs every model of that kind.
    class Wanted
    {
    public:
        void note(std::optional<qint64> cameraID, std::optional<qint64> lensID, std::optional<qint64> filmStockID);

    private:
        friend class PhotoModels;
        struct Kind
        {
            QSet<qint64> ids;
            bool byName = false;
            void note(std::optional<qint64> id);
        };
        Kind m_cameras;
        Kind m_lenses;
        Kind m_filmStocks;
    };

    static PhotoModels load(Database& database, const Wanted& wanted);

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

        void load(Database& database, const QString& searchTerm, const Wanted::Kind& wanted);
        std::optional<R> find(std::optional<qint64> chosenID, const QString& filename) const;
    };

    Models<RKCamera> m_cameras;
    Models<RKLens> m_lenses;
    Models<RKFilmStock> m_filmStocks;
    QHash<qint64, FilmProcess> m_processes;
};
