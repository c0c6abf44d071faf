#pragma once

#include <QString>

#include <optional>

// What the application says about itself to its updater and its usage
// metrics: its identifier, its versions, the update feed and the update
// channel. Each entry is absent when the build (or a setting) gives none.
struct BundleInfo
{
    std::optional<QString> identifier;
    // The build number, which feed versions are compared with.
    std::optional<QString> version;
    // The version shown to people.
    std::optional<QString> shortVersion;
    std::optional<QString> feedURL;
    std::optional<QString> updateChannel;

    // This application's entries. The feed address is, in this order, the
    // environment's ROLLKEEP_UPDATE_FEED_URL, the setting "UpdateFeedURL",
    // or the build's; none of them is set by default.
    static BundleInfo main();

    static inline const QString feedURLEnvironment = QStringLiteral("ROLLKEEP_UPDATE_FEED_URL");
    static inline const QString feedURLKey = QStringLiteral("UpdateFeedURL");
};
