#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class Database;

// The link between a camera and a lens (table "cameraLens", no id of its
// own; a pair is stored once).
struct CameraLens {
    qint64 cameraID = 0;
    qint64 lensID = 0;

    // No link when either id is absent.
    static std::optional<CameraLens> make(std::optional<qint64> cameraID, std::optional<qint64> lensID);
    static QString databaseTableName() { return QStringLiteral("cameraLens"); }

    // Always an insertion; the table ignores a pair that is already there.
    void save(Database& database) const;
    static QList<CameraLens> fetchAll(Database& database);

    nlohmann::json toJson() const;
    static CameraLens fromJson(const nlohmann::json& document);
    // As one database value: the JSON text of the keyed document.
    QString toDatabaseValue() const;
    static CameraLens fromDatabaseValue(const QString& text);
};
