/*
 * Runs one add or remove inside a queue write and turns the outcome into a log line and a bool. A
 * RollkeepError stops here and becomes false, so callers need no handler for it.
 */
#include "CameraLensLink.h"

#include "DatabaseQueue.h"
#include "RollkeepError.h"

bool CameraLensLink::setLinked(DatabaseQueue& queue, const RKCamera& camera, const RKLens& lens, bool linked,
    const QLoggingCategory& category, const QString& item, const QString& owner)
{
    try {
        queue.write([&](Database& database) {
            if (linked)
                camera.add(lens, database);
            else
                camera.remove(lens, database);
        });
    } catch (const RollkeepError& error) {
        if (linked)
            qCCritical(category, "Failed to add %s to %s with error: %s", qUtf8Printable(item),
                qUtf8Printable(owner), qUtf8Printable(error.description()));
        else
            qCCritical(category, "Failed to remove %s from %s with error: %s", qUtf8Printable(item),
                qUtf8Printable(owner), qUtf8Printable(error.description()));
        return false;
    }
    if (linked)
        qCCritical(category, "Added %s to %s", qUtf8Printable(item), qUtf8Printable(owner));
    else
        qCCritical(category, "Removed %s from %s", qUtf8Printable(item), qUtf8Printable(owner));
    // Tests whether both ids are present, not their values, so an id of 0 would still count.
    return camera.id && lens.id;
}
