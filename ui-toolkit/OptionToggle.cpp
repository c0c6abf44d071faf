/*
 * Keeps a check box and a bound bool in step. Both constructors end in bind(), which loads the
 * value and then connects toggled, so later switches are written through the binding. A change
 * made elsewhere appears only once refresh() is called.
 */
#include "OptionToggle.h"

#include "ViewSupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

OptionToggle::OptionToggle(Binding<bool> binding, const QString& title, const QIcon& icon, QWidget* parent)
    : QCheckBox(localized(title), parent), m_binding(std::move(binding))
{
    if (!icon.isNull())
        setIcon(icon);
    bind();
}

OptionToggle::OptionToggle(Binding<bool> binding, QWidget* label, QWidget* parent)
    : QCheckBox(parent), m_binding(std::move(binding)), m_label(label)
{
    // The label lives inside the check box, after its indicator, so that the
    // two are laid out, shown and enabled as one control.
    auto* row = new QHBoxLayout(this);
    // The left margin covers the indicator and its gap, so the label starts clear of the box: 16
    // and 6 pixels would give 22.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
                        + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    row->setContentsMargins(indicator, 0, 0, 0);
    row->addWidget(label);
    label->installEventFilter(this);
    bind();
}

void OptionToggle::bind()
{
    refresh();
    connect(this, &QCheckBox::toggled, this, [this](bool on) { m_binding.set(on); });
}

QSize OptionToggle::sizeHint() const
{
    // The check box's own hint does not count the label in the layout, so the larger of the two is
    // taken for width and height separately.
    const QSize own = QCheckBox::sizeHint();
    return m_label ? own.expandedTo(layout()->totalSizeHint()) : own;
}

QSize OptionToggle::minimumSizeHint() const
{
    const QSize own = QCheckBox::minimumSizeHint();
    return m_label ? own.expandedTo(layout()->totalMinimumSize()) : own;
}

void OptionToggle::refresh()
{
    // Without the blocker, setChecked() could emit toggled and write the value just read back into
    // the binding.
    const QSignalBlocker blocker(this);
    setChecked(m_binding.get());
}

bool OptionToggle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease && isEnabled()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // click() flips the state and emits the usual signals, which carries the change to the
        // binding; the release is then consumed.
        click();
        return true;
    }
    return QCheckBox::eventFilter(watched, event);
}
