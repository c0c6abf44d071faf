/*
 * Runs update checks one at a time and arms a single-shot timer for the next. check() fetches and
 * parses the feed and looks for a newer release, downloading it first if that setting is on. A
 * check ends in finish(), which clears the running state, emits checkFinished and calls schedule()
 * again. Settings are read from QSettings when needed rather than cached, and changing the
 * interval or the automatic-check setting also rearms the timer. Nothing is armed until start()
 * has been called.
 */
#include "SoftwareUpdater.h"

#include "Appcast.h"
#include "BoundedReplyBody.h"
#include "SoftwareUpdaterDelegate.h"
#include "StoredFlag.h"
#include "UpdateDownload.h"
#include "UpdateUrlPolicy.h"
#include "UpdaterLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int transferTimeoutMs = 60'000;
// A feed is a short document; anything larger is not one.
constexpr qint64 maximumFeedSize = 4 * 1024 * 1024;
constexpr double defaultCheckInterval = 86400;

// A missing or non-numeric value clears ok, and text such as "inf" or "nan" parses but is not
// finite. Either way, like zero or a negative number, it counts as unset and the caller falls back
// to 86400.
std::optional<double> storedInterval()
{
    bool ok = false;
    const double seconds = QSettings().value(SoftwareUpdater::checkIntervalKey).toDouble(&ok);
    if (ok && std::isfinite(seconds) && seconds > 0)
        return seconds;
    return std::nullopt;
}

} // namespace

SoftwareUpdater::SoftwareUpdater(BundleInfo bundle, UpdaterOptions options, QObject* parent)
    : QObject(parent)
    , m_bundle(std::move(bundle))
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SoftwareUpdater::checkForUpdatesInBackground);
}

SoftwareUpdater::~SoftwareUpdater() = default;

void SoftwareUpdater::setDelegate(SoftwareUpdaterDelegate* delegate)
{
    m_delegate = delegate;
    // The delegate can supply a feed where the bundle has none, so a timer that could not be armed
    // before may be possible now.
    schedule();
}

void SoftwareUpdater::start()
{
    // A second call must not push the launch delay further back.
    if (m_started)
        return;
    m_started = true;
    m_earliestAutomaticCheck = QDateTime::currentDateTimeUtc().addMSecs(m_options.launchDelayMs);
    if (!feedURL())
        qCInfo(lcSoftwareUpdater, "No update feed address is set; updates are not checked.");
    schedule();
}

// Settings

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    return storedFlag(automaticallyChecksKey).value_or(true);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool check)
{
    // Read before the write, and with the default included: storing true where nothing was stored
    // writes the key but emits no signal.
    const bool before = automaticallyChecksForUpdates();
    QSettings().setValue(automaticallyChecksKey, check);
    if (check == before)
        return;
    Q_EMIT automaticallyChecksForUpdatesChanged(check);
    schedule();
}

double SoftwareUpdater::updateCheckInterval() const
{
    return storedInterval().value_or(defaultCheckInterval);
}

void SoftwareUpdater::setUpdateCheckInterval(double seconds)
{
    // The value is stored as given; the lower limit is applied in schedule(). With the default
    // options 600 is stored and reported, yet checks wait 3600 seconds.
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    const double before = updateCheckInterval();
    QSettings().setValue(checkIntervalKey, seconds);
    if (seconds == before)
        return;
    Q_EMIT updateCheckIntervalChanged(seconds);
    schedule();
}

bool SoftwareUpdater::automaticallyDownloadsUpdates() const
{
    return storedFlag(automaticallyDownloadsKey).value_or(false);
}

void SoftwareUpdater::setAutomaticallyDownloadsUpdates(bool download)
{
    const bool before = automaticallyDownloadsUpdates();
    QSettings().setValue(automaticallyDownloadsKey, download);
    if (download != before)
        Q_EMIT automaticallyDownloadsUpdatesChanged(download);
}

bool SoftwareUpdater::sendsSystemProfile() const
{
    return storedFlag(sendsSystemProfileKey).value_or(false);
}

