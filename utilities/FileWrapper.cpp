/*
 * Keeps extended attributes as a map nested in the file attributes, in memory only. Single values
 * are read and set through a copy of that map.
 */
#include "FileWrapper.h"

QVariantMap FileWrapper::extendedAttributes() const
{
    const QVariant stored = m_fileAttributes.value(extendedAttributesKey);
    if (stored.metaType() != QMetaType::fromType<QVariantMap>())
        return QVariantMap();
    return stored.toMap();
}

void FileWrapper::setExtendedAttributes(const QVariantMap& attributes)
{
    m_fileAttributes.insert(extendedAttributesKey, attributes);
}

void FileWrapper::setExtendedAttribute(const QVariant& value, const QString& name)
{
    // The nested map is a copy, so the change takes effect only once the whole map is stored back.
    QVariantMap attributes = extendedAttributes();
    attributes.insert(name, value);
    setExtendedAttributes(attributes);
}

std::optional<QVariant> FileWrapper::readExtendedAttribute(const QString& name) const
{
    const QVariantMap attributes = extendedAttributes();
    const auto found = attributes.constFind(name);
    if (found == attributes.cend())
        return std::nullopt;
    return *found;
}
