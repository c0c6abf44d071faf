#pragma once

#include <QLoggingCategory>

// The loggers of the catalogue edit sheets ("<bundle id>.CameraEditView"
// and so on). Their save, delete and link lines are written at error level
// whether they succeed or fail, so that they show in every log.
Q_DECLARE_LOGGING_CATEGORY(lcCameraEditView)
Q_DECLARE_LOGGING_CATEGORY(lcFilmEditView)
Q_DECLARE_LOGGING_CATEGORY(lcLensEditView)
