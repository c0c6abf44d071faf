/*
 * Turns a film stock into the values a list row shows, computing them from the stored stock on
 * each request. Views ask through data, which hands each role to the matching method; the tint
 * comes from the film colour table and the drawing from appSymbolIcon.
 */
#include "FilmLabel.h"

#include "AppSymbols.h"
#include "FilmColor.h"
#include "LabelRoles.h"

#include <QApplication>
#include <QLocale>

// The stock is copied into the other constructor, not moved, because symbolFor reads it in the
// same argument list, where the order of evaluation is not fixed.
FilmLabel::FilmLabel(RKFilmStock film, bool includeManufacturer)
    : FilmLabel(film, symbolFor(film), includeManufacturer)
{
}

FilmLabel::FilmLabel(RKFilmStock film, QString systemImage, bool includeManufacturer)
    : m_film(std::move(film))
    , m_systemImage(std::move(systemImage))
    , m_includeManufacturer(includeManufacturer)
{
}

QString FilmLabel::symbolFor(const RKFilmStock& film)
{
    return film.colorBalance == RKFilmStock::ColorBalance::blackWhite ? QStringLiteral("film.fill")
                                                                      : QStringLiteral("film");
}

QString FilmLabel::title() const
{
    return m_includeManufacturer ? m_film.description() : m_film.name;
}

QString FilmLabel::badge() const
{
    QLocale locale;
    // Added to the options already set, so the locale's others stay in force.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(m_film.speed);
}

std::optional<QString> FilmLabel::tintName() const
{
    return filmColorName(m_film);
}

std::optional<QColor> FilmLabel::tint(const QPalette& palette) const
{
    return filmColor(m_film, palette);
}

QIcon FilmLabel::icon(const QPalette& palette) const
{
    return appSymbolIcon(m_systemImage, tint(palette).value_or(palette.color(QPalette::Text)));
}

QVariant FilmLabel::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return title();
    case Qt::DecorationRole:
        return icon(QApplication::palette());
    case LabelRoles::symbol:
        return m_systemImage;
    case LabelRoles::tintName: {
        const std::optional<QString> name = tintName();
        // A stock without a film colour gives an invalid variant, not an empty string.
        return name ? QVariant(*name) : QVariant();
    }
    case LabelRoles::badge:
        return badge();
    default:
        return {};
    }
}
