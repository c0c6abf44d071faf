#pragma once

#include "FileIdentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

// The scans this process is rewriting through exiftool, so that the folder
// watch tells the events of its own writes from anyone else's by the name
// alone and, once a scan is written, the identity its write recorded.
// exiftool writes "<scan>_exiftool_tmp" (WriteLeftovers) and renames it
// over the scan: a made, a closed and a renamed file for each scan, which
// otherwise each cost a decision of what the file is. The write records
// the rewritten scans' identities in the catalogue itself once it is done
// (RollFolderChanges::scansRewritten).
//
// A scan is expected from just before exiftool is handed it until the watch
// has seen its rewrite (claim()), or, when no watch does (a roll without a
// folder of its own) or the write stopped, for `unclaimedLifetime`. Shared
// by the whole process; safe from any thread.
namespace OwnRewrites {

constexpr std::chrono::seconds unclaimedLifetime{60};

// A number for one write, by which the watch says once per write that it
// passes over its events.
std::uint64_t newWrite();

// Exiftool is about to rewrite `scans` for the write `write`.
void expect(std::uint64_t write, const QStringList& scans);
// The scan was rewritten: its identity now is the one its write left.
void written(const QString& scan);
// The scan was not rewritten after all: its events are anyone's again.
void abandoned(const QString& scan);

// Whether `path` is the temporary file exiftool writes for a scan expected.
bool isOwnTemporary(const QString& path);
// Whether the rename of `from` onto `to` is the last step of an own
// rewrite of `to`: `from` is its temporary file, and `to` is expected, not
// yet written or now the file its write recorded. Decided once: the scan is
// then no longer expected. The write it belongs to is set in `write`.
bool claim(const QString& from, const QString& to, std::uint64_t* write);

} // namespace OwnRewrites
