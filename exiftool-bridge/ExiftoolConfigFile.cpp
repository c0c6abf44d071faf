#include "ExiftoolConfigFile.h"

#include "ExiftoolError.h"
#include "FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The private working folder, or why it cannot be had.
QString privateFolder()
{
    try {
        return FileUtilities::privateWorkingFolder(true);
    } catch (const FileAccessError& error) {
        throw ExiftoolError::launchFailed(error.path(), error.reason());
    }
}

} // namespace

QByteArray ExiftoolConfigFile::contents()
{
    QFile resource(u":/exiftool-bridge/rollkeep-exiftool.config"_s);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString ExiftoolConfigFile::path()
{
    static QMutex mutex;
    static QString written;
    QMutexLocker lock(&mutex);
    if (!written.isEmpty() && QFile::exists(written))
        return written;

    const QByteArray text = contents();
    if (text.isEmpty())
        throw ExiftoolError::launchFailed(u"rollkeep-exiftool.config"_s,
                                          u"the configuration is missing from the program"_s);
    const QString file = privateFolder() + u"/rollkeep-exiftool.config"_s;
    QFile existing(file);
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != text) {
        existing.close();
        // Written aside and renamed, so a bridge starting meanwhile never
        // reads half a file.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            throw ExiftoolError::launchFailed(file, out.errorString());
    }
    written = file;
    return written;
}
