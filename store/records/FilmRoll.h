#pragma once

#include "FileSource.h"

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
struct FilmPhoto;
struct RKCamera;
struct RKFilmStock;
struct RKLens;

// A film roll (table "filmRoll"): a folder roll when it has a folder, else a
// collection of photos added file by file.
struct FilmRoll {
    std::optional<qint64> id;
    std::optional<QString> directoryURL; // the folder of its scans, absolute
    QString name;
    std::optional<qint64> filmStockID;
    std::optional<qint64> cameraID;
    std::optional<qint64> lensID;
    std::optional<QDateTime> captureDate; // the first frame; the start of date advancing
    std::optional<double> dateAdvance;    // seconds between two frames, any sign
    std::optional<double> focalLength;
    std::optional<double> aperture;
    std::optional<double> shutterSpeed;
    double exposureCompensation = 0;
    FileSource fileSource = FileSource::filmScanner;

    enum class Columns {
        id, directoryURL, name, filmStockID, cameraID, lensID, captureDate, dateAdvance, focalLength,
        aperture, shutterSpeed, exposureCompensation, fileSource
    };
    static QString columnName(Columns column);

    static QString databaseTableName() { return QStringLiteral("filmRoll"); }

    // Observed queries (ObservedQueries.h).
    struct Query;
    struct PresenceQuery;
    struct ImageCount;
    struct FilmRollCount;

    // A folder roll named after the folder without its last extension.
    static FilmRoll forDirectory(const QString& directory, FileSource fileSource);
    static FilmRoll collection(const QString& name, FileSource fileSource);

    bool isDirectory() const { return directoryURL.has_value(); }
    std::optional<QString> directoryName() const;
    // "Film Roll 7", or "Directory Film Roll (Beach Day)".
    QString description() const;

    // Dates this roll's photos again in one write (inside the caller's
    // transaction): stepped in file-name order from the capture date by the
    // date advance, pinned photos keeping their dates and restarting the
    // count; without a capture date or an advance, every unpinned photo
    // takes the roll's date (or none).
    void advanceDates(Database& database) const;
    // The same from the three values alone (the migration that introduced
    // pinning runs it before rolls had their current columns).
    static void advanceDates(Database& database, qint64 rollID, const std::optional<QDateTime>& captureDate,
                             const std::optional<double>& dateAdvance);
    // Date advancing of each of these rolls; the first error stops and is thrown.
    static void advanced(const QList<qint64>& ids, Database& database);
    // After photos joined or left these rolls, or were renamed (which moves
    // them in file-name order): the rolls that step their photos' dates
    // (both a capture date and a date advance set) are advanced again, so
    // that every photo has its place in the roll's dates; only photos whose
    // date changes are written. The other rolls are left as they are, their
    // photos taking the roll's date when read. Inside the caller's transaction.
    static void advanceDatesAgain(const QSet<qint64>& ids, Database& database);

    // Brings the photo list in line with the folder's image files: photos of
    // files no longer listed are deleted, except those of files still in a
    // subfolder, each image file not yet in the roll gets a photo, and the
    // rolls that changed are advanced again (advanceDatesAgain). Photos of
    // other rolls are changed as RollFolderChanges says: a file that left
    // keeps its photos' values, and one that came back brings them back. A
    // collection only logs. A folder that cannot be listed throws and nothing
    // changes.
    //
    // Gives the scans that had to be left out because their names are not
    // valid UTF-8 (shown with those bytes as "\xNN"), for the user to rename.
    QStringList readDirectoryContents(Database& database) const;

    QList<FilmPhoto> images(Database& database) const;
    std::optional<RKFilmStock> filmStock(Database& database) const;
    std::optional<RKCamera> camera(Database& database) const;
    std::optional<RKLens> lens(Database& database) const;

    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<FilmRoll> fetchOne(Database& database, std::optional<qint64> id);
    static QList<FilmRoll> fetchAll(Database& database, const QString& clauses = {}, const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    static FilmRoll fromRow(const SqlStatement& row, int first);

    nlohmann::json toJson() const;
    static FilmRoll fromJson(const nlohmann::json& document);

    friend bool operator==(const FilmRoll&, const FilmRoll&) = default;
};

size_t qHash(const FilmRoll& roll, size_t seed = 0);
