#pragma once

#include "FilmRoll.h"
#include "SidebarSelection.h"

#include <QSet>
#include <QString>

#include <optional>

// The texts of the library sidebar's delete confirmation.
namespace DeleteConfirmation {

// "1 camera", "2 cameras and 1 lens", "1 camera, 2 lenses, and 3 film
// stocks"; "nothing" when the set holds no camera, lens or film stock
// (rolls are not counted).
QString selectionSummary(const QSet<SidebarSelection>& items);

// The title for rows of the Cameras, Lenses or Film Stocks tab:
// "Are you sure you want to delete\n<summary>?".
QString title(const QSet<SidebarSelection>& items);
// The title for the selected roll: its folder's name without extension,
// in quotation marks, or "this roll" for a collection or no roll.
QString rollTitle(const std::optional<FilmRoll>& roll);

// Below the title: lenses chosen under a camera are named, since deleting
// one removes the lens from the catalogue and not only from that camera;
// then "You can't undo this action."
QString message(const QSet<SidebarSelection>& items);

// How an item is named in the report of a deletion that stopped part-way:
// camera “Nikon F3”.
QString itemName(const SidebarSelection& item);

} // namespace DeleteConfirmation
