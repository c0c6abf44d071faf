/*
 * Draws a flat button by hand: background() gives the fill and symbolColor() the tint, and
 * paintEvent() asks both anew on each repaint, so the current palette and button state show
 * without anything kept here to refresh.
 */
#include "SidebarButton.h"

#include "ForegroundStyle.h"
#include "SymbolIcon.h"

#include <QPainter>

SidebarButton::SidebarButton(const QIcon& symbol, const QString& title, SidebarButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(std::move(style))
{
    setIcon(symbol);
    // Icon only: the title is what tools and screen readers see.
    setToolTip(title);
    setAccessibleName(title);
    setFixedSize(fixedSize);
    setIconSize(QSize(14, 14));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QColor SidebarButton::symbolColor() const
{
    // Tested before the pressed state, so a disabled button looks disabled even if it is down.
    if (!isEnabled())
        return foregroundColor(palette(), ForegroundLevel::tertiary);
    return foregroundColor(palette(), isDown() ? ForegroundLevel::primary : ForegroundLevel::secondary);
}

QBrush SidebarButton::background() const
{
    return m_style.backgroundColor.value_or(palette().brush(QPalette::Window));
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
    const QSize symbol = iconSize();
    // Centred by integer division: (29 - 14) / 2 = 7 and (24 - 14) / 2 = 5.
    const QPoint topLeft((width() - symbol.width()) / 2, (height() - symbol.height()) / 2);
    painter.drawPixmap(topLeft, tintedPixmap(icon(), symbol, devicePixelRatioF(), symbolColor()));
}
