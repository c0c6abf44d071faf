#pragma once

#include "AppcastItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The update feed: an RSS 2.0 document whose channel lists one item per
// release:
//
//   <rss version="2.0"><channel>
//     <item>
//       <title>Rollkeep 1.2</title>
//       <version>120</version>                       (build number)
//       <shortVersionString>1.2</shortVersionString>
//       <description>Release notes, text or HTML</description>
//       <link>https://example.org/rollkeep/1.2</link>  (optional)
//       <enclosure url="https://example.org/rollkeep-1.2.tar.gz"
//                  length="123456" sha256="<64 hex digits>"/>
//     </item>
//   </channel></rss>
//
// An item without a build number, download address, length or SHA-256 is
// skipped (and logged): nothing could be checked or kept from it.
namespace Appcast {

// Throws UpdaterError (unreadableFeed) for a document that is not such a feed.
QList<AppcastItem> parse(const QByteArray& document);

// Compares two versions part by part ("1.10" after "1.9", "2" equal to
// "2.0"); each dot-separated part counts by its leading digits.
int compareVersions(const QString& left, const QString& right);

// The newest item whose build number is greater than `currentVersion`.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion);

} // namespace Appcast
