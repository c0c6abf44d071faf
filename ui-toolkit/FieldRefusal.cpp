/*
 * Stores the message as the tooltip, announces the changed description, then queues the popup.
 */
#include "FieldRefusal.h"

#include <QAccessible>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace FieldRefusal {

void show(QWidget* field, const QString& message)
{
    field->setToolTip(message);
    QAccessibleEvent described(field, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    // With the field as context, the call is dropped if the field is deleted first; a newer
    // tooltip also cancels it.
    QTimer::singleShot(0, field, [field, message] {
        if (field->isVisible() && field->toolTip() == message)
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message, field);
    });
}

} // namespace FieldRefusal
