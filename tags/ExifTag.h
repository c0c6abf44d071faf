#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

#include "CamelCaps.h"
#include "MetadataValueBox.h"

// A typed tag: the exiftool key of one tag ("EXIF:Make", "XMP:Rating", or
// the ungrouped "SourceFile") with, as its type argument, the type of the
// values that go with it. The key is a string literal laid out by the
// compiler, so a constant tag is constant-initialised: it costs nothing until
// read, needs no start-up work and no lock, and every translation unit sees
// the one object. A tag is never copied; it is referred to.
template <MetadataValueType T>
class ExifTag {
public:
    using ValueType = T;

    // consteval: the key must be a literal, whose storage lives as long as
    // the program, because the tag only points at it.
    template <std::size_t N>
    consteval explicit ExifTag(const char16_t (&key)[N]) noexcept
        : m_key(key)
        , m_length(qsizetype(N) - 1)
    {
    }

    ExifTag(const ExifTag&) = delete;
    ExifTag& operator=(const ExifTag&) = delete;

    // The key, such as "EXIF:Make".
    constexpr QStringView nameView() const noexcept { return QStringView(m_key, m_length); }

    // The key as a QString that refers to the literal: no allocation.
    QString name() const { return QString::fromRawData(reinterpret_cast<const QChar*>(m_key), m_length); }

    // The tag name spaced at its capitals: "EXIF:DateTimeOriginal" gives
    // "Date Time Original"; a key without exactly one colon is returned whole.
    QString displayName() const { return ExifTags::tagDisplayName(nameView()); }

    // The value under this tag's full key (not its display name).
    MetadataValueBox box(T value) const { return MetadataValueBox(name(), std::move(value)); }

private:
    const char16_t* m_key;
    qsizetype m_length;
};
