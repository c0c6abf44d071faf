#pragma once

#include <QString>
#include <QStringList>

class DatabaseMigrator;
class DatabaseQueue;

// The catalogue's schema: its named migrations.
class DatabaseManager {
public:
    DatabaseManager() = delete;

    // Applies the migrations the file does not record yet, in order. Returns
    // true when the file records a migration this version does not know
    // (a newer version of the application wrote it); the queue keeps the
    // answer (DatabaseQueue::isFromNewerVersion). Throws the first error.
    static bool prepare(DatabaseQueue& queue);

    // The five migrations, registered in their order.
    static const DatabaseMigrator& migrator();
    static QStringList migrationIdentifiers();
};
