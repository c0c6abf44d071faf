#include "DatabaseManager.h"

#include "CalendarDayAdvances.h"
#include "Database.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "DepartedPhotos.h"
#include "FilmProcess.h"
#include "FilmRoll.h"
#include "MetadataSelectionSql.h"
#include "StoreError.h"
#include "StoreLog.h"
#include "StoredPath.h"

namespace {

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const cameraSearchSelection = "id, coalesce(customName,  make || model) AS `searchTerm`";

QString searchView(const char* view, const char* selection, const char* table)
{
    return QStringLiteral("CREATE VIEW \"%1\" AS SELECT %2 FROM \"%3\"")
        .arg(QString::fromUtf8(view), QString::fromUtf8(selection), QString::fromUtf8(table));
}

QString metadataSelectionView(const char* definition)
{
    return QStringLiteral("CREATE VIEW \"metadataSelection\" AS ") + QString::fromUtf8(definition);
}

// A stored location's file name without extension; a text no location can
// be read from gives the last component of the text itself.
QString storedFileName(const QString& stored, bool withoutExtension)
{
    const QString path = StoredPath::decode(stored).value_or(stored);
    return withoutExtension ? StoredPath::fileNameWithoutExtension(path) : StoredPath::lastPathComponent(path);
}

void migrateV1(Database& db)
{
    db.execute(sql(R"(CREATE TABLE "lens" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "make" TEXT NOT NULL, "model" TEXT NOT NULL, "serialNumber" TEXT, "maxAperture" DOUBLE NOT NULL, "minAperture" DOUBLE, "minFocalLength" DOUBLE NOT NULL, "maxFocalLength" DOUBLE, "customName" TEXT);
CREATE TABLE "filmStock" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "manufacturer" TEXT NOT NULL, "name" TEXT NOT NULL, "speed" INTEGER NOT NULL, "colorBalance" TEXT NOT NULL, "isReversal" BOOLEAN NOT NULL, "process" TEXT NOT NULL, "customName" TEXT);
CREATE TABLE "camera" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "make" TEXT NOT NULL, "model" TEXT NOT NULL, "serialNumber" TEXT, "format" TEXT, "customName" TEXT, "loadedFilmId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL);
CREATE INDEX "camera_on_loadedFilmId" ON "camera"("loadedFilmId");
CREATE TABLE "cameraLens" ("cameraId" INTEGER REFERENCES "camera"("id") ON DELETE CASCADE, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE CASCADE, UNIQUE ("cameraId", "lensId") ON CONFLICT IGNORE);
CREATE INDEX "cameraLens_on_cameraId" ON "cameraLens"("cameraId");
CREATE INDEX "cameraLens_on_lensId" ON "cameraLens"("lensId");)"));
}

void migrateV2(Database& db)
{
    db.execute(sql(R"(CREATE TABLE "filmRoll" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "directoryURL" TEXT, "captureDate" DATETIME, "dateAdvance" DOUBLE, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE);
CREATE INDEX "filmRoll_on_filmStockId" ON "filmRoll"("filmStockId");
CREATE INDEX "filmRoll_on_cameraId" ON "filmRoll"("cameraId");
CREATE INDEX "filmRoll_on_lensId" ON "filmRoll"("lensId");
CREATE TABLE "filmPhoto" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "filmRollId" INTEGER NOT NULL REFERENCES "filmRoll"("id") ON DELETE CASCADE, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "url" TEXT, "captureDate" DATETIME, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE, UNIQUE ("url", "filmRollID") ON CONFLICT IGNORE);
CREATE INDEX "filmPhoto_on_filmRollId" ON "filmPhoto"("filmRollId");
CREATE INDEX "filmPhoto_on_filmStockId" ON "filmPhoto"("filmStockId");
CREATE INDEX "filmPhoto_on_cameraId" ON "filmPhoto"("cameraId");
CREATE INDEX "filmPhoto_on_lensId" ON "filmPhoto"("lensId");)"));
    db.execute(searchView("cameraSearch", cameraSearchSelection, "camera"));
    db.execute(searchView("lensSearch", cameraSearchSelection, "lens"));
    db.execute(searchView("filmStockSearch", "id, coalesce(customName,  name || speed) AS `searchTerm`", "filmStock"));
    db.execute(metadataSelectionView(MetadataSelectionSql::v2));
}

void migrateV3(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmRoll" ADD COLUMN "fileSource" INTEGER NOT NULL DEFAULT 1;
CREATE TABLE "filmProcess" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "process" TEXT NOT NULL UNIQUE ON CONFLICT IGNORE, "processName" TEXT, "isDefault" BOOLEAN NOT NULL DEFAULT 0);)"));
    for (const FilmProcess& process :
         {FilmProcess::blackWhite(), FilmProcess::c41(), FilmProcess::e6(), FilmProcess::k14()})
        process.save(db);
    db.execute(sql(R"(ALTER TABLE "filmStock" ADD COLUMN "filmProcessID" INTEGER NOT NULL DEFAULT 1 REFERENCES "filmProcess"("id"))"));
    const std::pair<const char*, qint64> legacy[] = {{"blackWhite", 1}, {"c41", 2}, {"e6", 3}, {"k14", 4}};
    for (const auto& [text, processID] : legacy)
        db.execute(sql(R"(UPDATE "filmStock" SET "filmProcessID" = ? WHERE "process" = ?)"),
                   {processID, QString::fromUtf8(text)});
    db.execute(sql(R"(ALTER TABLE "filmStock" DROP COLUMN "process";
ALTER TABLE "filmPhoto" ADD COLUMN "filename" TEXT NOT NULL DEFAULT '';)"));

    QList<std::pair<qint64, QString>> photos;
    db.forEachRow(sql(R"(SELECT "id", "url" FROM "filmPhoto")"), {}, [&](const SqlStatement& row) {
        photos.append({row.requiredInt64(0), row.text(1).value_or(QString())});
    });
    {
        SqlStatement update = db.prepare(sql(R"(UPDATE "filmPhoto" SET "filename" = ? WHERE "id" = ?)"));
        for (const auto& [photoID, url] : photos) {
            update.reset();
            update.bind({storedFileName(url, true), photoID});
            update.run();
        }
    }

    db.execute(sql(R"(CREATE TABLE "filmPhoto_v3" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "filmRollId" INTEGER NOT NULL REFERENCES "filmRoll"("id") ON DELETE CASCADE, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "url" TEXT NOT NULL, "filename" TEXT NOT NULL, "captureDate" DATETIME, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE, UNIQUE ("url", "filmRollID") ON CONFLICT IGNORE);
CREATE INDEX "filmPhoto_v3_on_filmRollId" ON "filmPhoto_v3"("filmRollId");
CREATE INDEX "filmPhoto_v3_on_filmStockId" ON "filmPhoto_v3"("filmStockId");
CREATE INDEX "filmPhoto_v3_on_cameraId" ON "filmPhoto_v3"("cameraId");
CREATE INDEX "filmPhoto_v3_on_lensId" ON "filmPhoto_v3"("lensId");
INSERT INTO main.filmPhoto_v3 (id,filmRollId,filmStockId,cameraId,lensId,url,filename,captureDate,focalLength,aperture,shutterSpeed) SELECT   id,filmRollId,filmStockId,cameraId,lensId,url,filename,captureDate,focalLength,aperture,shutterSpeed FROM main.filmPhoto;
DROP TABLE "filmPhoto";
ALTER TABLE "filmPhoto_v3" RENAME TO "filmPhoto";
DROP VIEW "filmStockSearch";)"));
    db.execute(searchView("filmStockSearch", "id, coalesce(customName,  name || speed) AS `searchTerm`, filmProcessID",
                          "filmStock"));
    db.execute(sql(R"(DROP VIEW "metadataSelection")"));
    db.execute(metadataSelectionView(MetadataSelectionSql::v3));
}

void migrateV4(Database& db)
{
    db.execute(sql(R"(DROP VIEW "metadataSelection";
ALTER TABLE "filmPhoto" ADD COLUMN "datePinned" BOOLEAN NOT NULL DEFAULT 0;
UPDATE "filmPhoto" SET "datePinned" = 1 WHERE "captureDate" IS NOT NULL;)"));
    struct Roll {
        qint64 id;
        std::optional<QDateTime> captureDate;
        std::optional<double> dateAdvance;
    };
    QList<Roll> rolls;
    db.forEachRow(sql(R"(SELECT "id", "captureDate", "dateAdvance" FROM "filmRoll")"), {},
                  [&](const SqlStatement& row) {
                      rolls.append({row.requiredInt64(0), row.date(1), row.real(2)});
                  });
    for (const Roll& roll : rolls)
        FilmRoll::advanceDates(db, roll.id, roll.captureDate, roll.dateAdvance);
    db.execute(metadataSelectionView(MetadataSelectionSql::v4));
}

void migrateV5(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmRoll" ADD COLUMN "name" TEXT)"));
    QList<std::pair<qint64, std::optional<QString>>> rolls;
    db.forEachRow(sql(R"(SELECT "id", "directoryURL" FROM "filmRoll")"), {}, [&](const SqlStatement& row) {
        rolls.append({row.requiredInt64(0), row.text(1)});
    });
    {
        SqlStatement update = db.prepare(sql(R"(UPDATE "filmRoll" SET "name" = ? WHERE "id" = ?)"));
        int counter = 1;
        for (const auto& [rollID, folder] : rolls) {
            const QString name =
                folder ? storedFileName(*folder, false) : QStringLiteral("Roll %1").arg(counter++);
            update.reset();
            update.bind({name, rollID});
            update.run();
        }
    }
    db.execute(sql(R"(CREATE TABLE "filmRoll_v5" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "directoryURL" TEXT, "name" TEXT, "fileSource" INTEGER NOT NULL DEFAULT 1, "captureDate" DATETIME, "dateAdvance" DOUBLE, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE, "exposureCompensation" DOUBLE DEFAULT 0);
CREATE INDEX "filmRoll_v5_on_filmStockId" ON "filmRoll_v5"("filmStockId");
CREATE INDEX "filmRoll_v5_on_cameraId" ON "filmRoll_v5"("cameraId");
CREATE INDEX "filmRoll_v5_on_lensId" ON "filmRoll_v5"("lensId");
INSERT INTO main.filmRoll_v5 (id,filmStockId,cameraId,lensId,directoryURL,captureDate,dateAdvance,focalLength,aperture,shutterSpeed,name,fileSource) SELECT id,filmStockId,cameraId,lensId,directoryURL,captureDate,dateAdvance,focalLength,aperture,shutterSpeed,name,fileSource FROM main.filmRoll;
DROP TABLE "filmRoll";
ALTER TABLE "filmRoll_v5" RENAME TO "filmRoll";)"));
}

// Scans named as suggested are recognised: see MetadataSelectionSql::v6.
void migrateV6(Database& db)
{
    db.execute(sql(R"(DROP VIEW "metadataSelection")"));
    db.execute(metadataSelectionView(MetadataSelectionSql::v6));
}

// The values of photos whose files went away (DepartedPhotos): the photo's
// own columns, its id among them, and when its file went. Whatever way a
// photo of a file comes into a roll, what was kept for that file in that
// roll is dropped: a roll never has both, so a photo the user deletes later
// cannot bring old values back.
void migrateV7(Database& db)
{
    db.execute(sql(R"(CREATE TABLE "departedPhoto" ("id" INTEGER PRIMARY KEY, "filmRollId" INTEGER NOT NULL REFERENCES "filmRoll"("id") ON DELETE CASCADE, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "url" TEXT NOT NULL, "filename" TEXT NOT NULL, "captureDate" DATETIME, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE, "datePinned" BOOLEAN NOT NULL DEFAULT 0, "departedAt" DATETIME NOT NULL, UNIQUE ("url", "filmRollId"));
CREATE INDEX "departedPhoto_on_filmRollId" ON "departedPhoto"("filmRollId");
CREATE INDEX "departedPhoto_on_filmStockId" ON "departedPhoto"("filmStockId");
CREATE INDEX "departedPhoto_on_cameraId" ON "departedPhoto"("cameraId");
CREATE INDEX "departedPhoto_on_lensId" ON "departedPhoto"("lensId");
CREATE TRIGGER "departedPhoto_on_photoInserted" AFTER INSERT ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "url" = NEW."url" AND "filmRollId" = NEW."filmRollId"; END;
CREATE TRIGGER "departedPhoto_on_photoMoved" AFTER UPDATE OF "url", "filmRollId" ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "url" = NEW."url" AND "filmRollId" = NEW."filmRollId"; END;)"));
}

// The identity of each photo's file (FileIdentity: device, inode, size and
// modification time), for
// the photo to follow its file when renamed; absent where it is not known
// (photos made before, files on file systems without stable inodes). The
// values of departed files are kept under their identity too: several files
// may have left one location over time, so the location is no longer unique
// among them. A photo that comes into a roll drops what was kept for its
// file: for its location where either identity is unknown, and for its
// identity (the file unchanged) wherever it was; what was kept for another
// file that left the same location stays, since that file may come back
// under another name.
void migrateV9(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmPhoto" ADD COLUMN "fileDevice" INTEGER;
ALTER TABLE "filmPhoto" ADD COLUMN "fileInode" INTEGER;
ALTER TABLE "filmPhoto" ADD COLUMN "fileSize" INTEGER;
ALTER TABLE "filmPhoto" ADD COLUMN "fileModified" INTEGER;
CREATE INDEX "filmPhoto_on_fileInode" ON "filmPhoto"("fileInode");
DROP TRIGGER "departedPhoto_on_photoInserted";
DROP TRIGGER "departedPhoto_on_photoMoved";
CREATE TABLE "departedPhoto_v8" ("id" INTEGER PRIMARY KEY, "filmRollId" INTEGER NOT NULL REFERENCES "filmRoll"("id") ON DELETE CASCADE, "filmStockId" INTEGER REFERENCES "filmStock"("id") ON DELETE SET NULL, "cameraId" INTEGER REFERENCES "camera"("id") ON DELETE SET NULL, "lensId" INTEGER REFERENCES "lens"("id") ON DELETE SET NULL, "url" TEXT NOT NULL, "filename" TEXT NOT NULL, "captureDate" DATETIME, "focalLength" DOUBLE, "aperture" DOUBLE, "shutterSpeed" DOUBLE, "datePinned" BOOLEAN NOT NULL DEFAULT 0, "departedAt" DATETIME NOT NULL, "fileDevice" INTEGER, "fileInode" INTEGER, "fileSize" INTEGER, "fileModified" INTEGER);
INSERT INTO "departedPhoto_v8" ("id", "filmRollId", "filmStockId", "cameraId", "lensId", "url", "filename", "captureDate", "focalLength", "aperture", "shutterSpeed", "datePinned", "departedAt") SELECT "id", "filmRollId", "filmStockId", "cameraId", "lensId", "url", "filename", "captureDate", "focalLength", "aperture", "shutterSpeed", "datePinned", "departedAt" FROM "departedPhoto";
DROP TABLE "departedPhoto";
ALTER TABLE "departedPhoto_v8" RENAME TO "departedPhoto";
CREATE INDEX "departedPhoto_on_filmRollId" ON "departedPhoto"("filmRollId");
CREATE INDEX "departedPhoto_on_filmStockId" ON "departedPhoto"("filmStockId");
CREATE INDEX "departedPhoto_on_cameraId" ON "departedPhoto"("cameraId");
CREATE INDEX "departedPhoto_on_lensId" ON "departedPhoto"("lensId");
CREATE INDEX "departedPhoto_on_url" ON "departedPhoto"("url");
CREATE INDEX "departedPhoto_on_fileInode" ON "departedPhoto"("fileInode");
CREATE TRIGGER "departedPhoto_on_photoInserted" AFTER INSERT ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND (("url" = NEW."url" AND ("fileInode" IS NULL OR NEW."fileInode" IS NULL)) OR ("fileInode" = NEW."fileInode" AND "fileDevice" = NEW."fileDevice" AND "fileSize" IS NEW."fileSize" AND "fileModified" IS NEW."fileModified")); END;
CREATE TRIGGER "departedPhoto_on_photoMoved" AFTER UPDATE OF "url", "filmRollId", "fileInode" ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND (("url" = NEW."url" AND ("fileInode" IS NULL OR NEW."fileInode" IS NULL)) OR ("fileInode" = NEW."fileInode" AND "fileDevice" = NEW."fileDevice" AND "fileSize" IS NEW."fileSize" AND "fileModified" IS NEW."fileModified")); END;)"));
}

// The birth time of each photo's file (FileIdentity::born), where the file
// system keeps one: an inode number is reused as soon as its file is
// deleted, and the birth time tells the next file from the one known. A
// photo that comes into a roll drops what was kept for its identity only
// where the birth times do not tell another file: a restored scan given a
// freed inode must not drop the values kept for the scan that had it.
void migrateV10(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmPhoto" ADD COLUMN "fileBorn" INTEGER;
ALTER TABLE "departedPhoto" ADD COLUMN "fileBorn" INTEGER;
DROP TRIGGER "departedPhoto_on_photoInserted";
DROP TRIGGER "departedPhoto_on_photoMoved";
CREATE TRIGGER "departedPhoto_on_photoInserted" AFTER INSERT ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND (("url" = NEW."url" AND ("fileInode" IS NULL OR NEW."fileInode" IS NULL)) OR ("fileInode" = NEW."fileInode" AND "fileDevice" = NEW."fileDevice" AND "fileSize" IS NEW."fileSize" AND "fileModified" IS NEW."fileModified" AND ("fileBorn" IS NULL OR NEW."fileBorn" IS NULL OR "fileBorn" = NEW."fileBorn"))); END;
CREATE TRIGGER "departedPhoto_on_photoMoved" AFTER UPDATE OF "url", "filmRollId", "fileInode" ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND (("url" = NEW."url" AND ("fileInode" IS NULL OR NEW."fileInode" IS NULL)) OR ("fileInode" = NEW."fileInode" AND "fileDevice" = NEW."fileDevice" AND "fileSize" IS NEW."fileSize" AND "fileModified" IS NEW."fileModified" AND ("fileBorn" IS NULL OR NEW."fileBorn" IS NULL OR "fileBorn" = NEW."fileBorn"))); END;)"));
}

