/*
 * Asks for the terminal's size and writes text lines to standard output. Columns, rows and
 * inTerminal() all rest on terminalSize(), so they agree on what counts as a terminal. The
 * printDecoding overloads build well-formed text and hand it to printLine(). printPipe() drains a
 * descriptor through readToEnd(), and prints once the end is reached.
 */
#include "TerminalUtilities.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "PosixError.h"
#include "TextUtilities.h"

namespace {

QByteArray readToEnd(int descriptor)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, qsizetype(count));
            continue;
        }
        // A pipe ends only when every writing end is closed; a caller that still holds one open
        // would wait here forever.
        if (count == 0)
            return bytes;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor: wait until more data or the end comes.
            pollfd watch{descriptor, POLLIN, 0};
            // An interrupted wait is no failure: the loop goes back to read(), which decides anew.
            // A hang-up ends the wait too.
            if (::poll(&watch, 1, -1) < 0 && errno != EINTR)
                throw PosixError(errno);
            continue;
        }
        throw PosixError(errno);
    }
}

} // namespace

namespace TerminalUtilities {

void printLine(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    // Written by length, so a null character in the text does not cut the line short.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

std::optional<WindowSize> terminalSize()
{
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return std::nullopt;
    return WindowSize{size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel};
}

quint16 terminalColumns(quint16 defaultSize)
{
    const std::optional<WindowSize> size = terminalSize();
    return size ? size->columns : defaultSize;
}

quint16 terminalRows(quint16 defaultSize)
{
    const std::optional<WindowSize> size = terminalSize();
    return size ? size->rows : defaultSize;
}

bool inTerminal()
{
    return terminalSize().has_value();
}

void printDecoding(std::span<const char8_t> codeUnits)
{
    printLine(QString::fromUtf8(reinterpret_cast<const char*>(codeUnits.data()), qsizetype(codeUnits.size())));
}

void printDecoding(std::span<const char16_t> codeUnits)
{
    // A QString may hold lone surrogates; replace them here so that what is
    // printed is well-formed.
    QString text;
    text.reserve(qsizetype(codeUnits.size()));
    for (std::size_t i = 0; i < codeUnits.size(); ++i) {
        const char16_t unit = codeUnits[i];
        // A valid pair is copied whole and its low half skipped: D83D DE00 stays as it is, while
        // D83D 0041 becomes U+FFFD and "A". The bounds check makes a high surrogate at the very
        // end count as lone.
        if (QChar::isHighSurrogate(unit) && i + 1 < codeUnits.size() && QChar::isLowSurrogate(codeUnits[i + 1])) {
            text += QChar(unit);
            text += QChar(codeUnits[++i]);
        } else if (QChar::isSurrogate(unit)) {
            text += QChar(QChar::ReplacementCharacter);
        } else {
            text += QChar(unit);
        }
    }
    printLine(text);
}

void printDecoding(std::span<const char32_t> codeUnits)
{
    QString text;
    text.reserve(qsizetype(codeUnits.size()));
    for (const char32_t unit : codeUnits) {
        // 0xD800 and 0x110000 each become one U+FFFD; 0x1F600 is valid and takes two UTF-16 units.
        const bool valid = unit <= 0x10FFFF && !QChar::isSurrogate(unit);
        text += QStringView(QChar::fromUcs4(valid ? unit : char32_t(QChar::ReplacementCharacter)));
    }
    printLine(text);
}

std::optional<QString> readStringToEndOfFile(int descriptor)
{
    // Decoded only after everything is read, so a character split between two reads stays intact.
    return TextUtilities::decodeStrictUtf8(readToEnd(descriptor));
}

void printPipe(int descriptor)
{
    // Invalid bytes print nothing, not even a line break, whereas empty input is valid and prints
    // an empty line.
    if (const std::optional<QString> text = readStringToEndOfFile(descriptor))
        printLine(*text);
}

} // namespace TerminalUtilities
