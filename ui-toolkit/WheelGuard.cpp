#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace {

const QString filterName = QStringLiteral("wheelGuard");

class WheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        // Taken here and ignored: the application then offers the wheel to
        // the parents, as it does with any wheel a widget leaves alone.
        if (event->type() == QEvent::Wheel && !control->hasFocus()) {
            event->ignore();
            return true;
        }
        // The control with the focus takes the wheel and the arrow keys, so
        // the user must see which one it is. The style draws a combo box's
        // focus only after the keyboard moved the focus in its window (a
        // click leaves it undrawn); the window is marked as if it had.
        if (event->type() == QEvent::FocusIn)
            control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

bool isValueControl(QWidget* widget)
{
    return qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

} // namespace

void WheelGuard::guard(QWidget* control)
{
    if (control->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    control->setFocusPolicy(Qt::StrongFocus);
    auto* filter = new WheelFilter(control);
    filter->setObjectName(filterName);
    control->installEventFilter(filter);
}

void WheelGuard::guardValueControls(QWidget* root)
{
    if (isValueControl(root))
        guard(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (isValueControl(child))
            guard(child);
    }
}
