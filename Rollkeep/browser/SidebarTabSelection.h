#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tab of the library sidebar, stored under "tabSelection" as its raw
// value. The strip and the Library menu list the tabs as
// tabStripOrder() gives them, which is not the order of the raw values.
enum class SidebarTabSelection { cameras = 0, lenses = 1, films = 2, filmRolls = 3 };

namespace SidebarTab {

// No tab for a value outside 0 to 3.
std::optional<SidebarTabSelection> fromRawValue(int rawValue);
// A stored value without a tab reads as the default, cameras.
SidebarTabSelection fromStored(int rawValue);
inline int rawValue(SidebarTabSelection tab)
{
    return int(tab);
}

// Film Rolls, Cameras, Lenses, Film Stocks.
QList<SidebarTabSelection> tabStripOrder();

QString title(SidebarTabSelection tab);
QString systemImage(SidebarTabSelection tab);
QString helpText(SidebarTabSelection tab);
// The hint under an empty list ("Add a Camera").
QString emptyHint(SidebarTabSelection tab);

} // namespace SidebarTab
