#pragma once

#include "MetadataWriteError.h"

#include <QList>
#include <QString>

// What the main window's error alert says for the errors it tells
// (ActivityManager::shownErrors): one error as its own title, description
// and, below, what the failing tool said; several as one paragraph each,
// so that none hides another. An error that befell a roll is led by the
// roll's name. A tool's reply of many lines (one for each scan of a roll
// in a read-only folder) shows its first lines only, so that the alert and
// its button stay on the screen; the whole reply is in the details.
struct ErrorAlertContent {
    // Lines of one error's reply shown below the sentences.
    static constexpr qsizetype linesShown = 8;

    QString title;
    QString text;
    QString informativeText;
    // What every tool said, in full, when lines were left out above; else empty.
    QString detailedText;

    static ErrorAlertContent of(const QList<MetadataWriteError>& errors);
};
