/*
 * Resolves the Help menu's addresses and the maker's name from the settings, with built-in
 * defaults, and passes web addresses to the desktop. The getters read the settings anew when
 * called.
 */
#include "HelpLinks.h"

#include "AppLog.h"

#include <QDesktopServices>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

QString setting(const QString& key, const char* buildDefault)
{
    // A stored value that is missing or only blanks counts as unset, so the default applies.
    const QString stored = QSettings().value(key).toString().trimmed();
    return stored.isEmpty() ? QString::fromUtf8(buildDefault) : stored;
}

QUrl address(const QString& key, const char* buildDefault)
{
    // Strict parsing turns a malformed setting into an invalid URL, which open() then refuses.
    return QUrl(setting(key, buildDefault), QUrl::StrictMode);
}

} // namespace

namespace HelpLinks {

QUrl helpURL()
{
    return address(helpURLKey, ROLLKEEP_HELP_URL);
}

QString makerName()
{
    return setting(makerNameKey, ROLLKEEP_MAKER_NAME);
}

QUrl makerURL()
{
    return address(makerURLKey, ROLLKEEP_MAKER_URL);
}

QUrl followUsURL()
{
    return address(followUsURLKey, ROLLKEEP_FOLLOW_US_URL);
}

bool open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty()) {
        qCWarning(lcRollkeepApp, "Not opening %s: only web addresses are opened",
                  qUtf8Printable(url.toDisplayString()));
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace HelpLinks
