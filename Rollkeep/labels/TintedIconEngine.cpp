/*
 * Recolours a source icon to one tint and caches the result per size, scale and mode. paint() and
 * pixmap() both go through scaledPixmap(), which draws on a miss and stores the pixmap.
 */
#include "TintedIconEngine.h"

#include "SymbolIcon.h"

#include <QPainter>

TintedIconEngine::TintedIconEngine(QIcon source, QColor tint)
    : m_source(std::move(source))
    , m_tint(std::move(tint))
{
}

QColor TintedIconEngine::colorFor(QIcon::Mode mode) const
{
    QColor color = m_tint;
    if (mode == QIcon::Disabled)
        color.setAlphaF(color.alphaF() / 3);
    return color;
}

void TintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // The device's ratio becomes part of the cache key, so screens of different density get
    // separate pixmaps.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
}

QPixmap TintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // A 32x32 icon at scale 2 in normal mode has the key "32x32@2/0". The tint is left out because
    // it stays fixed for the engine.
    const QString key = QStringLiteral("%1x%2@%3/%4").arg(size.width()).arg(size.height()).arg(scale).arg(int(mode));
    if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
        return *found;
    QPixmap drawn = tintedPixmap(m_source, size, scale, colorFor(mode));
    m_drawn.insert(key, drawn);
    return drawn;
}

QSize TintedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

// The copy starts with an empty cache.
QIconEngine* TintedIconEngine::clone() const
{
    return new TintedIconEngine(m_source, m_tint);
}

QString TintedIconEngine::key() const
{
    return QStringLiteral("TintedIconEngine");
}
