/*
 * Brings a file's schema up to date while holding the queue's writing connection for the whole
 * run. migrate() reads the recorded identifiers once, then walks the steps in order and commits
 * each missing one separately. A failing step therefore leaves the earlier ones in place, and the
 * next run starts again at it.
 */
#include "DatabaseMigrator.h"

#include "Database.h"
#include "DatabaseQueue.h"
#include "StoreError.h"
#include "Transaction.h"

namespace {

// Fails when any reference of the file points to no row.
void checkForeignKeys(Database& database)
{
    // Collected in full before throwing, so that one error names every broken reference.
    QStringList violations;
    database.forEachRow(QStringLiteral("PRAGMA foreign_key_check"), {}, [&](const SqlStatement& row) {
        violations << QStringLiteral("%1 row %2 refers to a missing row of %3")
                          .arg(row.text(0).value_or(QString()), row.value(1).toString(),
                               row.text(2).value_or(QString()));
    });
    if (!violations.isEmpty())
        throw StoreError(StoreError::Kind::foreignKeyViolation,
                         QStringLiteral("Foreign key violation: %1").arg(violations.join(QStringLiteral("; "))));
}

} // namespace

void DatabaseMigrator::registerMigration(const QString& identifier, Migration migration)
{
    m_steps.append({identifier, std::move(migration)});
}

QStringList DatabaseMigrator::identifiers() const
{
    QStringList result;
    for (const Step& step : m_steps)
        result << step.identifier;
    return result;
}

QString DatabaseMigrator::tableName()
{
    return QStringLiteral("rollkeepMigrations");
}

QStringList DatabaseMigrator::appliedIdentifiers(Database& database)
{
    QStringList result;
    // Asked first because selecting from a missing table is an error, and a new file has none.
    const QVariant exists = database.scalar(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {tableName()});
    if (!exists.isValid())
        return result;
    database.forEachRow(QStringLiteral("SELECT identifier FROM \"%1\"").arg(tableName()), {},
                        [&](const SqlStatement& row) { result << row.requiredText(0); });
    return result;
}

void DatabaseMigrator::migrate(DatabaseQueue& queue, const QString& upTo) const
{
    // SQLite ignores a change of foreign_keys inside a transaction, so the switching has to happen
    // between transactions.
    queue.writeWithoutTransaction([&](Database& database) {
        database.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"identifier\" TEXT NOT NULL PRIMARY KEY)")
                .arg(tableName()));
        const QStringList applied = appliedIdentifiers(database);
        for (const Step& step : m_steps) {
            if (!applied.contains(step.identifier)) {
                database.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
                database.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
                try {
                    // Declared inside the try block so that it is destroyed, and the step rolled
                    // back, before the handler turns foreign keys on again.
                    Transaction transaction(database);
                    step.migration(database);
                    database.execute(QStringLiteral("INSERT INTO \"%1\" (identifier) VALUES (?)").arg(tableName()),
                                     {step.identifier});
                    // With enforcement off, this is what catches dangling references; it runs
                    // before the commit so that a violation also undoes the step's recorded
                    // identifier.
                    checkForeignKeys(database);
                    transaction.commit();
                } catch (...) {
                    database.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
                    database.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
                    throw;
                }
                database.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
                database.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            }
            // Compared for applied steps too, so a run stops here even when nothing was missing; a
            // name that matches no step lets all of them run.
            if (step.identifier == upTo)
                break;
        }
    });
}
