#include "BackupDocument.h"

#include "DocumentCoding.h"
#include "ModelsBackupError.h"
#include "PropertyListCoding.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Measures the nesting of arrays and objects in JSON text outside its
// strings, so that no document deeper than maximumDepth reaches the parser.
// The parser's own callback would do it per value, but it then looks
// through the whole list around each value it finishes: quadratic in a long
// list.
void checkJsonDepth(const QByteArray& bytes, const QString& source)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char byte : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"')
                inString = false;
        } else if (byte == '"') {
            inString = true;
        } else if (byte == '[' || byte == '{') {
            if (++depth > BackupDocument::maximumDepth)
                throw ModelsBackupError(source, u"its values are nested too deeply."_s);
        } else if (byte == ']' || byte == '}') {
            --depth;
        }
    }
}

nlohmann::json parseJson(const QByteArray& bytes, const QString& source)
{
    checkJsonDepth(bytes, source);
    try {
        return nlohmann::json::parse(bytes.cbegin(), bytes.cend());
    } catch (const nlohmann::json::exception& error) {
        throw ModelsBackupError(source, u"it is not valid JSON (%1)."_s.arg(QString::fromUtf8(error.what())));
    }
}

qsizetype skipPast(const QByteArray& bytes, qsizetype from, const char* end)
{
    const qsizetype found = bytes.indexOf(end, from);
    return found < 0 ? -1 : found + qsizetype(qstrlen(end));
}

// Measures the nesting of arrays and dictionaries in XML property-list text
// the way an XML reader sees it (comments, character data and processing
// instructions skipped), so that the parser, which descends recursively,
// never meets more than maximumDepth levels.
void checkXmlStructure(const QByteArray& bytes, const QString& source)
{
    const auto refuse = [&source](const QString& reason) { throw ModelsBackupError(source, reason); };
    int depth = 0;
    qsizetype at = bytes.indexOf('<');
    while (at >= 0) {
        qsizetype next = -1;
        if (bytes.mid(at, 4) == "<!--") {
            next = skipPast(bytes, at + 4, "-->");
        } else if (bytes.mid(at, 9) == "<![CDATA[") {
            next = skipPast(bytes, at + 9, "]]>");
        } else if (bytes.mid(at, 2) == "<?") {
            next = skipPast(bytes, at + 2, "?>");
        } else {
            const qsizetype close = bytes.indexOf('>', at);
            if (close < 0)
                refuse(u"it is not a complete property list."_s);
            const QByteArray tag = bytes.mid(at + 1, close - at - 1);
            if (tag.startsWith('!') && tag.contains('['))
                refuse(u"it declares a document type of its own."_s);
            const bool closing = tag.startsWith('/');
            const bool empty = tag.endsWith('/');
            QByteArray name = closing ? tag.mid(1) : tag;
            const qsizetype nameEnd = name.indexOf(' ');
            name = name.left(nameEnd < 0 ? name.size() : nameEnd).trimmed();
            if (name.endsWith('/'))
                name.chop(1);
            if (name == "array" || name == "dict") {
                if (closing)
                    --depth;
                else if (!empty)
                    ++depth;
                if (depth < 0)
                    refuse(u"it is not a well-formed property list."_s);
                if (depth > BackupDocument::maximumDepth)
                    refuse(u"its values are nested too deeply."_s);
            }
            next = close + 1;
        }
        if (next < 0)
            refuse(u"it is not a complete property list."_s);
        at = bytes.indexOf('<', next);
    }
}

nlohmann::json parsePropertyList(const QByteArray& bytes, const QString& source)
{
    if (bytes.startsWith("bplist"))
        throw ModelsBackupError(source, u"it is a binary property list; Rollkeep reads backups written as XML "
                                         u"property lists or as JSON."_s);
    checkXmlStructure(bytes, source);
    try {
        return PropertyListCoding::parse(bytes, source);
    } catch (const CodingError&) {
        throw ModelsBackupError(source, u"it is not a property list."_s);
    }
}

} // namespace

namespace BackupDocument {

QByteArray readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ModelsBackupError(path, u"the file does not exist."_s);
    if (!info.isFile())
        throw ModelsBackupError(path, u"it is not a file."_s);
    if (info.size() > maximumSize)
        throw ModelsBackupError(path, u"the file is larger than a backup can be."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModelsBackupError(path, file.errorString());
    // The size may change while we read: never take more than the limit.
    const QByteArray bytes = file.read(maximumSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw ModelsBackupError(path, file.errorString());
    if (bytes.size() > maximumSize)
        throw ModelsBackupError(path, u"the file is larger than a backup can be."_s);
    return bytes;
}

nlohmann::json parse(const QByteArray& bytes, BackupContentType type, const QString& source)
{
    if (bytes.size() > maximumSize)
        throw ModelsBackupError(source, u"the document is larger than a backup can be."_s);
    if (bytes.trimmed().isEmpty())
        throw ModelsBackupError(source, u"the file is empty."_s);
    return type == BackupContentType::json ? parseJson(bytes, source) : parsePropertyList(bytes, source);
}

} // namespace BackupDocument
