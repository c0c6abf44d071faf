#pragma once

#include <QPalette>
#include <QRectF>

#include <optional>

class ExiftoolProgress;
class QPainter;

// How the library draws a running operation in a label's icon place: a
// small circular indicator of the fraction done; with no fraction known
// (nothing counted yet) an open ring that shows work without an amount.
struct SidebarProgressViewStyle
{
    // The fraction of a progress object, absent while it has no total.
    static std::optional<double> fractionCompleted(const ExiftoolProgress& progress);
    // Draws the indicator centred in `rect`, as large as fits.
    static void paint(QPainter& painter, const QRectF& rect, std::optional<double> fraction, const QPalette& palette);
};
