#pragma once

#include "FileError.h"
#include "RollkeepError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The error the main window's alert describes: a failed metadata write of a
// roll, a failed import of image files, a roll folder that is not there or
// cannot be read, or a catalogue that cannot be written.
//
// description() says in a sentence or a few what went wrong and what to do,
// naming the file or folder; recoverySuggestion() holds what the failing
// tool said itself, shown below it; title() is the alert window's short
// title.
class MetadataWriteError : public RollkeepError {
public:
    enum class Kind {
        exiftoolError,     // exiftool refused the write; the message is its own
        exiftoolMissing,   // no exiftool program was found
        privateFolder,     // the private working folder may not be used
        fileImport,        // the photo importer failed; the message describes why
        folderMissing,     // a roll's folder is not there (Refresh Folder, Write Metadata)
        folderUnreadable,  // a roll's folder is there but cannot be listed
        scansLeftOut,      // scans of a roll's folder whose names cannot be read
        subfolderScansLeft, // photos of scans in a roll folder's subfolders left the roll
        catalogueReadOnly, // the catalogue file cannot be written (at start-up)
        catalogueWrite,    // a change to the catalogue could not be saved
        catalogueGone,     // the catalogue was moved or deleted while open
        catalogueMadeAnew, // no catalogue where one was used: a new one was made
        liveUpdatesOff,    // a roll's folder cannot be watched; it is read again instead
        scansNotStored,    // scans of a roll's folder the catalogue could not take yet, left out of a write
        unknown,           // the write failed for any other reason
    };

    // `fileErrors`: exiftool's per-file problems, whose common causes the
    // description names file by file.
    static MetadataWriteError exiftoolError(std::optional<QString> message, QList<FileError> fileErrors = {});
    static MetadataWriteError exiftoolMissing();
    static MetadataWriteError privateFolder(QString folder, QString reason);
    static MetadataWriteError fileImport(QString message);
    static MetadataWriteError folderMissing(QString folder);
    static MetadataWriteError folderUnreadable(QString folder);
    // `names`: the scans' names as FilmRoll::readDirectoryContents shows them.
    static MetadataWriteError scansLeftOut(QString folder, QStringList names);
    // `names`: the scans' paths below the folder (RollManager::photosLeftFromSubfolders).
    static MetadataWriteError subfolderScansLeft(QString folder, QStringList names);
    // `refusing`: the catalogue file, or its folder, that cannot be
    // written; `reason`: the system's reason.
    static MetadataWriteError catalogueReadOnly(QString catalogue, QString refusing, QString reason);
    static MetadataWriteError catalogueWrite(QString catalogue, QString reason);
    static MetadataWriteError catalogueGone(QString catalogue);
    static MetadataWriteError catalogueMadeAnew(QString catalogue);
    // `reason`: why the system refused to watch the folder.
    static MetadataWriteError liveUpdatesOff(QString folder, QString reason);
    // `scans`: the scans' paths.
    static MetadataWriteError scansNotStored(QString folder, QStringList scans);
    // `detail`: the failure's own description, shown below.
    static MetadataWriteError unknown(std::optional<QString> detail = std::nullopt);

    // The error a failed metadata write of a roll shows.
    static MetadataWriteError forFailedWrite(const std::exception& error);

    // The same error told of the roll it befell (a failed write of that
    // roll); `rollName` may be empty when the roll could not be read.
    MetadataWriteError forRoll(qint64 rollID, QString rollName) const;

    Kind kind() const { return m_kind; }
    const std::optional<qint64>& rollID() const { return m_rollID; }
    const QString& rollName() const { return m_rollName; }
    const std::optional<QString>& message() const { return m_message; }
    const QList<FileError>& fileErrors() const { return m_fileErrors; }

    QString title() const;
    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const MetadataWriteError& left, const MetadataWriteError& right)
    {
        return left.m_kind == right.m_kind && left.m_message == right.m_message && left.m_path == right.m_path
            && left.m_fileErrors == right.m_fileErrors && left.m_rollID == right.m_rollID
            && left.m_rollName == right.m_rollName && left.m_names == right.m_names;
    }

    ROLLKEEP_ERROR_CLONEABLE(MetadataWriteError)

private:
    MetadataWriteError(Kind kind, std::optional<QString> message, QString path = {})
        : m_kind(kind), m_message(std::move(message)), m_path(std::move(path)) {}

    QString writeProblems() const;

    Kind m_kind;
    std::optional<QString> m_message;
    QString m_path; // the folder or file the error names, where it names one
    QList<FileError> m_fileErrors;
    std::optional<qint64> m_rollID;
    QString m_rollName;
    QStringList m_names; // the files the error names, where it names several,
                         // or the one that refuses a catalogue's writes
};
