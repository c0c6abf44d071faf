#pragma once

#include <QStyledItemDelegate>

// The text fields of the film-process table. Each writes when the editing
// ends (Return, Tab, the focus leaving), never per keystroke: a name typed
// on the way to another one ("E-" on the way to "E-6") is never stored. A
// field being edited keeps what the user typed even when the row is
// refreshed under it (a name the catalogue refused shows as stored once it
// closes).
class FilmProcessDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
