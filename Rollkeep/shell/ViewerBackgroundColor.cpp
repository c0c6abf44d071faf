/*
 * Translates a background choice into its stored text, its title and its colour, and reads the
 * stored text back. The switches have no default branch, so a compiler that checks enumerations
 * can warn when a new case is left out; the return after each switch answers a value outside the
 * enumeration as veryDark.
 */
#include "ViewerBackgroundColor.h"

using namespace Qt::StringLiterals;

QString rawValue(ViewerBackgroundColor color)
{
    switch (color) {
    case ViewerBackgroundColor::clear:
        return u"clear"_s;
    case ViewerBackgroundColor::black:
        return u"black"_s;
    case ViewerBackgroundColor::veryDark:
        return u"veryDark"_s;
    case ViewerBackgroundColor::dark:
        return u"dark"_s;
    case ViewerBackgroundColor::medium:
        return u"medium"_s;
    case ViewerBackgroundColor::light:
        return u"light"_s;
    case ViewerBackgroundColor::white:
        return u"white"_s;
    }
    return u"veryDark"_s;
}

// Searches allCases through rawValue, so there is no second table to keep in step; a case missing
// from allCases would not be found. "dark" gives dark, "Dark" gives nothing.
std::optional<ViewerBackgroundColor> viewerBackgroundColorFromRawValue(QStringView text)
{
    for (ViewerBackgroundColor candidate : CaseList<ViewerBackgroundColor>::allCases) {
        if (rawValue(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

QString title(ViewerBackgroundColor color)
{
    switch (color) {
    case ViewerBackgroundColor::clear:
        return u"None"_s;
    case ViewerBackgroundColor::black:
        return u"Black"_s;
    case ViewerBackgroundColor::veryDark:
        return u"Very Dark"_s;
    case ViewerBackgroundColor::dark:
        return u"Dark"_s;
    case ViewerBackgroundColor::medium:
        return u"Medium"_s;
    case ViewerBackgroundColor::light:
        return u"Light"_s;
    case ViewerBackgroundColor::white:
        return u"White"_s;
    }
    return u"Very Dark"_s;
}

QColor color(ViewerBackgroundColor color)
{
    // One level from 0 to 1 for all three channels, opaque: 0.4 is about 102 of 255.
    auto grey = [](double white) { return QColor::fromRgbF(float(white), float(white), float(white), 1.0f); };
    switch (color) {
    case ViewerBackgroundColor::clear:
        // Black with zero alpha, so the alpha alone tells it from the `black` case.
        return QColor(Qt::transparent);
    case ViewerBackgroundColor::black:
        return grey(0.0);
    case ViewerBackgroundColor::veryDark:
        return grey(0.07);
    case ViewerBackgroundColor::dark:
        return grey(0.13);
    case ViewerBackgroundColor::medium:
        return grey(0.4);
    case ViewerBackgroundColor::light:
        return grey(0.71);
    case ViewerBackgroundColor::white:
        return grey(1.0);
    }
    return grey(0.07);
}
