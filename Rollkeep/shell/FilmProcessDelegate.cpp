/*
 * Supplies the line editors for the film-process table, fills each one once and passes its text to
 * the model when it is committed. The casts to QLineEdit rely on createEditor() making nothing
 * else.
 */
#include "FilmProcessDelegate.h"

#include "FilmProcessTableModel.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

const char* const filledProperty = "filmProcessFilled";

} // namespace

QWidget* FilmProcessDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    if (index.column() == FilmProcessTableModel::process) {
        field->setPlaceholderText(u"Process"_s);
        field->setAccessibleName(u"Process"_s);
    } else {
        field->setAccessibleName(u"Process Name"_s);
    }
    return field;
}

void FilmProcessDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view calls this again when the row's data changes. The mark on the editor lets the first
    // call through and stops later ones from overwriting typed text.
    if (editor->property(filledProperty).toBool())
        return;
    editor->setProperty(filledProperty, true);
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void FilmProcessDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}
