/*
 * Roles on the index sort rows into three shapes: section headers, rows with a trailing symbol,
 * and plain rows, which go to LabelDelegate unchanged. Painting, size hints and tool tips each
 * make the same distinction, and painting and tool tips share trailingSymbolRect, so a change to
 * one usually needs the others checked.
 */
#include "LibraryListDelegate.h"

#include "AppSymbols.h"
#include "ForegroundStyle.h"
#include "LibraryRoles.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QFont LibraryListDelegate::sectionFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    // A 10 point base gives 8.5. A font sized in pixels reports a point size of -1, which is not
    // scaled.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.85 : base.pointSizeF());
    return font;
}

QRect LibraryListDelegate::trailingSymbolRect(const QStyleOptionViewItem& option)
{
    const QRect rect = option.rect.adjusted(spacing, 0, -spacing, 0);
    // QRect::right() is the last pixel inside the rectangle, so adding 1 makes the symbol end
    // exactly at the inset edge.
    return QRect(
        rect.right() + 1 - iconSize, rect.top() + (rect.height() - iconSize) / 2, iconSize, iconSize);
}

void LibraryListDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(LibraryRoles::section).toBool()) {
        painter->save();
        painter->setFont(sectionFont(option.font));
        painter->setPen(foregroundColor(option.palette, ForegroundLevel::secondary));
        const QRect rect = option.rect.adjusted(spacing, 0, -spacing, 0);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignBottom,
            QFontMetrics(painter->font()).elidedText(index.data().toString(), Qt::ElideRight, rect.width()));
        painter->restore();
        return;
    }
    const QString trailing = index.data(LibraryRoles::trailingSymbol).toString();
    if (trailing.isEmpty()) {
        LabelDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem narrowed = option;
    narrowed.rect.setRight(trailingSymbolRect(option).left() - spacing);
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The background is painted over the full row first, since the label is confined to the
    // narrowed rectangle; otherwise a selection could stop short of the symbol. The symbol comes
    // last, on top.
    paintBackground(painter, background);
    LabelDelegate::paint(painter, narrowed, index);
    appSymbolIcon(trailing, symbolColor(background, index)).paint(painter, trailingSymbolRect(option));
}

QSize LibraryListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(LibraryRoles::section).toBool()) {
        const QFontMetrics metrics(sectionFont(option.font));
        // The width matches the inset used in painting. The text is bottom-aligned, so the 10
        // extra pixels fall above the title and set it off from the previous section.
        return { metrics.horizontalAdvance(index.data().toString()) + 2 * spacing, metrics.height() + 10 };
    }
    QSize size = LabelDelegate::sizeHint(option, index);
    if (!index.data(LibraryRoles::trailingSymbol).toString().isEmpty())
        size.rwidth() += iconSize + spacing;
    return size;
}

bool LibraryListDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return LabelDelegate::helpEvent(event, view, option, index);
    const QString help = index.data(Qt::ToolTipRole).toString();
    // The help text belongs to the symbol alone, so the pointer must be inside the rectangle where
    // it is painted.
    if (!help.isEmpty() && !index.data(LibraryRoles::trailingSymbol).toString().isEmpty()
        && trailingSymbolRect(option).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), help, view);
        return true;
    }
    // Anywhere else a tip still showing is hidden, and returning true marks the event as handled.
    QToolTip::hideText();
    event->ignore();
    return true;
}