// Kept values are the user's: the rows kept for photos that carried no value
// of the user's (a program's preview files, made and deleted in a roll's
// folder) hold nothing and go. A photo renamed onto a name where values are
// kept for another file that left it drops none of them: that file may come
// back under another name; only what was kept for the photo's own file (by
// its identity, unchanged) goes, and, where the photo came from another roll
// or took its file's identity under the same name, what was kept at that
// name where either identity is unknown.
void migrateV11(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM \"departedPhoto\" WHERE NOT ") + DepartedPhotos::hasOwnValue());
    db.execute(sql(R"(DROP TRIGGER "departedPhoto_on_photoMoved";
CREATE TRIGGER "departedPhoto_on_photoMoved" AFTER UPDATE OF "url", "filmRollId", "fileInode" ON "filmPhoto" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND ((NEW."url" = OLD."url" AND "url" = NEW."url" AND ("fileInode" IS NULL OR NEW."fileInode" IS NULL)) OR ("fileInode" = NEW."fileInode" AND "fileDevice" = NEW."fileDevice" AND "fileSize" IS NEW."fileSize" AND "fileModified" IS NEW."fileModified" AND ("fileBorn" IS NULL OR NEW."fileBorn" IS NULL OR "fileBorn" = NEW."fileBorn"))); END;)"));
}

