/*
 * Edits a length of time as a number times a unit. The constructor reads the binding once, picks
 * m_interval and divides by its length to get m_value; from then on these two are the state, and
 * the text field and the combo box only show them. New numbers, typed or stepped, go through
 * setValue(), which shows and then writes, while a unit choice goes straight to writeBack(). Typed
 * text is first sorted by valueOfText() and typedValue() into empty, unreadable, unchanged and
 * new.
 */
#include "TimeIntervalPicker.h"

#include "CommittingLineEdit.h"
#include "ExifNumberFormat.h"
#include "LabelledView.h"
#include "LocalizedNumberText.h"
#include "WheelGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The button has no parent until a layout takes it in. Focus by Tab only means that a mouse click
// leaves the focus in the text field, so a number being typed is still there to step from. Held
// down, the button repeats its click, each one a step of its own.
QToolButton* stepButton(Qt::ArrowType arrow, const QString& name)
{
    auto* button = new QToolButton;
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

double TimeIntervalPicker::rawValue(Interval interval)
{
    switch (interval) {
    case Interval::seconds:
        return 1;
    case Interval::minutes:
        return 60;
    case Interval::hours:
        return 3600;
    case Interval::days:
        return 86400;
    }
    return 1;
}

std::optional<TimeIntervalPicker::Interval> TimeIntervalPicker::intervalFromRawValue(double seconds)
{
    for (Interval interval : allIntervals()) {
        if (rawValue(interval) == seconds)
            return interval;
    }
    return std::nullopt;
}

QList<TimeIntervalPicker::Interval> TimeIntervalPicker::allIntervals()
{
    return { Interval::seconds, Interval::minutes, Interval::hours, Interval::days };
}

QString TimeIntervalPicker::text(Interval interval, std::optional<double> number)
{
    const bool one = number && *number == 1;
    switch (interval) {
    case Interval::seconds:
        return one ? tr("Second") : tr("Seconds");
    case Interval::minutes:
        return one ? tr("Minute") : tr("Minutes");
    case Interval::hours:
        return one ? tr("Hour") : tr("Hours");
    case Interval::days:
        return one ? tr("Day") : tr("Days");
    }
    return QString();
}

// Each range includes its lower end and excludes its upper one: 59.5 gives seconds, 60 minutes,
// 5400 hours (shown as 1.5). Comparisons with NaN are false, so it falls through to the last line.
TimeIntervalPicker::Interval TimeIntervalPicker::initialInterval(std::optional<double> seconds)
{
    if (!seconds)
        return Interval::hours;
    const double s = *seconds;
    if (s >= 0 && s < 60)
        return Interval::seconds;
    if (s >= 60 && s < 3600)
        return Interval::minutes;
    if (s >= 3600 && s < 86400)
        return Interval::hours;
    return Interval::days;
}

TimeIntervalPicker::TimeIntervalPicker(Binding<std::optional<double>> dateAdvance, QWidget* parent)
    : QWidget(parent)
    , m_dateAdvance(std::move(dateAdvance))
    , m_textField(new CommittingLineEdit)
    , m_increment(stepButton(Qt::UpArrow, tr("Increment")))
    , m_decrement(stepButton(Qt::DownArrow, tr("Decrement")))
    , m_unitPicker(new QComboBox)
{
    const std::optional<double> stored = m_dateAdvance.get();
    m_interval = initialInterval(stored);
    m_value = stored.value_or(0) / rawValue(m_interval);

    m_textField->setAccessibleName(tr("Date Advance"));
    m_textField->installEventFilter(this);
    m_unitPicker->setAccessibleName(tr("Interval unit"));
    WheelGuard::guard(m_unitPicker);
    // A unit's row is its place in allIntervals(), which unitChosen() and showValue() rely on. The
    // texts stay empty until showValue() fills them in, as they depend on the number.
    for (Interval interval : allIntervals())
        m_unitPicker->addItem(QString(), rawValue(interval));

    // Two small arrows stacked to the height of the text field.
    const int half = m_textField->sizeHint().height() / 2;
    for (QToolButton* button : { m_increment, m_decrement })
        button->setFixedSize(half + 4, half);
    auto* stepper = new QWidget;
    auto* stepperLayout = new QVBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(0);
    stepperLayout->addWidget(m_increment);
    stepperLayout->addWidget(m_decrement);

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_textField, 1);
    rowLayout->addWidget(stepper);
    rowLayout->addWidget(m_unitPicker);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LabelledView(row, QStringLiteral("Date Advance"), Qt::AlignHCenter, false));
    setFocusProxy(m_textField);

    connect(m_textField, &CommittingLineEdit::commitRequested, this, &TimeIntervalPicker::commitText);
    connect(m_increment, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_decrement, &QToolButton::clicked, this, [this] { step(-1); });
    // activated() comes only from a choice by the user, so the setCurrentIndex() in showValue()
    // does not arrive here as a change of unit.
    connect(m_unitPicker, &QComboBox::activated, this, &TimeIntervalPicker::unitChosen);
    showValue();
}

