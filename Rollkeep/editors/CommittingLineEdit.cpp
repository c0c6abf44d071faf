#include "CommittingLineEdit.h"

#include "FieldRefusal.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolTip>

#include <utility>

CommittingLineEdit::CommittingLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_toolTipBeforeRefusal) {
            QToolTip::hideText();
            setToolTip(*std::exchange(m_toolTipBeforeRefusal, std::nullopt));
        }
        m_edited = true;
        m_retyped = m_retyped || text.isEmpty();
    });
    connect(this, &QLineEdit::returnPressed, this, &CommittingLineEdit::returnPressedInField);
}

void CommittingLineEdit::showText(const QString& text)
{
    m_edited = false;
    m_retyped = false;
    m_shownText = text;
    if (text != this->text())
        setText(text);
}

void CommittingLineEdit::refuse()
{
    QString what = accessibleName();
    if (what.endsWith(u':'))
        what.chop(1);
    const QString typed = text().simplified();
    const QString was = m_shownText.isEmpty() ? tr("empty") : m_shownText;
    const QString reason = typed.isEmpty()
        ? tr("%1 cannot be empty, so it stays %2.").arg(what, was)
        : tr("\u201c%1\u201d is not a value for %2, so it stays %3.").arg(typed, what, was);
    const QString message
        = reason + u' ' + tr("Numbers are written like \u201c%1\u201d.").arg(QLocale().toString(2.5, 'f', 1));
    showText(m_shownText);
    if (!m_toolTipBeforeRefusal)
        m_toolTipBeforeRefusal = toolTip();
    FieldRefusal::show(this, message);
    Q_EMIT textRefused(message);
}

void CommittingLineEdit::returnPressedInField()
{
    m_edited = false;
    m_retyped = false;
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

bool CommittingLineEdit::replacesWholeText(const QKeyEvent& key) const
{
    if (text().isEmpty() || selectedText() != text())
        return false;
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.key() == Qt::Key_Backspace
        || key.key() == Qt::Key_Delete)
        return true;
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !key.text().isEmpty() && key.text().at(0).isPrint() && !(key.modifiers() & commandKeys);
}

void CommittingLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && replacesWholeText(*event))
        m_retyped = true;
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
    // An edit that ends on the text shown without having replaced it (a
    // digit typed and taken back) means nothing: committed, it would give
    // that text to every record the field stands for, the ones that show
    // other values too. The text shown typed anew is the user's choice of
    // that value for all of them.
    if (m_edited && event->reason() != Qt::PopupFocusReason) {
        m_edited = false;
        const bool retyped = std::exchange(m_retyped, false);
        if (text() != m_shownText || retyped)
            Q_EMIT commitRequested();
        else
            Q_EMIT editCancelled();
    }
    QLineEdit::focusOutEvent(event);
}
