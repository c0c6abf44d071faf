#pragma once

#include "RKCamera.h"
#include "RKLens.h"

#include <QLoggingCategory>

class DatabaseQueue;

// Links or unlinks a camera and a lens in one blocking write, as an edit
// sheet's toggle does, and logs the outcome at error level in the sheet's
// category: "Added <item> to <owner>", "Removed <item> from <owner>", or
// the failure with the error. `item` is the toggled model, `owner` the
// sheet's own. Returns whether a link was written: false after a failure,
// or when either model has no id (nothing to link yet).
namespace CameraLensLink {

bool setLinked(DatabaseQueue& queue, const RKCamera& camera, const RKLens& lens, bool linked,
    const QLoggingCategory& category, const QString& item, const QString& owner);

} // namespace CameraLensLink
