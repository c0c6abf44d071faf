/*
 * Paints a date followed by a square place for the pin, and answers size and tooltip requests from
 * the same geometry. pinRect() is the common base: painting, hit testing and the room left for the
 * text derive from it, and widthFor() adds up the same parts. A change to the margin, the spacing
 * or the pin's size has to keep these in agreement.
 */
#include "PhotoDateDelegate.h"

#include "AppSymbols.h"
#include "CutTextToolTip.h"
#include "PhotoTableModel.h"
#include "WidestDate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int margin = 4;

// Whole pixels, rounded up: a text is cut (elided) as soon as it is wider
// than its room by any fraction of one.
int textWidth(const QStyleOptionViewItem& option, const QString& text)
{
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(option.fontMetrics).horizontalAdvance(text)));
}

} // namespace

// The pin follows the text but never leaves the right margin because of it. In a cell at x 0, 100
// wide, with a line height of 16, the text may take 92 - 16 - 8 = 68. A text of 60 puts the pin at
// 4 + 60 + 8 = 72; one of 80 is held to 68 and puts it at 80, ending at 96. Without text the pin
// starts at the margin.
QRect PhotoDateDelegate::pinRect(const QStyleOptionViewItem& option, const QString& text)
{
    const int side = option.fontMetrics.height();
    const QRect content = option.rect.adjusted(margin, 0, -margin, 0);
    const int width = textWidth(option, text);
    // In a column narrower than the pin and its spacing the text gets no room, not a negative
    // width.
    const int maxTextWidth = qMax(0, content.width() - side - spacing);
    const int x = content.x() + (width > 0 ? qMin(width, maxTextWidth) + spacing : 0);
    return QRect(x, content.center().y() - side / 2, side, side);
}

void PhotoDateDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style draws the background and selection from this item; with its text left in, the date
    // would be drawn twice.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColor = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect pin = pinRect(item, text);
    // Worked back from the pin: with the pin at 72 the room is 72 - 8 - 4 = 60, just the text's
    // width. Without text the sum is negative, hence qMax.
    const QRect textRect(option.rect.x() + margin, option.rect.y(),
        qMax(0, pin.x() - spacing - option.rect.x() - margin), option.rect.height());

    // The painter is shared with the other cells, so the font and pen set here must not outlast
    // this one.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(textColor);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        item.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    if (index.data(PhotoTableModel::datePinnedRole).toBool())
        appSymbolIcon(QStringLiteral("pin"), textColor).paint(painter, pin);
    painter->restore();
}

int PhotoDateDelegate::widthFor(const QStyleOptionViewItem& option, const QString& text)
{
    // The reverse of pinRect(): a text of 60 with a line height of 16 needs 8 + 60 + 8 + 16 = 92,
    // and a cell that wide leaves exactly 60 for the text.
    return 2 * margin + textWidth(option, text) + spacing + option.fontMetrics.height();
}

int PhotoDateDelegate::widestWidth(const QStyleOptionViewItem& option)
{
    // Hundreds of dates are measured to find it, milliseconds that every
    // table made (each roll selected) would pay again for the same answer.
    static QHash<QString, QDateTime> widestOf;
    // The key holds what the widest date is taken to depend on: locale, time zone, font and
    // resolution. Anything else that comes to affect the text or its measure belongs here too, or
    // an outdated date is returned.
    const QString key = QLocale().name() + u'|' + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + u'|'
        + option.font.key() + u'|' + QString::number(option.fontMetrics.fontDpi());
    auto found = widestOf.constFind(key);
    if (found == widestOf.cend()) {
        const QFontMetricsF metrics(option.fontMetrics);
        // The date is kept, not its width, so the text is formatted and measured again on each
        // call.
        found = widestOf.insert(key, WidestDate::find([&metrics](const QDateTime& date) {
            return metrics.horizontalAdvance(PhotoTableModel::dateText(date));
        }));
    }
    return widthFor(option, PhotoTableModel::dateText(*found));
}

QSize PhotoDateDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The height is at least one line of text, and more if the option's rectangle is taller.
    return { widthFor(item, item.text), qMax(item.fontMetrics.height(), option.rect.height()) };
}

bool PhotoDateDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The text and font are filled in as for painting, so the pin is tested where it was drawn.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString help = index.data(Qt::ToolTipRole).toString();
    const QRect pin = pinRect(item, item.text);
    // With no help text, the pin's place falls through to the tip for a cut date.
    if (!help.isEmpty() && pin.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), help, view);
        return true;
    }
    // Elsewhere the cell tells its whole date when the column cuts it.
    showCutTextToolTip(event, view, item.fontMetrics, item.text, pin.x() - spacing - option.rect.x() - margin);
    // The base class is not called for tooltips, as it would show the pin's help over the whole
    // cell.
    return true;
}
