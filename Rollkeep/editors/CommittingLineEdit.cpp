#include "CommittingLineEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

CommittingLineEdit::CommittingLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(this, &QLineEdit::returnPressed, this, &CommittingLineEdit::returnPressedInField);
}

void CommittingLineEdit::showText(const QString& text)
{
    m_edited = false;
    m_shownText = text;
    if (text != this->text())
        setText(text);
}

void CommittingLineEdit::returnPressedInField()
{
    m_edited = false;
    Q_EMIT commitRequested();
}

namespace {

bool isPlainEscape(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

bool CommittingLineEdit::event(QEvent* event)
{
    // Escape during an edit is the field's, before any shortcut on it.
    if (event->type() == QEvent::ShortcutOverride && m_edited && isPlainEscape(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CommittingLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_edited && isPlainEscape(event)) {
        showText(m_shownText);
        Q_EMIT editCancelled();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CommittingLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Committed before the focus moves on: whatever the click that took the
    // focus does next (select other photos, close a sheet) comes after the
    // write of the records this field was made for.
    // A popup (the field's own context menu) leaves the editing going on.
    // An edit that ends on the text shown (a digit typed and taken back)
    // means nothing: committed, it would give that text to every record the
    // field stands for, the ones that show other values too.
    if (m_edited && event->reason() != Qt::PopupFocusReason) {
        m_edited = false;
        if (text() != m_shownText)
            Q_EMIT commitRequested();
        else
            Q_EMIT editCancelled();
    }
    QLineEdit::focusOutEvent(event);
}
