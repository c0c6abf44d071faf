#include "ExiftoolSession.h"

#include "ExiftoolBridgeLog.h"
#include "ExiftoolChildProcess.h"
#include "ExiftoolConfigFile.h"
#include "ExiftoolError.h"
#include "ExiftoolLocator.h"

#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void fail(const std::shared_ptr<QPromise<QByteArray>>& promise, std::exception_ptr error)
{
    promise->setException(error);
    promise->finish();
}

} // namespace

ExiftoolSession::ExiftoolSession(QString exiftoolLocation, QString searched,
                                 std::optional<QString> configLocation)
    : m_exiftoolLocation(std::move(exiftoolLocation)),
      m_searched(std::move(searched)),
      m_configLocation(std::move(configLocation)),
      m_idleTimer(new QTimer(this)),
      m_noticeTimer(new QTimer(this)),
      m_endTimer(new QTimer(this))
{
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, &ExiftoolSession::endIdleProcess);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &ExiftoolSession::noticeSilence);
    m_endTimer->setSingleShot(true);
    connect(m_endTimer, &QTimer::timeout, this, &ExiftoolSession::endSilentProcess);
}

ExiftoolSession::~ExiftoolSession()
{
    shutdown();
}

void ExiftoolSession::enqueue(Pending pending)
{
    m_queue.push_back(std::move(pending));
    runNext();
}

void ExiftoolSession::runNext()
{
    while (!m_running && !m_queue.empty()) {
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            startProcess();
        } catch (...) {
            fail(pending.promise, std::current_exception());
            continue;
        }
        if (pending.kind == Kind::start) {
            // Every promise of the queue carries a reply; a start has an
            // empty one.
            pending.promise->addResult(QByteArray());
            pending.promise->finish();
            continue;
        }
        send(std::move(pending));
    }
    // Counted from the end of the last command, or from the start.
    if (m_running || !m_process)
        m_idleTimer->stop();
    else if (m_idleTimer->interval() > 0)
        m_idleTimer->start();
}

void ExiftoolSession::setIdleTime(std::chrono::milliseconds idleTime)
{
    m_idleTimer->setInterval(idleTime);
    runNext();
}

void ExiftoolSession::setAnswerBounds(std::chrono::milliseconds notice, std::chrono::milliseconds end)
{
    m_noticeTimer->setInterval(notice);
    m_endTimer->setInterval(end);
}

void ExiftoolSession::heard()
{
    setAnswering(true);
    if (!m_running) {
        m_noticeTimer->stop();
        m_endTimer->stop();
        return;
    }
    if (m_noticeTimer->interval() > 0)
        m_noticeTimer->start();
    if (m_endTimer->interval() > 0)
        m_endTimer->start();
}

void ExiftoolSession::setAnswering(bool answering)
{
    if (m_answering == answering)
        return;
    m_answering = answering;
    Q_EMIT answeringChanged(answering);
}

void ExiftoolSession::noticeSilence()
{
    if (!m_running)
        return;
    qCWarning(lcAsyncExiftool, "exiftool has not answered for %lld s", static_cast<long long>(m_noticeTimer->interval() / 1000));
    setAnswering(false);
}

void ExiftoolSession::endSilentProcess()
{
    if (!m_running || !m_process)
        return;
    const std::chrono::milliseconds silence(m_endTimer->interval());
    qCCritical(lcAsyncExiftool, "exiftool has not answered for %lld s; ending it",
               static_cast<long long>(silence.count() / 1000));
    // The command fails as having had no answer, not as a process that
    // ended early; the end then finds no command in flight.
    Running running = std::move(*m_running);
    m_running.reset();
    // A process stuck on a disk may not act on SIGINT soon.
    ExiftoolChildProcess::interrupt(*m_process, 2000);
    heard();
    fail(running.pending.promise, std::make_exception_ptr(ExiftoolError::notAnswering(silence)));
}

void ExiftoolSession::endIdleProcess()
{
    if (m_running || !m_queue.empty() || !m_process)
        return;
    qCInfo(lcAsyncExiftool, "Ending exiftool after %lld s without a command",
           static_cast<long long>(m_idleTimer->interval() / 1000));
    // As on exit: SIGINT, and the wait delivers `finished` here.
    ExiftoolChildProcess::interrupt(*m_process);
}

