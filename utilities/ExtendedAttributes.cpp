/*
 * Reads, writes, removes and lists a file's extended attributes through the Linux xattr calls.
 * Names gain the "user." prefix on the way in and lose it when listed. The text functions only
 * convert to and from UTF-8 around the byte functions, and a failing call's errno becomes a
 * PosixError.
 */
#include "ExtendedAttributes.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

#include "TextUtilities.h"

namespace {

const QByteArray userPrefix = QByteArrayLiteral("user.");

QByteArray systemName(const QString& name)
{
    return userPrefix + name.toUtf8();
}

} // namespace

namespace ExtendedAttributes {

QByteArray value(const QString& path, const QString& name)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = systemName(name);
    // With a null buffer and size 0 the call only reports the value's length, which sizes the
    // buffer for the second call. A value that has grown past that buffer in between makes the
    // second call fail, and so throws.
    const ssize_t length = ::getxattr(file.constData(), attribute.constData(), nullptr, 0);
    if (length < 0)
        throw PosixError(errno);
    QByteArray bytes(qsizetype(length), '\0');
    const ssize_t read = ::getxattr(file.constData(), attribute.constData(), bytes.data(), size_t(bytes.size()));
    if (read < 0)
        throw PosixError(errno);
    // The value may have shrunk between the two calls.
    bytes.truncate(qsizetype(read));
    return bytes;
}

QString text(const QString& path, const QString& name)
{
    return QString::fromUtf8(value(path, name));
}

void setValue(const QString& path, const QString& name, const QByteArray& bytes)
{
    if (::setxattr(QFile::encodeName(path).constData(), systemName(name).constData(), bytes.constData(),
                   size_t(bytes.size()), 0)
        < 0)
        throw PosixError(errno);
}

void setText(const QString& path, const QString& name, const QString& text)
{
    setValue(path, name, text.toUtf8());
}

void remove(const QString& path, const QString& name)
{
    if (::removexattr(QFile::encodeName(path).constData(), systemName(name).constData()) < 0)
        throw PosixError(errno);
}

QStringList names(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const ssize_t length = ::listxattr(file.constData(), nullptr, 0);
    if (length < 0)
        throw PosixError(errno);
    QByteArray list(qsizetype(length), '\0');
    const ssize_t read = ::listxattr(file.constData(), list.data(), size_t(list.size()));
    if (read < 0)
        throw PosixError(errno);
    list.truncate(qsizetype(read));

    QStringList result;
    // The kernel ends each name with a zero byte, so "user.a\0security.b\0" splits into "user.a",
    // "security.b" and an empty last piece. The prefix test drops the last two.
    for (const QByteArray& piece : list.split('\0')) {
        // Attributes of the other namespaces (security., trusted., system.)
        // are the system's, not ours.
        if (!piece.startsWith(userPrefix) || piece.size() == userPrefix.size())
            continue;
        const QByteArray bare = piece.sliced(userPrefix.size());
        // A name that is not valid UTF-8 is left out of the list rather than altered, since an
        // altered name would not find its attribute again.
        if (const std::optional<QString> decoded = TextUtilities::decodeStrictUtf8(bare))
            result.append(*decoded);
    }
    return result;
}

} // namespace ExtendedAttributes
