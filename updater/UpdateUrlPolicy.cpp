/*
 * Judges an address by its validity, scheme and host, and refuses what no rule accepts.
 */
#include "UpdateUrlPolicy.h"

#include <QHostAddress>

namespace UpdateUrlPolicy {

bool isAllowed(const QUrl& url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() == u"http" && allowLoopbackHttp) {
        const QHostAddress host(url.host());
        return !host.isNull() && host.isLoopback();
    }
    return false;
}

} // namespace UpdateUrlPolicy
