#pragma once

#include "RollkeepError.h"

#include <QString>

// Why an update check or an update download failed.
class UpdaterError : public RollkeepError
{
public:
    enum class Code {
        // No feed address is set anywhere.
        noFeed,
        // An address that is not https (plain http only on loopback, in tests).
        insecureAddress,
        // The server could not be reached, or answered with an error.
        network,
        // The feed is not a readable update feed.
        unreadableFeed,
        // The download failed, or was larger than the feed says.
        download,
        // The download's size or SHA-256 differs from the feed's.
        checksumMismatch,
    };

    UpdaterError(Code code, QString detail = {});

    Code code() const { return m_code; }
    QString detail() const { return m_detail; }
    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    ROLLKEEP_ERROR_CLONEABLE(UpdaterError)

private:
    Code m_code;
    QString m_detail;
};
