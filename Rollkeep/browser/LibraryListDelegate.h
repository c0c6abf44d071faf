#pragma once

#include "LabelDelegate.h"

// Draws the rows of the camera, lens and film stock lists: a section header
// (LibraryRoles::section) as its title alone, small, bold and dimmed; any
// other row as its label, with the row's trailing symbol
// (LibraryRoles::trailingSymbol) at its end, whose help text is the row's
// tool tip.
class LibraryListDelegate : public LabelDelegate
{
    Q_OBJECT

public:
    using LabelDelegate::LabelDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the trailing symbol of a row is drawn.
    static QRect trailingSymbolRect(const QStyleOptionViewItem& option);
    static QFont sectionFont(const QFont& base);
};
