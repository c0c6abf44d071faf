/*
 * Turns a progress object into an optional fraction and paints it as an arc over a full, fainter
 * ring.
 */
#include "SidebarProgressViewStyle.h"

#include "ExiftoolProgress.h"
#include "ForegroundStyle.h"
#include "NamedColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

std::optional<double> SidebarProgressViewStyle::fractionCompleted(const ExiftoolProgress& progress)
{
    if (progress.totalUnitCount() <= 0)
        return std::nullopt;
    // Keeps a count that overshoots its total from drawing more than a full circle.
    return std::clamp(progress.fractionCompleted(), 0.0, 1.0);
}

void SidebarProgressViewStyle::paint(QPainter& painter, const QRectF& rect, std::optional<double> fraction,
                                     const QPalette& palette)
{
    const qreal side = std::min(rect.width(), rect.height());
    const qreal width = std::max<qreal>(1.5, side / 6);
    // The pen is centred on the path, so the ring is inset by half its width to stay within the
    // square. A side of 12 gives a width of 2 and a ring 10 across.
    const QRectF ring(rect.center().x() - side / 2 + width / 2, rect.center().y() - side / 2 + width / 2,
                      side - width, side - width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = foregroundColor(palette, ForegroundLevel::tertiary);
    painter.setPen(QPen(track, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    QPen arc(accentColor(palette), width);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three
    // o'clock; the amount grows clockwise from twelve.
    const int start = 90 * 16;
    // Negative spans run clockwise: 0.5 gives -2880, half a turn. Without a fraction the arc is a
    // fixed quarter turn, -1440.
    const int span = fraction ? -int(*fraction * 360 * 16) : -90 * 16;
    if (span != 0)
        painter.drawArc(ring, start, span);
    painter.restore();
}
