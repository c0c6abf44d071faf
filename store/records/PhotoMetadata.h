#pragma once

#include "FilmProcess.h"
#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One photo as the view "metadataSelection" gives it: its own values where
// it has them, its roll's where it has none, and its roll, film stock,
// camera, lens and process resolved into records. Read-only: edits go to
// FilmPhoto and FilmRoll.
//
// Reads take SQL clauses under the alias "m", whose columns are those of the
// view (for example "WHERE m.filmRollId = ? ORDER BY m.filename"), except
// that "cameraId", "lensId" and "filmStockId" stand for "selectedCamera",
// "selectedLens" and "selectedFilmStock" and hold only the ids the photo or
// its roll names: absent, the model is found by the photo's file name. They
// do not read the view itself but give the same values, one record per
// photo: where several models match a photo by name (the view then lists the
// photo once per match), the model with the lowest id stands.
struct PhotoMetadata {
    std::optional<qint64> id;
    QString url;
    QString filename;
    FilmRoll filmRoll;
    std::optional<RKFilmStock> filmStock;
    std::optional<RKCamera> camera;
    std::optional<RKLens> lens;
    std::optional<FilmProcess> filmProcess;
    std::optional<QDateTime> captureDate;
    bool datePinned = false;
    std::optional<double> focalLength;
    std::optional<double> aperture;
    std::optional<double> shutterSpeed;

    // Observed queries (ObservedQueries.h).
    struct SelectionQuery;
    struct MetadataQuery;
    struct Query;

    // A record from its fields; the file name is taken from `url`.
    static PhotoMetadata make(std::optional<qint64> id, const QString& url, const FilmRoll& filmRoll,
                              std::optional<RKFilmStock> filmStock = {}, std::optional<RKCamera> camera = {},
                              std::optional<RKLens> lens = {}, std::optional<FilmProcess> filmProcess = {},
                              std::optional<QDateTime> captureDate = {}, bool datePinned = false,
                              std::optional<double> focalLength = {}, std::optional<double> aperture = {},
                              std::optional<double> shutterSpeed = {});

    QString description() const;
    QString cameraDescription() const;
    QString lensDescription() const;
    QString filmDescription() const;
    // A lens of one aperture (or one focal length) decides the value.
    double apertureValue() const;
    bool hasAperture() const { return apertureValue() != 0; }
    double focalLengthValue() const;
    bool hasFocalLength() const { return focalLengthValue() != 0; }
    double shutterSpeedValue() const { return shutterSpeed.value_or(0); }
    // The capture date, or now when there is none.
    QDateTime dateValue() const;

    // The SQL of fetchAll(): the photos under the alias "m" with their roll
    // joined, followed by `clauses`.
    static QString selectionSql(const QString& clauses);
    // Reads the photos with their roll and models.
    static QList<PhotoMetadata> fetchAll(Database& database, const QString& clauses = {},
                                         const QVariantList& values = {});
    // The photos of a roll (none for an absent id).
    static QList<PhotoMetadata> filterFilmRoll(Database& database, std::optional<qint64> filmRollID,
                                               const QString& orderClause = {});
    static std::optional<PhotoMetadata> filterPhoto(Database& database, std::optional<qint64> photoID);
    static QList<PhotoMetadata> filterPhotos(Database& database, const QList<std::optional<qint64>>& photoIDs);

    // Steps the capture dates of a list read from the view, without writing:
    // from the roll's capture date by its advance when it has both, else the
    // list comes back unchanged. Photos are stepped in file-name order, the
    // order of the roll's own date advancing, whatever order the list has;
    // the result keeps the list's order.
    static QList<PhotoMetadata> advanceDates(QList<PhotoMetadata> list, std::optional<qint64> filmRollID,
                                             Database& database);
    static QList<PhotoMetadata> advanceDates(QList<PhotoMetadata> list, const QDateTime& start, double stepSeconds);

    nlohmann::json toJson() const;
    static PhotoMetadata fromJson(const nlohmann::json& document);

    friend bool operator==(const PhotoMetadata&, const PhotoMetadata&) = default;
};

// Its fields hold no pointers into the record itself, so a list of records
// grows by moving its memory rather than each record.
Q_DECLARE_TYPEINFO(PhotoMetadata, Q_RELOCATABLE_TYPE);
