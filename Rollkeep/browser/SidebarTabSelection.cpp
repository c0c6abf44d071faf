/*
 * Converts between stored numbers and sidebar tabs and supplies each tab's texts, icon name and
 * place in the strip. The functions keep no state. The text functions switch over the enumerators
 * without a default, so a compiler that warns about unhandled ones points to each switch when a
 * tab is added.
 */
#include "SidebarTabSelection.h"

namespace SidebarTab {

std::optional<SidebarTabSelection> fromRawValue(int rawValue)
{
    // The upper bound is the last raw value, filmRolls; it has to grow with the enumeration, or a
    // new tab would be rejected.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return SidebarTabSelection(rawValue);
}

// A stored 2 gives films, while 7 or -1 falls back to cameras, so the caller gets a valid tab in
// each case.
SidebarTabSelection fromStored(int rawValue)
{
    return fromRawValue(rawValue).value_or(SidebarTabSelection::cameras);
}

// A position in this list is not a raw value: position 0 holds filmRolls, whose raw value is 3.
// Store rawValue, not the position.
QList<SidebarTabSelection> tabStripOrder()
{
    return {SidebarTabSelection::filmRolls, SidebarTabSelection::cameras, SidebarTabSelection::lenses,
            SidebarTabSelection::films};
}

QString title(SidebarTabSelection tab)
{
    switch (tab) {
    case SidebarTabSelection::cameras:
        return QStringLiteral("Cameras");
    case SidebarTabSelection::lenses:
        return QStringLiteral("Lenses");
    case SidebarTabSelection::films:
        return QStringLiteral("Film Stocks");
    case SidebarTabSelection::filmRolls:
        return QStringLiteral("Film Rolls");
    }
    return {};
}

// These are icon names for a lookup, not text to show or translate.
QString systemImage(SidebarTabSelection tab)
{
    switch (tab) {
    case SidebarTabSelection::cameras:
        return QStringLiteral("camera");
    case SidebarTabSelection::lenses:
        return QStringLiteral("camera.aperture");
    case SidebarTabSelection::films:
        return QStringLiteral("film");
    case SidebarTabSelection::filmRolls:
        return QStringLiteral("folder");
    }
    return {};
}

QString helpText(SidebarTabSelection tab)
{
    switch (tab) {
    case SidebarTabSelection::cameras:
        return QStringLiteral("Select Cameras Sidebar");
    case SidebarTabSelection::lenses:
        return QStringLiteral("Select Lenses Sidebar");
    case SidebarTabSelection::films:
        return QStringLiteral("Select Film Stocks Sidebar");
    case SidebarTabSelection::filmRolls:
        return QStringLiteral("Select Film Rolls Sidebar");
    }
    return {};
}

QString emptyHint(SidebarTabSelection tab)
{
    switch (tab) {
    case SidebarTabSelection::cameras:
        return QStringLiteral("Add a Camera");
    case SidebarTabSelection::lenses:
        return QStringLiteral("Add a Lens");
    case SidebarTabSelection::films:
        return QStringLiteral("Add a Film Stock");
    case SidebarTabSelection::filmRolls:
        return QStringLiteral("Add a Film Roll");
    }
    return {};
}

} // namespace SidebarTab
