/*
 * Answers existence questions and reads or writes files whole, turning failures of the reads and
 * writes into FileAccessError. The URL tests reduce to the path tests. Both writers fill a
 * temporary file first and move it into place at the end, so an error on the way leaves the old
 * file as it was.
 */
#include "FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

FileAccessError::FileAccessError(QString path, QString reason) : m_path(std::move(path)), m_reason(std::move(reason))
{
}

QString FileAccessError::description() const
{
    return QStringLiteral("The file \u201C%1\u201D could not be accessed: %2").arg(m_path, m_reason);
}

namespace FileUtilities {

bool fileExists(const QString& path, bool& isDirectory)
{
    const QFileInfo info(path);
    const bool exists = !path.isEmpty() && info.exists();
    isDirectory = exists && info.isDir();
    return exists;
}

bool fileIsDirectory(const QString& path)
{
    bool isDirectory = false;
    return fileExists(path, isDirectory) && isDirectory;
}

bool fileExists(const QUrl& url, bool& isDirectory)
{
    // A URL that is not a local file becomes an empty path, which the path test reports as not
    // existing.
    return fileExists(url.isLocalFile() ? url.toLocalFile() : QString(), isDirectory);
}

bool fileIsDirectory(const QUrl& url)
{
    return fileIsDirectory(url.isLocalFile() ? url.toLocalFile() : QString());
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so an error halfway shows only here; without the
    // test a cut-off content would pass as whole.
    if (file.error() != QFileDevice::NoError)
        throw FileAccessError(path, file.errorString());
    return bytes;
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is copied before the writing is cancelled, so that it still describes the
        // failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileAccessError(path, reason);
    }
    if (!file.commit())
        throw FileAccessError(path, file.errorString());
}

void replaceFile(const QString& path, const QByteArray& bytes)
{
    // Created exclusively (O_EXCL), so it is a new file and never a link.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        throw FileAccessError(path, file.errorString());
    // The flush brings out errors on buffered bytes before the rename puts the new file in place.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileAccessError(path, file.errorString());
    file.close();
    // rename() replaces whatever is at `path`, a link included, in one step.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw FileAccessError(path, qt_error_string(errno));
    // The temporary name is gone after the rename, so there is nothing left to remove under it.
    // Until here auto-removal stays on, and each throw above cleans up the temporary file.
    file.setAutoRemove(false);
}

} // namespace FileUtilities