void ExiftoolSession::startProcess()
{
    if (m_process) {
        qCInfo(lcAsyncExiftool, "Exiftool is already running");
        return;
    }
    if (m_exiftoolLocation.isEmpty())
        throw ExiftoolError::exiftoolNotFound(m_searched);
    if (!ExiftoolLocator::isExecutableFile(m_exiftoolLocation))
        throw ExiftoolError::exiftoolNotFound(m_exiftoolLocation);

    qCDebug(lcAsyncExiftool, "Starting Exiftool from %s", qUtf8Printable(m_exiftoolLocation));
    const QString config = m_configLocation ? *m_configLocation : ExiftoolConfigFile::path();

    auto* process = new QProcess(this);
    process->setProgram(m_exiftoolLocation);
    // exiftool prints the status of a command only where -echo3 stands in
    // that command; -common_args appends it to every one. -config must
    // come first.
    process->setArguments({u"-config"_s, config, u"-stay_open"_s, u"True"_s, u"-@"_s, u"-"_s,
                           u"-common_args"_s, u"-echo3"_s, u"status${status}"_s});
    process->setProcessChannelMode(QProcess::MergedChannels);
    ExiftoolChildProcess::endWithParent(*process);
    process->start();
    if (!process->waitForStarted(-1)) {
        const QString reason = process->errorString();
        delete process;
        throw ExiftoolError::launchFailed(m_exiftoolLocation, reason);
    }
    connect(process, &QProcess::readyReadStandardOutput, this, &ExiftoolSession::readLines);
    connect(process, &QProcess::finished, this, &ExiftoolSession::processFinished);
    m_process = process;
}

void ExiftoolSession::send(Pending pending)
{
    const QStringList& arguments = pending.command.arguments;
    qCDebug(lcAsyncExiftool, "Sending command '%s' to exiftool", qUtf8Printable(arguments.join(u' ')));
    if (pending.progress)
        qCInfo(lcAsyncExiftool, "Reporting Exiftool progress");

    QByteArray input;
    for (const QString& argument : arguments) {
        input += argument.toUtf8();
        input += '\n';
    }
    ++m_commandCounter;
    qCDebug(lcAsyncExiftool, "Iterating execute counter: %lld", static_cast<long long>(m_commandCounter));
    input += "-execute" + QByteArray::number(m_commandCounter) + '\n';

    ExiftoolReplyReader reader(m_commandCounter, pending.includeLines, arguments);
    m_running.emplace(Running{std::move(pending), std::move(reader)});
    heard();
    m_process->write(input);
}

void ExiftoolSession::readLines()
{
    // Any output is an answer, a line cut in the middle too.
    heard();
    while (m_process && m_process->canReadLine())
        handleLine(m_process->readLine());
}

void ExiftoolSession::handleLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (!m_running) {
        qCDebug(lcAsyncExiftool, "Output outside a command: %s", line.constData());
        return;
    }
    ExiftoolReplyReader& reader = m_running->reader;
    const auto kind = reader.readLine(QString::fromUtf8(line));
    if (kind == ExiftoolReplyReader::LineKind::progress && m_running->pending.progress) {
        const ExiftoolProgressLine& progress = *reader.lastProgress();
        m_running->pending.progress->advance(progress.position, progress.file);
    } else if (kind == ExiftoolReplyReader::LineKind::ready) {
        complete(false);
        if (!m_draining) {
            heard();
            runNext();
        }
    }
}

void ExiftoolSession::processFinished()
{
    QProcess* process = m_process;
    process->disconnect(this);
    m_process = nullptr;
    process->deleteLater();

    // What the tool wrote last, a final line without its line feed included.
    // A ready marker among it must not start the next command before the
    // command in flight has been judged.
    const QByteArray rest = process->readAll();
    m_draining = true;
    for (const QByteArray& line : rest.split('\n')) {
        if (!line.isEmpty())
            handleLine(line);
    }
    m_draining = false;
    // Answering again before the command's caller hears of its end.
    setAnswering(true);
    if (m_running)
        complete(true);
    heard();
    runNext();
}

void ExiftoolSession::complete(bool endedEarly)
{
    Running running = std::move(*m_running);
    m_running.reset();
    // The stop command ends the process instead of answering with its marker.
    const bool stopped = running.pending.kind == Kind::stop;
    const std::optional<ExifToolError> error =
        running.reader.verdict(running.pending.command.writtenFiles, endedEarly && !stopped);
    if (error) {
        qCCritical(lcAsyncExiftool, "Command termination status is %lld, with error %s",
                   static_cast<long long>(error->status()), qUtf8Printable(error->description()));
        // The disk is looked at now, while it is as the failure left it.
        fail(running.pending.promise, std::make_exception_ptr(error->examined()));
        return;
    }
    qCDebug(lcAsyncExiftool, "Command exited successfully");
    running.pending.promise->addResult(running.reader.reply());
    running.pending.promise->finish();
}

void ExiftoolSession::terminate()
{
    qCDebug(lcAsyncExiftool, "Terminating exiftool");
    if (!m_process)
        return;
    // Wait for the end here, on the bridge's thread, so that a command
    // queued behind this call starts a new process instead of writing to
    // the dying one. The wait delivers `finished`, which fails the command
    // in flight.
    ExiftoolChildProcess::interrupt(*m_process);
}

void ExiftoolSession::shutdown()
{
    if (m_process) {
        qCDebug(lcAsyncExiftool, "Terminating exiftool from deinit");
        QProcess* process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        ExiftoolChildProcess::interrupt(*process);
        delete process;
    }
    if (m_running) {
        fail(m_running->pending.promise, std::make_exception_ptr(ExiftoolError::notRunning()));
        m_running.reset();
    }
    while (!m_queue.empty()) {
        fail(m_queue.front().promise, std::make_exception_ptr(ExiftoolError::notRunning()));
        m_queue.pop_front();
    }
}
