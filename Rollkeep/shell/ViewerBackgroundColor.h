#pragma once

#include "CaseIterable.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// What the photo viewer paints behind a photo. The raw texts are stored in
// the settings, so they never change.
enum class ViewerBackgroundColor { clear, black, veryDark, dark, medium, light, white };

template <>
struct CaseList<ViewerBackgroundColor> {
    static constexpr std::array allCases{
        ViewerBackgroundColor::clear,  ViewerBackgroundColor::black, ViewerBackgroundColor::veryDark,
        ViewerBackgroundColor::dark,   ViewerBackgroundColor::medium, ViewerBackgroundColor::light,
        ViewerBackgroundColor::white,
    };
};

QString rawValue(ViewerBackgroundColor color);
// Exact, case-sensitive match of the raw text.
std::optional<ViewerBackgroundColor> viewerBackgroundColorFromRawValue(QStringView rawValue);
// "None", "Black", "Very Dark", ...
QString title(ViewerBackgroundColor color);
// An sRGB grey of the case's level; fully transparent for `clear`.
QColor color(ViewerBackgroundColor color);
