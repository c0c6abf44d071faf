#include "ForegroundStyle.h"

namespace {

// Opacities of the text colour for each level, close to what desktop themes
// use for secondary and disabled labels.
qreal opacity(ForegroundLevel level)
{
    switch (level) {
    case ForegroundLevel::primary:
        return 1.0;
    case ForegroundLevel::secondary:
        return 0.6;
    case ForegroundLevel::tertiary:
        return 0.3;
    }
    return 1.0;
}

} // namespace

QColor foregroundColor(const QPalette& palette, ForegroundLevel level)
{
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(color.alphaF() * opacity(level));
    return color;
}

void applyForegroundLevel(QPalette& palette, ForegroundLevel level)
{
    const QColor color = foregroundColor(palette, level);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
}
