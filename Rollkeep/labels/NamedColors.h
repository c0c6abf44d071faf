#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

// The application's named colours: "AccentColor", "AccentColorSecondary" and
// the film colours "FilmColor/…". Each name has a light and a dark
// appearance; which one a view gets follows its palette.

// Whether the palette is a dark appearance (light text on a dark window).
bool isDarkPalette(const QPalette& palette);

// The colour of the name in the appearance; absent for a name the
// application does not define.
std::optional<QColor> namedColor(const QString& name, bool dark);
std::optional<QColor> namedColor(const QString& name, const QPalette& palette);

// Every defined name, in alphabetical order.
QStringList namedColorNames();

// The two accent colours, for the palette's appearance.
QColor accentColor(const QPalette& palette);
QColor accentColorSecondary(const QPalette& palette);
