#pragma once

#include <QStyledItemDelegate>

// Draws a library row as a label: the row's symbol (LabelRoles::symbol,
// tinted with LabelRoles::tintName or drawn in the text colour), its title
// (Qt::DisplayRole) and, at the trailing end, its badge (LabelRoles::badge)
// small and dimmed. Rows without a symbol fall back to the decoration.
class LabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;

    explicit LabelDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The tint a row's symbol is drawn in, for the palette and selection.
    static QColor symbolColor(const QStyleOptionViewItem& option, const QModelIndex& index);
    // The badge's font: the view's font, smaller.
    static QFont badgeFont(const QFont& base);

protected:
    // Draws the row's background and selection, without text or icon.
    static void paintBackground(QPainter* painter, const QStyleOptionViewItem& option);
    // Draws `badge` right-aligned in `rect`; returns the width it took.
    static int paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                          const QString& badge);
    static void paintTitle(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                           const QString& title);
};
