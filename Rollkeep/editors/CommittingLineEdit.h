#pragma once

#include <QLineEdit>

#include <optional>

// A text field that commits what it shows: on Return, always, and on losing
// the keyboard focus after the user edited its text into another text than
// the one shown, or typed it anew over the whole of it (selected and typed
// over, or emptied). Retyping the text shown is a change: where the field
// stands for several records that differ, it gives them all that value. The
// receiver compares the committed text with its records as values, so a
// text in other digits ("5.6" for "f/5.6") changes only records that do not
// hold that value. Focus merely passing through, or an edit that ends on the
// text shown without replacing it (a digit typed and taken back), commits
// nothing, so a value shown but never changed is never written back.
// Programmatic text changes do not count as edits. No validator: Return
// always reaches it.
//
// Escape takes an edit back: the text shown before it returns and nothing is
// committed, then or when the focus leaves. Without an edit Escape is left
// to the window, which may close (a viewer, a dialog).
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
    // Refuses the text committed, which is no value for the field (named by
    // its accessible name): shows the text shown before again and says why
    // where the user sees it, until the next edit.
    void refuse();

Q_SIGNALS:
    // The user committed the text; the receiver reads text() and shows the
    // outcome with showText(), or refuses it.
    void commitRequested();
    // Escape took the edit back, or the focus left on the text shown; the
    // text shown before is back. A receiver whose value changed meanwhile
    // shows it now.
    void editCancelled();
    // A committed text was refused; `message` says so in words for the user.
    void textRefused(const QString& message);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void returnPressedInField();
    // Whether the key replaces the whole text: typed or deleted over a
    // selection of all of it.
    bool replacesWholeText(const QKeyEvent& key) const;

    bool m_edited = false;
    // The edit replaced the whole text shown at least once.
    bool m_retyped = false;
    QString m_shownText;
    // The tooltip the field had before a refusal took its place.
    std::optional<QString> m_toolTipBeforeRefusal;
};
