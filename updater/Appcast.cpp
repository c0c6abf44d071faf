/*
 * Reads an update feed into a list of releases and picks the one to offer. parse walks the XML
 * once, forwards only: readItem collects an item's fields as text, then checked converts them or
 * gives a reason for refusal. A refused item is logged and left out, while a broken document
 * throws and yields no items at all. newestUpdate works on the finished list and ranks it with
 * compareVersions.
 */
#include "Appcast.h"

#include "UpdaterError.h"
#include "UpdaterLog.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// The item's fields as read, before they are checked.
struct ReadItem
{
    AppcastItem item;
    // Kept as text until checked converts them; until then the item's own length is 0 and its
    // digest empty.
    QString length;
    QString sha256;
};

// Expects the reader on the enclosure's start tag and leaves it on the end tag, as the loop in
// readItem needs.
void readEnclosure(QXmlStreamReader& reader, ReadItem& read)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // In strict mode a malformed address gives an invalid QUrl instead of a repaired one, and
    // checked then refuses the item.
    read.item.downloadURL = QUrl(attributes.value(u"url"_s).toString().trimmed(), QUrl::StrictMode);
    read.length = attributes.value(u"length"_s).toString().trimmed();
    read.sha256 = attributes.value(u"sha256"_s).toString().trimmed();
    reader.skipCurrentElement();
}

// Each branch must consume its whole element, or the loop would lose its place. If an element is
// repeated, the last one counts. A child element inside the title, a version or the link is a
// reader error, which makes parse throw; the description accepts child elements and keeps their
// text.
ReadItem readItem(QXmlStreamReader& reader)
{
    ReadItem read;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        // A prefixed element can share a local name with one of the fields below, so elements in a
        // namespace are passed over.
        if (!reader.namespaceUri().isEmpty())
            reader.skipCurrentElement();
        else if (name == u"title")
            read.item.title = reader.readElementText().trimmed();
        else if (name == u"version")
            read.item.version = reader.readElementText().trimmed();
        else if (name == u"shortVersionString")
            read.item.shortVersion = reader.readElementText().trimmed();
        else if (name == u"description")
            read.item.releaseNotes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (name == u"link")
            read.item.link = QUrl(reader.readElementText().trimmed(), QUrl::StrictMode);
        else if (name == u"enclosure")
            readEnclosure(reader, read);
        else
            reader.skipCurrentElement();
    }
    return read;
}

// The checked item, or the reason it cannot be used.
std::variant<AppcastItem, QString> checked(ReadItem read)
{
    static const QRegularExpression hexDigest(u"^[0-9a-fA-F]{64}$"_s);
    if (read.item.version.isEmpty())
        return u"it has no version"_s;
    if (!read.item.downloadURL.isValid() || read.item.downloadURL.isRelative())
        return u"its download address is missing or not absolute"_s;
    bool ok = false;
    // A failed conversion, overflow included, clears ok; zero and negative lengths are refused as
    // well.
    read.item.length = read.length.toLongLong(&ok);
    if (!ok || read.item.length <= 0)
        return u"its length is missing or not a positive number"_s;
    if (!hexDigest.match(read.sha256).hasMatch())
        return u"its SHA-256 is missing or not 64 hexadecimal digits"_s;
    // 64 digits give 32 bytes. The pattern has to be matched first, because fromHex silently skips
    // characters that aren't hexadecimal.
    read.item.sha256 = QByteArray::fromHex(read.sha256.toLatin1());
    // The link is optional, so a bad one is cleared rather than costing the item; downloadPage
    // then falls back to the download address.
    if (!read.item.link.isValid() || read.item.link.isRelative())
        read.item.link = QUrl();
    return read.item;
}

} // namespace

namespace Appcast {

QList<AppcastItem> parse(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != u"rss")
        throw UpdaterError(UpdaterError::Code::unreadableFeed,
            reader.hasError() ? reader.errorString() : u"it is not an RSS document"_s);
    QList<AppcastItem> items;
    // Tells a channel without items, which gives an empty list, from a document that has no
    // channel.
    bool sawChannel = false;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"channel") {
            reader.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (reader.readNextStartElement()) {
            if (reader.name() != u"item") {
                reader.skipCurrentElement();
                continue;
            }
            std::variant<AppcastItem, QString> item = checked(readItem(reader));
            if (auto* usable = std::get_if<AppcastItem>(&item))
                items.append(std::move(*usable));
            else
                qCWarning(
                    lcSoftwareUpdater, "Skipping a feed item: %s", qUtf8Printable(std::get<QString>(item)));
        }
    }
    // readNextStartElement returns false both at an element's end and on an error, so the loops
    // can't tell them apart. Checking here also drops items read before the document broke.
    if (reader.hasError())
        throw UpdaterError(UpdaterError::Code::unreadableFeed, reader.errorString());
    if (!sawChannel)
        throw UpdaterError(UpdaterError::Code::unreadableFeed, u"it has no channel"_s);
    return items;
}

int compareVersions(const QString& left, const QString& right)
{
    static const QRegularExpression leadingDigits(u"^\\d+"_s);
    const QStringList leftParts = left.split(u'.');
    const QStringList rightParts = right.split(u'.');
    const qsizetype count = qMax(leftParts.size(), rightParts.size());
    for (qsizetype index = 0; index < count; ++index) {
        auto number = [&](const QStringList& parts) {
            // A missing part counts as 0, so "1.2.1" against "1.2" compares 1 with 0 in the third
            // place and is greater.
            if (index >= parts.size())
                return qulonglong(0);
            // Without leading digits the captured text is empty and converts to 0, as does a
            // number too large for the type: "3rc1" counts as 3, "beta" as 0.
            return leadingDigits.match(parts.at(index)).captured().toULongLong();
        };
        const qulonglong a = number(leftParts);
        const qulonglong b = number(rightParts);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

// Both comparisons are strict: an item equal to the current version is no update, and of two equal
// items the earlier in the list stays. With "118" running and 120, 121 and 119 listed, the result
// is 121; with nothing newer it is empty.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        if (compareVersions(item.version, currentVersion) <= 0)
            continue;
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = item;
    }
    return newest;
}

} // namespace Appcast
