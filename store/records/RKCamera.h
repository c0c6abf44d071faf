#pragma once

#include "FilenameComponent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

class Database;
class DatabaseQueue;
class SqlStatement;
struct RKFilmStock;
struct RKLens;

// A camera of the catalogue (table "camera").
struct RKCamera {
    std::optional<qint64> id;
    QString make;
    QString model;
    std::optional<QString> serialNumber;
    std::optional<QString> format;
    std::optional<QString> customName;
    std::optional<qint64> loadedFilmID; // the film stock loaded in it

    enum class Columns { id, make, model, serialNumber, format, customName, loadedFilmID };
    static QString columnName(Columns column);

    // The template new cameras start from: empty make and model.
    static RKCamera new_();
    static QString databaseTableName() { return QStringLiteral("camera"); }

    // Observed queries (ObservedQueries.h).
    struct Query;
    struct Makes;
    struct Cameras;
    struct Lenses;
    struct LensesSet;

    // make and model run together, without spaces, "/" and NUL ("NikonF3HP").
    QString defaultFilename() const;
    // The custom name as stored, less "/" and NUL, when set; else the default.
    QString filename() const;
    // "make model".
    QString description() const;
    bool isValid() const;
    bool isLoaded() const { return loadedFilmID.has_value(); }

    // Changes this value only.
    void unload() { loadedFilmID.reset(); }
    void load(const std::optional<RKFilmStock>& film);
    void removeID();
    RKCamera removingID() const;

    // Writes only the row's loadedFilmId, in one write of its own; this value
    // is left as it is. Throws recordNotFound when the camera has no row.
    void load(std::optional<qint64> filmID, DatabaseQueue& queue) const;
    void load(const RKFilmStock& film, DatabaseQueue& queue) const;
    void unload(DatabaseQueue& queue) const;

    // The lenses linked to this camera, in the database's order.
    QList<RKLens> lenses(Database& database) const;
    // The film stock loaded in it.
    std::optional<RKFilmStock> loadedFilm(Database& database) const;
    // The camera's lens when exactly one is linked, else nothing.
    std::optional<RKLens> onlyLens(Database& database) const;
    // The same in one read of its own; a failing read gives nothing.
    std::optional<RKLens> onlyLens(DatabaseQueue& queue) const;
    // Links the lens (nothing when either has no id; a linked pair stays one).
    void add(const RKLens& lens, Database& database) const;
    void remove(const RKLens& lens, Database& database) const;

    static SqlFilter search(const QString& filename);
    static QList<RKCamera> search(Database& database, const QString& filename);

    // Stored form.
    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<RKCamera> fetchOne(Database& database, std::optional<qint64> id);
    static QList<RKCamera> fetchAll(Database& database, const QString& clauses = {}, const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    static RKCamera fromRow(const SqlStatement& row, int first);

    // Keyed-document form.
    nlohmann::json toJson() const;
    static RKCamera fromJson(const nlohmann::json& document);

    friend bool operator==(const RKCamera&, const RKCamera&) = default;
};

size_t qHash(const RKCamera& camera, size_t seed = 0);
