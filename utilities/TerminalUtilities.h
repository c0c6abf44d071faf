#pragma once

#include <QString>

#include <optional>
#include <span>

// The terminal that shows standard output, and plain text written to it.
namespace TerminalUtilities {

struct WindowSize {
    quint16 rows = 0;
    quint16 columns = 0;
    quint16 width = 0; // pixels
    quint16 height = 0; // pixels
};

// The size of the terminal on standard output, asked afresh; nothing when
// standard output is no terminal or the terminal reports no rows or columns.
std::optional<WindowSize> terminalSize();
quint16 terminalColumns(quint16 defaultSize);
quint16 terminalRows(quint16 defaultSize);
bool inTerminal();

// Writes the text and a line break to standard output.
void printLine(const QString& text);

// Decodes the code units (ill-formed sequences replaced by U+FFFD) and writes
// the text and a line break to standard output.
void printDecoding(std::span<const char8_t> codeUnits);
void printDecoding(std::span<const char16_t> codeUnits);
void printDecoding(std::span<const char32_t> codeUnits);

// Reads the descriptor (a pipe's reading end) until its end and returns the
// bytes as text, or nothing when they are not valid UTF-8. Throws PosixError
// when reading fails.
std::optional<QString> readStringToEndOfFile(int descriptor);

// Reads the descriptor until its end and, when the bytes are valid UTF-8,
// writes them and a line break to standard output.
void printPipe(int descriptor);

} // namespace TerminalUtilities
