#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one text form of a date in the catalogue's columns:
// "yyyy-MM-dd HH:mm:ss.SSS" in UTC, with the POSIX locale.
namespace StoreDate {

QString toText(const QDateTime& date);

// Reads the full form and the shorter ones older rows may hold
// ("yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"); absent when the
// text is none of them.
std::optional<QDateTime> fromText(QStringView text);

// A number in a date column counts seconds since 1970.
QDateTime fromSeconds(double secondsSince1970);

// The form of a date in the records' keyed documents: ISO 8601 in UTC with
// milliseconds ("2024-05-01T10:00:00.000Z").
QString toDocumentText(const QDateTime& date);
std::optional<QDateTime> fromDocumentText(const QString& text);

} // namespace StoreDate
