#pragma once

#include "FilenameComponent.h"

#include "LensSpecification.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

class Database;
class SqlStatement;
struct RKCamera;

// A lens of the catalogue (table "lens"). Apertures are f-numbers: the
// widest aperture is the smallest number (maxAperture).
struct RKLens {
    std::optional<qint64> id;
    QString make;
    QString model;
    std::optional<QString> serialNumber;
    std::optional<double> minAperture;
    double maxAperture = 0;
    double minFocalLength = 0;
    std::optional<double> maxFocalLength; // absent for a prime lens
    std::optional<QString> customName;

    enum class Columns {
        id, make, model, serialNumber, minAperture, maxAperture, minFocalLength, maxFocalLength, customName
    };
    static QString columnName(Columns column);

    // The template new lenses start from: 50 mm, f/2.8.
    static RKLens new_();
    static QString databaseTableName() { return QStringLiteral("lens"); }

    // Observed queries (ObservedQueries.h).
    struct Query;
    struct CameraSet;

    // make and model run together, without spaces, "/" and NUL
    // ("NikonNikkor50mmf1.8").
    QString defaultFilename() const;
    // The custom name as stored, less "/" and NUL, when set; else the default.
    QString filename() const;
    QString description() const;
    bool isValid() const;
    // Focal length fixed or a range; aperture fixed at maxAperture, or the
    // range from maxAperture to minAperture.
    LensSpecification lensInfo() const;

    void removeID() { id.reset(); }
    RKLens removingID() const;

    // The cameras this lens is linked to.
    QList<RKCamera> cameras(Database& database) const;
    void add(const RKCamera& camera, Database& database) const;
    void remove(const RKCamera& camera, Database& database) const;

    static SqlFilter search(const QString& filename);
    static QList<RKLens> search(Database& database, const QString& filename);

    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<RKLens> fetchOne(Database& database, std::optional<qint64> id);
    static QList<RKLens> fetchAll(Database& database, const QString& clauses = {}, const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    static RKLens fromRow(const SqlStatement& row, int first);

    nlohmann::json toJson() const;
    static RKLens fromJson(const nlohmann::json& document);

    friend bool operator==(const RKLens&, const RKLens&) = default;
};

size_t qHash(const RKLens& lens, size_t seed = 0);
