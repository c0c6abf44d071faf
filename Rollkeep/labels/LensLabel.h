#pragma once

#include "RKLens.h"

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QVariant>

// How a lens is labelled in lists and pickers: the aperture symbol, the
// lens's model, and its shortest focal length and widest aperture as a
// badge ("24mm f/2.8").
class LensLabel
{
public:
    explicit LensLabel(RKLens lens);

    static QString systemImage() { return QStringLiteral("camera.aperture"); }

    const RKLens& lens() const { return m_lens; }
    // The model, verbatim.
    QString title() const;
    QString badge() const;
    QIcon icon(const QPalette& palette) const;

    // The row data LabelDelegate draws (as FilmLabel::data).
    QVariant data(int role) const;

private:
    RKLens m_lens;
};
