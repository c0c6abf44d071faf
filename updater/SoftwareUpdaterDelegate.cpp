/*
 * Picks the feed address by the beta-release setting, whose default the constructor registers from
 * the bundle's channel before an address can be asked for.
 */
#include "SoftwareUpdaterDelegate.h"

#include "IncludeBetas.h"

#include <QtDebug>

using namespace Qt::StringLiterals;

SoftwareUpdaterDelegate::SoftwareUpdaterDelegate(BundleInfo bundle, QObject* parent)
    : QObject(parent)
    , m_bundle(std::move(bundle))
{
    if (!m_bundle.updateChannel)
        return;
    const bool betas = *m_bundle.updateChannel == u"betas";
    qInfo(betas ? "Registering IncludeBetas as true" : "Registering IncludeBetas as false");
    IncludeBetas::registerDefault(betas);
}

std::optional<QString> SoftwareUpdaterDelegate::feedURLString(const SoftwareUpdater&) const
{
    if (!m_bundle.identifier || !m_bundle.feedURL)
        return std::nullopt;
    if (!IncludeBetas::includeBetaReleases())
        return std::nullopt;
    const QString releases = u"/"_s + *m_bundle.identifier + u"/releases/"_s;
    const QString betas = u"/"_s + *m_bundle.identifier + u"/betas/"_s;
    // For the identifier "app", "/app/releases/feed.xml" becomes "/app/betas/feed.xml"; a feed
    // without that segment comes back unchanged.
    return QString(*m_bundle.feedURL).replace(releases, betas);
}
