/*
 * Collects the values compiled into the application, with a feed address that can be replaced at
 * run time, and turns empty strings into absent entries.
 */
#include "BundleInfo.h"

#include <QSettings>

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An empty source doesn't end the search but falls through to the next one.
std::optional<QString> configuredFeed()
{
    if (auto fromEnvironment = nonEmpty(qEnvironmentVariable(qPrintable(BundleInfo::feedURLEnvironment))))
        return fromEnvironment;
    const QVariant stored = QSettings().value(BundleInfo::feedURLKey);
    // A stored value of another type is ignored rather than converted to text.
    if (stored.typeId() == QMetaType::QString)
        if (auto fromSettings = nonEmpty(stored.toString()))
            return fromSettings;
    return nonEmpty(QStringLiteral(ROLLKEEP_UPDATE_FEED_URL));
}

} // namespace

BundleInfo BundleInfo::main()
{
    BundleInfo bundle;
    bundle.identifier = nonEmpty(QStringLiteral(ROLLKEEP_BUNDLE_ID));
    bundle.version = nonEmpty(QStringLiteral(ROLLKEEP_BUILD_VERSION));
    bundle.shortVersion = nonEmpty(QStringLiteral(ROLLKEEP_SHORT_VERSION));
    bundle.feedURL = configuredFeed();
    bundle.updateChannel = nonEmpty(QStringLiteral(ROLLKEEP_UPDATE_CHANNEL));
    return bundle;
}
