#pragma once

#include <QMap>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <optional>

// Deriving one URL from another by its last path component, and storing file
// URLs in the settings. The -ing forms return a new URL; their partners
// without -ing change the URL given.
namespace UrlUtilities {

// The last path component without its extension: scan_01.tif gives scan_01.
QString filename(const QUrl& url);

QUrl replacingPathExtension(const QUrl& url, const QString& extension);
void replacePathExtension(QUrl& url, const QString& extension);

// The parent with `component` appended, and the old component's extension
// after it when `preserveExtension`.
QUrl replacingLastPathComponent(const QUrl& url, const QString& component, bool preserveExtension);
void replaceLastPathComponent(QUrl& url, const QString& component, bool preserveExtension);

// Same folder and extension, the base name's counter stepped as by
// TextUtilities::incrementingCounter (which throws CounterFormatError).
QUrl incrementingCounter(const QUrl& url, qint64 starting, qint64 by, const QString& format,
                         const QString& delimiter);
void incrementCounter(QUrl& url, qint64 starting, qint64 by, const QString& format, const QString& delimiter);

// "name=value" pairs joined with "&", names and values percent-encoded so that
// none of their characters can act as a delimiter.
QString queryParameters(const QMap<QString, QString>& parameters);

// The URL with the parameters added after its existing query, if any.
QUrl appendingQueryParameters(const QUrl& url, const QMap<QString, QString>& parameters);

// Stores the file URL's absolute path under the key, or removes the key when
// the URL is absent or not a local file.
void setSecureUrl(QSettings& settings, const std::optional<QUrl>& url, const QString& key);
// The file URL stored under the key, or nothing when none is stored or nothing
// exists at its path any more.
std::optional<QUrl> secureUrl(const QSettings& settings, const QString& key);

} // namespace UrlUtilities