void SoftwareUpdater::setSendsSystemProfile(bool send)
{
    const bool before = sendsSystemProfile();
    QSettings().setValue(sendsSystemProfileKey, send);
    if (send != before)
        Q_EMIT sendsSystemProfileChanged(send);
}

std::optional<QDateTime> SoftwareUpdater::lastUpdateCheckDate() const
{
    const QDateTime date
        = QDateTime::fromString(QSettings().value(lastCheckDateKey).toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

void SoftwareUpdater::setLastUpdateCheckDate(const QDateTime& date)
{
    QSettings().setValue(lastCheckDateKey, date.toUTC().toString(Qt::ISODateWithMs));
    Q_EMIT lastUpdateCheckDateChanged();
}

std::optional<QString> SoftwareUpdater::feedURL() const
{
    if (m_delegate)
        if (std::optional<QString> fromDelegate = m_delegate->feedURLString(*this))
            return fromDelegate;
    return m_bundle.feedURL;
}

// Schedule

void SoftwareUpdater::schedule()
{
    // Stopped first, so the early returns below leave no pending check and nextScheduledCheck()
    // reports none.
    m_timer->stop();
    if (!m_started || !automaticallyChecksForUpdates())
        return;
    const std::optional<QString> feed = feedURL();
    // A check that cannot reach the network would only fail again at once.
    if (!feed || !UpdateUrlPolicy::isAllowed(QUrl(*feed), m_options.allowLoopbackHttp))
        return;
    const double interval = qMax(updateCheckInterval(), m_options.minimumCheckInterval);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime due = now;
    // The wait counts from the later of the last read feed and the last failure. The failure time
    // lives in memory, so after a restart the stored date alone decides.
    std::optional<QDateTime> last = lastUpdateCheckDate();
    if (m_lastFailedCheck.isValid() && (!last || *last < m_lastFailedCheck))
        last = m_lastFailedCheck;
    if (last)
        due = last->addMSecs(qint64(interval * 1000));
    // With a one-day interval and a check 20 hours ago, the timer gets 4 hours, 14,400,000 ms.
    // With one 3 days ago the due time has passed, so the launch delay decides, or 0 once that is
    // over. The upper bound keeps the value within the timer's int.
    due = qMax(due, m_earliestAutomaticCheck);
    const qint64 delay = qBound(qint64(0), now.msecsTo(due), qint64(std::numeric_limits<int>::max()));
    m_timer->start(int(delay));
}

std::optional<QDateTime> SoftwareUpdater::nextScheduledCheck() const
{
    if (!m_timer->isActive())
        return std::nullopt;
    return QDateTime::currentDateTimeUtc().addMSecs(m_timer->remainingTime());
}

// Checks

void SoftwareUpdater::checkForUpdates()
{
    check(true);
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    check(false);
}

void SoftwareUpdater::check(bool userInitiated)
{
    // A request during a running check joins it instead of starting another. A user's request
    // turns a background check into a user-initiated one, and a background request cannot turn it
    // back.
    if (m_checking) {
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    m_checking = true;
    m_userInitiated = userInitiated;
    Q_EMIT checkStarted(userInitiated);

    const std::optional<QString> feed = feedURL();
    if (!feed) {
        finish({ UpdateCheckResult::Outcome::failed, userInitiated, {}, {},
            UpdaterError(UpdaterError::Code::noFeed) });
        return;
    }
    const QUrl url(*feed, QUrl::StrictMode);
    if (!UpdateUrlPolicy::isAllowed(url, m_options.allowLoopbackHttp)) {
        finish({ UpdateCheckResult::Outcome::failed, userInitiated, {}, {},
            UpdaterError(UpdaterError::Code::insecureAddress, url.toDisplayString()) });
        return;
    }
    qCInfo(lcSoftwareUpdater, "Checking for updates at %s", qUtf8Printable(url.toDisplayString()));

    QNetworkRequest request(url);
    // Under this policy a redirect waits for redirectAllowed(), which lets the handler below test
    // the target before it is requested.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(
        QNetworkRequest::UserAgentHeader, u"Rollkeep/%1"_s.arg(m_bundle.shortVersion.value_or(u"0"_s)));
    QNetworkReply* reply = m_network->get(request);
    // Shared between the two handlers: the abort in the redirect handler makes the reply finish
    // with a generic cancel error, and this keeps the real reason.
    auto refused = std::make_shared<std::optional<UpdaterError>>();
    const bool allowLoopbackHttp = m_options.allowLoopbackHttp;
    connect(reply, &QNetworkReply::redirected, reply, [reply, refused, allowLoopbackHttp](const QUrl& to) {
        if (UpdateUrlPolicy::isAllowed(to, allowLoopbackHttp)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *refused = UpdaterError(UpdaterError::Code::insecureAddress, to.toDisplayString());
        reply->abort();
    });
    auto* body = new BoundedReplyBody(reply, maximumFeedSize);
    // Reasons recorded in `refused` are tested before reply->error(), because an aborted reply
    // carries an error as well. The outcome starts as failed, so the early exits need to fill in
    // just the error.
    connect(reply, &QNetworkReply::finished, this, [this, reply, refused, body] {
        reply->deleteLater();
        UpdateCheckResult result;
        result.outcome = UpdateCheckResult::Outcome::failed;
        if (body->exceeded())
            *refused = UpdaterError(UpdaterError::Code::unreadableFeed, body->reason());
        if (*refused) {
            result.error = **refused;
            finish(std::move(result));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            result.error = UpdaterError(UpdaterError::Code::network, reply->errorString());
            finish(std::move(result));
            return;
        }
        QList<AppcastItem> items;
        try {
            items = Appcast::parse(body->take());
        } catch (const UpdaterError& error) {
            result.error = error;
            finish(std::move(result));
            return;
        }
        // Only a check that read the feed counts as one.
        setLastUpdateCheckDate(QDateTime::currentDateTimeUtc());
        result.update = Appcast::newestUpdate(items, m_bundle.version.value_or(u"0"_s));
        if (!result.update) {
            result.outcome = UpdateCheckResult::Outcome::upToDate;
            finish(std::move(result));
            return;
        }
        result.outcome = UpdateCheckResult::Outcome::updateAvailable;
        // m_checking stays true during the download, so requests made meanwhile join this check,
        // and checkFinished comes after the download has succeeded or failed.
        if (automaticallyDownloadsUpdates())
            download(std::move(result));
        else
            finish(std::move(result));
    });
}

// The continuation takes the future itself, not its value, so it also runs when the download
// failed; result() then rethrows the error. The outcome remains updateAvailable, with `error`
// telling why no file was kept.
void SoftwareUpdater::download(UpdateCheckResult result)
{
    UpdateDownload::download(*m_network, *result.update, downloadFolder(), m_options.allowLoopbackHttp)
        .then(this, [this, result](QFuture<QString> kept) mutable {
            try {
                result.downloadedFile = kept.result();
            } catch (const UpdaterError& error) {
                result.error = error;
            }
            finish(std::move(result));
        });
}

// Expects `update` to be set for updateAvailable and `error` for failed, as both are dereferenced.
// The flags are cleared before checkFinished is emitted, so a slot can start a new check from
// there. userInitiated is taken from the member because a user may have joined after the check
// began.
void SoftwareUpdater::finish(UpdateCheckResult result)
{
    m_checking = false;
    result.userInitiated = m_userInitiated;
    m_userInitiated = false;
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::updateAvailable:
        qCInfo(lcSoftwareUpdater, "Version %s is available", qUtf8Printable(result.update->displayVersion()));
        break;
    case UpdateCheckResult::Outcome::upToDate:
        qCInfo(lcSoftwareUpdater, "No newer version is available");
        break;
    case UpdateCheckResult::Outcome::failed:
        // Recorded before schedule() runs below, which could otherwise find an overdue date and
        // start again at once.
        m_lastFailedCheck = QDateTime::currentDateTimeUtc();
        qCWarning(lcSoftwareUpdater, "Update check failed: %s", qUtf8Printable(result.error->description()));
        break;
    }
    Q_EMIT checkFinished(result);
    schedule();
}

QString SoftwareUpdater::downloadFolder() const
{
    if (!m_options.downloadFolder.isEmpty())
        return m_options.downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/updates"_s;
}
