/*
 * Runs exiftool as a new process for each call, waits for it to end, and hands back its output or
 * an error. The work is in the execute() that takes a completion: it checks the program, builds
 * the arguments, traces the command line, starts the process and calls the completion once before
 * returning. The other execute() wraps it and turns an error outcome into an exception. A missing
 * program does not stop construction; the places searched are kept and reported when a command is
 * run.
 */
#include "ExifTool.h"

#include "ExiftoolBridgeLog.h"
#include "ExiftoolChildProcess.h"
#include "ExiftoolLocator.h"
#include "ExiftoolReplyReader.h"

#include <QJsonParseError>
#include <QProcess>
#include <QStringDecoder>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error, instead of something kept for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString is what runs the conversion, so hasError() must come after it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void printLine(const QString& text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Without the flush a line could sit in the buffer when stdout is a pipe or a file.
    std::fflush(stdout);
}

} // namespace

QString ExiftoolJsonError::description() const
{
    return u"exiftool's reply is not valid JSON: "_s + m_reason;
}

ExifTool::ExifTool(const std::optional<QString>& exiftool, Trace trace) : m_trace(std::move(trace))
{
    // Where the application's own copy would be, whether or not one is given.
    printLine(ExiftoolLocator::resourceFolders().value(0));

    const ExiftoolLocator::Result located = ExiftoolLocator::locate(exiftool);
    m_exiftoolLocation = located.location;
    m_notFoundAt = located.searched.join(u", "_s);
    if (located.found())
        qCInfo(lcExifTool).noquote() << u"Using exiftool at "_s + m_exiftoolLocation;
    else
        qCWarning(lcExifTool).noquote() << u"exiftool wasn't found at "_s + m_notFoundAt;
}

const ExifTool::Trace& ExifTool::defaultTrace()
{
    static const Trace trace = [](const std::optional<QString>& message,
                                  const std::optional<QByteArray>& data) {
        if (message)
            printLine(*message);
        if (data) {
            // Bytes that are not valid UTF-8 print nothing.
            if (const std::optional<QString> text = strictUtf8(*data))
                printLine(*text);
        }
    };
    return trace;
}

const QRegularExpression& ExifTool::progressRegex()
{
    return ExiftoolProgressLine::regex();
}

QStringList ExifTool::processArguments(const QStringList& arguments) const
{
    // The configuration goes first because exiftool accepts -config only at the start of its
    // command line.
    QStringList result = m_config.arguments();
    result += arguments;
    if (m_overwriteOriginal)
        result.append(u"-overwrite_original"_s);
    return result;
}

void ExifTool::execute(const QStringList& arguments, const Completion& completion) const
{
    if (m_exiftoolLocation.isEmpty()) {
        completion(ExiftoolError::exiftoolNotFound(m_notFoundAt));
        return;
    }
    // Checked on each run, as the program can vanish after construction.
    if (!ExiftoolLocator::isExecutableFile(m_exiftoolLocation)) {
        completion(ExiftoolError::exiftoolNotFound(m_exiftoolLocation));
        return;
    }
    QStringList processArgs;
    try {
        processArgs = processArguments(arguments);
    } catch (const ExiftoolError& error) {
        completion(error);
        return;
    }

    // The line is joined for reading only: an argument with a space in it is not quoted.
    if (m_trace)
        m_trace(m_exiftoolLocation + u' ' + processArgs.join(u' '), std::nullopt);

    QProcess process;
    process.setProgram(m_exiftoolLocation);
    process.setArguments(processArgs);
    // Nothing is fed to the child: an empty standard input, so that an
    // argument that makes exiftool read it can never wait for a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    ExiftoolChildProcess::endWithParent(process);
    process.start();
    if (!process.waitForStarted(-1)) {
        completion(ExiftoolError::launchFailed(m_exiftoolLocation, process.errorString()));
        return;
    }
    // Both pipes are drained together while waiting, so a child that fills
    // one of them cannot block.
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();

    // An exit code has a meaning only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        completion(ExiftoolError::responseNotZero(process.exitCode(), process.exitStatus(),
                                                  strictUtf8(errors)));
        return;
    }
    // The text is absent when the output is not valid UTF-8, such as an extracted image; the raw
    // bytes are there in either case.
    completion(ProcessResult{0, output, strictUtf8(output)});
}

ProcessResult ExifTool::execute(const QStringList& arguments) const
{
    std::optional<Outcome> outcome;
    // This relies on the completion being called before execute() returns; otherwise outcome would
    // still be empty when it is read.
    execute(arguments, [&outcome](const Outcome& result) { outcome = result; });
    if (const ExiftoolError* error = std::get_if<ExiftoolError>(&*outcome))
        throw *error;
    return std::get<ProcessResult>(*outcome);
}

QJsonDocument ExifTool::parseJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw ExiftoolJsonError(error.errorString() + u" at offset "_s + QString::number(error.offset));
    return document;
}
