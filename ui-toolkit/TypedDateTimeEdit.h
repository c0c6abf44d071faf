#pragma once

#include <QDateTimeEdit>

#include <optional>

// A date and time field that also takes a date typed whole. Its sections
// work as in any date field (a digit into the selected section, the arrow
// keys step it); but typing over the whole text (Ctrl+A, then a date) goes
// into the field as typed, and Return, Tab or a click elsewhere reads it in
// the format the field shows. A text that reads as no date is refused where
// the user can see it: the field shows its date again and says why, and no
// other date is stored in its place. Escape takes the typing back.
class TypedDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit TypedDateTimeEdit(QWidget* parent = nullptr);

    // Whether a whole date is being typed (not read yet).
    bool isTypingWhole() const { return m_typingWhole; }
    // The date and time `text` gives in this field's display format and
    // locale; nothing for a text that is no date (or a year of fewer than
    // four digits, which would be read as a year of antiquity).
    std::optional<QDateTime> readWhole(const QString& text) const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

Q_SIGNALS:
    // A typed text was refused; `message` says so in words for the user.
    void textRefused(const QString& message);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool startsWholeTyping(const QKeyEvent& event) const;
    bool wholeTextSelected() const;
    void typeIntoText(QEvent* event);
    // Reads what was typed: the date it gives, or a refusal.
    void finishWholeTyping();
    void cancelWholeTyping();

    bool m_typingWhole = false;
};
