#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A file's attributes as a plain map, with its extended attributes kept as
// one map under the key "NSFileExtendedAttributes" (names to values).
class FileWrapper {
public:
    static inline const QString extendedAttributesKey = QStringLiteral("NSFileExtendedAttributes");

    const QVariantMap& fileAttributes() const { return m_fileAttributes; }
    void setFileAttributes(const QVariantMap& attributes) { m_fileAttributes = attributes; }

    // The map under the key; empty when it is missing or not a map.
    QVariantMap extendedAttributes() const;
    // Stores the whole map (an empty one too); the other attributes stay.
    void setExtendedAttributes(const QVariantMap& attributes);

    void setExtendedAttribute(const QVariant& value, const QString& name);
    std::optional<QVariant> readExtendedAttribute(const QString& name) const;

    // The stored value when it is of type T, else nothing.
    template <typename T>
    std::optional<T> readExtendedAttribute(const QString& name) const
    {
        const std::optional<QVariant> value = readExtendedAttribute(name);
        if (!value || value->metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return value->value<T>();
    }

private:
    QVariantMap m_fileAttributes;
};
