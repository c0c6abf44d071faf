#pragma once

#include "CustomsManager.h"

class Database;
class ModelImportProgress;

// How the records of a models backup meet the catalogue's own, inside the
// caller's write transaction. Film processes go first, then film stocks,
// cameras (whose loaded film is then known), lenses, and the pairings.
//
// A backup record is placed in one of three ways:
// - It is a catalogue row: the row has the record's identifier and identity
//   (cameras and lenses: make and model; film stocks: manufacturer, name and
//   speed), and no serial number or custom name is set on both sides with
//   different values. Under `ExistingModels::update` that row takes the
//   record's values; under `keep` any row of the same identity is the
//   record's and stays exactly as it is.
// - Under `update`, a row equal to the record in every stored field is the
//   record's; nothing is added.
// Under `update` no two records of the backup become one row: two bodies of
// one camera that nothing tells apart stay two.
// - Otherwise the record is inserted as a new row (under its identifier
//   when that is free), never merged into a row by make and model alone.
//
// References are followed only through the records the backup itself holds
// and imports: a camera's loaded film, a pairing's camera and lens, a film
// stock's process. The backup's film processes come first: each is the
// catalogue's process of the same name, else a new one, and no process of
// the catalogue changes. A film stock takes the process its backup's list
// names; without one there (backups written before processes were), it
// keeps its process when that is a built-in one, which every catalogue holds
// under the same identifiers. A reference that does not resolve is logged;
// the row being updated keeps its own value, a new row gets none (the first
// built-in process for a film stock), and an unresolved pairing is left out. Under `keep`, pairings are added only
// for cameras this import inserted: the lenses of the user's own cameras
// stay as the user chose them.
namespace ModelImport {

enum class ExistingModels { update, keep };

// Counts each record of the backup on `progress` as it goes. Throws the first
// database error, or ModelImportProgress::Cancelled once cancelled.
void run(const CustomsManager& backup, Database& database, const CustomsManager::ImportList& importList,
         ExistingModels existing, ModelImportProgress& progress);

} // namespace ModelImport
