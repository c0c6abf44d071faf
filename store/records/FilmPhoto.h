#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

class Database;
class SqlStatement;
struct FilmProcess;
struct FilmRoll;
struct RKCamera;
struct RKFilmStock;
struct RKLens;

// One scanned frame (table "filmPhoto"). Values left absent are taken from
// the roll when the photo is read through PhotoMetadata.
struct FilmPhoto {
    std::optional<qint64> id;
    QString url;      // the scan file, an absolute path in its stored form
    QString filename; // the file name without its last extension
    std::optional<qint64> filmRollID;
    std::optional<qint64> filmStockID;
    std::optional<qint64> cameraID;
    std::optional<qint64> lensID;
    std::optional<QDateTime> captureDate;
    bool datePinned = false; // the date was set by hand; date advancing keeps it
    std::optional<double> focalLength;
    std::optional<double> aperture;
    std::optional<double> shutterSpeed;

    enum class Columns {
        id, url, filename, filmRollID, filmStockID, cameraID, lensID, captureDate, datePinned,
        focalLength, aperture, shutterSpeed
    };
    static QString columnName(Columns column);

    static QString databaseTableName() { return QStringLiteral("filmPhoto"); }

    // A photo for the file at `path` (a path ending in "/" names a folder).
    static FilmPhoto fromFilePath(const QString& path, std::optional<qint64> filmRollID = std::nullopt);
    // Whether a file is a scan by its name alone: not hidden (no leading dot)
    // and its extension declares an image type. The file is never opened, so
    // exiftool's backups ("scan.jpg_original") and work files
    // ("scan.jpg_exiftool_tmp") and files without extension are no scans,
    // whatever bytes they hold. Every path that makes photos of files asks this.
    static bool hasImageName(const QString& path);
    // A photo for an existing file that is not a folder and has an image name;
    // anything else gives nothing and a log line. Never throws.
    static std::optional<FilmPhoto> fromImage(const QString& path, std::optional<qint64> filmRollID);

    QString description() const { return filename; }

    // The stored locations of the photos with these ids, one a photo.
    static QStringList fileURLs(Database& database, const QList<std::optional<qint64>>& ids);
    // Deletes every photo, of any roll, of the file at `path`; gives the
    // rolls that lost a photo (none when no row was deleted).
    static QSet<qint64> deleteOne(Database& database, const QString& path);
    // Runs a statement that changes photos and ends in "RETURNING
    // filmRollId"; gives the rolls of the photos it changed.
    static QSet<qint64> rollsChangedBy(Database& database, const QString& sql, const QVariantList& values);

    // Steps the capture dates of the list's photos from `start` by
    // `stepSeconds`, in file-name order (DateAdvancing); the list keeps its
    // order. The first form only changes the values.
    static void advanceDates(QList<FilmPhoto>& photos, const QDateTime& start, double stepSeconds);
    // The second also saves each photo, all inside one savepoint: a failing
    // save leaves every photo of the list as it was, and is thrown.
    static void advanceDates(QList<FilmPhoto>& photos, const QDateTime& start, double stepSeconds,
                             Database& database);

    std::optional<FilmRoll> filmRoll(Database& database) const;
    std::optional<RKFilmStock> filmStock(Database& database) const;
    std::optional<RKCamera> camera(Database& database) const;
    std::optional<RKLens> lens(Database& database) const;
    std::optional<FilmProcess> filmProcess(Database& database) const;

    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<FilmPhoto> fetchOne(Database& database, std::optional<qint64> id);
    static QList<FilmPhoto> fetchAll(Database& database, const QString& clauses = {},
                                     const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    static FilmPhoto fromRow(const SqlStatement& row, int first);

    nlohmann::json toJson() const;
    static FilmPhoto fromJson(const nlohmann::json& document);

    friend bool operator==(const FilmPhoto&, const FilmPhoto&) = default;
    // By file name alone, as Unicode text: canonically equivalent names are
    // equal, others go by code point.
    static bool filenameLess(const FilmPhoto& left, const FilmPhoto& right);
};

// From the location alone: all photos of one file hash alike.
size_t qHash(const FilmPhoto& photo, size_t seed = 0);
