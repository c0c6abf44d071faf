#pragma once

#include "MetadataEncodable.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <QVariantMap>

#include <functional>

// The exchange file exiftool reads with -json=: one JSON array with one
// object per image, in the order given. Keys are sorted, slashes stay plain,
// absent values are left out, tags to be removed carry the removal value
// (RemovedTags), and the whole document is encoded before anything is
// written, so an encoding error leaves no file behind.
struct MetadataExchangeDocument {
    // Throws MetadataEncodingError for a value that has no JSON form.
    static QByteArray encode(const QList<const MetadataImage*>& records);
    // The same, each image's removals kept only for the tags
    // `mayHold(index of the image, tag key)` says the image may hold.
    using RemovalFilter = std::function<bool(qsizetype, QStringView)>;
    static QByteArray encode(const QList<const MetadataImage*>& records, const RemovalFilter& mayHold);
    // The same for a list of plain tables (the loaded images' JSON form);
    // throws MetadataEncodingError when a value is not a JSON value.
    static QByteArray encodeTables(const QList<QVariantMap>& tables);
    // A single keyed object.
    static QByteArray encodeObject(const QVariantMap& table);
};
