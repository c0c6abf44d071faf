/*
 * Gathers a measurement, tags and fields as given, then joins them into one line when
 * lineProtocol() is called. The adders only store, so escaping and the dropping of tags without a
 * value happen at that last step.
 */
#include "InfluxPoint.h"

using namespace Qt::StringLiterals;

namespace {

enum class Part { measurement, key };

QString escaped(const QString& text, Part part)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\n':
            // A backslash and the letter n; continue skips the append below, which would put the
            // real line break back.
            result += u"\\n"_s;
            continue;
        case u'\r':
            result += u"\\r"_s;
            continue;
        case u'\t':
            result += u"\\t"_s;
            continue;
        case u'\\':
        case u',':
        case u' ':
            result += u'\\';
            break;
        // An equals sign parts a name from its value, so tags and field names escape it: a=b
        // becomes a\=b.
        case u'=':
            if (part == Part::key)
                result += u'\\';
            break;
        default:
            break;
        }
        result += character;
    }
    return result;
}

} // namespace

InfluxPoint::InfluxPoint(QString measurement)
    : m_measurement(std::move(measurement))
{ }

InfluxPoint& InfluxPoint::addTag(const QString& key, const std::optional<QString>& value)
{
    m_tags.append({ key, value });
    return *this;
}

// The protocol needs at least one field in a line, so call this before lineProtocol().
InfluxPoint& InfluxPoint::addField(const QString& key, qint64 value)
{
    m_fields.append({ key, value });
    return *this;
}

QByteArray InfluxPoint::lineProtocol() const
{
    QString line = escaped(m_measurement, Part::measurement);
    for (const auto& [key, value] : m_tags)
        if (value && !value->isEmpty() && !key.isEmpty())
            line += u',' + escaped(key, Part::key) + u'=' + escaped(*value, Part::key);
    QStringList fields;
    for (const auto& [key, value] : m_fields)
        fields << escaped(key, Part::key) + u'=' + QString::number(value) + u'i';
    line += u' ' + fields.join(u',');
    return line.toUtf8();
}
