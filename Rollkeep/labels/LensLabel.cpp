/*
 * Turns a lens into the texts and icon of a list row, handed out by role through data().
 */
#include "LensLabel.h"

#include "AppSymbols.h"
#include "LabelRoles.h"
#include "LensSpecificationFormat.h"

#include <QApplication>

LensLabel::LensLabel(RKLens lens)
    : m_lens(std::move(lens))
{
}

QString LensLabel::title() const
{
    return m_lens.model;
}

QString LensLabel::badge() const
{
    using Values = LensSpecificationFormat::LensValues;
    return LensSpecificationFormat(Values::min, Values::min, ApertureFormat::Style::fStop).format(m_lens.lensInfo());
}

QIcon LensLabel::icon(const QPalette& palette) const
{
    return appSymbolIcon(systemImage(), palette.color(QPalette::Text));
}

QVariant LensLabel::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return title();
    case Qt::DecorationRole:
        return icon(QApplication::palette());
    case LabelRoles::symbol:
        return systemImage();
    case LabelRoles::badge:
        return badge();
    // The tint role ends here too, and an invalid QVariant reads as an empty name, so
    // LabelDelegate draws the symbol in the text colour.
    default:
        return {};
    }
}
