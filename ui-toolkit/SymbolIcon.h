#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Symbols the toolkit draws: the desktop theme's icon when the theme has one,
// else a simple drawing bundled with the toolkit.
enum class Symbol { photo, plus, minus };

QIcon symbolIcon(Symbol symbol);

// `icon` at `size` device-independent pixels for a screen of ratio
// `devicePixelRatio`, every painted pixel recoloured to `color` (its alpha
// kept), so theme icons of any colour draw as one flat tint.
QPixmap tintedPixmap(const QIcon& icon, QSize size, qreal devicePixelRatio, const QColor& color);
