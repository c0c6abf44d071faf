/*
 * Turns an error code and its optional detail into the text shown for a failure, with a suggestion
 * for the codes that have one.
 */
#include "UpdaterError.h"

#include "BundleInfo.h"

using namespace Qt::StringLiterals;

UpdaterError::UpdaterError(Code code, QString detail)
    : m_code(code)
    , m_detail(std::move(detail))
{ }

QString UpdaterError::description() const
{
    switch (m_code) {
    case Code::noFeed:
        return u"No update feed is set, so updates cannot be checked."_s;
    case Code::insecureAddress:
        return u"The update address \u201C%1\u201D is not a secure (https) address."_s.arg(m_detail);
    case Code::network:
        return u"The update information could not be loaded: %1"_s.arg(m_detail);
    case Code::unreadableFeed:
        return u"The update information could not be read: %1"_s.arg(m_detail);
    case Code::download:
        return u"The update could not be downloaded: %1"_s.arg(m_detail);
    case Code::checksumMismatch:
        return u"The downloaded update does not match the update information and was discarded."_s;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new code has no text.
    return {};
}

std::optional<QString> UpdaterError::recoverySuggestion() const
{
    switch (m_code) {
    case Code::noFeed:
        return u"Set the feed address in the setting \u201C%1\u201D or in the environment variable %2."_s.arg(
            BundleInfo::feedURLKey, BundleInfo::feedURLEnvironment);
    case Code::network:
    case Code::download:
        return u"Check your connection and try again later."_s;
    // An insecure address, an unreadable feed and a checksum mismatch have no suggestion. A code
    // added later also lands here, without a compiler warning.
    default:
        return std::nullopt;
    }
}
