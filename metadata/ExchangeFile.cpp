/*
 * Puts a finished document on disk in two steps, the folder first, because the replacement needs a
 * folder to land in.
 */
#include "ExchangeFile.h"

#include "FileUtilities.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

void ExchangeFile::write(const QString& target, const QByteArray& document)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileAccessError(folder, u"The folder cannot be created."_s);
    FileUtilities::replaceFile(target, document);
}
