#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

struct RKFilmStock;

// The film colour of a stock: a fixed table from manufacturer, name and
// speed to one of the named "FilmColor/…" colours. Manufacturer and name
// must match a row exactly (case and blanks count); a row's speed, where it
// gives one, must equal the stock's. Absent for a stock outside the table.
std::optional<QString> filmColorName(const QString& manufacturer, const QString& name, qint64 speed);
std::optional<QString> filmColorName(const RKFilmStock& stock);

// The stock's film colour in the palette's appearance.
std::optional<QColor> filmColor(const RKFilmStock& stock, const QPalette& palette);
