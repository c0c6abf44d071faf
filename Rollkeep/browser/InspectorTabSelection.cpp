/*
 * Converts stored integers to inspector tabs and supplies the texts and symbol name for each.
 * Stored values pass through the range test in fromRawValue before the cast, so a number without a
 * tab never becomes an enum value.
 */
#include "InspectorTabSelection.h"

namespace InspectorTab {

std::optional<InspectorTabSelection> fromRawValue(int rawValue)
{
    // The bounds repeat the enum's first and last values, so a new tab needs the upper one raised;
    // until then fromStored(3) gives roll.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return InspectorTabSelection(rawValue);
}

InspectorTabSelection fromStored(int rawValue)
{
    return fromRawValue(rawValue).value_or(InspectorTabSelection::roll);
}

QList<InspectorTabSelection> allTabs()
{
    // Listed by hand, so a new tab must be added here as well.
    return {InspectorTabSelection::roll, InspectorTabSelection::photo, InspectorTabSelection::metadata};
}

QString title(InspectorTabSelection tab)
{
    switch (tab) {
    case InspectorTabSelection::roll:
        return QStringLiteral("Roll");
    case InspectorTabSelection::photo:
        return QStringLiteral("Photo");
    case InspectorTabSelection::metadata:
        return QStringLiteral("Metadata Preview");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString image(InspectorTabSelection tab)
{
    switch (tab) {
    case InspectorTabSelection::roll:
        return QStringLiteral("film.roll.135");
    case InspectorTabSelection::photo:
        return QStringLiteral("photo");
    case InspectorTabSelection::metadata:
        return QStringLiteral("list.and.film");
    }
    return {};
}

QString helpText(InspectorTabSelection tab)
{
    switch (tab) {
    case InspectorTabSelection::roll:
        return QStringLiteral("Select Roll Inspector");
    case InspectorTabSelection::photo:
        return QStringLiteral("Select Photo Inspector");
    case InspectorTabSelection::metadata:
        return QStringLiteral("Select Metadata Preview");
    }
    return {};
}

} // namespace InspectorTab
