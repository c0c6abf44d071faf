#pragma once

#include "SidebarSelection.h"

#include <optional>

struct AppContext;
class QDialog;
class QWidget;

// How the library lists open a row's edit sheet.
namespace LibraryEditing {

// What the sheet edits for a chosen row: a camera or film stock as it is, a
// lens as the lens itself (whatever camera it was listed under), a roll
// nothing.
std::optional<SidebarSelection> editObject(const SidebarSelection& item);

// Opens the edit sheet of the object, window-modal over `parent`'s window,
// keeping the record in the catalogue on Cancel; the sheet deletes itself
// when it closes. Nothing for a roll.
QDialog* presentSheet(AppContext& context, const SidebarSelection& object, QWidget* parent);

} // namespace LibraryEditing
