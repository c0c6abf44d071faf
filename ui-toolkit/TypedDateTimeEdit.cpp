#include "TypedDateTimeEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

namespace {

bool isPrintable(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event.modifiers() & commandKeys);
}

// The format with its numeric sections also taking one digit where the
// format writes two (a "3" for "03" in "dd/MM").
QString withShortNumbers(QString format)
{
    for (const auto& [twice, once] : { std::pair { "dd", "d" }, std::pair { "HH", "H" }, std::pair { "hh", "h" } })
        format.replace(QLatin1String(twice), QLatin1String(once));
    // "MM", but not "MMM" or "MMMM".
    format.replace(QRegularExpression(QStringLiteral("(?<!M)MM(?!M)")), QStringLiteral("M"));
    return format;
}

} // namespace

TypedDateTimeEdit::TypedDateTimeEdit(QWidget* parent)
    : QDateTimeEdit(parent)
{
}

std::optional<QDateTime> TypedDateTimeEdit::readWhole(const QString& text) const
{
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale locale = this->locale();
    // A locale's format may hold a no-break space where the user types a
    // plain one (before "AM"); the typed text has plain spaces only.
    QString shown = displayFormat();
    shown.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    for (const QString& format : { shown, withShortNumbers(shown) }) {
        QDateTime read = locale.toDateTime(trimmed, format);
        if (!read.isValid())
            read = locale.toDateTime(trimmed.toUpper(), format);
        if (read.isValid())
            return read.date().year() >= 1000 ? std::optional(read) : std::nullopt;
    }
    return std::nullopt;
}

QValidator::State TypedDateTimeEdit::validate(QString& input, int& pos) const
{
    // Whatever is typed whole stands until it is read as a whole.
    if (m_typingWhole)
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void TypedDateTimeEdit::fixup(QString& input) const
{
    if (!m_typingWhole)
        QDateTimeEdit::fixup(input);
}

bool TypedDateTimeEdit::startsWholeTyping(const QKeyEvent& event) const
{
    return isPrintable(event) && !isReadOnly() && wholeTextSelected();
}

bool TypedDateTimeEdit::wholeTextSelected() const
{
    const QLineEdit* text = lineEdit();
    return text->text().isEmpty() || (text->hasSelectedText() && text->selectedText() == text->text());
}

void TypedDateTimeEdit::typeIntoText(QEvent* event)
{
    // The field's own section handling follows the text and the cursor
    // through these signals, and would take the typed text for sections of
    // a date; the text is the user's until it is read whole.
    const QSignalBlocker blocker(lineEdit());
    // Handed to the line edit itself, not sent through the application: a
    // key it does not take (a bare Shift) would be passed back up to this
    // field, which would hand it down again without end. Left unaccepted,
    // it goes on to this field's parents as any key the field ignores.
    lineEdit()->event(event);
}

void TypedDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    if (!m_typingWhole && startsWholeTyping(*event)) {
        m_typingWhole = true;
        setToolTip(QString());
    }
    if (!m_typingWhole) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishWholeTyping();
        event->accept();
        return;
    case Qt::Key_Escape:
        cancelWholeTyping();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        finishWholeTyping();
        QDateTimeEdit::keyPressEvent(event);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QDateTimeEdit::keyPressEvent(event);
        return;
    default:
        typeIntoText(event);
        return;
    }
}

bool TypedDateTimeEdit::event(QEvent* event)
{
    // The spin box hands an input method's text to its line edit before any
    // handler of ours would see it; text composed or committed over the
    // whole date starts a whole date, as typed keys do.
    if (event->type() != QEvent::InputMethod)
        return QDateTimeEdit::event(event);
    const auto* input = static_cast<QInputMethodEvent*>(event);
    const bool bringsText = !input->preeditString().isEmpty() || !input->commitString().isEmpty();
    if (!m_typingWhole && bringsText && !isReadOnly() && wholeTextSelected()) {
        m_typingWhole = true;
        setToolTip(QString());
    }
    if (!m_typingWhole)
        return QDateTimeEdit::event(event);
    typeIntoText(event);
    return true;
}

void TypedDateTimeEdit::focusOutEvent(QFocusEvent* event)
{
    if (m_typingWhole)
        finishWholeTyping();
    QDateTimeEdit::focusOutEvent(event);
}

void TypedDateTimeEdit::finishWholeTyping()
{
    const QString typed = lineEdit()->text();
    m_typingWhole = false;
    if (const std::optional<QDateTime> read = readWhole(typed)) {
        setDateTime(*read);
        return;
    }
    // The date as it was, shown again.
    setDateTime(dateTime());
    const QString message = tr("\u201c%1\u201d is not a date written like \u201c%2\u201d, so the date stays as it was.")
                                .arg(typed.simplified(), locale().toString(dateTime(), displayFormat()));
    setToolTip(message);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
    Q_EMIT textRefused(message);
}

void TypedDateTimeEdit::cancelWholeTyping()
{
    m_typingWhole = false;
    setDateTime(dateTime());
    selectAll();
}
