#pragma once

#include "ExifToolError.h"
#include "FileError.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A progress line of exiftool: "======== <file> [<position>/<count>]".
struct ExiftoolProgressLine {
    QString file;
    qint64 position = 0;
    qint64 count = 0;

    // ======== (.+)\s\[(\d+)/(\d+)\] against the whole line; built once.
    static const QRegularExpression& regex();
    // None when the line is no progress line or a number exceeds 64 bits.
    static std::optional<ExiftoolProgressLine> parse(const QString& line);
};

// Reads the reply of one stay-open command line by line, up to its ready
// marker, and judges the result. Pure: no process, no threads.
class ExiftoolReplyReader {
public:
    enum class LineKind { ready, status, progress, fileError, kept };

    // `commandNumber` is the N of "-execute<N>"; `arguments` are the
    // command's own, used to name the right file in a problem line whose
    // path itself holds " - ".
    ExiftoolReplyReader(qint64 commandNumber, bool includeLines, QStringList arguments = {});

    // One line, its terminator removed.
    LineKind readLine(const QString& line);
    // The progress of the last line read, when it was a progress line.
    const std::optional<ExiftoolProgressLine>& lastProgress() const { return m_lastProgress; }

    bool isReady() const { return m_ready; }
    qint64 status() const { return m_status; }
    const QByteArray& reply() const { return m_reply; }
    const QList<FileError>& fileErrors() const { return m_fileErrors; }

    // Counts from exiftool's summary lines; absent when it printed none.
    std::optional<qint64> filesUpdated() const { return m_updated; }
    std::optional<qint64> filesUnchanged() const { return m_unchanged; }
    std::optional<qint64> filesFailed() const { return m_failed; }

    // The error the command ends with, or none when it succeeded.
    // `writtenFiles`: files the command had to write, as passed (see
    // ExiftoolCommand); `endedEarly`: the output ended before the ready
    // marker. When fewer files were written than asked for and the command
    // reported its progress, each asked-for file that exiftool neither
    // started nor named in a problem line gets a FileError of its own.
    std::optional<ExifToolError> verdict(const std::optional<QStringList>& writtenFiles,
                                         bool endedEarly) const;

private:
    std::optional<FileError> problemLine(const QString& line) const;
    void readSummary(const QString& keptLine);

    qint64 m_commandNumber;
    bool m_includeLines;
    QStringList m_arguments;
    QString m_readyLine;
    bool m_reportsProgress;

    bool m_ready = false;
    qint64 m_status = 0;
    QByteArray m_reply;
    QList<FileError> m_fileErrors;
    std::optional<ExiftoolProgressLine> m_lastProgress;
    QSet<QString> m_started;
    std::optional<qint64> m_updated;
    std::optional<qint64> m_created;
    std::optional<qint64> m_unchanged;
    std::optional<qint64> m_failed;
};
