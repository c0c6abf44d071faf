/*
 * Sends usage counts to a metrics server as points tagged with the application's bundle details.
 * Both log methods follow the same path: obtain the numbers asynchronously, build a point on the
 * logger's thread, pass it to writePoint, then finish the promise. Failures are logged and not
 * passed on, so a caller's future reports completion rather than success. Without usable settings
 * there is no client, and both methods return at once.
 */
#include "InfluxLogger.h"

#include "ActivityManager.h"
#include "BundleInfo.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmRollWriter.h"
#include "InfluxLog.h"
#include "InfluxPoint.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Carries the counts from the database read to the continuation. It is filled by position, so the
// field order must match the order of the count calls.
struct ModelCounts
{
    qint64 cameras = 0;
    qint64 lenses = 0;
    qint64 filmStocks = 0;
};

// Gives callers an already completed future, so they can wait on it in the same way when nothing
// is sent.
QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

void logFailure(const std::exception& error)
{
    // Application errors carry their text in description; any other exception only has what.
    const auto* described = dynamic_cast<const RollkeepError*>(&error);
    qCCritical(lcInfluxLogger, "Failed to log metrics: %s",
        described ? qUtf8Printable(described->description()) : error.what());
}

} // namespace

InfluxLogger::InfluxLogger(std::optional<InfluxClientOptions> server, QObject* parent)
    : QObject(parent)
{
    if (!server)
        return;
    // The bucket and precision are fixed here, replacing whatever the given options hold.
    server->bucket = u"Rollkeep"_s;
    server->precision = u"s"_s;
    m_client = new InfluxClient(std::move(*server), this);
}

std::optional<InfluxClientOptions> InfluxLogger::optionsFromSettings()
{
    const UserDefaults defaults;
    const QString address = defaults.influxServerURL();
    if (address.isEmpty()) {
        qCInfo(lcInfluxLogger, "No metrics server is set; usage metrics are not sent.");
        return std::nullopt;
    }
    // Strict parsing makes a malformed address invalid instead of repairing it, and the check
    // below then turns it down.
    const QUrl url(address, QUrl::StrictMode);
    if (!InfluxClient::isSafeAddress(url)) {
        qCWarning(lcInfluxLogger,
            "The metrics server address is neither https nor on this computer; usage metrics are not sent.");
        return std::nullopt;
    }
    InfluxClientOptions options;
    options.url = url;
    options.organization = defaults.influxOrganization();
    options.token = defaults.influxToken();
    return options;
}

InfluxLogger& InfluxLogger::shared()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    static QMutex mutex;
    // QPointer becomes null when the application deletes the logger, so a later call under a new
    // application object builds another one instead of using a dangling pointer.
    static QPointer<InfluxLogger> instance;
    QMutexLocker lock(&mutex);
    // Parented to the application, so it goes with it.
    if (!instance)
        instance = new InfluxLogger(optionsFromSettings(), qApp);
    return *instance;
}

QFuture<void> InfluxLogger::logDatabase(ActivityManager& activity)
{
    if (!m_client)
        return finished();
    qCInfo(lcInfluxLogger, "Logging the catalogue's model counts");
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // All three counts come from one read. The continuations name this as their context and so run
    // on the logger's thread, where the client has to be called.
    activity.dbQueue()
        .readAsync([](Database& database) {
            auto count = [&](const QString& table) {
                return database.scalar(u"SELECT count(*) FROM \"%1\""_s.arg(table)).toLongLong();
            };
            return ModelCounts { count(u"camera"_s), count(u"lens"_s), count(u"filmStock"_s) };
        })
        .then(this,
            [this, promise](const ModelCounts& counts) {
                InfluxPoint point(u"Database"_s);
                point.addField(u"camera_count"_s, counts.cameras)
                    .addField(u"lens_count"_s, counts.lenses)
                    .addField(u"film_stock_count"_s, counts.filmStocks);
                // writePoint deals with its own failure, so this step also runs after a refused
                // write and the promise still finishes. The handler below covers a failed read.
                writePoint(std::move(point)).then(this, [promise] { promise->finish(); });
            })
        .onFailed(this, [promise](const std::exception& error) {
            logFailure(error);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> InfluxLogger::logFilmRoll(FilmRollWriter& writer)
{
    if (!m_client)
        return finished();
    qCInfo(lcInfluxLogger, "Logging film roll");
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    writer.metadata()
        .then(this,
            [this, promise](const QList<CameraMetadata>& records) {
                InfluxPoint point(u"FilmRoll"_s);
                // The value is the number of metadata records: a roll with 36 of them is logged as
                // image_count 36.
                point.addField(u"image_count"_s, records.size());
                writePoint(std::move(point)).then(this, [promise] { promise->finish(); });
            })
        .onFailed(this, [promise](const std::exception& error) {
            logFailure(error);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> InfluxLogger::writePoint(InfluxPoint point)
{
    const BundleInfo bundle = BundleInfo::main();
    point.addTag(u"bundle_id"_s, bundle.identifier)
        .addTag(u"bundle_version"_s, bundle.version)
        .addTag(u"bundle_short_version"_s, bundle.shortVersion);
    // The failure handler comes last and returns normally, so the resulting future completes
    // without an exception either way; both log methods depend on that to finish their promises.
    return m_client->write(point)
        .then(this, [] { qCInfo(lcInfluxLogger, "Successfully logged metrics."); })
        .onFailed(this, [](const std::exception& error) { logFailure(error); });
}
