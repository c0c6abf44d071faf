/*
 * Packs ids or texts into one JSON array, so that a list of any length binds as a single SQL
 * value.
 */
#include "TableRecord.h"

#include <nlohmann/json.hpp>

namespace TableRecord {

QString idList(const QList<std::optional<qint64>>& ids)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : ids) {
        // The ids 3, absent and 7 give "[3,7]"; with none present the result is "[]".
        if (id)
            list.push_back(*id);
    }
    return QString::fromStdString(list.dump());
}

QString idList(const QList<qint64>& ids)
{
    nlohmann::json list = nlohmann::json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return QString::fromStdString(list.dump());
}

QString textList(const QStringList& texts)
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return QString::fromStdString(list.dump());
}

} // namespace TableRecord
