#pragma once

#include "BundleInfo.h"
#include "UpdateCheckResult.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QTimer;
class SoftwareUpdaterDelegate;

// What a caller may change about how the updater works; the application
// keeps the defaults.
struct UpdaterOptions
{
    // Plain http to a numeric loopback address: for tests, which serve their
    // own feed. Never set by the application.
    bool allowLoopbackHttp = false;
    // Automatic checks never come closer together than this (seconds).
    double minimumCheckInterval = 3600;
    // The first automatic check waits this long after start().
    int launchDelayMs = 60'000;
    // Where verified downloads are kept; empty: "updates" in the user's cache folder.
    QString downloadFolder;
};

// The application's updater. It reads the update feed (https only), compares
// the newest release with the running build, and reports each check through
// checkFinished. With "automatically downloads updates" on, a newer release
// is downloaded first and kept only when it matches the feed's SHA-256; the
// program never runs or installs anything it downloaded.
//
// Checks run when asked (checkForUpdates) and, while automatic checks are
// on, once per check interval, counted from the last check. Only a check
// that read the feed records its date; after a failed one the next automatic
// check still waits an interval. Its settings are
// kept in the user's settings, each with a change signal. It sends nothing
// about the computer: the system-profile setting is only stored.
//
// Lives on the GUI thread.
class SoftwareUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
            setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(double updateCheckInterval READ updateCheckInterval WRITE setUpdateCheckInterval NOTIFY
            updateCheckIntervalChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
            setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(bool sendsSystemProfile READ sendsSystemProfile WRITE setSendsSystemProfile NOTIFY
            sendsSystemProfileChanged)

public:
    static inline const QString automaticallyChecksKey = QStringLiteral("AutomaticallyChecksForUpdates");
    static inline const QString checkIntervalKey = QStringLiteral("UpdateCheckInterval");
    static inline const QString automaticallyDownloadsKey = QStringLiteral("AutomaticallyDownloadsUpdates");
    static inline const QString sendsSystemProfileKey = QStringLiteral("SendsSystemProfile");
    static inline const QString lastCheckDateKey = QStringLiteral("LastUpdateCheckDate");

    explicit SoftwareUpdater(
        BundleInfo bundle = BundleInfo::main(), UpdaterOptions options = {}, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    const BundleInfo& bundle() const { return m_bundle; }

    // Asked for the feed address at every check; without one, or when it
    // gives none, the bundle's feed is used. Not owned.
    void setDelegate(SoftwareUpdaterDelegate* delegate);

    // Starts the automatic checks (when they are on).
    void start();

    // On by default.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool check);
    // Seconds between automatic checks; a day by default.
    double updateCheckInterval() const;
    void setUpdateCheckInterval(double seconds);
    // Off by default.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool download);
    // Off by default; stored only.
    bool sendsSystemProfile() const;
    void setSendsSystemProfile(bool send);
    // When a check last read the feed; none before the first. A check that
    // failed leaves it as it was.
    std::optional<QDateTime> lastUpdateCheckDate() const;

    // The feed address the next check reads: the delegate's, else the bundle's.
    std::optional<QString> feedURL() const;
    bool isChecking() const { return m_checking; }
    // When the next automatic check is due to start; none while they are off.
    std::optional<QDateTime> nextScheduledCheck() const;

public Q_SLOTS:
    // A check the user asked for: its outcome is always shown. While a check
    // runs, it is the one that reports.
    void checkForUpdates();
    // A scheduled check: only an available update is shown.
    void checkForUpdatesInBackground();

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged(bool check);
    void updateCheckIntervalChanged(double seconds);
    void automaticallyDownloadsUpdatesChanged(bool download);
    void sendsSystemProfileChanged(bool send);
    void lastUpdateCheckDateChanged();
    void checkStarted(bool userInitiated);
    void checkFinished(const UpdateCheckResult& result);

private:
    void check(bool userInitiated);
    void feedArrived(class QNetworkReply* reply);
    void finish(UpdateCheckResult result);
    void download(UpdateCheckResult result);
    void setLastUpdateCheckDate(const QDateTime& date);
    void schedule();
    QString downloadFolder() const;

    const BundleInfo m_bundle;
    const UpdaterOptions m_options;
    QPointer<SoftwareUpdaterDelegate> m_delegate;
    QNetworkAccessManager* m_network;
    QTimer* m_timer;
    bool m_started = false;
    QDateTime m_earliestAutomaticCheck;
    // A failed check records no check date, yet the schedule waits an
    // interval from it before trying again.
    QDateTime m_lastFailedCheck;
    bool m_checking = false;
    bool m_userInitiated = false;
};
