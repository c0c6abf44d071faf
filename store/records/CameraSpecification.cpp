/*
 * Gives the text shown for an optional camera, lens or film stock, taken from the value's own
 * description, or empty without one.
 */
#include "CameraSpecification.h"

QString CameraSpecification::describe(const std::optional<RKCamera>& camera)
{
    return camera ? camera->description() : QString();
}

QString CameraSpecification::describe(const std::optional<RKLens>& lens)
{
    return lens ? lens->description() : QString();
}

QString CameraSpecification::describe(const std::optional<RKFilmStock>& filmStock)
{
    return filmStock ? filmStock->description() : QString();
}
