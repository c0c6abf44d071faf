/*
 * Sorts the output lines of one exiftool command into kinds and gathers what they say, then judges
 * the command from the sum. readLine tests for the ready marker, the status, a progress line and a
 * problem, in that order; what is left becomes reply text and may also hold a summary count.
 * verdict weighs the status, problems, counts and an early end against the files that had to be
 * written. It changes no state and reflects only the lines read so far, so it belongs after the
 * last one.
 */
#include "ExiftoolReplyReader.h"

#include "ExiftoolBridgeLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The tab is tested by itself because Unicode classes it as a control character, not as a space
// separator.
bool isTrimmed(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Blanks of every kind (Unicode space separators) and tabs, nothing else:
// a reply line never holds a line break.
QString trimBlanks(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    // The bounds never cross, so a line of blanks alone gives an empty string.
    while (begin < end && isTrimmed(line.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

// The pattern comes first because toLongLong by itself tolerates surrounding whitespace: "-5"
// passes, " 5" and an empty text give none.
std::optional<qint64> strictInteger(const QString& text)
{
    static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone do not ensure a fit; a number beyond 64 bits clears ok and gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

const QRegularExpression& ExiftoolProgressLine::regex()
{
    // The greedy file group leaves only the last bracket pair to the counter: "======== a [1/2]
    // [3/9]" is file "a [1/2]", position 3 of 9.
    static const QRegularExpression regex(
        QRegularExpression::anchoredPattern(u"======== (.+)\\s\\[(\\d+)/(\\d+)\\]"_s));
    return regex;
}

std::optional<ExiftoolProgressLine> ExiftoolProgressLine::parse(const QString& line)
{
    const QRegularExpressionMatch match = regex().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool positionOk = false;
    bool countOk = false;
    ExiftoolProgressLine progress;
    progress.file = match.captured(1);
    progress.position = match.captured(2).toLongLong(&positionOk);
    progress.count = match.captured(3).toLongLong(&countOk);
    if (!positionOk || !countOk)
        return std::nullopt;
    return progress;
}

// Members are initialised in the order the class declares them, so m_arguments is already filled
// when it is searched for -progress. Command 7 waits for the line "{ready7}".
ExiftoolReplyReader::ExiftoolReplyReader(qint64 commandNumber, bool includeLines, QStringList arguments)
    : m_commandNumber(commandNumber),
      m_includeLines(includeLines),
      m_arguments(std::move(arguments)),
      m_readyLine(u"{ready"_s + QString::number(commandNumber) + u'}'),
      m_reportsProgress(m_arguments.contains(u"-progress"_s))
{
    // Longest first, so that of two passed paths where one ends the other
    // the whole one names the file.
    std::sort(m_arguments.begin(), m_arguments.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

ExiftoolReplyReader::LineKind ExiftoolReplyReader::readLine(const QString& line)
{
    // Cleared for every line, so an earlier progress line is not taken for the current one.
    m_lastProgress.reset();

    // The whole line must match, number included, so the marker of another command does not end
    // this one.
    if (line == m_readyLine) {
        m_ready = true;
        return LineKind::ready;
    }

    if (line.startsWith(u"status"_s)) {
        // Skips the six characters of "status": "status1" leaves "1". When the rest is no integer,
        // the earlier status stays, and the line is still kept out of the reply.
        const QString rest = line.mid(6);
        qCDebug(lcAsyncExiftool, "Read status line: %s", qUtf8Printable(rest));
        if (const std::optional<qint64> status = strictInteger(rest))
            m_status = *status;
        else
            qCDebug(lcAsyncExiftool, "Could not cast '%s' to Int", qUtf8Printable(rest));
        return LineKind::status;
    }

    if (std::optional<ExiftoolProgressLine> progress = ExiftoolProgressLine::parse(line)) {
        // verdict later uses this set to tell files that were started from those never reached.
        m_started.insert(progress->file);
        m_lastProgress = std::move(progress);
        return LineKind::progress;
    }

    if (std::optional<FileError> problem = problemLine(line)) {
        m_fileErrors.append(std::move(*problem));
        return LineKind::fileError;
    }

    // The summary pattern must match the whole line, so the blanks around it have to go first.
    // Without includeLines the kept lines are joined directly: "ab" and "cd" become "abcd".
    const QString kept = trimBlanks(line);
    readSummary(kept);
    m_reply += kept.toUtf8();
    if (m_includeLines)
        m_reply += '\n';
    return LineKind::kept;
}

std::optional<FileError> ExiftoolReplyReader::problemLine(const QString& line) const
{
    // A path with " - " in it would split in the wrong place; when the line
    // ends with a path the command passed, that path is the file.
    for (const QString& argument : m_arguments) {
        // With "/p/a - b.jpg" passed, "Error: X - /p/a - b.jpg" gives message "X" and the whole
        // path. FileError::parse alone would split at the last " - " and name "b.jpg".
        const QString suffix = u" - "_s + argument;
        if (!line.endsWith(suffix))
            continue;
        const QString head = line.first(line.size() - suffix.size());
        for (const FileError::Status status : {FileError::Status::error, FileError::Status::warning}) {
            const QString prefix = FileError::text(status) + u": "_s;
            // The message must not be empty; otherwise the next argument, and in the end the
            // general patterns, get their try.
            if (head.startsWith(prefix) && head.size() > prefix.size())
                return FileError(status, head.mid(prefix.size()), argument);
        }
    }

    if (std::optional<FileError> problem = FileError::parse(line))
        return problem;

    // Failures exiftool reports without "Error:" (the first two with status
    // 0): a file the exchange file has no object for, an exchange file it
    // cannot open, and a rewritten file it could not put in place.
    static const QRegularExpression noSourceFile(
        QRegularExpression::anchoredPattern(u"No SourceFile '(.+)' in imported JSON database"_s));
    static const QRegularExpression errorRenaming(
        QRegularExpression::anchoredPattern(u"(Error renaming temporary file) to (.+)"_s));
    // The lazy first group stops at the first quote that follows a space, while the path runs to
    // the closing quote at the line's end, so it may hold quotes itself.
    static const QRegularExpression errorOpening(
        QRegularExpression::anchoredPattern(u"(Error opening .+?) '(.+)'"_s));
    if (const QRegularExpressionMatch match = noSourceFile.match(line); match.hasMatch())
        return FileError(FileError::Status::error, u"No SourceFile in imported JSON database"_s,
                         match.captured(1));
    // The file could not take the rewritten copy's place (it is immutable,
    // or something else holds it).
    if (const QRegularExpressionMatch match = errorRenaming.match(line); match.hasMatch())
        return FileError(FileError::Status::error, match.captured(1), match.captured(2));
    if (const QRegularExpressionMatch match = errorOpening.match(line); match.hasMatch())
        return FileError(FileError::Status::error, match.captured(1), match.captured(2));
    return std::nullopt;
}

void ExiftoolReplyReader::readSummary(const QString& keptLine)
{
    static const QRegularExpression summary(QRegularExpression::anchoredPattern(
        u"([0-9]+) (image files updated|image files created|image files unchanged|"
        u"files weren't updated due to errors|files weren't created due to errors)"_s));
    const QRegularExpressionMatch match = summary.match(keptLine);
    if (!match.hasMatch())
        return;
    const qint64 count = match.captured(1).toLongLong();
    const QString what = match.captured(2);
    // The first line of a kind turns an absent count into a number and later ones add to it: 2,
    // then 3, gives 5. Both "weren't" wordings end up in m_failed.
    auto add = [count](std::optional<qint64>& field) { field = field.value_or(0) + count; };
    if (what == u"image files updated"_s)
        add(m_updated);
    else if (what == u"image files created"_s)
        add(m_created);
    else if (what == u"image files unchanged"_s)
        add(m_unchanged);
    else
        add(m_failed);
}

std::optional<ExifToolError> ExiftoolReplyReader::verdict(const std::optional<QStringList>& writtenFiles,
                                                          bool endedEarly) const
{
    // Unchanged files do not count as written: of three files asked for, two updated and one
    // unchanged leave a shortfall.
    const qint64 written = m_updated.value_or(0) + m_created.value_or(0);
    const bool shortfall = writtenFiles && written < writtenFiles->size();
    // Any one sign is enough. m_fileErrors holds warnings too, so a warning fails the command even
    // with status 0.
    const bool failed = m_status != 0 || !m_fileErrors.isEmpty() || endedEarly
        || m_failed.value_or(0) > 0 || shortfall;
    if (!failed)
        return std::nullopt;

    QByteArray message = m_reply;
    // Starts the sentence on a line of its own, adding a line feed only where the reply lacks one.
    auto explain = [&message](const QString& sentence) {
        if (!message.isEmpty() && !message.endsWith('\n'))
            message += '\n';
        message += sentence.toUtf8();
    };
    QList<FileError> fileErrors = m_fileErrors;
    if (shortfall) {
        explain(u"exiftool wrote %1 of %2 image files."_s.arg(written).arg(writtenFiles->size()));
        // A file exiftool never started (a folder in its place, say) has
        // no line of its own; without naming it the user cannot act.
        if (m_reportsProgress) {
            // Without progress lines m_started stays empty and every file would look unstarted,
            // hence the check on m_reportsProgress.
            QSet<QString> named;
            for (const FileError& error : m_fileErrors)
                named.insert(error.file());
            for (const QString& file : *writtenFiles) {
                // Paths are compared as exact text. With a, b and c asked for, a and b started,
                // only c gets an entry here, unless a problem line already named it.
                if (!m_started.contains(file) && !named.contains(file))
                    fileErrors.append(FileError(FileError::Status::error, u"exiftool did not write it"_s, file,
                                                FileError::Cause::notStarted));
            }
        }
    }
    if (endedEarly)
        explain(u"exiftool ended before it finished the command."_s);
    // The status may still be 0 here, when the failure shows only in a problem line, a count or an
    // early end.
    return ExifToolError(m_status, message, fileErrors);
}
