/*
 * Turns file locations into one canonical text and back by working on the text: the file need not
 * exist, and links are not followed. encode() is the centre: encodeFolder() and both decoders pass
 * their text through it, so a path read from a row has the same form as one about to be stored.
 * The name helpers at the end take a path as it stands and do not normalise it.
 */
#include "StoredPath.h"

#include "StoreError.h"

#include <QDir>
#include <QUrl>

namespace StoredPath {

namespace {

// An absolute path with no empty, "." or ".." segment: its own stored form.
// Checked first because every row read passes through here.
bool isCanonical(QStringView path)
{
    if (!path.startsWith(u'/'))
        return false;
    qsizetype start = 1;
    // With "<=" a final slash still gives one last, empty segment: for "/a/" start reaches 3, the
    // size, end becomes 3 too, and the check below accepts it.
    while (start <= path.size()) {
        qsizetype end = path.indexOf(u'/', start);
        if (end < 0)
            end = path.size();
        const QStringView segment = path.mid(start, end - start);
        if (segment == u"." || segment == u"..")
            return false;
        // An empty segment is a doubled slash, unless it is the final "/".
        if (segment.isEmpty() && end != path.size() && path.size() > 1)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

QString encode(const QString& path)
{
    if (isCanonical(path))
        return path;
    const bool folder = path.size() > 1 && path.endsWith(u'/');
    QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // cleanPath() drops a final slash, so a folder gets it back; "/a/../" has already become "/"
    // and must not turn into "//".
    if (folder && !absolute.endsWith(u'/'))
        absolute += u'/';
    return absolute;
}

QString encodeFolder(const QString& folder)
{
    QString key = encode(folder);
    while (key.size() > 1 && key.endsWith(u'/'))
        key.chop(1);
    return key;
}

std::optional<QString> decode(const QString& stored)
{
    if (stored.startsWith(QStringLiteral("file://"))) {
        const QUrl url(stored, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost"))
            return std::nullopt;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            return std::nullopt;
        return encode(path);
    }
    return encode(stored);
}

QString decodeStored(const QString& stored)
{
    if (std::optional<QString> path = decode(stored))
        return *path;
    throw StoreError::decoding(QStringLiteral("Cannot read a file location from %1.").arg(stored));
}

QString lastPathComponent(const QString& path)
{
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(u'/'))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(u'/');
    // The loop above leaves "/" whole, and it is returned as it is: the text after its slash would
    // be empty.
    if (slash < 0 || view.size() == 1)
        return view.toString();
    return view.mid(slash + 1).toString();
}

QString deletingPathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return name;
    return name.left(dot);
}

QString fileNameWithoutExtension(const QString& path)
{
    return deletingPathExtension(lastPathComponent(path));
}

} // namespace StoredPath
