#pragma once

#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QString>

#include <optional>

// Something that names the film stock, camera and lens of a picture, with
// the descriptions shown for them: "make model" (film stock: "manufacturer
// name"), or the empty text when the model is absent.
class CameraSpecification {
public:
    virtual ~CameraSpecification() = default;

    virtual std::optional<RKFilmStock> filmStock() const = 0;
    virtual void setFilmStock(const std::optional<RKFilmStock>& filmStock) = 0;
    virtual std::optional<RKCamera> camera() const = 0;
    virtual void setCamera(const std::optional<RKCamera>& camera) = 0;
    virtual std::optional<RKLens> lens() const = 0;
    virtual void setLens(const std::optional<RKLens>& lens) = 0;

    QString cameraDescription() const { return describe(camera()); }
    QString lensDescription() const { return describe(lens()); }
    QString filmDescription() const { return describe(filmStock()); }

    // The same texts for values at hand (PhotoMetadata uses them).
    static QString describe(const std::optional<RKCamera>& camera);
    static QString describe(const std::optional<RKLens>& lens);
    static QString describe(const std::optional<RKFilmStock>& filmStock);
};
