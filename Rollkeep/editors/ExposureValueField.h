#pragma once

#include "ExposureBinding.h"

#include <QString>
#include <QWidget>

#include <optional>

class CommittingLineEdit;
class LabelledView;

// The frame of the exposure value fields (aperture, focal length, shutter
// speed, exposure compensation): one text field with the field's title
// centred beneath it, showing the bound value in the field's format.
//
// Typing only changes the text. A commit (Return, or leaving the field after
// an edit) parses the text: a value becomes the field's value and is written
// through the binding to every record that does not hold it already; an
// empty text clears an optional value; text that does not parse, and an
// empty text where the value cannot be absent, are refused: the field shows
// the value again and says why. A
// record holds the value when the field shows its stored value as that
// value: a stored 2.8284, shown as f/2.8, holds a typed 2.8 and keeps its
// own digits. Focus passing through the field writes nothing.
class ExposureValueField : public QWidget
{
    Q_OBJECT

public:
    // What an empty text does: clears an optional value, or is refused.
    enum class EmptyText { clears, refused };

    // The value being edited: the bound value when the field was made, then
    // the value the user committed last.
    std::optional<double> localValue() const { return m_localValue; }
    CommittingLineEdit* textField() const { return m_textField; }
    LabelledView* labelledView() const { return m_labelled; }

    // Takes the bound value again (the bound record changed elsewhere) and
    // shows it, unless the user is editing the text.
    void reload();
    // Binds the field to the same value as stored again, then reloads.
    void setValueBinding(ExposureBinding value);

protected:
    ExposureValueField(const QString& title, ExposureBinding value, EmptyText emptyText, QWidget* parent);

    // The value as text in the field's format (a present value).
    virtual QString formatValue(double value) const = 0;
    // The typed text (not empty) as a value; nothing when it does not parse.
    virtual std::optional<double> parseText(const QString& text) const = 0;

    // Shows the value again in the current format; the subclass calls it
    // once constructed and whenever its format changes. A text the user is
    // editing is left alone.
    void showValue();
    void setPrompt(const QString& prompt);
    // Only the text field, never the title.
    void setTextFieldEnabled(bool enabled);

    void changeEvent(QEvent* event) override;

private:
    // The value a text gives (none for an empty text that clears); nothing
    // when it gives none (text that does not parse, or an empty text that
    // is refused).
    std::optional<std::optional<double>> valueOfText(const QString& text) const;
    // Whether a stored value is shown as `value`, so that it holds it.
    bool showsAs(const std::optional<double>& stored, const std::optional<double>& value) const;
    void commit();

    ExposureBinding m_value;
    std::optional<double> m_localValue;
    EmptyText m_emptyText;
    CommittingLineEdit* m_textField;
    LabelledView* m_labelled;
};
