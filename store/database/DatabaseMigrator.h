#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class DatabaseQueue;

// Applies named migrations in the order they were registered, each at most
// once per file. The identifiers of applied migrations are kept in the table
// "rollkeepMigrations" (one `identifier` per row).
//
// Each missing migration runs with foreign-key enforcement off, inside one
// transaction that also records its identifier and ends with a foreign-key
// check; any error rolls it back and stops the later ones. SQLite's legacy
// rename behaviour is on meanwhile, so a table can be renamed while a view
// still names a table that a rebuild just dropped.
class DatabaseMigrator {
public:
    using Migration = std::function<void(Database&)>;

    void registerMigration(const QString& identifier, Migration migration);

    // Applies the missing migrations; with `upTo`, stops after that one.
    void migrate(DatabaseQueue& queue, const QString& upTo = {}) const;

    QStringList identifiers() const;

    static QString tableName();
    // The identifiers recorded in the file, in no particular order (none
    // when the table is missing).
    static QStringList appliedIdentifiers(Database& database);

private:
    struct Step {
        QString identifier;
        Migration migration;
    };
    QList<Step> m_steps;
};
