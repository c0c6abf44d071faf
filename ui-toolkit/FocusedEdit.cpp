#include "FocusedEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

void FocusedEdit::commit()
{
    QWidget* focus = QApplication::focusWidget();
    if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QAbstractSpinBox*>(focus))
        return;
    QPointer<QWidget> field = focus;
    // The same focus-out a click elsewhere sends (with any text an input
    // method is composing committed first), so the field does exactly what
    // it does then.
    field->clearFocus();
    if (!field || field->window()->focusWidget())
        return;
    // Back where the user was typing. A field the commit closed (an item
    // view's editor, hidden now and deleted later) leaves the focus to the
    // control around it.
    for (QWidget* next = field; next; next = next->parentWidget()) {
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::ClickFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
