#pragma once

#include <QString>
#include <QStringList>

class DatabaseMigrator;
class DatabaseQueue;

// The catalogue's schema: its named migrations.
class DatabaseManager {
public:
    DatabaseManager() = delete;

    // Applies the migrations the file does not record yet, in order. Throws
    // the first error; a file that records a migration this version does not
    // know (a newer version of the application wrote it) is refused with
    // StoreError::Kind::newerCatalogue before anything is written.
    static void prepare(DatabaseQueue& queue);

    // The migrations, registered in their order.
    static const DatabaseMigrator& migrator();
    static QStringList migrationIdentifiers();
};
