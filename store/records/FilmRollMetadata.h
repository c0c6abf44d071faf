#pragma once

#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A roll with its film stock, camera and lens resolved in the same read, and
// its five exposure values; what the roll inspector reads. Only ever read.
struct FilmRollMetadata {
    FilmRoll filmRoll;
    std::optional<RKFilmStock> filmStock;
    std::optional<RKCamera> camera;
    std::optional<RKLens> lens;
    std::optional<QDateTime> captureDate;
    std::optional<double> dateAdvance;
    std::optional<double> focalLength;
    std::optional<double> aperture;
    std::optional<double> shutterSpeed;

    std::optional<qint64> id() const { return filmRoll.id; }

    // The table read, initially "FilmRoll" (SQLite ignores the case).
    static QString& databaseTableName();

    // The roll's scan file name: the film stock's, the camera's and the
    // lens's file-name components, those present joined by one space.
    QString scanFilename() const;

    // Rolls joined with their camera, lens and film stock; clauses over the
    // roll table under the alias "t".
    static QList<FilmRollMetadata> fetchAll(Database& database, const QString& clauses = {},
                                            const QVariantList& values = {});
    static std::optional<FilmRollMetadata> fetchOne(Database& database, std::optional<qint64> filmRollID);

    nlohmann::json toJson() const;
    static FilmRollMetadata fromJson(const nlohmann::json& document);
};
