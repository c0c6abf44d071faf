/*
 * Streams a network reply into a temporary file and reports the outcome through a future. Arriving
 * data is written by the readyRead handler, and the finished handler writes what is left and
 * settles the promise. The two handlers share the file, the byte count and the first failure's
 * text, which live in shared pointers because they outlast the call that starts the download.
 */
#include "FileDownload.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTemporaryFile>

#include <memory>

DownloadError::DownloadError(QUrl url, int networkError, QString reason)
    : m_url(std::move(url)), m_networkError(networkError), m_reason(std::move(reason))
{
}

QString DownloadError::description() const
{
    return QStringLiteral("The download of \u201C%1\u201D failed: %2").arg(m_url.toDisplayString(), m_reason);
}

namespace FileDownload {

QFuture<DownloadedFile> downloadFile(QNetworkAccessManager& manager, const QUrl& url, qint64 maximumSize)
{
    auto promise = std::make_shared<QPromise<DownloadedFile>>();
    QFuture<DownloadedFile> future = promise->future();
    promise->start();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    // The network thread reads no further ahead of the file than this, so
    // that a download passing its bound is never held in memory.
    reply->setReadBufferSize(1024 * 1024);
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/Rollkeep-download-XXXXXX"));
    // This exit comes before any handler is connected, so the abort cannot reach the finished
    // handler and the promise has to be settled here.
    if (!file->open()) {
        reply->abort();
        reply->deleteLater();
        promise->setException(DownloadError(url, int(QNetworkReply::UnknownContentError), file->errorString()));
        promise->finish();
        return future;
    }
    auto writeFailure = std::make_shared<QString>();
    auto received = std::make_shared<qint64>(0);

    // Each handler has the reply as its context object, so its captures, the file among them, are
    // let go once the reply is deleted.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, writeFailure, received, maximumSize] {
        const QByteArray chunk = reply->readAll();
        if (!writeFailure->isEmpty())
            return;
        *received += chunk.size();
        if (*received > maximumSize) {
            *writeFailure = QStringLiteral("it was longer than the %1 bytes it can have").arg(maximumSize);
            reply->abort();
        } else if (file->write(chunk) != chunk.size()) {
            *writeFailure = file->errorString();
            reply->abort();
        }
    });
    // A stored write failure is looked at before the reply's own error, which after an abort would
    // only tell of the cancellation. On either failure auto-removal stays on, so the temporary
    // file goes away with its last shared pointer.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, file, promise, url, writeFailure] {
        reply->deleteLater();
        const QByteArray rest = reply->readAll();
        if (writeFailure->isEmpty() && file->write(rest) != rest.size())
            *writeFailure = file->errorString();
        // Flushing brings out a write error, such as a full disk, while the download can still be
        // reported as failed.
        if (writeFailure->isEmpty() && !file->flush())
            *writeFailure = file->errorString();

        if (!writeFailure->isEmpty()) {
            promise->setException(DownloadError(url, int(QNetworkReply::UnknownContentError), *writeFailure));
        } else if (reply->error() != QNetworkReply::NoError) {
            promise->setException(DownloadError(url, int(reply->error()), reply->errorString()));
        } else {
            // The file now belongs to the caller.
            file->setAutoRemove(false);
            UrlResponse response;
            response.url = reply->url();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid())
                response.statusCode = status.toInt();
            response.mimeType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                response.expectedContentLength = length.toLongLong();
            promise->addResult(DownloadedFile{file->fileName(), response});
        }
        file->close();
        // The result or exception has to be in the promise before this call, as nothing can be
        // added once it has finished.
        promise->finish();
    });
    return future;
}

} // namespace FileDownload
