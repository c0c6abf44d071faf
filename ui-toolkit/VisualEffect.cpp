/*
 * Carries four drawing amounts as a value and draws content through them. The public operations
 * turn end points and a time into one number through Interpolation and store it in a copy, so
 * chained calls build up an effect without altering the one they started from. Painting sets
 * opacity and transform on the caller's painter, then either draws straight through it or, for a
 * blur, renders to an image, blurs that and draws it.
 */
#include "VisualEffect.h"

#include "Interpolation.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

// Replaces the offset rather than adding to it, so of two chained offset operations the last one
// counts.
VisualEffect VisualEffect::withOffset(double v) const
{
    VisualEffect copy = *this;
    copy.m_offset = QPointF(v, v);
    return copy;
}

VisualEffect VisualEffect::withScale(double v) const
{
    VisualEffect copy = *this;
    copy.m_scale = v;
    return copy;
}

VisualEffect VisualEffect::withBlur(double v) const
{
    VisualEffect copy = *this;
    copy.m_blurRadius = v;
    return copy;
}

VisualEffect VisualEffect::withOpacity(double v) const
{
    VisualEffect copy = *this;
    copy.m_opacity = v;
    return copy;
}

// clang-format off
VisualEffect VisualEffect::offsetLerp(double f, double t, double time) const { return withOffset(Interpolation::lerp(f, t, time)); }
VisualEffect VisualEffect::offsetLerp(double f, double t, double m, double time) const { return withOffset(Interpolation::lerpThrough(f, t, m, time)); }
VisualEffect VisualEffect::offsetCurve(double f, double t, double m, double time) const { return withOffset(Interpolation::curve(f, t, m, time)); }
VisualEffect VisualEffect::scaleEffectLerp(double f, double t, double time) const { return withScale(Interpolation::lerp(f, t, time)); }
VisualEffect VisualEffect::scaleEffectLerp(double f, double t, double m, double time) const { return withScale(Interpolation::lerpThrough(f, t, m, time)); }
VisualEffect VisualEffect::scaleEffectCurve(double f, double t, double m, double time) const { return withScale(Interpolation::curve(f, t, m, time)); }
VisualEffect VisualEffect::blurLerp(double f, double t, double time) const { return withBlur(Interpolation::lerp(f, t, time)); }
VisualEffect VisualEffect::blurLerp(double f, double t, double m, double time) const { return withBlur(Interpolation::lerpThrough(f, t, m, time)); }
VisualEffect VisualEffect::blurCurve(double f, double t, double m, double time) const { return withBlur(Interpolation::curve(f, t, m, time)); }
VisualEffect VisualEffect::opacityLerp(double f, double t, double time) const { return withOpacity(Interpolation::lerp(f, t, time)); }
VisualEffect VisualEffect::opacityLerp(double f, double t, double m, double time) const { return withOpacity(Interpolation::lerpThrough(f, t, m, time)); }
VisualEffect VisualEffect::opacityCurve(double f, double t, double m, double time) const { return withOpacity(Interpolation::curve(f, t, m, time)); }
// clang-format on

void VisualEffect::paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw) const
{
    painter.save();
    // Multiplies into the painter's own opacity, so effects nested inside each other fade
    // together.
    painter.setOpacity(painter.opacity() * std::clamp(m_opacity, 0.0, 1.0));
    // The offset comes before the scale and is therefore not scaled itself. With centre 50, scale
    // 2 and offset 10, x = 60 lands at 10 + 50 + 2 * 10 = 80.
    painter.translate(m_offset);
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    if (m_blurRadius < 1) {
        draw(painter);
        painter.restore();
        return;
    }
    // Blur spreads past the content's edges (the effect is not opaque), so
    // draw with a margin of one radius around it.
    const qreal margin = std::ceil(m_blurRadius);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The layer is sized in device pixels to stay sharp: bounds of 100 by 50 with radius 5 give an
    // area of 110 by 60, and at ratio 2 an image of 220 by 120.
    QImage layer((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur changes the pixels it paints on.
        QPainter inner(&layer);
        // Puts the area's corner at the layer's origin, so the callback uses the same coordinates
        // with or without a blur.
        inner.translate(-area.topLeft());
        draw(inner);
    }
    blurImage(layer, m_blurRadius * ratio);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

namespace {

// One horizontal box-blur pass of half-width r over every row, then the same
// over every column; three passes come close to a Gaussian.
void boxPass(QImage& image, int r, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    // Results overwrite the image in place, so the window must read from an untouched copy of the
    // line.
    std::vector<quint32> copy(static_cast<size_t>(length));
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> quint32& {
            return horizontal ? reinterpret_cast<quint32*>(image.scanLine(line))[i]
                              : reinterpret_cast<quint32*>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            copy[size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return; // outside is transparent
            const quint32 p = copy[size_t(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((p >> (8 * c)) & 0xFF);
        };
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            quint32 value = 0;
            // Divides by the full window even at the edges, where fewer pixels count, so content
            // fades out there. With r = 1, the values 0, 90, 0 become 30, 30, 30.
            for (int c = 0; c < 4; ++c)
                value |= quint32(sum[c] / window) << (8 * c);
            at(i) = value;
            // Slides the window by one pixel, so the cost per pixel does not grow with r.
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

} // namespace

void blurImage(QImage& image, double radius)
{
    if (radius < 1 || image.isNull())
        return;
    // The passes average each byte of a 32-bit pixel separately, which mixes colours correctly
    // only when they are premultiplied. The caller's image keeps the new format.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this half-width spread like a Gaussian of sigma radius/2.
    const int r = std::max(1, int(std::lround(radius / 2)));
    // A radius of 5 gives lround(2.5) = 3, a window of 7 pixels.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, r, true);
        boxPass(image, r, false);
    }
}
