#include "FilmRollWriter.h"

#include "DatabaseQueue.h"
#include "ExchangeFile.h"
#include "ExifToolError.h"
#include "ExiftoolError.h"
#include "ExiftoolCommand.h"
#include "FileIdentity.h"
#include "FileUtilities.h"
#include "MetadataExchangeDocument.h"
#include "OwnRewrites.h"
#include "PhotoMetadata.h"
#include "PrivateWorkingFolder.h"
#include "RollFolderChanges.h"
#include "RollMetadataLog.h"
#include "RollWriteLocks.h"
#include "ScanMetadataBlocks.h"
#include "WriteLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A path as the user can read it in one line of a message: line breaks and
// carriage returns, which would split it, are shown as \n and \r.
QString displayPath(QString path)
{
    return path.replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

// exiftool's own text says only how many files failed; the user needs to
// know which files and why, so every per-file problem, exiftool's and the
// writer's own refusals, goes into the message, one line each.
ExifToolError withFileMessages(const ExifToolError& error, const QList<FileError>& refused = {})
{
    const QList<FileError> fileErrors = error.fileErrors() + refused;
    if (fileErrors.isEmpty())
        return error;
    QStringList lines;
    if (!error.message().trimmed().isEmpty())
        lines.append(error.message().trimmed());
    if (refused.size() == 1)
        lines.append(u"1 file could not be handed to exiftool and was not written."_s);
    else if (refused.size() > 1)
        lines.append(u"%1 files could not be handed to exiftool and were not written."_s.arg(refused.size()));
    for (const FileError& fileError : fileErrors)
        lines.append(FileError(fileError.status(), fileError.message(), displayPath(fileError.file())).description());
    return ExifToolError(error.status(), lines.join(u'\n').toUtf8(), fileErrors);
}

// Why the scan cannot be written, or none when it can.
std::optional<QString> refusal(const QString& path)
{
    if (std::optional<QString> reason = ExiftoolCommand::refusal(path))
        return reason;
    // exiftool would take a folder for a list of files to write.
    if (QFileInfo(path).isDir())
        return u"it is a folder, not an image file"_s;
    return std::nullopt;
}

// The problem of a scan that a failed command left unwritten without a
// line of its own (exiftool ended early, say): the command's own words.
FileError notWritten(const ExifToolError& error, const QString& path)
{
    const QString said = error.message().trimmed().replace(u'\n', u"; "_s);
    return FileError(FileError::Status::error, said.isEmpty() ? u"exiftool did not write it"_s : said, path);
}

// A scan the write did not reach, or whose command was ended, because the
// write was stopped or exiftool stopped answering.
FileError leftUnwritten(const QString& path, FileError::Cause cause)
{
    const QString why = cause == FileError::Cause::notAnswering
        ? u"exiftool stopped answering before it wrote it"_s
        : u"the write was stopped before it was written"_s;
    return FileError(FileError::Status::error, why, path, cause);
}

QSet<QString> filesOf(const QList<FileError>& errors)
{
    QSet<QString> files;
    for (const FileError& error : errors)
        files.insert(error.file());
    return files;
}

// The file exiftool rewrites for a scan: the scan, or, for a scan that is a
// symbolic link, the file it points to. exiftool renames its copy over the
// name it is given, which would put a file in the link's place. A link to
// nothing is the scan itself, for exiftool to name as not found.
QString rewrittenFile(const QString& scan)
{
    const QFileInfo info(scan);
    if (!info.isSymLink())
        return scan;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? scan : target;
}

QStringList sourcePaths(const QList<CameraMetadata>& records)
{
    QStringList paths;
    paths.reserve(records.size());
    for (const CameraMetadata& record : records)
        paths.append(record.sourceURL());
    return paths;
}

} // namespace

FilmRollWriter::FilmRollWriter(std::optional<qint64> filmRoll, std::optional<QString> exiftoolLocation,
                               std::chrono::milliseconds idleTime, ExiftoolAnswerBounds answerBounds)
    : m_filmRoll(filmRoll)
    , m_exiftoolLocation(exiftoolLocation)
    , m_exiftool(std::nullopt, true, std::move(exiftoolLocation))
    , m_progress(std::make_shared<ExiftoolProgress>())
    , m_executor(u"FilmRollWriter"_s)
{
    m_exiftool.exiftool().endWhenIdle(idleTime);
    m_exiftool.exiftool().setAnswerBounds(answerBounds);
    QObject::connect(&m_exiftool.exiftool(), &AsyncExiftool::answeringChanged, m_progress.get(),
                     [progress = m_progress.get()](bool answering) { progress->setAnswering(answering); },
                     Qt::DirectConnection);
}

