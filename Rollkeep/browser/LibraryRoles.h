#pragma once

#include <Qt>

// Item-data roles of the library lists besides the labels' (LabelRoles).
namespace LibraryRoles {

// True on a section header row (a make or a manufacturer).
constexpr int section = Qt::UserRole + 0x4d00;
// A symbol drawn at the trailing end of the row (QString, an AppSymbols
// name), with the row's tool tip as its help text: a camera's loaded film.
constexpr int trailingSymbol = section + 1;

} // namespace LibraryRoles
