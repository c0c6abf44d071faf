#pragma once

#include "FilmRoll.h"

#include <QString>

#include <optional>

class Database;

// Which roll already mirrors a folder that is being added, so that adding a
// folder twice (chosen again, dropped again, typed with a final "/", or
// reached through a symbolic link) finds the roll it has instead of making a
// second one on the same files.
namespace FolderRollMatch {

// The first roll, by id, whose folder is `folder`; none when no roll has it.
// Two locations name one folder when their stored paths are the same (a
// final "/" aside) or, where both are there, when they lead to the same
// folder once symbolic links are followed. Looks at the disk for each
// folder roll, inside the caller's access to the database.
std::optional<FilmRoll> rollMirroring(Database& database, const QString& folder);

} // namespace FolderRollMatch