void TimeIntervalPicker::setDateAdvance(Binding<std::optional<double>> dateAdvance)
{
    m_dateAdvance = std::move(dateAdvance);
}

// The outer optional says whether the text could be read, the inner one whether it holds a number:
// blank text gives a result holding no number, "abc" gives no result. Infinity and NaN count as
// unreadable.
std::optional<std::optional<double>> TimeIntervalPicker::valueOfText(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::optional<double>();
    const std::optional<double> number = ExifNumberFormat::parseCoded(LocalizedNumberText::toCodedForm(text));
    if (number && std::isfinite(*number))
        return number;
    return std::nullopt;
}

std::optional<std::optional<double>> TimeIntervalPicker::typedValue() const
{
    const auto typed = valueOfText(m_textField->text());
    // The number shown, typed again, is no new number: the one behind it
    // may have more digits than the field shows.
    if (typed == valueOfText(m_textField->shownText()))
        return std::nullopt;
    return typed;
}

void TimeIntervalPicker::commitText()
{
    // Unreadable text must be sorted out first, since typedValue() returns nullopt for it as well
    // as for an unchanged number. An unchanged number is only shown afresh, without a write.
    if (!valueOfText(m_textField->text())) {
        m_textField->refuse();
        return;
    }
    if (const auto typed = typedValue())
        setValue(*typed);
    else
        showValue();
}

void TimeIntervalPicker::step(int by)
{
    // A number being typed is stepped from, in one write.
    std::optional<double> from = m_value;
    // An emptied field gives a result without a number, which replaces m_value: up then sets 1 and
    // down does nothing. Unreadable text leaves m_value as the start.
    if (const auto typed = m_textField->isEdited() ? typedValue() : std::nullopt)
        from = *typed;
    if (from)
        setValue(*from + by);
    else if (by > 0)
        setValue(by);
}

void TimeIntervalPicker::unitChosen(int row)
{
    // A row outside the list, such as -1, falls back to the current unit and so changes nothing.
    // The number is kept: 2 minutes become 2 hours, 120 s turn into 7200 s. The unit texts depend
    // on the number alone and need no refresh.
    const Interval chosen = allIntervals().value(row, m_interval);
    if (chosen == m_interval)
        return;
    m_interval = chosen;
    writeBack();
}

void TimeIntervalPicker::setValue(std::optional<double> value)
{
    m_value = value;
    showValue();
    writeBack();
}

void TimeIntervalPicker::showValue()
{
    m_textField->showText(m_value ? ExifNumberFormat::display(*m_value, ExifNumberFormat::Grouping::none) : QString());
    const QSignalBlocker blocker(m_unitPicker);
    const QList<Interval> intervals = allIntervals();
    for (int row = 0; row < intervals.size(); ++row)
        m_unitPicker->setItemText(row, text(intervals[row], m_value));
    m_unitPicker->setCurrentIndex(int(intervals.indexOf(m_interval)));
}

void TimeIntervalPicker::writeBack()
{
    m_dateAdvance.set(m_value ? std::optional<double>(*m_value * rawValue(m_interval)) : std::nullopt);
}

bool TimeIntervalPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys step the number, as the stepper's buttons do.
    if (watched == m_textField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // The key stops here and does not reach the line edit as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimeIntervalPicker::changeEvent(QEvent* event)
{
    // Text still being typed would be lost if the number were shown again in the new locale's
    // form.
    if (event->type() == QEvent::LocaleChange && !m_textField->isEdited())
        showValue();
    QWidget::changeEvent(event);
}
