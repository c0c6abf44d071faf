#pragma once

#include <QStyledItemDelegate>

// The text fields of the film-process table. The "Process" field writes
// every change at once; "Process Name" writes when it is committed. A field
// being edited keeps what the user typed even when the row is refreshed
// under it (a name the catalogue ignored shows as stored once it closes).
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
