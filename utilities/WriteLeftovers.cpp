/*
 * Names, recognises and deletes the temporary files and folders of interrupted writes. The same
 * suffix and prefix build the names and match them later, so a change to either constant also
 * stops older leftovers from being found. Removal handles each file's own temporary file first and
 * then sweeps the files' folders for copy folders.
 */
#include "WriteLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString tempSuffix = u"_exiftool_tmp"_s;
const QString replacePrefix = u".rollkeep-replace-"_s;

bool isReplaceFolderName(const QString& name)
{
    return name.startsWith(replacePrefix);
}

// Removes the entry without following it: a link goes, not its target.
bool removeEntry(const QFileInfo& entry)
{
    // isDir() follows links, so the link test is needed to keep removeRecursively() from emptying
    // the folder a link points to.
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath());
}

} // namespace

namespace WriteLeftovers {

QString exiftoolTempFile(const QString& file)
{
    return file + tempSuffix;
}

QString replaceFolderTemplate(const QString& file)
{
    return QFileInfo(file).absolutePath() + u'/' + replacePrefix + u"XXXXXX"_s;
}

bool isLeftover(const QString& path)
{
    const QFileInfo info(path);
    // The last test looks at the direct parent only: a file straight inside a copy folder matches,
    // one in a subfolder of it does not.
    return info.fileName().endsWith(tempSuffix) || isReplaceFolderName(info.fileName())
        || isReplaceFolderName(QFileInfo(info.absolutePath()).fileName());
}

QStringList remove(const QStringList& files)
{
    QStringList removed;
    QSet<QString> folders;
    for (const QString& file : files) {
        const QFileInfo temp(exiftoolTempFile(file));
        // exists() follows links; a dangling link is a leftover all the same.
        if ((temp.exists() || temp.isSymLink()) && removeEntry(temp))
            removed.append(temp.filePath());
        // The set makes a folder shared by many files be swept once.
        folders.insert(QFileInfo(file).absolutePath());
    }
    for (const QString& folder : std::as_const(folders)) {
        // Hidden is needed because the prefix starts with a dot, and System because Qt lists
        // dangling links only with it.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            { replacePrefix + u'*' }, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (removeEntry(entry))
                removed.append(entry.filePath());
        }
    }
    return removed;
}

} // namespace WriteLeftovers
