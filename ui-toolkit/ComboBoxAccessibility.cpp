/*
 * Supplies combo boxes with an accessible interface in place of Qt's own. install() registers
 * namedComboBox() as a factory, which Qt calls when an object needs an interface; a null answer
 * leaves the object to the other factories. The interface reads the live box at each query and
 * keeps no copy of its state.
 */
#include "ComboBoxAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // Its accessible name, else the text of the label it is the buddy of.
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? value() : name;
        }
        if (t == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(t);
    }

    // The list of choices, then the text of an editable box.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    // The indices must agree with childCount(): 0 is the list's view, 1 the line edit, which
    // exists only while the box is editable.
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            // Comparing pointers works because Qt caches interfaces and returns the same one for
            // the same object.
            if (this->child(index) == child)
                return index;
        }
        return -1;
    }

    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }

    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        // Both action names toggle the list, so a second call closes what the first opened.
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    // The typed text of an editable box need not be one of its choices.
    QString value() const { return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText(); }
};

QAccessibleInterface* namedComboBox(const QString&, QObject* object)
{
    // The cast accepts subclasses of QComboBox too, so the class name passed in is not needed.
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new NamedComboBox(box);
    return nullptr;
}

} // namespace

namespace ComboBoxAccessibility {

void install()
{
    // Removed first, so that it is installed once and stays the one asked
    // before Qt's own.
    QAccessible::removeFactory(namedComboBox);
    QAccessible::installFactory(namedComboBox);
}

} // namespace ComboBoxAccessibility
