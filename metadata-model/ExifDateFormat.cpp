#include "ExifDateFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString pattern = u"yyyy:MM:dd HH:mm:ss"_s;
}

QString ExifDateFormat::text(const QDateTime& date)
{
    // Qt formats digits the same in every locale; only the zone matters here.
    return date.toLocalTime().toString(pattern);
}

std::optional<QDateTime> ExifDateFormat::parse(const QString& text)
{
    const QDateTime local = QDateTime::fromString(text, pattern);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}
