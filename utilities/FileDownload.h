#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

#include "RollkeepError.h"

class QNetworkAccessManager;

// Thrown when a download fails; carries the network layer's message.
class DownloadError : public RollkeepError {
public:
    DownloadError(QUrl url, int networkError, QString reason);
    QString description() const override;
    const QUrl& url() const { return m_url; }
    // The QNetworkReply::NetworkError code.
    int networkError() const { return m_networkError; }
    ROLLKEEP_ERROR_CLONEABLE(DownloadError)

private:
    QUrl m_url;
    int m_networkError;
    QString m_reason;
};

// What the server answered.
struct UrlResponse {
    QUrl url; // after redirects
    std::optional<int> statusCode; // HTTP only
    QString mimeType;
    std::optional<qint64> expectedContentLength;
};

struct DownloadedFile {
    QString localPath; // a new temporary file, now the caller's
    UrlResponse response;
};

namespace FileDownload {

// Downloads the URL into a new temporary file. Call it on the manager's
// thread, which must run an event loop; the future fails with DownloadError,
// also as soon as more than `maximumSize` bytes have come (the transfer is
// then aborted and the file removed).
QFuture<DownloadedFile> downloadFile(QNetworkAccessManager& manager, const QUrl& url, qint64 maximumSize);

} // namespace FileDownload
