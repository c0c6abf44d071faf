#pragma once

#include "MetadataField.h"

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

// The image a record describes, under the key "SourceFile", written as the
// file's plain path. Held by reference: every copy of a record shares one
// SourceFile, so setting the location through one copy changes it for all
// (the sidecar write relies on this to rename the caller's records).
class SourceFile : public MetadataField {
public:
    explicit SourceFile(QString location);

    static std::shared_ptr<SourceFile> make(QString location);

    const QString& tag() const { return m_tag; }
    // The location as it was given.
    const QString& wrappedValue() const { return m_location; }
    void setWrappedValue(QString location) { m_location = std::move(location); }

    // The file-system path: absolute, clean, without a trailing slash.
    QString path() const;

    void encodeField(MetadataEncoder& encoder) const override;

    nlohmann::json encode() const;
    // A text taken as a path; a relative one is resolved against the current folder.
    static std::shared_ptr<SourceFile> decode(const nlohmann::json& json);

    // Equal as locations (the whole text); ordered by path.
    friend bool operator==(const SourceFile& left, const SourceFile& right)
    {
        return left.m_location == right.m_location;
    }
    friend bool operator<(const SourceFile& left, const SourceFile& right) { return left.path() < right.path(); }
    friend size_t qHash(const SourceFile& file, size_t seed = 0) { return qHash(file.m_location, seed); }

private:
    QString m_tag;
    QString m_location;
};
