/*
 * Reads directory entries as raw bytes and picks out the names whose bytes are not valid UTF-8.
 * One scanner decides what counts as a valid sequence. The validity check and the readable form
 * both walk a name by the lengths it returns, so they agree on which bytes are bad. The folder
 * listing takes each entry through the check, then a file status call, and only then turns the
 * name into text.
 */
#include "UndecodableNames.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace UndecodableNames {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `index`, or 0 when the byte
// there starts none (a stray continuation byte, an overlong form, a
// surrogate, or a sequence cut short).
qsizetype sequenceLength(const QByteArray& bytes, qsizetype index)
{
    // The cast matters where char is signed: 0xE9 would otherwise compare as a negative number and
    // pass for ASCII.
    const auto at = [&](qsizetype offset) { return static_cast<unsigned char>(bytes.at(index + offset)); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // These bounds apply to the second byte only; later bytes may take the whole range 0x80 to
    // 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the next byte is read. In "caf\xe9" the lead at index 3 asks for three
    // bytes, but 3 + 3 exceeds the size of 4, so the result is 0.
    if (index + length > bytes.size())
        return 0;
    if (at(1) < low || at(1) > high)
        return 0;
    for (qsizetype offset = 2; offset < length; ++offset) {
        if (!isContinuation(at(offset)))
            return 0;
    }
    return length;
}

} // namespace

bool isValidUtf8(const QByteArray& name)
{
    for (qsizetype index = 0; index < name.size();) {
        const qsizetype length = sequenceLength(name, index);
        if (length == 0)
            return false;
        index += length;
    }
    return true;
}

QString readable(const QByteArray& name)
{
    QString shown;
    for (qsizetype index = 0; index < name.size();) {
        const qsizetype length = sequenceLength(name, index);
        if (length > 0) {
            shown += QString::fromUtf8(name.mid(index, length));
            index += length;
        } else {
            // Only the bad byte is consumed, so what follows is judged afresh: byte 0xE9 followed
            // by "A" shows as "\xe9A".
            shown += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(name.at(index)), 2, 16, QLatin1Char('0'));
            ++index;
        }
    }
    return shown;
}

QStringList filesIn(const QString& folder)
{
    // The pointer closes the directory on every return path.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!directory)
        return {};
    const int descriptor = ::dirfd(directory.get());
    QStringList names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (isValidUtf8(name))
            continue;
        // Links are followed, as the folder listings do.
        struct stat status {};
        // The raw name is looked up relative to the open directory, so it never passes through a
        // QString. A dangling link fails here and is skipped, as is a link to a folder.
        if (::fstatat(descriptor, entry->d_name, &status, 0) != 0 || S_ISDIR(status.st_mode))
            continue;
        names.append(readable(name));
    }
    // readdir() promises no order, so sorting keeps the result stable.
    names.sort();
    return names;
}

} // namespace UndecodableNames
