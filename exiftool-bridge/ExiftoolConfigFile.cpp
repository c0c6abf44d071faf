#include "ExiftoolConfigFile.h"

#include "ExiftoolError.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The program's private working folder: "Rollkeep" under the runtime
// folder, else under the cache folder, readable by the user alone.
QString privateFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = base + u"/Rollkeep"_s;
    if (!QDir().mkpath(folder))
        throw ExiftoolError::launchFailed(folder, u"the folder cannot be created"_s);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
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
