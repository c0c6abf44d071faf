#pragma once

#include "AsyncMetadataManager.h"
#include "CameraMetadata.h"
#include "ExiftoolProgress.h"
#include "FilmRoll.h"
#include "FileIdentity.h"
#include "ScanMetadataBlocks.h"
#include "ScanReadiness.h"
#include "SerialExecutor.h"
#include "UnchangedFiles.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>

class DatabaseQueue;
class PrivateWorkingFolder;

// Writes what the catalogue records about one roll into the roll's scans:
// one CameraMetadata per photo, one exchange file for the roll, and one
// exiftool command per small batch of images, each sent to the writer's own
// long-lived exiftool process right after every image of the batch was
// looked at. A batch is a few scans (maxBatchScans, maxBatchBytes): a
// command costs exiftool several milliseconds beyond its files, as much as
// a small scan takes. Each scan's state is taken just before its look, and
// exiftool rewrites it only while it is still in that state, checked as it
// begins with the scan and again just before its copy replaces the scan
// (UnchangedFiles): a scan another program saves after the look is left as
// that program saved it, named, and not recorded as rewritten. A companion
// tag's removal goes only to a scan that holds the block the tag lies in
// (ScanMetadataBlocks). Runs its operations one at a time on a thread of
// its own; every operation returns a future.
//
// A write waits while another write of the same roll runs, here or in
// another process (RollWriteLocks), so the files end with the values of the
// write that ran last. Before exiftool runs, what interrupted writes left
// beside the scans is removed (WriteLeftovers). A scan whose name cannot be
// handed to exiftool, or that is a folder, is not written; nor is a scan
// that another program is still writing, or whose end is missing
// (ScanReadiness, which may have the write wait a moment for scans changed
// just before). Every other scan is written, and the error then names each
// file that was not written and why.
//
// A scan that is a symbolic link stays one: the file it points to is
// written (exiftool would put its copy in the link's place), and where that
// cannot be written the error names it. A roll folder that is a link is
// written through.
//
// The writer's exiftool process ends once the writer has been idle for
// `idleTime`, so that a long session with many rolls written does not keep
// one process per roll; the next write starts a new one.
//
// An exiftool that gives no answer for a while (a hung process, a network
// disk that stopped answering) shows on the progress (isAnswering), and
// the user may stop the write (stop()); after a longer silence it is ended
// and the write ends there, naming every scan it did not write. The next
// write starts a new exiftool.
class FilmRollWriter {
public:
    static constexpr std::chrono::milliseconds defaultIdleTime = std::chrono::minutes(3);
    // The most scans, and bytes of scans, one command is given; a scan
    // larger than the limit goes alone.
    static constexpr qsizetype maxBatchScans = 8;
    static constexpr qint64 maxBatchBytes = 20'000'000;

    // `exiftoolLocation` names the program for callers that have one (a
    // setting, a test); absent: the resources folder, then PATH.
    explicit FilmRollWriter(std::optional<qint64> filmRoll,
                            std::optional<QString> exiftoolLocation = std::nullopt,
                            std::chrono::milliseconds idleTime = defaultIdleTime,
                            ExiftoolAnswerBounds answerBounds = {});
    explicit FilmRollWriter(const FilmRoll& filmRoll);
    ~FilmRollWriter();

    FilmRollWriter(const FilmRollWriter&) = delete;
    FilmRollWriter& operator=(const FilmRollWriter&) = delete;

    std::optional<qint64> filmRoll() const { return m_filmRoll; }
    // The images done of the current or last in-place write; one object for
    // the writer's whole life, safe to read on the GUI thread.
    std::shared_ptr<ExiftoolProgress> progress() const { return m_progress; }
    // The records of the last successful collation.
    QFuture<QList<CameraMetadata>> metadata();
    // "Roll_<id>.json" (0 without a roll) in the private working folder
    // (PrivateWorkingFolder); reading it creates nothing. A write fails,
    // naming the folder, unless that folder is the user's own with mode 0700.
    QString jsonURL() const;

    AsyncMetadataManager& exiftool() { return m_exiftool; }

