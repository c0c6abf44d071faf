#pragma once

#include "MetadataWriteError.h"

#include <QList>
#include <QString>

// What the main window's error alert says for the errors it tells
// (ActivityManager::shownErrors): one error as its own title, description
// and, below, what the failing tool said; several as one paragraph each,
// so that none hides another. An error that befell a roll is led by the
// roll's name.
struct ErrorAlertContent {
    QString title;
    QString text;
    QString informativeText;

    static ErrorAlertContent of(const QList<MetadataWriteError>& errors);
};
