#pragma once

#include "RKCamera.h"
#include "RKLens.h"

#include <QSet>

// A camera with the set of lenses linked to it; only ever read.
struct CameraInfo {
    RKCamera camera;
    QSet<RKLens> lenses;

    std::optional<qint64> id() const { return camera.id; }

    static std::optional<CameraInfo> fetchOne(Database& database, std::optional<qint64> cameraID);
    // Every camera with its lenses, in the database's order of cameras.
    static QList<CameraInfo> fetchAll(Database& database);

    // Read from the keys "camera" and "lenses".
    static CameraInfo fromJson(const nlohmann::json& document);
};