FilmRollWriter::FilmRollWriter(const FilmRoll& filmRoll)
    : FilmRollWriter(filmRoll.id)
{
}

FilmRollWriter::~FilmRollWriter() = default;

void FilmRollWriter::interrupt()
{
    m_interrupted = true;
    m_halted = true;
    m_exiftool.exiftool().terminate();
}

void FilmRollWriter::stop()
{
    if (!m_writing)
        return;
    qCInfo(lcFilmRollWriter, "Stopping the write of roll %lld", static_cast<long long>(m_filmRoll.value_or(0)));
    m_halted = true;
    m_exiftool.exiftool().terminate();
}

QFuture<QList<CameraMetadata>> FilmRollWriter::metadata()
{
    return m_executor.run([this] { return m_metadata; });
}

QString FilmRollWriter::jsonURL() const
{
    return PrivateWorkingFolder::location() + u"/Roll_"_s + QString::number(m_filmRoll.value_or(0)) + u".json"_s;
}

QFuture<void> FilmRollWriter::collateMetadata(DatabaseQueue& dbQueue, bool, bool)
{
    return m_executor.run([this, &dbQueue] { collate(dbQueue); });
}

QFuture<void> FilmRollWriter::writeMetadata(DatabaseQueue& dbQueue, bool jsonOnly, bool toTempDir)
{
    // Perl takes longer to start exiftool than the roll takes to read and
    // its exchange file to write, so a process not yet running starts
    // meanwhile. A failure to start is the write command's too.
    if (!jsonOnly && !toTempDir)
        m_exiftool.exiftool().startExiftool();
    return m_executor.run([this, &dbQueue, jsonOnly, toTempDir] {
        const PrivateWorkingFolder folder = PrivateWorkingFolder::open();
        // Collated only once it is this write's turn, so that the write that
        // runs last writes the catalogue as it is then.
        const FileLock rollLock = RollWriteLocks::roll(folder, m_filmRoll);
        collate(dbQueue);
        const auto record = qScopeGuard([this, &dbQueue] { recordRewrittenScans(dbQueue); });
        write(folder, m_metadata, jsonOnly, toTempDir);
    });
}

QFuture<void> FilmRollWriter::writeMetadata(QList<CameraMetadata> records, bool jsonOnly, bool toTempDir)
{
    return m_executor.run([this, records, jsonOnly, toTempDir] {
        const PrivateWorkingFolder folder = PrivateWorkingFolder::open();
        const FileLock rollLock = RollWriteLocks::roll(folder, m_filmRoll);
        write(folder, records, jsonOnly, toTempDir);
    });
}

void FilmRollWriter::recordRewrittenScans(DatabaseQueue& dbQueue)
{
    if (m_rewritten.isEmpty() || !m_filmRoll)
        return;
    const QStringList scans = m_rewritten;
    const qint64 roll = *m_filmRoll;
    // Queued rather than awaited: the scans are written once exiftool is
    // done, and the first commit after the catalogue's log was copied into
    // the file waits for the disk, tens of milliseconds on a busy one.
    dbQueue
        .writeAsync([roll, scans](Database& database) { RollFolderChanges::scansRewritten(database, roll, scans); })
        .onFailed([](const std::exception& error) {
            qCWarning(lcFilmRollWriter, "Could not record the new identities of the written scans: %s", error.what());
        });
}

void FilmRollWriter::collate(DatabaseQueue& dbQueue)
{
    qCInfo(lcFilmRollWriter, "Collating metadata for film roll");
    const std::optional<qint64> roll = m_filmRoll;
    // One read, with the roll, camera, lens, stock and process joined in.
    // Each photo keeps the capture date the catalogue holds for it: the
    // roll's date advancing stored those dates when the roll's date or
    // advance was set, and the table shows them. Stepping them afresh here
    // would give other dates once photos have joined or left the roll since.
    const QList<PhotoMetadata> photos = awaitFuture(dbQueue.readAsync([roll](Database& database) {
        return PhotoMetadata::filterFilmRoll(database, roll, u"ORDER BY \"m\".\"url\""_s);
    }));
    QList<CameraMetadata> records;
    records.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        records.append(CameraMetadata(photo));
    m_metadata = std::move(records);
    qCInfo(lcFilmRollWriter, "Collected %lld metadata items", static_cast<long long>(m_metadata.size()));
}

