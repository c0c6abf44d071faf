#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The EXIF date-time text, "yyyy:MM:dd HH:mm:ss" in the machine's time zone,
// with no zone and no fraction of a second. The exchange file, the image
// metadata dictionary and the roll writer all go through these two functions.
struct ExifDateFormat {
    static QString text(const QDateTime& date);
    // A moment in UTC; nothing when the text is not exactly in that form.
    static std::optional<QDateTime> parse(const QString& text);
};
