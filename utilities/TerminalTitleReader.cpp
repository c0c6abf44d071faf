/*
 * Turns readiness of a descriptor into title callbacks. The notifier wakes readAvailable(), which
 * does one read, decodes that chunk and passes a title found by titleIn() to the action. End of
 * input or a lasting read error leads to stop(), which disables the notifier, the same state that
 * isReading() reports.
 */
#include "TerminalTitleReader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

#include "RegularExpression.h"
#include "TextUtilities.h"

TerminalTitleReader::TerminalTitleReader(int descriptor, std::function<void(const QString&)> action, QObject* parent)
    : QObject(parent),
      m_descriptor(descriptor),
      m_action(std::move(action)),
      m_notifier(new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminalTitleReader::readAvailable);
}

TerminalTitleReader::~TerminalTitleReader() = default;

bool TerminalTitleReader::isReading() const
{
    return m_notifier->isEnabled();
}

std::optional<QString> TerminalTitleReader::titleIn(const QString& text)
{
    // With exactly one group, substring() returns the title without the escape sequence around it.
    return TextUtilities::substring(text, QStringLiteral("\\033]\\d;(\\w+)\\007"));
}

void TerminalTitleReader::readAvailable()
{
    char buffer[65536];
    const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
    if (count < 0) {
        // Nothing could be read this time; the notifier stays enabled and wakes the reader again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        stop();
        return;
    }
    if (count == 0) {
        // End of input: nothing more will ever arrive, so stop rather than
        // being woken for the same end again and again.
        stop();
        return;
    }

    const std::optional<QString> text = TextUtilities::decodeStrictUtf8(QByteArrayView(buffer, count));
    if (!text)
        return;
    if (const std::optional<QString> title = titleIn(*text))
        m_action(*title);
}

void TerminalTitleReader::stop()
{
    if (!m_notifier->isEnabled())
        return;
    // Disabled before the signal, so that directly connected slots already see isReading() as
    // false.
    m_notifier->setEnabled(false);
    Q_EMIT finished();
}
