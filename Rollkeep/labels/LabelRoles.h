#pragma once

#include <Qt>

// Item-data roles of the library's labels, read by LabelDelegate. A row's
// title is its Qt::DisplayRole text.
namespace LabelRoles {

// The symbol drawn before the title (QString, an AppSymbols name).
constexpr int symbol = Qt::UserRole + 0x4c00;
// The named colour the symbol is tinted with (QString, a NamedColors name);
// none: the text colour.
constexpr int tintName = symbol + 1;
// The small dimmed text at the trailing end (QString).
constexpr int badge = symbol + 2;

} // namespace LabelRoles