void FilmRollWriter::write(const PrivateWorkingFolder& folder, QList<CameraMetadata> records, bool jsonOnly,
                           bool toTempDir)
{
    m_rewritten.clear();
    m_writing = true;
    // A stop ends this write only; an interruption every write.
    const auto ended = qScopeGuard([this] {
        m_writing = false;
        m_halted = m_interrupted.load();
    });
    const QString json = jsonURL();
    awaitFuture(m_exiftool.writeJSON(records, json, false));
    if (jsonOnly)
        return;

    // One file that cannot be written must not keep the others from it.
    QList<CameraMetadata> writable;
    QList<FileError> refused;
    for (const CameraMetadata& record : std::as_const(records)) {
        if (const std::optional<QString> reason = refusal(record.sourceURL()))
            refused.append(FileError(FileError::Status::error, *reason, record.sourceURL()));
        else
            writable.append(record);
    }
    for (const FileError& error : std::as_const(refused)) {
        qCWarning(lcFilmRollWriter, "Not writing %s: %s", qUtf8Printable(displayPath(error.file())),
                  qUtf8Printable(error.message()));
    }
    if (writable.isEmpty() && !toTempDir) {
        // exiftool given no file fails; with none to write there is nothing
        // to count either.
        m_progress->setCompletedUnitCount(0);
        m_progress->setTotalUnitCount(0);
    } else {
        try {
            writeImages(folder, writable, json, toTempDir);
        } catch (const ExifToolError& error) {
            throw withFileMessages(error, refused);
        }
    }
    if (!refused.isEmpty())
        throw withFileMessages(ExifToolError(0, {}), refused);
}

void FilmRollWriter::writeImages(const PrivateWorkingFolder& folder, const QList<CameraMetadata>& records,
                                 const QString& jsonURL, bool toTempDir)
{
    QStringList paths;
    for (const QString& scan : sourcePaths(records))
        paths.append(rewrittenFile(scan));
    const std::vector<FileLock> folderLocks = RollWriteLocks::folders(folder, paths);
    // No write of ours runs in these folders now: what is left there is
    // from a write that was interrupted, and would make exiftool refuse the
    // file ("Temporary file already exists").
    for (const QString& removed : WriteLeftovers::remove(paths))
        qCInfo(lcFilmRollWriter, "Removed %s, left by an interrupted write", qUtf8Printable(removed));
    if (toTempDir)
        replaceEach(records, jsonURL);
    else
        writeEach(records);
}

