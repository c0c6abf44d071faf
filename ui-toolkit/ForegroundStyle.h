#pragma once

#include <QColor>
#include <QPalette>

// The levels of the hierarchical foreground: full text colour for primary
// content, and two dimmer levels for secondary text (captions, status lines,
// placeholders) and for unusable controls.
enum class ForegroundLevel { primary, secondary, tertiary };

QColor foregroundColor(const QPalette& palette, ForegroundLevel level);

// Sets the text roles of `palette` (window text, text, button text) to the
// given level, so every child drawing with the palette draws dimmed.
void applyForegroundLevel(QPalette& palette, ForegroundLevel level);
