#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tab of the inspector column, stored under "inspectorTabSelection" as
// its raw value.
enum class InspectorTabSelection { roll = 0, photo = 1, metadata = 2 };

namespace InspectorTab {

// No tab for a value outside 0 to 2.
std::optional<InspectorTabSelection> fromRawValue(int rawValue);
// A stored value without a tab reads as the default, roll.
InspectorTabSelection fromStored(int rawValue);
inline int rawValue(InspectorTabSelection tab)
{
    return int(tab);
}

// Roll, Photo, Metadata Preview.
QList<InspectorTabSelection> allTabs();

QString title(InspectorTabSelection tab);
// "film.roll.135" is the application's own drawing, the others symbols.
QString image(InspectorTabSelection tab);
QString helpText(InspectorTabSelection tab);

} // namespace InspectorTab
