#pragma once

#include "AppcastItem.h"
#include "UpdaterError.h"

#include <QMetaType>
#include <QString>

#include <optional>

// How one update check ended.
struct UpdateCheckResult
{
    enum class Outcome { updateAvailable, upToDate, failed };

    Outcome outcome = Outcome::upToDate;
    // Asked for by the user ("Check for Updates…", "Check Now…"), not by the schedule.
    bool userInitiated = false;
    // The newer release (updateAvailable).
    std::optional<AppcastItem> update;
    // Where its download was kept, when it was downloaded and matched the feed.
    std::optional<QString> downloadedFile;
    // Why the check failed (failed), or why the download was not kept
    // (updateAvailable).
    std::optional<UpdaterError> error;
};

Q_DECLARE_METATYPE(UpdateCheckResult)