void FilmRollWriter::writeEach(const QList<CameraMetadata>& records)
{
    m_progress->setCompletedUnitCount(0);
    m_progress->setTotalUnitCount(records.size());
    QList<FileError> problems = m_readiness.begin(sourcePaths(records), m_halted);
    const QSet<QString> leftAlone = filesOf(problems);
    qint64 status = 0;
    qsizetype written = 0;
    // Why the write ended before the roll's end, if it did.
    std::optional<FileError::Cause> cutShort;
    // Each batch reads an exchange file of its own scans alone: exiftool
    // reads the whole file for every command, and the roll's would make a
    // long roll's write take time in the square of its length.
    const QString batchFiles = PrivateWorkingFolder::location() + u"/Roll_"_s
        + QString::number(m_filmRoll.value_or(0)) + u"_scan"_s;
    const QString batchJSON = batchFiles + u".json"_s;
    const QString batchStates = batchFiles + u".unchanged"_s;
    const auto removeBatchFiles = qScopeGuard([&] {
        QFile::remove(batchJSON);
        QFile::remove(batchStates);
    });
    // The folder watch knows the scans exiftool rewrites for this write.
    const std::uint64_t ownWrite = OwnRewrites::newWrite();
    qsizetype next = 0;
    while (next < records.size() && !cutShort) {
        if (m_halted) {
            cutShort = FileError::Cause::stopped;
            break;
        }
        WriteBatch batch;
        next = takeBatch(records, next, leftAlone, batch, problems);
        if (batch.records.isEmpty())
            continue;
        // What befell the scans of a command that failed without naming
        // them: exiftool goes on to the next file after one fails, so what
        // it wrote has a new file under the scan's name (it writes a copy
        // and renames it over the scan); the others were not written.
        const auto sortOut = [&](const QSet<QString>& named, const std::function<FileError(const QString&)>& problem) {
            for (qsizetype index = 0; index < batch.paths.size(); ++index) {
                const QString& path = batch.paths[index];
                if (named.contains(path)) {
                    OwnRewrites::abandoned(path);
                    continue;
                }
                if (FileIdentity::of(path) != batch.identities[index]) {
                    m_readiness.written(batch.scans[index]);
                    OwnRewrites::written(path);
                    m_rewritten.append(batch.scans[index]);
                    ++written;
                } else {
                    OwnRewrites::abandoned(path);
                    problems.append(problem(path));
                }
            }
        };
        try {
            ExchangeFile::write(batchJSON,
                MetadataExchangeDocument::encode(batch.records, [&batch](qsizetype index, QStringView key) {
                    return batch.blocks[index].mayHold(key);
                }));
            ExchangeFile::write(batchStates, UnchangedFiles::encode(batch.states));
            // Straight to the bridge rather than through the metadata
            // manager's thread too: on a busy machine every thread a command
            // passes through adds to it.
            const bool overwriteOriginal = true;
            OwnRewrites::expect(ownWrite, batch.paths);
            awaitFuture(m_exiftool.exiftool().sendCommand(
                ExiftoolCommand::writeImages(batchJSON, batch.paths, overwriteOriginal, std::nullopt, batchStates),
                true));
            for (const QString& scan : std::as_const(batch.scans))
                m_readiness.written(scan);
            for (const QString& path : std::as_const(batch.paths))
                OwnRewrites::written(path);
            m_rewritten += batch.scans;
            written += batch.scans.size();
        } catch (const ExifToolError& error) {
            status = status != 0 ? status : error.status();
            if (m_halted)
                cutShort = FileError::Cause::stopped;
            // The scans exiftool had not begun with when it was ended are
            // the stop's to name.
            QList<FileError> named = error.fileErrors();
            if (cutShort) {
                named.removeIf([](const FileError& problem) { return problem.cause() == FileError::Cause::notStarted; });
            }
            problems += named;
            sortOut(filesOf(named), [&](const QString& path) {
                return cutShort ? leftUnwritten(path, *cutShort) : notWritten(error, path);
            });
        } catch (const ExiftoolError& error) {
            if (error.kind() != ExiftoolError::Kind::notAnswering)
                throw;
            // The disk it waits for may not answer the next command either.
            cutShort = m_halted ? FileError::Cause::stopped : FileError::Cause::notAnswering;
            sortOut({}, [&](const QString& path) { return leftUnwritten(path, *cutShort); });
        }
    }
    if (cutShort) {
        for (; next < records.size(); ++next) {
            const QString& path = records[next].sourceURL();
            if (!leftAlone.contains(path))
                problems.append(leftUnwritten(path, *cutShort));
        }
    }
    if (m_interrupted) {
        for (const FileError& problem : std::as_const(problems))
            qCWarning(lcFilmRollWriter, "Left unwritten as Rollkeep quits: %s (%s)", qUtf8Printable(problem.file()),
                      qUtf8Printable(problem.message()));
    }
    if (problems.isEmpty())
        return;
    QString summary = u"%1 of %2 scans were written."_s;
    if (cutShort == FileError::Cause::stopped)
        summary = m_interrupted ? u"The write was interrupted: %1 of %2 scans were written."_s
                                : u"The write was stopped: %1 of %2 scans were written."_s;
    else if (cutShort == FileError::Cause::notAnswering)
        summary = u"exiftool stopped answering and was ended: %1 of %2 scans were written."_s;
    throw ExifToolError(status, summary.arg(written).arg(records.size()).toUtf8(), problems);
}

