#pragma once

#include <QStyledItemDelegate>

class QHelpEvent;

// Shows the whole text of a table cell as its tooltip when the cell is too
// narrow for it, and hides any tooltip when the text fits. `room` is the
// width the cell draws its text in.
void showCutTextToolTip(QHelpEvent* event, QAbstractItemView* view, const QFontMetrics& metrics,
                        const QString& text, int room);

// The delegate of the photo table's text cells: drawn as usual, with the
// whole text in the tooltip of a cell that cuts it.
class CutTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