// The mount point of the file system each folder roll's folder was last
// found on (RollFolderPresence): an archive drive's bare mount point is told
// from an emptied folder by it, whatever the drive's file system.
void migrateV12(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmRoll" ADD COLUMN "folderMount" TEXT;)"));
}

// A fingerprint of the contents of each photo's file (ContentFingerprint),
// recorded where the file's volume keeps no stable inode numbers: there the
// scans of a card saved in one second share their size and modification
// time, and only what they hold tells them apart when renamed. Added empty;
// a column added last costs no rewrite of the tables.
void migrateV13(Database& db)
{
    db.execute(sql(R"(ALTER TABLE "filmPhoto" ADD COLUMN "fileFingerprint" INTEGER;
ALTER TABLE "departedPhoto" ADD COLUMN "fileFingerprint" INTEGER;)"));
}

// A photo that comes into a roll, or takes another name or identity there,
// drops nothing kept: which file kept values belong to is decided from the
// folder (FileArrivals), and values brought back leave the table as they
// come. A look-alike, a copy or a new scan at a name is another file, and
// what was kept there stays for the file that left (it may come back under
// another name), as do rows kept before identities were recorded. Only a
// photo that comes in without any identity (added by hand, or from another
// roll under the same name) drops what was kept at its name: nothing tells
// its file from the one that left, and the roll never has both.
void migrateV14(Database& db)
{
    db.execute(sql(R"(DROP TRIGGER "departedPhoto_on_photoInserted";
DROP TRIGGER "departedPhoto_on_photoMoved";
CREATE TRIGGER "departedPhoto_on_photoInserted" AFTER INSERT ON "filmPhoto" WHEN NEW."fileSize" IS NULL BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND "url" = NEW."url"; END;
CREATE TRIGGER "departedPhoto_on_photoMoved" AFTER UPDATE OF "url", "filmRollId" ON "filmPhoto" WHEN NEW."fileSize" IS NULL AND NEW."url" = OLD."url" BEGIN DELETE FROM "departedPhoto" WHERE "filmRollId" = NEW."filmRollId" AND "url" = NEW."url"; END;)"));
}

const QStringList knownMigrations{QStringLiteral("v1"), QStringLiteral("v2_MetadataView"),
                                  QStringLiteral("v3_FilmProcess"), QStringLiteral("v4_PhotoDate"),
                                  QStringLiteral("v5_ev"), QStringLiteral("v6_FileNameTerms"),
                                  QStringLiteral("v7_DepartedPhoto"), QStringLiteral("v8_CalendarDays"),
                                  QStringLiteral("v9_FileIdentity"), QStringLiteral("v10_FileBirth"),
                                  QStringLiteral("v11_KeptValuesOnly"), QStringLiteral("v12_FolderMount"),
                                  QStringLiteral("v13_ContentFingerprint"), QStringLiteral("v14_KeptForOwnFileOnly")};

} // namespace

const DatabaseMigrator& DatabaseManager::migrator()
{
    static const DatabaseMigrator migrator = [] {
        DatabaseMigrator m;
        m.registerMigration(knownMigrations.at(0), &migrateV1);
        m.registerMigration(knownMigrations.at(1), &migrateV2);
        m.registerMigration(knownMigrations.at(2), &migrateV3);
        m.registerMigration(knownMigrations.at(3), &migrateV4);
        m.registerMigration(knownMigrations.at(4), &migrateV5);
        m.registerMigration(knownMigrations.at(5), &migrateV6);
        m.registerMigration(knownMigrations.at(6), &migrateV7);
        m.registerMigration(knownMigrations.at(7), &CalendarDayAdvances::migrate);
        m.registerMigration(knownMigrations.at(8), &migrateV9);
        m.registerMigration(knownMigrations.at(9), &migrateV10);
        m.registerMigration(knownMigrations.at(10), &migrateV11);
        m.registerMigration(knownMigrations.at(11), &migrateV12);
        m.registerMigration(knownMigrations.at(12), &migrateV13);
        m.registerMigration(knownMigrations.at(13), &migrateV14);
        return m;
    }();
    return migrator;
}

QStringList DatabaseManager::migrationIdentifiers()
{
    return knownMigrations;
}

void DatabaseManager::prepare(DatabaseQueue& queue)
{
    qCInfo(lcDatabaseManager, "Preparing database...");
    // A newer version may have changed the schema in ways this one cannot
    // know; migrating or writing such a file could damage it, so it is
    // refused before anything is written.
    const QStringList unknown = queue.read([](Database& db) {
        QStringList found = DatabaseMigrator::appliedIdentifiers(db);
        found.removeIf([](const QString& identifier) { return knownMigrations.contains(identifier); });
        found.sort();
        return found;
    });
    if (!unknown.isEmpty())
        throw StoreError(
            StoreError::Kind::newerCatalogue,
            QStringLiteral("The catalogue %1 was made by a newer version of Rollkeep (it records the changes %2, "
                           "which this version does not know). It was left as it is.")
                .arg(queue.path(), unknown.join(QStringLiteral(", "))),
            0, QStringLiteral("Open it with that newer version of Rollkeep."));
    migrator().migrate(queue);
    // The window's short reads go on beside a long fetch or a write.
    queue.separateReads();
    qCInfo(lcDatabaseManager, "Migration complete.");
}
