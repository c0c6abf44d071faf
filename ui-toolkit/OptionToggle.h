#pragma once

#include "Binding.h"

#include <QCheckBox>
#include <QIcon>

// The Bool binding of one member of an option set (QFlags): reads whether
// the caller's set holds all of `element`, and on every write reads the set,
// inserts or removes `element` and writes the whole set back.
template <typename Set, typename Element>
Binding<bool> optionBinding(Element element, Binding<Set> set)
{
    const Set member(element);
    return Binding<bool>(
        [set, member] { return (set.get() & member) == member; },
        [set, member](const bool& on) {
            Set value = set.get();
            if (on)
                value |= member;
            else
                value &= ~member;
            set.set(value);
        });
}

// A check box switching one member of an option set on and off.
class OptionToggle : public QCheckBox {
    Q_OBJECT

public:
    OptionToggle(Binding<bool> binding, const QString& title, const QIcon& icon = {}, QWidget* parent = nullptr);

    // A toggle whose label is any widget, placed to its right; a click on
    // the label switches the toggle as a click on its text would.
    OptionToggle(Binding<bool> binding, QWidget* label, QWidget* parent = nullptr);

    // Shows the bound value again after the set changed elsewhere.
    void refresh();
    QWidget* labelWidget() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind();

    Binding<bool> m_binding;
    QWidget* m_label = nullptr;
};

// A toggle titled with the translation of `titleKey`, optionally with an
// icon (a theme or resource image), for `element` of the set bound by `of`.
template <typename Set, typename Element>
OptionToggle* optionToggle(const QString& titleKey, Element element, Binding<Set> of, const QIcon& icon = {},
                           QWidget* parent = nullptr)
{
    return new OptionToggle(optionBinding(element, std::move(of)), titleKey, icon, parent);
}

// The same with any widget as its label.
template <typename Set, typename Element>
OptionToggle* optionToggle(QWidget* label, Element element, Binding<Set> of, QWidget* parent = nullptr)
{
    return new OptionToggle(optionBinding(element, std::move(of)), label, parent);
}
