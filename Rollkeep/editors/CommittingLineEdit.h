#pragma once

#include <QLineEdit>

// A text field that commits what it shows: on Return, always, and on losing
// the keyboard focus after the user edited its text (typed, pasted, deleted,
// even back to the text shown). Focus merely passing through commits
// nothing, so a value shown but never touched is never written back.
// Programmatic text changes do not count as edits. No validator: Return
// always reaches it.
class CommittingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CommittingLineEdit(QWidget* parent = nullptr);

    // Whether the user edited the text since it was last shown or committed.
    bool isEdited() const { return m_edited; }
    // Shows `text` as the field's own value (not an edit).
    void showText(const QString& text);
    // The text last shown by showText(): what the user saw before editing.
    const QString& shownText() const { return m_shownText; }

Q_SIGNALS:
    // The user committed the text; the receiver reads text() and shows the
    // outcome with showText().
    void commitRequested();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void returnPressedInField();

    bool m_edited = false;
    QString m_shownText;
};
