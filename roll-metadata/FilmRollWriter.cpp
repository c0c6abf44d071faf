#include "FilmRollWriter.h"

#include "DatabaseQueue.h"
#include "ExifToolError.h"
#include "FileUtilities.h"
#include "PhotoMetadata.h"
#include "RollMetadataLog.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// exiftool's own error text says only how many files failed; the user needs
// to know which files and why, so the per-file lines go into the message.
ExifToolError withFileMessages(const ExifToolError& error)
{
    if (error.fileErrors().isEmpty())
        return error;
    QStringList lines;
    if (!error.message().trimmed().isEmpty())
        lines.append(error.message().trimmed());
    for (const FileError& fileError : error.fileErrors())
        lines.append(fileError.description());
    return ExifToolError(error.status(), lines.join(u'\n').toUtf8(), error.fileErrors());
}

} // namespace

FilmRollWriter::FilmRollWriter(std::optional<qint64> filmRoll, std::optional<QString> exiftoolLocation)
    : m_filmRoll(filmRoll)
    , m_exiftoolLocation(exiftoolLocation)
    , m_exiftool(std::nullopt, true, std::move(exiftoolLocation))
    , m_progress(std::make_shared<ExiftoolProgress>())
    , m_executor(u"FilmRollWriter"_s)
{
}

FilmRollWriter::FilmRollWriter(const FilmRoll& filmRoll)
    : FilmRollWriter(filmRoll.id)
{
}

FilmRollWriter::~FilmRollWriter() = default;

QFuture<QList<CameraMetadata>> FilmRollWriter::metadata()
{
    return m_executor.run([this] { return m_metadata; });
}

QString FilmRollWriter::workingFolder(bool create)
{
    return FileUtilities::privateWorkingFolder(create);
}

QString FilmRollWriter::jsonURL() const
{
    return workingFolder(false) + u"/Roll_"_s + QString::number(m_filmRoll.value_or(0)) + u".json"_s;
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
        collate(dbQueue);
        write(m_metadata, jsonOnly, toTempDir);
    });
}

QFuture<void> FilmRollWriter::writeMetadata(QList<CameraMetadata> records, bool jsonOnly, bool toTempDir)
{
    return m_executor.run([this, records, jsonOnly, toTempDir] { write(records, jsonOnly, toTempDir); });
}

void FilmRollWriter::collate(DatabaseQueue& dbQueue)
{
    qCInfo(lcFilmRollWriter, "Collating metadata for film roll");
    const std::optional<qint64> roll = m_filmRoll;
    // One read, with the roll, camera, lens, stock and process joined in.
    // The dates are stepped in file-name order, as the catalogue steps them,
    // so the dates written are the dates shown.
    const QList<PhotoMetadata> photos = awaitFuture(dbQueue.readAsync([roll](Database& database) {
        QList<PhotoMetadata> list = PhotoMetadata::filterFilmRoll(database, roll, u"ORDER BY \"m\".\"url\""_s);
        return PhotoMetadata::advanceDates(std::move(list), roll, database);
    }));
    QList<CameraMetadata> records;
    records.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        records.append(CameraMetadata(photo));
    m_metadata = std::move(records);
    qCInfo(lcFilmRollWriter, "Collected %lld metadata items", static_cast<long long>(m_metadata.size()));
}

void FilmRollWriter::write(QList<CameraMetadata> records, bool jsonOnly, bool toTempDir)
{
    const QString json = jsonURL();
    workingFolder(true);
    awaitFuture(m_exiftool.writeJSON(records, json, false));
    if (jsonOnly)
        return;
    if (records.isEmpty()) {
        // exiftool given no file fails; a roll without photos has nothing to write.
        m_progress->setCompletedUnitCount(0);
        m_progress->setTotalUnitCount(0);
        return;
    }
    if (toTempDir) {
        replaceEach(records, json);
        return;
    }
    try {
        awaitFuture(m_exiftool.write(records, json, std::nullopt, m_progress));
    } catch (const ExifToolError& error) {
        throw withFileMessages(error);
    }
}

QFuture<void> FilmRollWriter::sandboxWrite(QList<CameraMetadata> records, const QString& jsonURL)
{
    return m_executor.run([this, records, jsonURL] { replaceEach(records, jsonURL); });
}

void FilmRollWriter::replaceEach(const QList<CameraMetadata>& records, const QString& jsonURL)
{
    qCInfo(lcFilmRollWriter, "Writing %lld images via item replacement directory", static_cast<long long>(records.size()));
    const std::optional<QString> exiftoolLocation = m_exiftoolLocation;
    auto writeOne = [&](const CameraMetadata& record) {
        AsyncMetadataManager manager(std::nullopt, false, exiftoolLocation);
        const QFileInfo image(record.sourceURL());
        // Beside the image, so the copy lies on the same volume and the swap
        // is one rename. Removed afterwards, with whatever is left in it.
        QTemporaryDir replacement(image.absolutePath() + u"/.rollkeep-replace-XXXXXX"_s);
        if (!replacement.isValid())
            throw FileAccessError(image.absolutePath(), replacement.errorString());
        try {
            awaitFuture(manager.write(QList<CameraMetadata>{record}, jsonURL, replacement.path(), nullptr));
        } catch (const ExifToolError& error) {
            throw withFileMessages(error);
        }
        qCInfo(lcFilmRollWriter, "Wrote metadata for %s", qUtf8Printable(image.completeBaseName()));
        const QString copy = replacement.filePath(image.fileName());
        if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(image.absoluteFilePath()).constData()) != 0)
            throw FileAccessError(image.absoluteFilePath(), qt_error_string(errno));
        qCInfo(lcFilmRollWriter, "Replaced %s", qUtf8Printable(image.fileName()));
    };

    // One exiftool process per image, as many at once as there are cores
    // rather than one per image of a long roll. Every image is tried; the
    // first failure (in roll order) is thrown once all have finished.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(records.size()));
    std::atomic<qsizetype> next = 0;
    auto worker = [&] {
        for (qsizetype index = next++; index < records.size(); index = next++) {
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
    qCInfo(lcFilmRollWriter, "Finished writing all images.");
}
