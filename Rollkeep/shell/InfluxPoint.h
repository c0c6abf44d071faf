#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One point of InfluxDB's line protocol: a measurement with text tags and
// 64-bit integer fields, without a timestamp (the server stamps it).
class InfluxPoint
{
public:
    explicit InfluxPoint(QString measurement);

    // A tag without a value (absent or empty) is left out of the line.
    InfluxPoint& addTag(const QString& key, const std::optional<QString>& value);
    InfluxPoint& addField(const QString& key, qint64 value);

    const QString& measurement() const { return m_measurement; }
    const QList<std::pair<QString, std::optional<QString>>>& tags() const { return m_tags; }
    const QList<std::pair<QString, qint64>>& fields() const { return m_fields; }

    // The point as one line, in UTF-8, tags and fields in the order added:
    //     Database,bundle_id=org.rollkeep.Rollkeep camera_count=2i,lens_count=0i
    // Commas, spaces, equals signs (not in the measurement) and backslashes
    // in names and values are escaped, and line breaks written as \n, so a
    // value can never end the line or start another field.
    QByteArray lineProtocol() const;

private:
    QString m_measurement;
    QList<std::pair<QString, std::optional<QString>>> m_tags;
    QList<std::pair<QString, qint64>> m_fields;
};
