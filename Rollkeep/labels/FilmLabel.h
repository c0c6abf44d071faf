#pragma once

#include "RKFilmStock.h"

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <optional>

// How a film stock is labelled in lists and pickers: a film symbol tinted
// with the stock's film colour, the stock's name (or manufacturer and name)
// and its speed as a badge.
class FilmLabel
{
public:
    // The symbol follows the stock: "film.fill" for black and white, "film"
    // for every colour balance of colour film.
    FilmLabel(RKFilmStock film, bool includeManufacturer);
    FilmLabel(RKFilmStock film, QString systemImage, bool includeManufacturer);

    static QString symbolFor(const RKFilmStock& film);

    const RKFilmStock& film() const { return m_film; }
    const QString& systemImage() const { return m_systemImage; }
    bool includeManufacturer() const { return m_includeManufacturer; }

    // Verbatim, never translated.
    QString title() const;
    // The speed in the current locale without group separators ("3200").
    QString badge() const;
    std::optional<QString> tintName() const;
    std::optional<QColor> tint(const QPalette& palette) const;
    // The symbol in the tint, or in the palette's text colour.
    QIcon icon(const QPalette& palette) const;

    // The row data LabelDelegate draws: display, decoration (in the
    // application palette) and the LabelRoles.
    QVariant data(int role) const;

private:
    RKFilmStock m_film;
    QString m_systemImage;
    bool m_includeManufacturer;
};
