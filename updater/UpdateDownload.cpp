/*
 * Fetches a release file and hands back, through a future, the path where it was kept. download()
 * tests the address, hashes a file already at that path on a worker thread, and calls fetch() if
 * it does not match. fetch() streams the body into a temporary file while hashing it, then renames
 * the file to its final name once length and SHA-256 agree. Failures reach the caller as an
 * UpdaterError stored in the future.
 */
#include "UpdateDownload.h"

#include "UpdateUrlPolicy.h"
#include "UpdaterError.h"
#include "UpdaterLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int transferTimeoutMs = 60'000;

// What one download has seen so far.
struct Transfer
{
    // The temporary file sits in the target folder so that the final rename stays within one
    // folder and needs no copying.
    explicit Transfer(const QString& folder)
        : file(folder + u"/.download-XXXXXX"_s)
        , hash(QCryptographicHash::Sha256)
    { }

    QTemporaryFile file;
    QCryptographicHash hash;
    qint64 received = 0;
    // The finished handler tests this before recording another failure, so the error caused by
    // abort() does not replace the real reason.
    std::optional<UpdaterError> failure;
};

QFuture<QString> failed(UpdaterError error)
{
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

// Whether `path` is a download of `item` as the feed describes it: exactly
// its length and its SHA-256.
bool matches(const QString& path, const AppcastItem& item)
{
    QFile file(path);
    // Comparing the length first avoids hashing a file that cannot match; a missing file fails to
    // open and gives false.
    if (!file.open(QIODevice::ReadOnly) || file.size() != item.length)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result() == item.sha256;
}

// Downloads `item` into `folder`, keeping it at `kept` when it matches.
QFuture<QString> fetch(QNetworkAccessManager& network, const AppcastItem& item, const QString& folder,
    const QString& kept, bool allowLoopbackHttp)
{
    if (!QDir().mkpath(folder))
        return failed(
            UpdaterError(UpdaterError::Code::download, u"the folder %1 cannot be made"_s.arg(folder)));
    auto transfer = std::make_shared<Transfer>(folder);
    if (!transfer->file.open())
        return failed(UpdaterError(UpdaterError::Code::download, transfer->file.errorString()));

    // QPromise cannot be copied, so it is shared with the finished handler, which completes it
    // after fetch() has returned.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();

    QNetworkRequest request(item.downloadURL);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = network.get(request);
    // The network thread reads no further ahead of the file than this, so
    // that a download longer than the feed says is never held in memory.
    reply->setReadBufferSize(1024 * 1024);
    qCInfo(lcSoftwareUpdater, "Downloading %s", qUtf8Printable(item.downloadURL.toDisplayString()));

    QObject::connect(
        reply, &QNetworkReply::redirected, reply, [reply, transfer, allowLoopbackHttp](const QUrl& to) {
            if (UpdateUrlPolicy::isAllowed(to, allowLoopbackHttp)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            transfer->failure = UpdaterError(UpdaterError::Code::insecureAddress, to.toDisplayString());
            reply->abort();
        });
    const qint64 expectedLength = item.length;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, expectedLength] {
        const QByteArray chunk = reply->readAll();
        if (transfer->failure)
            return;
        transfer->received += chunk.size();
        // With a length of 1000 and 900 bytes received, a chunk of 200 makes 1100 and stops the
        // transfer before that chunk is written.
        if (transfer->received > expectedLength) {
            transfer->failure = UpdaterError(UpdaterError::Code::checksumMismatch);
            reply->abort();
            return;
        }
        if (transfer->file.write(chunk) != chunk.size()) {
            transfer->failure = UpdaterError(UpdaterError::Code::download, transfer->file.errorString());
            reply->abort();
            return;
        }
        transfer->hash.addData(chunk);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, promise, item, kept] {
        reply->deleteLater();
        if (!transfer->failure && reply->error() != QNetworkReply::NoError)
            transfer->failure = UpdaterError(UpdaterError::Code::download, reply->errorString());
        // Written data may still be buffered, so a full disk can show up here rather than in
        // write().
        if (!transfer->failure && !transfer->file.flush())
            transfer->failure = UpdaterError(UpdaterError::Code::download, transfer->file.errorString());
        if (!transfer->failure
            && (transfer->received != item.length || transfer->hash.result() != item.sha256))
            transfer->failure = UpdaterError(UpdaterError::Code::checksumMismatch);
        if (!transfer->failure) {
            // rename() does not replace an existing file, so one that failed to match has to go
            // first.
            QFile::remove(kept);
            if (transfer->file.rename(kept)) {
                // Auto-removal must end here, or destroying the transfer would delete the kept
                // file. It stays on until the rename has succeeded.
                transfer->file.setAutoRemove(false);
                transfer->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                qCInfo(lcSoftwareUpdater, "Kept the verified download at %s", qUtf8Printable(kept));
                promise->addResult(kept);
            } else {
                transfer->failure = UpdaterError(UpdaterError::Code::download, transfer->file.errorString());
            }
        }
        if (transfer->failure) {
            qCWarning(lcSoftwareUpdater, "Discarded the download of %s: %s",
                qUtf8Printable(item.downloadURL.toDisplayString()),
                qUtf8Printable(transfer->failure->description()));
            // Closing removes the partial or mismatching file.
            transfer->file.close();
            transfer->file.remove();
            promise->setException(*transfer->failure);
        }
        promise->finish();
    });
    return future;
}

} // namespace

namespace UpdateDownload {

QString fileName(const AppcastItem& item)
{
    // A path ending in "/app-2.zip" gives "app-2.zip". One ending in a slash gives an empty name,
    // and a leading dot would mean a hidden file or "..", so both use the fixed name.
    const QString name = QFileInfo(item.downloadURL.path()).fileName();
    if (name.isEmpty() || name.startsWith(u'.'))
        return u"Rollkeep update"_s;
    return name;
}

// The lambdas copy `item` and the strings because they can run after this call returns. `network`
// is held by reference and, as the context object, brings fetch() back to its own thread, where
// get() has to be called. unwrap() flattens the future that fetch() returns inside the outer one.
QFuture<QString> download(
    QNetworkAccessManager& network, const AppcastItem& item, const QString& folder, bool allowLoopbackHttp)
{
    if (!UpdateUrlPolicy::isAllowed(item.downloadURL, allowLoopbackHttp))
        return failed(UpdaterError(UpdaterError::Code::insecureAddress, item.downloadURL.toDisplayString()));
    const QString kept = QDir(folder).filePath(fileName(item));
    // A release is large: it is hashed off the caller's thread.
    return QtConcurrent::run([kept, item] { return matches(kept, item); })
        .then(&network,
              [&network, item, folder, allowLoopbackHttp, kept](bool alreadyKept) {
                  if (!alreadyKept)
                      return fetch(network, item, folder, kept, allowLoopbackHttp);
                  qCInfo(lcSoftwareUpdater, "The download at %s is already verified", qUtf8Printable(kept));
                  return QtFuture::makeReadyFuture(kept);
              })
        .unwrap();
}

} // namespace UpdateDownload
