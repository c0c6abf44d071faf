/*
 * Builds a comparable snapshot of a file from a single stat call.
 */
#include "ScanState.h"

#include <QFile>

#include <sys/stat.h>

std::optional<ScanState> ScanState::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    ScanState state;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = status.st_size;
    // Seconds are widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    state.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return state;
}
