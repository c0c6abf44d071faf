#pragma once

#include "Binding.h"

#include <QWidget>

#include <optional>

class CommittingLineEdit;
class QComboBox;
class QToolButton;

// "Date Advance": the seconds between two frames of a roll, shown as a
// number with a unit ("2" "Hours") in a text field, a stepper and a unit
// picker. The number and the unit are chosen once from the stored seconds
// and then kept while the picker lives (the host keeps one picker per roll);
// every change of either by the user writes the number times the unit's
// seconds through the binding, or no value for an empty number. Showing the
// picker writes nothing.
class TimeIntervalPicker : public QWidget
{
    Q_OBJECT

public:
    // The unit; its raw value is its length in seconds.
    enum class Interval { seconds, minutes, hours, days };

    static double rawValue(Interval interval);
    // Exactly 1, 60, 3600 or 86400.
    static std::optional<Interval> intervalFromRawValue(double seconds);
    static QList<Interval> allIntervals();
    // "Second" when the number is exactly 1, else "Seconds" (also for none).
    static QString text(Interval interval, std::optional<double> number);
    // The largest unit not above the seconds: hours for none; days for a
    // day or more, a negative value and a value that is not a number.
    static Interval initialInterval(std::optional<double> seconds);

    explicit TimeIntervalPicker(Binding<std::optional<double>> dateAdvance, QWidget* parent = nullptr);

    // The same roll's new binding after its write came back: the number and
    // the unit shown stay as they are.
    void setDateAdvance(Binding<std::optional<double>> dateAdvance);

    std::optional<double> value() const { return m_value; }
    Interval interval() const { return m_interval; }

    CommittingLineEdit* textField() const { return m_textField; }
    QToolButton* incrementButton() const { return m_increment; }
    QToolButton* decrementButton() const { return m_decrement; }
    QComboBox* unitPicker() const { return m_unitPicker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The number of a text (none for an empty text); nothing when it does
    // not parse.
    static std::optional<std::optional<double>> valueOfText(const QString& text);
    // The number typed in place of the one shown; nothing when the text
    // does not parse or gives the number shown.
    std::optional<std::optional<double>> typedValue() const;
    void commitText();
    // The stepper and the arrow keys: one up or down from the number typed,
    // else from the number shown; down from no number does nothing.
    void step(int by);
    void unitChosen(int row);
    void setValue(std::optional<double> value);
    void showValue();
    void writeBack();

    Binding<std::optional<double>> m_dateAdvance;
    std::optional<double> m_value;
    Interval m_interval;
    CommittingLineEdit* m_textField;
    QToolButton* m_increment;
    QToolButton* m_decrement;
    QComboBox* m_unitPicker;
};
