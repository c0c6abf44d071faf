#pragma once

#include "LabelDelegate.h"

// Draws the roll list: a section row as a small dimmed heading, a roll row
// as its label (FilmRollListModel's roles): the folder or box symbol in a
// fixed box, or the writer's progress in its place while the roll is being
// written, then the name; a roll whose folder is away, dimmed. A
// collection's name is edited in place in a
// field titled "Name"; Escape leaves the field and keeps the stored name.
class FilmRollDelegate : public LabelDelegate
{
    Q_OBJECT

public:
    explicit FilmRollDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    static QRect titleRect(const QStyleOptionViewItem& option);
};
