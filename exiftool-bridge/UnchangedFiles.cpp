/*
 * Takes a file's identity, size and times from one stat call and turns such states into the text
 * list exiftool is given. A path may hold spaces, so it comes last on its line.
 */
#include "UnchangedFiles.h"

#include "ExiftoolCommand.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}

// Seconds with nine decimals, as exiftool's side compares them.
QByteArray seconds(qint64 nanoseconds)
{
    // A double keeps about 16 digits, so the last decimals of a present-day time are rounded.
    return QByteArray::number(double(nanoseconds) / 1e9, 'f', 9);
}

} // namespace

namespace UnchangedFiles {

std::optional<State> State::of(const QString& path)
{
    struct stat status {};
    // A failed stat for whatever reason, not just a missing file, gives none.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return State{qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim),
                 nanoseconds(status.st_ctim)};
}

QByteArray encode(const QList<std::pair<QString, State>>& files)
{
    QByteArray list;
    for (const auto& [path, state] : files) {
        list += QByteArray::number(state.device) + ' ' + QByteArray::number(state.inode) + ' '
            + QByteArray::number(state.size) + ' ' + seconds(state.modified) + ' ' + seconds(state.changed) + ' '
            + ExiftoolCommand::fileArgument(path).toUtf8() + '\n';
    }
    return list;
}

} // namespace UnchangedFiles
