/*
 * Defines the edit sheets' logging categories, named under the application's bundle id.
 */
#include "EditSheetLog.h"

Q_LOGGING_CATEGORY(lcCameraEditView, ROLLKEEP_BUNDLE_ID ".CameraEditView")
Q_LOGGING_CATEGORY(lcFilmEditView, ROLLKEEP_BUNDLE_ID ".FilmEditView")
Q_LOGGING_CATEGORY(lcLensEditView, ROLLKEEP_BUNDLE_ID ".LensEditView")
