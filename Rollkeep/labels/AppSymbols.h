#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The symbols the application's views show, by the names the views use
// ("folder", "camera.aperture", "film.roll.135"). Each is the desktop
// theme's icon where the theme has one and the symbol is not the
// application's own artwork, else a drawing bundled with the application
// (icons/<name>.svg, one file per name).
//
// A tinted symbol draws every painted pixel in the tint, so theme icons and
// bundled drawings alike follow the colour a view asks for (the secondary
// text colour, the accent colour, a film colour).

enum class SymbolVariant { none, fill };

// Whether a bundled drawing exists for the name.
bool hasBundledSymbol(const QString& name);

// The name with the variant applied: "film" filled is "film.fill" when that
// drawing exists; a symbol without a filled form stays as it is.
QString symbolName(const QString& name, SymbolVariant variant = SymbolVariant::none);

// The symbol as the theme or the bundle draws it (bundled drawings are black).
QIcon appSymbolIcon(const QString& name, SymbolVariant variant = SymbolVariant::none);

// The symbol drawn in `tint` at every size and in every mode; in the
// disabled mode at a third of the tint's opacity.
QIcon appSymbolIcon(const QString& name, const QColor& tint, SymbolVariant variant = SymbolVariant::none);