    // Ends the writer's writes for good, as the application ends: the
    // command in flight is stopped, no further scan is handed to exiftool,
    // and the write fails naming (and logging) every scan it left unwritten.
    // May be called from any thread.
    void interrupt();
    // Ends the write in flight, as the user asks: the same, for this write
    // only; nothing while no write runs. May be called from any thread.
    void stop();

    // Reads the roll's photos, each with the capture date the catalogue
    // holds for it (the dates its date advancing stored), and makes one
    // record per photo. The flags change nothing here. A failed read keeps
    // the earlier records.
    QFuture<void> collateMetadata(DatabaseQueue& dbQueue, bool jsonOnly = false, bool toTempDir = false);
    // Collates, then writes the records. The queue must outlive the write.
    QFuture<void> writeMetadata(DatabaseQueue& dbQueue, bool jsonOnly = false, bool toTempDir = false);
    // Writes the exchange file, then (unless `jsonOnly`) has exiftool write
    // every image in place, each from an exchange file of its own record
    // ("Roll_<id>_scan.json", removed afterwards), or with `toTempDir` each
    // through a copy that then replaces the image.
    QFuture<void> writeMetadata(QList<CameraMetadata> records, bool jsonOnly = false, bool toTempDir = false);

    // Writes each image as a copy in a fresh folder beside it, through an
    // exiftool process of its own, then swaps the copy in for the image.
    // One image's failure stops no other; the first error is thrown once
    // all have finished.
    QFuture<void> sandboxWrite(QList<CameraMetadata> records, const QString& jsonURL);

private:
    void collate(DatabaseQueue& dbQueue);
    // The roll's photos take the identities of the scans this write
    // rewrote (RollFolderChanges::scansRewritten), and only of those: a
    // scan another program saved meanwhile is that program's file. Queued
    // on the catalogue's worker, not awaited.
    void recordRewrittenScans(DatabaseQueue& dbQueue);
    void write(const PrivateWorkingFolder& folder, QList<CameraMetadata> records, bool jsonOnly, bool toTempDir);
    void writeImages(const PrivateWorkingFolder& folder, const QList<CameraMetadata>& records,
                     const QString& jsonURL, bool toTempDir);
    void writeEach(const QList<CameraMetadata>& records);
    // The scans of one command, each as it was looked at just before.
    struct WriteBatch {
        // What exiftool is given, each naming its file in `paths`.
        QList<const MetadataImage*> records;
        // The scans as the roll has them.
        QStringList scans;
        // The files exiftool rewrites (rewrittenFile).
        QStringList paths;
        // The records of linked scans, naming the files linked to.
        std::list<CameraMetadata> retargeted;
        QList<std::optional<FileIdentity>> identities;
        QList<ScanMetadataBlocks> blocks;
        // Each scan as it was just before it was looked at; exiftool
        // rewrites only a scan still so (UnchangedFiles).
        QList<std::pair<QString, UnchangedFiles::State>> states;
    };
    // Fills `batch` from `records[next]` on with the scans that may be
    // written now, skipping `leftAlone` and adding to `problems` each scan
    // changed since the write began; returns the index after the last taken.
    qsizetype takeBatch(const QList<CameraMetadata>& records, qsizetype next, const QSet<QString>& leftAlone,
                        WriteBatch& batch, QList<FileError>& problems);
    void replaceEach(const QList<CameraMetadata>& records, const QString& jsonURL);

    const std::optional<qint64> m_filmRoll;
    const std::optional<QString> m_exiftoolLocation;
    AsyncMetadataManager m_exiftool;
    QList<CameraMetadata> m_metadata;
    std::shared_ptr<ExiftoolProgress> m_progress;
    ScanReadiness m_readiness;
    // The scans the current or last write rewrote.
    QStringList m_rewritten;
    std::atomic<bool> m_interrupted = false;
    // The write in flight is to end: interrupted, or stopped.
    std::atomic<bool> m_halted = false;
    std::atomic<bool> m_writing = false;
    // Last, so that it goes first: posted work still finds the fields.
    SerialExecutor m_executor;
};
