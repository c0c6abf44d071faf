/*
 * Declares the value type for one row of the process table, with its built-in values and its ways
 * to and from rows and JSON. Values are plain copies: changing one does not touch the database
 * until save or insert is called.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

class Database;
class SqlStatement;

// A development process (table "filmProcess"); `process` is unique.
struct FilmProcess {
    // save and insert are const, so they leave this field as it was, even after storing a new row.
    std::optional<qint64> id;
    QString process;
    // Shown in brackets after the process by description().
    std::optional<QString> processName;
    bool isDefault = false;

    enum class Columns { id, process, processName, isDefault };
    static QString columnName(Columns column);

    // The four built-in processes, stored with the ids 1 to 4.
    static FilmProcess blackWhite();
    static FilmProcess c41();
    static FilmProcess e6();
    static FilmProcess k14();

    static QString databaseTableName() { return QStringLiteral("filmProcess"); }

    // Observed query (ObservedQueries.h).
    struct Query;

    // "C-41", or "K-14 (Kodachrome)" with a process name.
    QString description() const;

    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<FilmProcess> fetchOne(Database& database, std::optional<qint64> id);
    static QList<FilmProcess> fetchAll(Database& database, const QString& clauses = {},
                                       const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    // `first` is the index of the id column; the other three columns follow it directly.
    static FilmProcess fromRow(const SqlStatement& row, int first);

    nlohmann::json toJson() const;
    static FilmProcess fromJson(const nlohmann::json& document);

    // The id counts too, so an unsaved process differs from a stored one with the same texts.
    friend bool operator==(const FilmProcess&, const FilmProcess&) = default;
};

size_t qHash(const FilmProcess& process, size_t seed = 0);
