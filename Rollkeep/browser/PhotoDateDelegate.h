#pragma once

#include <QStyledItemDelegate>

// Draws the photo table's date cell: the capture date's text, then the pin
// symbol, which shows that the date was set by hand. The pin always keeps
// its place; for a photo whose date follows its roll it is fully transparent.
// Its help text (the cell's tool tip) appears over the visible pin only;
// elsewhere a date the column cuts shows whole in the tooltip.
class PhotoDateDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The width a cell needs to show `text` whole, with the pin.
    static int widthFor(const QStyleOptionViewItem& option, const QString& text);
    // The width a cell needs to show every date whole, in the current
    // locale's format and the option's font.
    static int widestWidth(const QStyleOptionViewItem& option);
    // Where the pin is drawn in a cell of that text.
    static QRect pinRect(const QStyleOptionViewItem& option, const QString& text);
};
