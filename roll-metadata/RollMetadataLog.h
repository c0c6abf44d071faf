/*
 * Declares the logging categories for roll writing and film conversion.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFilmRollWriter)
Q_DECLARE_LOGGING_CATEGORY(lcMetaFilm)
