/*
 * Reads one setting and sorts it by its variant type, leaving the default to the caller; "True"
 * and the number 1 give none.
 */
#include "StoredFlag.h"

#include <QSettings>
#include <QVariant>

std::optional<bool> storedFlag(const QString& key)
{
    const QVariant value = QSettings().value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == u"true")
            return true;
        if (value.toString() == u"false")
            return false;
    }
    return std::nullopt;
}
