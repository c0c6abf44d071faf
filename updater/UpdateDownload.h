#pragma once

#include "AppcastItem.h"

#include <QFuture>
#include <QString>

class QNetworkAccessManager;

// Downloads a release into a folder, hashing it on the way. The file is kept
// only when it is exactly as long as the feed says and its SHA-256 matches;
// otherwise it is removed. A file kept earlier that still matches is used as
// it is, without fetching the release again. It is never made executable,
// run or opened.
namespace UpdateDownload {

// The future gives the kept file's path, or fails with UpdaterError
// (insecureAddress, download, checksumMismatch). Call on the manager's
// thread, which must run an event loop.
QFuture<QString> download(
    QNetworkAccessManager& network, const AppcastItem& item, const QString& folder, bool allowLoopbackHttp);

// The file name a release is kept under: the last part of its download
// address, or "Rollkeep update" when that is empty or hidden.
QString fileName(const AppcastItem& item);

} // namespace UpdateDownload
