#pragma once

#include "BundleInfo.h"

#include <QObject>
#include <QString>

#include <optional>

class SoftwareUpdater;

// Moves the updater to the beta channel when the user wants beta releases.
//
// Making one registers the launch default of "IncludeBetas" from the
// application's update channel: true for the channel "betas" exactly, false
// for any other, nothing without a channel. Each registration is announced
// by one plain log line.
class SoftwareUpdaterDelegate : public QObject
{
    Q_OBJECT

public:
    explicit SoftwareUpdaterDelegate(BundleInfo bundle = BundleInfo::main(), QObject* parent = nullptr);

    // The feed to read instead of the configured one: with beta releases on,
    // the bundle's feed with every "/<bundle id>/releases/" replaced by
    // "/<bundle id>/betas/" (the rest unchanged); otherwise, or without a
    // bundle identifier or feed, none. The asking updater is not consulted.
    std::optional<QString> feedURLString(const SoftwareUpdater& updater) const;

private:
    const BundleInfo m_bundle;
};
