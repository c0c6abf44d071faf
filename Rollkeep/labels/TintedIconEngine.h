#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPixmap>

// Draws another icon with every painted pixel recoloured to one colour (its
// alpha kept); the disabled mode draws the colour at a third of its opacity.
// Each size is drawn once and kept.
class TintedIconEngine : public QIconEngine
{
public:
    TintedIconEngine(QIcon source, QColor tint);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    QIcon m_source;
    QColor m_tint;
    QHash<QString, QPixmap> m_drawn;
};