qsizetype FilmRollWriter::takeBatch(const QList<CameraMetadata>& records, qsizetype next,
                                    const QSet<QString>& leftAlone, WriteBatch& batch, QList<FileError>& problems)
{
    qint64 bytes = 0;
    for (; next < records.size() && batch.paths.size() < maxBatchScans; ++next) {
        const CameraMetadata& record = records[next];
        const QString& path = record.sourceURL();
        if (leftAlone.contains(path))
            continue;
        const std::optional<FileIdentity> identity = FileIdentity::of(path);
        const qint64 size = identity ? identity->size : 0;
        if (!batch.paths.isEmpty() && bytes + size > maxBatchBytes)
            break;
        // Taken before the look, so that any change after it shows.
        const std::optional<UnchangedFiles::State> state = UnchangedFiles::State::of(path);
        // Looked at now, just before exiftool is handed its batch.
        if (std::optional<FileError> changed = m_readiness.check(path)) {
            problems.append(*changed);
            continue;
        }
        const QString file = rewrittenFile(path);
        if (state)
            batch.states.append({file, *state});
        bytes += size;
        if (file == path) {
            batch.records.append(&record);
        } else {
            // A source of its own: copies share their source.
            batch.retargeted.push_back(record);
            batch.retargeted.back().source = SourceFile::make(file);
            batch.records.append(&batch.retargeted.back());
        }
        batch.scans.append(path);
        batch.paths.append(file);
        batch.identities.append(identity);
        batch.blocks.append(ScanMetadataBlocks::of(path));
    }
    if (!batch.scans.isEmpty())
        m_progress->advance(next, batch.scans.constFirst());
    return next;
}

QFuture<void> FilmRollWriter::sandboxWrite(QList<CameraMetadata> records, const QString& jsonURL)
{
    return m_executor.run([this, records, jsonURL] {
        const PrivateWorkingFolder folder = PrivateWorkingFolder::open();
        const FileLock rollLock = RollWriteLocks::roll(folder, m_filmRoll);
        try {
            writeImages(folder, records, jsonURL, true);
        } catch (const ExifToolError& error) {
            throw withFileMessages(error);
        }
    });
}

void FilmRollWriter::replaceEach(const QList<CameraMetadata>& records, const QString& jsonURL)
{
    qCInfo(lcFilmRollWriter, "Writing %lld images via item replacement directory", static_cast<long long>(records.size()));
    const std::optional<QString> exiftoolLocation = m_exiftoolLocation;
    const QList<FileError> leftAlone = m_readiness.begin(sourcePaths(records), m_halted);
    const QSet<QString> skipped = filesOf(leftAlone);
    std::mutex rewrittenMutex;
    const auto refuseIfChanged = [this](const QString& path) {
        if (std::optional<FileError> changed = m_readiness.check(path))
            throw ExifToolError(0, {}, {*changed});
    };
    auto writeOne = [&](const CameraMetadata& record) {
        if (skipped.contains(record.sourceURL()))
            return;
        refuseIfChanged(record.sourceURL());
        AsyncMetadataManager manager(std::nullopt, false, exiftoolLocation);
        const QFileInfo image(record.sourceURL());
        // Beside the image, so the copy lies on the same volume and the swap
        // is one rename. Removed afterwards, with whatever is left in it.
        QTemporaryDir replacement(WriteLeftovers::replaceFolderTemplate(image.absoluteFilePath()));
        if (!replacement.isValid())
            throw FileAccessError(image.absolutePath(), replacement.errorString());
        awaitFuture(manager.write(QList<CameraMetadata>{record}, jsonURL, replacement.path(), nullptr));
        qCInfo(lcFilmRollWriter, "Wrote metadata for %s", qUtf8Printable(image.completeBaseName()));
        // What changed while the copy was made would be lost with the swap.
        refuseIfChanged(record.sourceURL());
        const QString copy = replacement.filePath(image.fileName());
        if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(image.absoluteFilePath()).constData()) != 0)
            throw FileAccessError(image.absoluteFilePath(), qt_error_string(errno));
        m_readiness.written(record.sourceURL());
        {
            std::lock_guard lock(rewrittenMutex);
            m_rewritten.append(record.sourceURL());
        }
        qCInfo(lcFilmRollWriter, "Replaced %s", qUtf8Printable(image.fileName()));
    };

    // One exiftool process per image, as many at once as there are cores
    // rather than one per image of a long roll. Every image is tried; the
    // first failure (in roll order) is thrown once all have finished.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(records.size()));
    std::atomic<qsizetype> next = 0;
    auto worker = [&] {
        for (qsizetype index = next++; index < records.size() && !m_halted; index = next++) {
            try {
                writeOne(records[index]);
            } catch (...) {
                failures[static_cast<size_t>(index)] = std::current_exception();
            }
        }
    };
    const qsizetype workers = std::min<qsizetype>(std::max(1, QThread::idealThreadCount()), records.size());
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < workers; ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    if (!leftAlone.isEmpty() || m_halted)
        throw ExifToolError(0, m_halted ? QByteArray("The write was interrupted.") : QByteArray(), leftAlone);
    qCInfo(lcFilmRollWriter, "Finished writing all images.");
}
