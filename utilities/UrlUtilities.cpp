/*
 * Derives URLs by cutting the path into parent, last component and closing slash, changing the
 * last component and joining the three again. The functions that change a URL in place assign the
 * result of their returning partners, so each rule exists once. Query parameters are encoded first
 * and then joined to the query already there. The settings functions store a plain absolute path
 * instead of a URL, and check it again when reading it back.
 */
#include "UrlUtilities.h"

#include <QFileInfo>

#include "TextUtilities.h"

namespace {

// The three parts joined in order give the decoded path back, which lets a caller replace `last`
// alone.
struct PathParts {
    QString parent; // up to and including the last "/"
    QString last;
    QString trailing; // a closing "/" of a folder URL
};

PathParts splitPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    PathParts parts;
    // The size test keeps the root "/" whole: its parent is "/" and its last component is empty.
    // "/a/b/" splits into "/a/", "b" and "/".
    if (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
        parts.trailing = QStringLiteral("/");
    }
    // Without a slash the index is -1, so the parent is empty and the whole path is the last
    // component.
    const qsizetype slash = path.lastIndexOf(u'/');
    parts.parent = path.first(slash + 1);
    parts.last = path.sliced(slash + 1);
    return parts;
}

QUrl withLastComponent(const QUrl& url, const PathParts& parts, const QString& last)
{
    QUrl result = url;
    // The parts were taken fully decoded, so DecodedMode is needed for a "%" in a name to stay a
    // literal percent sign.
    result.setPath(parts.parent + last + parts.trailing, QUrl::DecodedMode);
    return result;
}

QString withExtension(const QString& base, const QString& extension)
{
    // A name that had no extension gets none, and an empty replacement extension simply removes
    // the old one.
    if (extension.isEmpty())
        return base;
    return TextUtilities::appendingPathExtension(base, extension);
}

} // namespace

namespace UrlUtilities {

QString filename(const QUrl& url)
{
    return TextUtilities::deletingPathExtension(splitPath(url).last);
}

QUrl replacingPathExtension(const QUrl& url, const QString& extension)
{
    const PathParts parts = splitPath(url);
    return withLastComponent(url, parts, withExtension(TextUtilities::deletingPathExtension(parts.last), extension));
}

void replacePathExtension(QUrl& url, const QString& extension)
{
    url = replacingPathExtension(url, extension);
}

QUrl replacingLastPathComponent(const QUrl& url, const QString& component, bool preserveExtension)
{
    const PathParts parts = splitPath(url);
    // Without `preserveExtension` the component is used exactly as given, including an extension
    // of its own.
    const QString last =
        preserveExtension ? withExtension(component, TextUtilities::pathExtension(parts.last)) : component;
    return withLastComponent(url, parts, last);
}

void replaceLastPathComponent(QUrl& url, const QString& component, bool preserveExtension)
{
    url = replacingLastPathComponent(url, component, preserveExtension);
}

QUrl incrementingCounter(const QUrl& url, qint64 starting, qint64 by, const QString& format,
                         const QString& delimiter)
{
    const PathParts parts = splitPath(url);
    // The extension is set aside so that only the base name's counter is stepped, then put back:
    // for scan_01.tif the counter is looked for in scan_01.
    const QString base = TextUtilities::deletingPathExtension(parts.last);
    const QString stepped = TextUtilities::incrementingCounter(base, starting, by, format, delimiter);
    return withLastComponent(url, parts, withExtension(stepped, TextUtilities::pathExtension(parts.last)));
}

void incrementCounter(QUrl& url, qint64 starting, qint64 by, const QString& format, const QString& delimiter)
{
    url = incrementingCounter(url, starting, by, format, delimiter);
}

QString queryParameters(const QMap<QString, QString>& parameters)
{
    QStringList pairs;
    // QMap iterates in key order, so equal maps give equal strings. The key "a&b" with the value
    // "1=2" becomes a%26b=1%3D2.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    }
    return pairs.join(u'&');
}

QUrl appendingQueryParameters(const QUrl& url, const QMap<QString, QString>& parameters)
{
    // Going on with nothing to add would leave a dangling "&" after an existing query.
    if (parameters.isEmpty())
        return url;
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString added = queryParameters(parameters);
    QUrl result = url;
    // Both halves are already percent-encoded. StrictMode takes them as they are, so an encoded
    // "&" inside a value does not become a separator.
    result.setQuery(existing.isEmpty() ? added : existing + u'&' + added, QUrl::StrictMode);
    return result;
}

void setSecureUrl(QSettings& settings, const std::optional<QUrl>& url, const QString& key)
{
    if (!url || !url->isLocalFile() || url->toLocalFile().isEmpty()) {
        settings.remove(key);
        return;
    }
    settings.setValue(key, QFileInfo(url->toLocalFile()).absoluteFilePath());
}

std::optional<QUrl> secureUrl(const QSettings& settings, const QString& key)
{
    const QVariant stored = settings.value(key);
    // toString() would also turn a number into text, so the type is tested first. An unset key
    // gives an invalid QVariant, which fails the same test.
    if (stored.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString path = stored.toString();
    // A relative path would depend on the current directory, so it counts as nothing stored.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace UrlUtilities
