/*
 * Defines the four built-in processes and carries process values between memory, database rows and
 * JSON. Row access is handed to TableRecord, while columnNames, columnValues and fromRow must
 * agree on one column order. JSON goes by key instead, with toJson and fromJson using the same
 * four names.
 */
#include "FilmProcess.h"

#include "KeyedDocument.h"
#include "TableRecord.h"

#include <QHashFunctions>

QString FilmProcess::columnName(Columns column)
{
    switch (column) {
    case Columns::id: return QStringLiteral("id");
    case Columns::process: return QStringLiteral("process");
    case Columns::processName: return QStringLiteral("processName");
    case Columns::isDefault: return QStringLiteral("isDefault");
    }
    // Reached only by a number outside the enum. The switch has no default, so a compiler can warn
    // when a new column lacks its case.
    return {};
}

// The braces fill the fields by position: id, process, processName, isDefault. Reordering the
// struct's members would change what all four built-in processes hold.
FilmProcess FilmProcess::blackWhite()
{
    return FilmProcess{1, QStringLiteral("Gelatin-silver"), std::nullopt, true};
}

FilmProcess FilmProcess::c41()
{
    return FilmProcess{2, QStringLiteral("C-41"), std::nullopt, true};
}

FilmProcess FilmProcess::e6()
{
    return FilmProcess{3, QStringLiteral("E-6"), std::nullopt, true};
}

FilmProcess FilmProcess::k14()
{
    return FilmProcess{4, QStringLiteral("K-14"), QStringLiteral("Kodachrome"), true};
}

QString FilmProcess::description() const
{
    if (!processName)
        return process;
    return process + QStringLiteral(" (") + *processName + u')';
}

void FilmProcess::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void FilmProcess::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<FilmProcess> FilmProcess::fetchOne(Database& database, std::optional<qint64> processID)
{
    return TableRecord::fetchOne<FilmProcess>(database, processID);
}

QList<FilmProcess> FilmProcess::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<FilmProcess>(database, clauses, values);
}

// Position matters: columnValues gives its values in this order, and fromRow reads the same
// positions counted from `first`.
const QStringList& FilmProcess::columnNames()
{
    static const QStringList names{QStringLiteral("id"), QStringLiteral("process"), QStringLiteral("processName"),
                                   QStringLiteral("isDefault")};
    return names;
}

QVariantList FilmProcess::columnValues() const
{
    using TableRecord::sqlValue;
    return {sqlValue(id), process, sqlValue(processName), isDefault};
}

// Only processName and id may be NULL here; the process and the default flag are required.
FilmProcess FilmProcess::fromRow(const SqlStatement& row, int first)
{
    return FilmProcess{row.int64(first), row.requiredText(first + 1), row.text(first + 2),
                       row.requiredBoolean(first + 3)};
}

nlohmann::json FilmProcess::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    document["process"] = text(process);
    putOptional(document, "processName", processName);
    document["isDefault"] = isDefault;
    return document;
}

FilmProcess FilmProcess::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    return FilmProcess{optionalInteger(document, "id"), requiredText(document, "process"),
                       optionalText(document, "processName"), requiredBool(document, "isDefault")};
}

// All four fields that operator== compares go in. An absent id hashes like -1 and an absent name
// like an empty one; such values may share a hash, but the comparison still tells them apart.
size_t qHash(const FilmProcess& process, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, process.id.value_or(-1));
    seed = combine(seed, process.process);
    seed = combine(seed, process.processName.value_or(QString()));
    seed = combine(seed, process.isDefault);
    return seed;
}
