/*
 * Builds the wording of the question asked before a deletion and the item names for the report
 * after one. The functions keep no state and only turn the items they are given into text. Titles
 * count what is selected, while the message names just those lenses whose place in the list could
 * suggest a smaller deletion than the one that happens. Rolls have a title of their own.
 */
#include "DeleteConfirmation.h"

#include "StoredPath.h"
#include "TextUtilities.h"

#include <QStringList>

#include <algorithm>

namespace DeleteConfirmation {

namespace {

// Both forms are passed in because adding an "s" would not do for "lens". Only a count of exactly
// 1 takes the singular.
QString counted(qsizetype count, const QString& singular, const QString& plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

// The callers insert the result with a single arg() call, so a name that itself contains "%1" is
// kept as typed.
QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

} // namespace

QString selectionSummary(const QSet<SidebarSelection>& items)
{
    qsizetype cameras = 0;
    qsizetype lenses = 0;
    qsizetype films = 0;
    for (const SidebarSelection& item : items) {
        switch (item.kind()) {
        case SidebarSelection::Kind::camera:
            ++cameras;
            break;
        case SidebarSelection::Kind::lens:
            ++lenses;
            break;
        case SidebarSelection::Kind::film:
            ++films;
            break;
        case SidebarSelection::Kind::filmRoll:
            break;
        }
    }
    QStringList parts;
    if (cameras > 0)
        parts.append(counted(cameras, QStringLiteral("camera"), QStringLiteral("cameras")));
    if (lenses > 0)
        parts.append(counted(lenses, QStringLiteral("lens"), QStringLiteral("lenses")));
    if (films > 0)
        parts.append(counted(films, QStringLiteral("film stock"), QStringLiteral("film stocks")));
    // Kinds with a count of zero were left out, so there are at most three parts. Two cameras, no
    // lens and one film stock make two parts: "2 cameras and 1 film stock".
    switch (parts.size()) {
    case 3:
        return parts[0] + QStringLiteral(", ") + parts[1] + QStringLiteral(", and ") + parts[2];
    case 2:
        return parts[0] + QStringLiteral(" and ") + parts[1];
    case 1:
        return parts[0];
    default:
        return QStringLiteral("nothing");
    }
}

QString title(const QSet<SidebarSelection>& items)
{
    return QStringLiteral("Are you sure you want to delete\n%1?").arg(selectionSummary(items));
}

QString rollTitle(const std::optional<FilmRoll>& roll)
{
    // The folder's whole name: "Summer.2019" is no file with an extension.
    const QString name = roll && roll->directoryURL
        ? TextUtilities::quotedForm(StoredPath::lastPathComponent(*roll->directoryURL))
        : QStringLiteral("this roll");
    return QStringLiteral("Are you sure you want to delete %1?").arg(name);
}

QString message(const QSet<SidebarSelection>& items)
{
    QStringList listedUnderCamera;
    // A lens without listedUnder() adds no note, and neither does any camera or film stock.
    for (const SidebarSelection& item : items)
        if (item.kind() == SidebarSelection::Kind::lens && item.listedUnder())
            listedUnderCamera.append(quoted(item.description()));
    const QString undo = QStringLiteral("You can't undo this action.");
    if (listedUnderCamera.isEmpty())
        return undo;
    // A QSet has no fixed order, so without sorting the same selection could be worded differently
    // each time. The comparison goes by character code, which puts "Zeiss" before "canon".
    std::sort(listedUnderCamera.begin(), listedUnderCamera.end());
    const QString note = listedUnderCamera.size() == 1
        ? QStringLiteral("The lens %1 will be deleted from the catalogue and from every camera, not only from the "
                         "camera it is listed under.")
              .arg(listedUnderCamera.first())
        : QStringLiteral("The lenses %1 will be deleted from the catalogue and from every camera, not only from the "
                         "cameras they are listed under.")
              .arg(listedUnderCamera.join(QStringLiteral(", ")));
    return note + QStringLiteral("\n\n") + undo;
}

QString itemName(const SidebarSelection& item)
{
    switch (item.kind()) {
    case SidebarSelection::Kind::camera:
        return QStringLiteral("camera %1").arg(quoted(item.description()));
    case SidebarSelection::Kind::lens:
        return QStringLiteral("lens %1").arg(quoted(item.description()));
    case SidebarSelection::Kind::film:
        return QStringLiteral("film stock %1").arg(quoted(item.description()));
    // Unlike the other kinds, a roll's description goes in without added quotation marks.
    case SidebarSelection::Kind::filmRoll:
        return QStringLiteral("roll %1").arg(item.description());
    }
    // Reached only with a value outside the four kinds; it gives a null string.
    return {};
}

} // namespace DeleteConfirmation
