#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The EXIF date-time text, "yyyy:MM:dd HH:mm:ss" in the machine's time zone,
// with no zone and no fraction of a second, and the EXIF offset text that
// goes beside it. The exchange file, the image metadata dictionary and the
// roll writer all go through these functions.
struct ExifDateFormat {
    static QString text(const QDateTime& date);
    // The machine's zone's offset from UTC at that moment, "+02:00" or
    // "-04:00" ("+00:00" for UTC): with it, the local text of text() names
    // one moment wherever it is read, and the two readings of an hour the
    // clocks go back through are told apart.
    static QString offsetText(const QDateTime& date);
    // A moment in UTC; nothing when the text is not exactly in that form.
    static std::optional<QDateTime> parse(const QString& text);
};
