#include "OptionToggle.h"

#include "ViewSupport.h"

#include <QSignalBlocker>

OptionToggle::OptionToggle(Binding<bool> binding, const QString& title, const QIcon& icon, QWidget* parent)
    : QCheckBox(localized(title), parent), m_binding(std::move(binding))
{
    if (!icon.isNull())
        setIcon(icon);
    refresh();
    connect(this, &QCheckBox::toggled, this, [this](bool on) { m_binding.set(on); });
}

void OptionToggle::refresh()
{
    const QSignalBlocker blocker(this);
    setChecked(m_binding.get());
}
