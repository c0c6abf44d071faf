#include "WindowPlacement.h"

#include <algorithm>

QRect WindowPlacement::fitted(const QRect& frame, const QRect& available)
{
    if (available.isEmpty())
        return frame;
    QRect result(frame.topLeft(), frame.size().boundedTo(available.size()));
    result.moveLeft(std::clamp(result.left(), available.left(), available.right() - result.width() + 1));
    result.moveTop(std::clamp(result.top(), available.top(), available.bottom() - result.height() + 1));
    return result;
}

QRect WindowPlacement::placed(const QRect& client, const QMargins& margins, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return client;
    const QRect frame = client.marginsAdded(margins);
    const auto shared = [&frame](const QRect& area) {
        const QRect common = area.intersected(frame);
        return qint64(common.width()) * common.height();
    };
    // The first of equals wins: where a screen went away, or the frame lies
    // outside every screen, no area shares anything with it and the primary
    // screen takes the window.
    const QRect area = *std::max_element(areas.begin(), areas.end(), [&shared](const QRect& a, const QRect& b) {
        return shared(a) < shared(b);
    });
    return fitted(frame, area).marginsRemoved(margins);
}
