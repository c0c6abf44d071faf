#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

class QImage;
class QPainter;

// Effects drawn over content whose amounts come from a progress value: an
// offset (the same amount right and down), a uniform scale about the centre,
// a blur radius and an opacity. Each operation returns a copy with the one
// value computed from its end points and time and the others kept:
//   ...Lerp(from, to, time)           along the line (time outside 0..1 extrapolates)
//   ...Lerp(from, to, through, time)  along the two segments from, through, to
//   ...Curve(from, to, through, time) along the quadratic curve with control point through
class VisualEffect {
public:
    VisualEffect offsetLerp(double from, double to, double time) const;
    VisualEffect offsetLerp(double from, double to, double through, double time) const;
    VisualEffect offsetCurve(double from, double to, double through, double time) const;
    VisualEffect scaleEffectLerp(double from, double to, double time) const;
    VisualEffect scaleEffectLerp(double from, double to, double through, double time) const;
    VisualEffect scaleEffectCurve(double from, double to, double through, double time) const;
    VisualEffect blurLerp(double from, double to, double time) const;
    VisualEffect blurLerp(double from, double to, double through, double time) const;
    VisualEffect blurCurve(double from, double to, double through, double time) const;
    VisualEffect opacityLerp(double from, double to, double time) const;
    VisualEffect opacityLerp(double from, double to, double through, double time) const;
    VisualEffect opacityCurve(double from, double to, double through, double time) const;

    QPointF offset() const { return m_offset; }
    double scale() const { return m_scale; }
    double blurRadius() const { return m_blurRadius; }
    // As computed, not limited to 0..1; drawing limits it.
    double opacity() const { return m_opacity; }

    // Draws what `draw` paints into `bounds` through the effect.
    void paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw) const;

private:
    VisualEffect withOffset(double v) const;
    VisualEffect withScale(double v) const;
    VisualEffect withBlur(double v) const;
    VisualEffect withOpacity(double v) const;

    QPointF m_offset{0, 0};
    double m_scale = 1;
    double m_blurRadius = 0;
    double m_opacity = 1;
};

// Blurs `image` (premultiplied ARGB) in place with a radius in pixels; a
// radius below one leaves it unchanged.
void blurImage(QImage& image, double radius);
