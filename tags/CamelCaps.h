#pragma once

#include <QString>
#include <QStringView>

// The tag catalogue's own text operations. In a namespace of their own: the
// general utility library has a camelCaps() too, which counts code points
// where this one counts user-perceived characters.
namespace ExifTags {

// Spaces a text at its capitals: a space goes before every uppercase code
// point (general category Lu or Lt) unless the last user-perceived character
// of the result so far begins with an uppercase code point and the result
// already holds more than one character. So "DateTimeOriginal" gives
// "Date Time Original", "FNumber" gives "F Number" and "ISO" gives "I SO".
QString camelCaps(QStringView text);

// The readable form of a tag key: for "Group:TagName" the tag name spaced by
// camelCaps(); a key without a colon, or with more than one, stays as it is.
QString tagDisplayName(QStringView key);

} // namespace ExifTags
