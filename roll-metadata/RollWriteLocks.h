#pragma once

#include "FileLock.h"

#include <QStringList>

#include <optional>
#include <vector>

class PrivateWorkingFolder;

// Keeps metadata writes apart, in this process and across the user's
// processes: one write of a roll at a time (two at once would trip over
// each other's exiftool temporary files and share one exchange file), and
// no write in a folder while another write of ours runs there, so that what
// a write finds left over there is stale and may be removed.
//
// Locks are taken in one order (the roll's, then the folders' sorted by
// path), so two writes never wait for each other in a circle.
namespace RollWriteLocks {

// Waits while another write of `roll` runs.
FileLock roll(const PrivateWorkingFolder& folder, std::optional<qint64> roll);

// Waits while another write runs in a folder holding one of `files`.
std::vector<FileLock> folders(const PrivateWorkingFolder& folder, const QStringList& files);

} // namespace RollWriteLocks
