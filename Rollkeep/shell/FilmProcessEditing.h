#pragma once

#include "FilmProcess.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Database;

// The catalogue writes behind the film-process settings table, each inside
// the caller's write transaction. Built-in processes are never changed.
namespace FilmProcessEditing {

inline const QString newProcessBase = QStringLiteral("New Process");

// A value for `column` that no process has: `base` when no value begins
// with it (LIKE, so ASCII letters match in any case), else "base 2",
// "base 3", … the first not taken exactly.
QString freeName(Database& database, FilmProcess::Columns column, const QString& base);

// Inserts a user process named with the free name from "New Process" and
// returns it as stored.
FilmProcess addProcess(Database& database);

// The user processes among `ids` that film stocks still use (they cannot be
// deleted while they do), in id order.
QList<FilmProcess> processesInUse(Database& database, const QSet<qint64>& ids);

// Deletes the user processes among `ids`; built-in ones stay. Returns how
// many were deleted. Throws the database's error (a process still in use).
int removeProcesses(Database& database, const QSet<qint64>& ids);

// The process other than `exceptID` named `process` (names are unique).
std::optional<FilmProcess> processNamed(Database& database, const QString& process, qint64 exceptID);

// One column of one user process. A name another process has is ignored by
// the catalogue (the row keeps its name); the stored row is returned.
std::optional<FilmProcess> setProcess(Database& database, qint64 id, const QString& process);
std::optional<FilmProcess> setProcessName(Database& database, qint64 id, const std::optional<QString>& name);

} // namespace FilmProcessEditing
