/*
 * Paints one list row in layers and measures it with the same spacing. paint() fills a style
 * option from the index, has the style draw background and selection, then places icon, badge and
 * title in a rectangle that shrinks after each step. The badge is placed before the title, so the
 * title is what gets cut when space is short. Colours come from the option's palette and state, so
 * selected, disabled and inactive rows follow the view.
 */
#include "LabelDelegate.h"

#include "AppSymbols.h"
#include "ForegroundStyle.h"
#include "LabelRoles.h"
#include "NamedColors.h"
#include "ViewSupport.h"

#include <QApplication>
#include <QPainter>

namespace {

bool isSelected(const QStyleOptionViewItem& option)
{
    return option.state.testFlag(QStyle::State_Selected);
}

// Disabled wins over active: the enabled flag is tested first, so a disabled row in the active
// window still gets the Disabled colours.
QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& option)
{
    if (!option.state.testFlag(QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

QColor textColor(const QStyleOptionViewItem& option)
{
    return option.palette.color(colorGroup(option), isSelected(option) ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace

LabelDelegate::LabelDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// An empty tint name and a name namedColor() does not know both end in the row's text colour.
QColor LabelDelegate::symbolColor(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A selected row draws everything in the highlight's text colour: a film
    // colour on the selection colour may be unreadable.
    if (!isSelected(option)) {
        const QString name = index.data(LabelRoles::tintName).toString();
        if (!name.isEmpty())
            if (const std::optional<QColor> tint = namedColor(name, option.palette))
                return *tint;
    }
    return textColor(option);
}

// paintBadge() and sizeHint() both take the font from here, so the measured badge width matches
// the drawn one.
QFont LabelDelegate::badgeFont(const QFont& base)
{
    return captionFont(base);
}

void LabelDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.icon = QIcon();
    // Without clearing these the style would paint its own text and icon under the ones paint()
    // adds.
    background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
}

int LabelDelegate::paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                              const QString& badge)
{
    // Zero tells paint() that no room was taken, so the title keeps the full width.
    if (badge.isEmpty())
        return 0;
    const QFont font = badgeFont(option.font);
    const int width = QFontMetrics(font).horizontalAdvance(badge);
    QColor color = textColor(option);
    if (!isSelected(option))
        color = foregroundColor(option.palette, ForegroundLevel::secondary);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter, badge);
    painter->restore();
    return width;
}

void LabelDelegate::paintTitle(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                               const QString& title)
{
    painter->save();
    painter->setFont(option.font);
    painter->setPen(textColor(option));
    const QString elided = QFontMetrics(option.font).elidedText(title, Qt::ElideRight, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}

void LabelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    paintBackground(painter, opt);

    QRect rect = opt.rect.adjusted(spacing, 0, -spacing, 0);
    const QRect iconRect(rect.left(), rect.top() + (rect.height() - iconSize) / 2, iconSize, iconSize);
    const QString symbol = index.data(LabelRoles::symbol).toString();
    const QIcon icon = symbol.isEmpty() ? opt.icon : appSymbolIcon(symbol, symbolColor(opt, index));
    if (!icon.isNull())
        icon.paint(painter, iconRect);
    // QRect::right() is the last pixel inside, hence the + 1. A row 200 wide from x = 0 has its
    // icon at 6 to 21 and its text from 28; a badge 20 wide then moves the right edge from 193 to
    // 167.
    rect.setLeft(iconRect.right() + 1 + spacing);

    const int badgeWidth = paintBadge(painter, opt, rect, index.data(LabelRoles::badge).toString());
    if (badgeWidth > 0)
        rect.setRight(rect.right() - badgeWidth - spacing);
    paintTitle(painter, opt, rect, index.data(Qt::DisplayRole).toString());
}

QSize LabelDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QFontMetrics metrics(opt.font);
    const QString badge = index.data(LabelRoles::badge).toString();
    // Mirrors the steps of paint(): a title of 100 and a badge of 30 give 6 + 16 + 6 + 100 + 6 =
    // 134, plus 36 = 170, which leaves the title exactly its 100.
    int width = spacing + iconSize + spacing + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString())
        + spacing;
    if (!badge.isEmpty())
        width += QFontMetrics(badgeFont(opt.font)).horizontalAdvance(badge) + spacing;
    return {width, qMax(metrics.height(), iconSize) + 8};
}
