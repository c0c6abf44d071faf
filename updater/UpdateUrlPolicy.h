#pragma once

#include <QUrl>

// Which addresses the updater fetches: https only. Plain http is allowed
// only when `allowLoopbackHttp` is set (tests, which serve their feed
// themselves) and then only to a loopback address written as a number.
namespace UpdateUrlPolicy {

bool isAllowed(const QUrl& url, bool allowLoopbackHttp);

} // namespace UpdateUrlPolicy
