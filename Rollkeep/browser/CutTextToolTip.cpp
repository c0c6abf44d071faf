#include "CutTextToolTip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

void showCutTextToolTip(QHelpEvent* event, QAbstractItemView* view, const QFontMetrics& metrics,
                        const QString& text, int room)
{
    // By the text's exact width, as the cell cuts it.
    if (text.isEmpty() || QFontMetricsF(metrics).horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        return;
    }
    // A file name holding markup is shown as typed.
    const QString tip = Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
    QToolTip::showText(event->globalPos(), tip, view);
}

bool CutTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // The style keeps a margin on each side of the text inside that rectangle.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    showCutTextToolTip(event, view, item.fontMetrics, item.text, textRect.width() - 2 * textMargin);
    return true;
}
