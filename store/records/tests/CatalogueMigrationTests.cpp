/*
 * Builds catalogue files in temporary folders, brings them to a named migration, fills them with
 * plain SQL that fits the schema of that stage, and then lets DatabaseManager::prepare finish the
 * upgrade. The results are read back partly as raw rows and schema text, partly through the record
 * types, so that both the stored data and its interpretation are checked. LegacyCatalogue supplies
 * the same old, filled catalogue to several tests, which carry it further themselves. The last
 * tests use the shared CatalogueFixture to check what the constraints and the metadataSelection
 * view do with new rows.
 */
#include "CatalogueFixture.h"
#include "DatabaseMigrator.h"
#include "FilmProcess.h"
#include "MetadataSelectionSql.h"
#include "PhotoMetadata.h"
#include "RollFolderChanges.h"
#include "StoreDate.h"
#include "StoreError.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns each schema entry into one line of text, sorted by type and name, so two catalogues
// compare equal whatever order their objects were created in. The sql column is NULL for indexes
// SQLite makes by itself, hence the placeholder.
QStringList schemaOf(DatabaseQueue& queue)
{
    return queue.read([](Database& db) {
        QStringList schema;
        db.forEachRow(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"), {},
                      [&](const SqlStatement& row) {
                          schema << QStringList{row.requiredText(0), row.requiredText(1), row.requiredText(2),
                                                row.text(3).value_or(QStringLiteral("<none>"))}
                                        .join(u'|');
                      });
        return schema;
    });
}

// Returns only the first column of each row. NULL becomes the text "NULL", which keeps it apart
// from an empty string. Numbers pass through QVariant, so a real 8.0 reads as "8" here, but as
// "8.0" where the SQL itself joins it to text.
QStringList column(Database& db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    db.forEachRow(sql, values, [&](const SqlStatement& row) {
        result << (row.isNull(0) ? QStringLiteral("NULL") : row.value(0).toString());
    });
    return result;
}

QString date(const char* text)
{
    // Parsing and writing again gives the text in the form StoreDate stores, so it can be both
    // inserted and compared. The text has to parse, as the result is dereferenced unchecked.
    return StoreDate::toText(*StoreDate::fromText(QString::fromUtf8(text)));
}

TEST(CatalogueSchema, anEmptyFileGetsEveryMigrationTheProcessesAndTheIndexes)
{
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("Rollkeep.db")));
    DatabaseManager::prepare(queue);
    const QStringList schemaAfterFirst = schemaOf(queue);
    // Running it again changes nothing.
    DatabaseManager::prepare(queue);
    EXPECT_EQ(schemaOf(queue), schemaAfterFirst);

    queue.read([](Database& db) {
        // Both lists are sorted because the check is about which migrations were recorded, not
        // about the order in which they are listed.
        QStringList applied = DatabaseMigrator::appliedIdentifiers(db);
        applied.sort();
        QStringList expected = DatabaseManager::migrationIdentifiers();
        expected.sort();
        EXPECT_EQ(applied, expected);

        // The order by id matters: the ids 1 to 4 belong to black and white, C-41, E-6 and K-14,
        // and film stocks refer to processes by these numbers.
        EXPECT_EQ(FilmProcess::fetchAll(db, QStringLiteral("ORDER BY t.id")),
                  (QList<FilmProcess>{FilmProcess::blackWhite(), FilmProcess::c41(), FilmProcess::e6(),
                                      FilmProcess::k14()}));
        for (const char* table : {"camera", "lens", "filmStock", "cameraLens", "filmRoll", "filmPhoto", "departedPhoto"})
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(table)).toInt(), 0)
                << table;

        // The sqlite_autoindex entries are left out: SQLite creates them itself for UNIQUE and
        // PRIMARY KEY constraints.
        QStringList indexes = column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                        "name NOT LIKE 'sqlite_autoindex%' ORDER BY name"));
        // SQLite compares names byte by byte by default, and a capital L comes before an
        // underscore. That is why cameraLens_on_cameraId stands ahead of camera_on_loadedFilmId.
        EXPECT_EQ(indexes, (QStringList{
                               QStringLiteral("cameraLens_on_cameraId"), QStringLiteral("cameraLens_on_lensId"),
                               QStringLiteral("camera_on_loadedFilmId"), QStringLiteral("departedPhoto_on_cameraId"),
                               QStringLiteral("departedPhoto_on_fileInode"),
                               QStringLiteral("departedPhoto_on_filmRollId"),
                               QStringLiteral("departedPhoto_on_filmStockId"), QStringLiteral("departedPhoto_on_lensId"),
                               QStringLiteral("departedPhoto_on_url"), QStringLiteral("filmPhoto_on_fileInode"),
                               QStringLiteral("filmPhoto_v3_on_cameraId"),
                               QStringLiteral("filmPhoto_v3_on_filmRollId"),
                               QStringLiteral("filmPhoto_v3_on_filmStockId"), QStringLiteral("filmPhoto_v3_on_lensId"),
                               QStringLiteral("filmRoll_v5_on_cameraId"), QStringLiteral("filmRoll_v5_on_filmStockId"),
                               QStringLiteral("filmRoll_v5_on_lensId")}));
        // The view keeps its stored text exactly.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'metadataSelection'")).toString(),
                  QStringLiteral("CREATE VIEW \"metadataSelection\" AS ") + QString::fromUtf8(MetadataSelectionSql::v6));
        // Ordering by cid gives the columns in the order the table declares them, so a column that
        // moves fails the check just as a missing one does.
        EXPECT_EQ(column(db, QStringLiteral("SELECT name FROM pragma_table_info('filmRoll') ORDER BY cid")),
                  (QStringList{QStringLiteral("id"), QStringLiteral("filmStockId"), QStringLiteral("cameraId"),
                               QStringLiteral("lensId"), QStringLiteral("directoryURL"), QStringLiteral("name"),
                               QStringLiteral("fileSource"), QStringLiteral("captureDate"),
                               QStringLiteral("dateAdvance"), QStringLiteral("focalLength"),
                               QStringLiteral("aperture"), QStringLiteral("shutterSpeed"),
                               QStringLiteral("exposureCompensation"),
                               QStringLiteral("folderMount")}));
        EXPECT_EQ(column(db, QStringLiteral("SELECT name FROM pragma_table_info('filmPhoto') ORDER BY cid")),
                  (QStringList{QStringLiteral("id"), QStringLiteral("filmRollId"), QStringLiteral("filmStockId"),
                               QStringLiteral("cameraId"), QStringLiteral("lensId"), QStringLiteral("url"),
                               QStringLiteral("filename"), QStringLiteral("captureDate"),
                               QStringLiteral("focalLength"), QStringLiteral("aperture"),
                               QStringLiteral("shutterSpeed"), QStringLiteral("datePinned"),
                               QStringLiteral("fileDevice"), QStringLiteral("fileInode"), QStringLiteral("fileSize"),
                               QStringLiteral("fileModified"), QStringLiteral("fileBorn"),
                               QStringLiteral("fileFingerprint")}));
    });
    // The first process of the user's own takes the id after the built-in four.
    queue.write([](Database& db) {
        // No id is given, so SQLite picks one above the largest in use: 4 + 1 = 5.
        FilmProcess{std::nullopt, QStringLiteral("Caffenol"), std::nullopt, false}.insert(db);
        EXPECT_EQ(db.lastInsertRowId(), 5);
        // An existing process text is ignored, not an error.
        FilmProcess{std::nullopt, QStringLiteral("C-41"), QStringLiteral("again"), false}.insert(db);
        // An ignored insert leaves lastInsertRowId at its earlier value, so the number of changed
        // rows is what shows that nothing was added.
        EXPECT_EQ(db.changes(), 0);
    });
}

// A file that cannot be opened gives an empty array, the same as an empty file. A caller comparing
// two results must first make sure that one of them is not empty, or two failed reads would count
// as equal.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A catalogue that records a migration this version does not know, at the
// current stage and at an older one: refused before anything is written.
TEST(CatalogueSchema, aFileFromANewerVersionIsRefusedAndLeftAsItIs)
{
    for (const char* stage : {"v5_ev", "v2_MetadataView"}) {
        SCOPED_TRACE(stage);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Rollkeep.db"));
        {
            // The inner block destroys this queue before the file's bytes are taken, so the copy
            // used for comparison is made with no connection of this test still open.
            DatabaseQueue queue(path);
            DatabaseManager::migrator().migrate(queue, QString::fromUtf8(stage));
            queue.write([](Database& db) {
                // Written straight into the migration table, since the migrator only records
                // identifiers it knows.
                db.execute(QStringLiteral("INSERT INTO rollkeepMigrations (identifier) VALUES ('v9_future')"));
            });
        }
        const QByteArray before = contentOf(path);
        ASSERT_FALSE(before.isEmpty());

        DatabaseQueue queue(path);
        try {
            DatabaseManager::prepare(queue);
            // Reached only if prepare returns normally. Without it a catalogue that was wrongly
            // accepted would pass unnoticed, because the checks sit in the catch block.
            ADD_FAILURE() << "no error";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::newerCatalogue);
            EXPECT_TRUE(error.description().contains(QStringLiteral("made by a newer version of Rollkeep")))
                << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(path));
            EXPECT_TRUE(error.description().contains(QStringLiteral("v9_future")));
        }
        // Compares the whole file byte by byte, so even a write that leaves the schema and the
        // rows alike would show.
        EXPECT_EQ(contentOf(path), before);
        // The stage's index plus one is the number of migrations applied up to it, and the foreign
        // identifier adds another. A stage at index 1 therefore gives 1 + 2 = 3 rows. This also
        // shows that the file can still be read after the refusal.
        EXPECT_EQ(queue.read([](Database& db) { return DatabaseMigrator::appliedIdentifiers(db).size(); }),
                  DatabaseManager::migrationIdentifiers().indexOf(QString::fromUtf8(stage)) + 2);
    }
}

// A catalogue written by the first version, filled, then migrated step by step.
class LegacyCatalogue : public ::testing::Test {
protected:
    // Fills the catalogue in two stages, because each insert has to match the columns of its time.
    // Film stocks go in at v1, where the process is still a text. Rolls and photos go in at
    // v2_MetadataView, before photos have file names or pinned dates, so that the later migrations
    // have to work these out.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        queue = std::make_unique<DatabaseQueue>(folder.filePath(QStringLiteral("Rollkeep.db")));
        const DatabaseMigrator& migrator = DatabaseManager::migrator();
        migrator.migrate(*queue, QStringLiteral("v1"));
        queue->write([](Database& db) {
            // The first four stocks use the texts of the built-in processes. The fifth has
            // 'cross', which none of them has, to exercise the fallback for unknown texts.
            db.execute(QStringLiteral(
                "INSERT INTO filmStock (id, manufacturer, name, speed, colorBalance, isReversal, process, customName) VALUES "
                "(1, 'Ilford', 'HP5', 400, 'blackWhite', 0, 'blackWhite', NULL),"
                "(2, 'Kodak', 'Portra', 400, 'daylight', 0, 'c41', NULL),"
                "(3, 'Fuji', 'Velvia', 50, 'daylight', 1, 'e6', 'Velvia'),"
                "(4, 'Kodak', 'Kodachrome', 64, 'daylight', 1, 'k14', NULL),"
                "(5, 'Odd', 'Thing', 100, 'daylight', 0, 'cross', NULL)"));
            db.execute(QStringLiteral(
                "INSERT INTO camera (id, make, model, loadedFilmId) VALUES (1, 'Nikon', 'F3', 2), (2, 'Leica', 'M6', NULL)"));
            db.execute(QStringLiteral(
                "INSERT INTO lens (id, make, model, maxAperture, minFocalLength) VALUES (1, 'Nikon', '50mm', 1.4, 50)"));
            db.execute(QStringLiteral("INSERT INTO cameraLens VALUES (1, 1)"));
        });
        migrator.migrate(*queue, QStringLiteral("v2_MetadataView"));
        queue->write([](Database& db) {
            // Each roll stands for one case of the date back-fill: roll 1 has a date and a step of
            // 60 seconds, roll 2 a date without a step, roll 3 a step without a date to count
            // from.
            db.execute(QStringLiteral("INSERT INTO filmRoll (id, cameraId, directoryURL, captureDate, dateAdvance) VALUES "
                                      "(1, 1, '/Scans/Summer.2019/', ?, 60),"
                                      "(2, NULL, NULL, ?, NULL),"
                                      "(3, NULL, NULL, NULL, 30)"),
                       {date("2024-05-01 10:00:00"), date("2024-06-01 08:00:00")});
            // The ids deliberately differ from file-name order, since IMG_10 sorts before IMG_9 as
            // text. Photo 3 has its location as a file URL with an escaped space, the others as
            // plain paths. The two bound dates go to photos 3 and 6, the only ones with a date of
            // their own.
            db.execute(QStringLiteral("INSERT INTO filmPhoto (id, filmRollId, url, captureDate, aperture) VALUES "
                                      "(1, 1, '/Scans/Summer.2019/IMG_9.tif', NULL, 8),"
                                      "(2, 1, '/Scans/Summer.2019/IMG_10.tif', NULL, NULL),"
                                      "(3, 1, 'file:///Scans/Summer.2019/IMG_11%20b.tif', ?, NULL),"
                                      "(4, 1, '/Scans/Summer.2019/IMG_12.tif', NULL, NULL),"
                                      "(5, 2, '/Scans/Roll 7/frame.01.tif', NULL, NULL),"
                                      "(6, 2, '/Scans/Roll 7/frame.02.tif', ?, NULL),"
                                      "(7, 3, '/Loose/x.jpg', NULL, NULL)"),
                       {date("2024-05-01 12:00:00"), date("2024-06-02 09:00:00")});
        });
    }

    // Declared before the queue because members are destroyed in reverse order: the database is
    // closed first, and only then is its folder removed.
    QTemporaryDir folder;
    std::unique_ptr<DatabaseQueue> queue;
};

// Runs all the migrations left after v2_MetadataView in one go, then checks the back-filled
// columns, the rows that should be untouched, and finally whether the foreign keys still work on
// the resulting tables.
TEST_F(LegacyCatalogue, migratesToTheCurrentSchemaWithItsBackFillsAndLosesNothing)
{
    DatabaseManager::prepare(*queue);
    queue->read([](Database& db) {
        // v3: process texts became process ids, an unknown one the first.
        EXPECT_EQ(column(db, QStringLiteral("SELECT filmProcessID FROM filmStock ORDER BY id")),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("1")}));
        // v3: file names from the locations, only the last extension removed.
        EXPECT_EQ(column(db, QStringLiteral("SELECT filename FROM filmPhoto ORDER BY id")),
                  (QStringList{QStringLiteral("IMG_9"), QStringLiteral("IMG_10"), QStringLiteral("IMG_11 b"),
                               QStringLiteral("IMG_12"), QStringLiteral("frame.01"), QStringLiteral("frame.02"),
                               QStringLiteral("x")}));
        // v4: own dates pinned and kept; roll 1 stepped in file-name order
        // (IMG_10, IMG_11 b pinned, IMG_12, IMG_9); roll 2 has no advance,
        // so its unpinned photos take its date; roll 3 has no date.
        EXPECT_EQ(column(db, QStringLiteral("SELECT datePinned FROM filmPhoto ORDER BY id")),
                  (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
        // Roll 1 starts at 10:00 with 60 second steps. IMG_10 gets 10:00, IMG_11 b keeps its own
        // 12:00, and counting goes on from there: IMG_12 gets 12:01 and IMG_9 12:02. The list is
        // by id, so IMG_9 with 12:02 comes first.
        EXPECT_EQ(column(db, QStringLiteral("SELECT captureDate FROM filmPhoto ORDER BY id")),
                  (QStringList{date("2024-05-01 12:02:00"), date("2024-05-01 10:00:00"), date("2024-05-01 12:00:00"),
                               date("2024-05-01 12:01:00"), date("2024-06-01 08:00:00"), date("2024-06-02 09:00:00"),
                               QStringLiteral("NULL")}));
        // v5: names from the folder (extension and all) or counted.
        EXPECT_EQ(column(db, QStringLiteral("SELECT name FROM filmRoll ORDER BY id")),
                  (QStringList{QStringLiteral("Summer.2019"), QStringLiteral("Roll 1"), QStringLiteral("Roll 2")}));
        // Joining the values inside SQL shows the storage type as well: a real zero gives "0.0",
        // an integer zero would give "0".
        EXPECT_EQ(column(db, QStringLiteral("SELECT exposureCompensation || '/' || fileSource FROM filmRoll")),
                  (QStringList{QStringLiteral("0.0/1"), QStringLiteral("0.0/1"), QStringLiteral("0.0/1")}));
        // Nothing else was lost.
        EXPECT_EQ(column(db, QStringLiteral("SELECT aperture FROM filmPhoto WHERE id = 1")), QStringList{QStringLiteral("8")});
        EXPECT_EQ(column(db, QStringLiteral("SELECT loadedFilmId FROM camera WHERE id = 1")), QStringList{QStringLiteral("2")});
        // Deleting a camera also deletes its rows here. A migration that replaced the camera rows
        // with the cascade active would leave this table empty.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM cameraLens")).toInt(), 1);
        EXPECT_EQ(column(db, QStringLiteral("SELECT cameraId FROM filmRoll WHERE id = 1")), QStringList{QStringLiteral("1")});
        // The view can list a photo once per matching model, so four rows for the four photos of
        // roll 1 mean that none is missing or doubled.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM metadataSelection WHERE filmRollId = 1")).toInt(), 4);
        // SQLite enforces foreign keys per connection, and only while this setting is on. If a
        // migration left it off, the cascade checked below would silently do nothing.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    });
    // The photos' references name the rebuilt roll table: deleting a roll
    // deletes its photos.
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM filmRoll WHERE id = 2")); });
    // Roll 2 held photos 5 and 6. The DELETE names only the roll, so they can go only through the
    // foreign key.
    EXPECT_EQ(queue->read([](Database& db) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto WHERE filmRollId = 2")).toInt();
    }), 0);
}

// A catalogue of the version before values were kept for files that went
// away: it opens with its photos as they were, and keeps such values from
// then on.
TEST_F(LegacyCatalogue, aCatalogueFromBeforeKeptValuesOpensAndKeepsThemFromThenOn)
{
    // At this stage there is no departedPhoto table yet; prepare has to add it without touching
    // the photos.
    DatabaseManager::migrator().migrate(*queue, QStringLiteral("v5_ev"));
    // One line per photo with its id, location and aperture. The ifnull is needed because joining
    // text with NULL gives NULL in SQL, which would hide the id and location of a photo without an
    // aperture.
    const auto photos = [&] {
        return queue->read([](Database& db) {
            return column(db, QStringLiteral("SELECT id || ' ' || url || ' ' || ifnull(aperture, '-') FROM filmPhoto "
                                             "ORDER BY id"));
        });
    };
    const QStringList before = photos();
    // Guards the comparisons below, which would hold trivially for two empty lists.
    ASSERT_EQ(before.size(), 7);

    DatabaseManager::prepare(*queue);
    EXPECT_EQ(photos(), before);
    queue->read([](Database& db) {
        EXPECT_TRUE(DatabaseMigrator::appliedIdentifiers(db).contains(QStringLiteral("v7_DepartedPhoto")));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM departedPhoto")).toInt(), 0);
    });
    const QString scan = QStringLiteral("/Scans/Summer.2019/IMG_9.tif");
    // Photo 1 is the one with an aperture of its own, so it has a value worth keeping when its
    // file leaves the roll.
    queue->write([&](Database& db) { RollFolderChanges::filesLeft(db, 1, {scan}); });
    EXPECT_EQ(photos().size(), 6);
    queue->write([&](Database& db) { RollFolderChanges::fileArrived(db, 1, scan); });
    // The line compared includes the id and the aperture. A newly made photo in place of the kept
    // one would come without the 8, so this passes only if the kept values were put back.
    EXPECT_EQ(photos(), before);
}

// Kept rows that hold no value of the user's (a program's preview files,
// made and deleted) go when this version opens the catalogue; the others
// stay, and a photo renamed onto their name no longer drops them. Each roll
// has room for the mount point its folder lies on.
TEST_F(LegacyCatalogue, keptRowsWithoutTheUsersValuesGoAndTheOthersStayThroughRenames)
{
    DatabaseManager::migrator().migrate(*queue, QStringLiteral("v9_FileIdentity"));
    queue->write([](Database& db) {
        // The rows cover the reasons for keeping: 100 has an aperture, 102 a pinned date, while
        // 101 and 103 have neither. The numbered parameter ?1 lets one bound date serve all four
        // rows.
        db.execute(QStringLiteral("INSERT INTO departedPhoto (id, filmRollId, url, filename, aperture, datePinned, "
                                  "departedAt) VALUES "
                                  "(100, 1, '/Scans/Summer.2019/gone.tif', 'gone', 5.6, 0, ?1),"
                                  "(101, 1, '/Scans/Summer.2019/preview.jpg', 'preview', NULL, 0, ?1),"
                                  "(102, 1, '/Scans/Summer.2019/pinned.tif', 'pinned', NULL, 1, ?1),"
                                  "(103, 1, '/Scans/Summer.2019/preview2.jpg', 'preview2', NULL, 0, ?1)"),
                   {date("2024-07-01 10:00:00")});
    });
    DatabaseManager::prepare(*queue);
    const auto keptIDs = [&] {
        return queue->read([](Database& db) { return column(db, QStringLiteral("SELECT id FROM departedPhoto ORDER BY id")); });
    };
    EXPECT_EQ(keptIDs(), (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
    queue->write([](Database& db) {
        // Moves photo 2 onto the location of kept row 100. As this is a plain UPDATE, only
        // something in the schema itself, such as a trigger, could remove the kept row in
        // response.
        db.execute(QStringLiteral("UPDATE filmPhoto SET url = '/Scans/Summer.2019/gone.tif' WHERE id = 2"));
    });
    EXPECT_EQ(keptIDs(), (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
    queue->read([](Database& db) {
        // The column has to exist for the query to run at all. It stays NULL for an old roll,
        // whose mount point was not recorded.
        EXPECT_EQ(column(db, QStringLiteral("SELECT folderMount FROM filmRoll WHERE id = 1")),
                  QStringList{QStringLiteral("NULL")});
    });
}

// Applies the migrations one call at a time to a catalogue with rows in it, and compares the
// outcome with an empty file upgraded at once. Neither the stops in between nor the data may
// influence the schema.
TEST_F(LegacyCatalogue, stepByStepGivesTheSameSchemaAsAnEmptyFile)
{
    // The fixture has already reached v2_MetadataView, so the loop also asks for stages that are
    // applied; those calls must leave the catalogue as it is.
    for (const QString& identifier : DatabaseManager::migrationIdentifiers())
        DatabaseManager::migrator().migrate(*queue, identifier);
    QTemporaryDir other;
    DatabaseQueue fresh(other.filePath(QStringLiteral("Rollkeep.db")));
    DatabaseManager::prepare(fresh);
    // The stored SQL text is part of the comparison, so a table rebuilt along the way must end up
    // with the very same CREATE statement.
    EXPECT_EQ(schemaOf(*queue), schemaOf(fresh));
}

// A catalogue as the version before file-name terms left it, with scans named
// by the components that version suggested: the models are found once it is
// migrated, and nothing else changes.
TEST(CatalogueSchema, aCatalogueOfTheLastVersionFindsScansNamedAsSuggested)
{
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("Rollkeep.db")));
    DatabaseManager::migrator().migrate(queue, QStringLiteral("v5_ev"));
    queue.write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO filmStock (id, manufacturer, name, speed, colorBalance, isReversal, filmProcessID) VALUES "
            "(1, 'Ilford', 'HP5 Plus', 400, 'blackWhite', 0, 1)"));
        // The first camera's name is contained in the second's: NikonF3 is also found in
        // NikonF3HP. The longer name has to win for photo 1, while photo 2 must still find the
        // plain F3.
        db.execute(QStringLiteral("INSERT INTO camera (id, make, model) VALUES (1, 'Nikon', 'F3'), (2, 'Nikon', 'F3 HP')"));
        db.execute(QStringLiteral("INSERT INTO lens (id, make, model, maxAperture, minFocalLength) VALUES "
                                  "(1, 'Nikon', 'Nikkor 50mm f/1.8', 1.8, 50)"));
        db.execute(QStringLiteral("INSERT INTO filmRoll (id, name, aperture) VALUES (1, 'Loose', 8)"));
        // Photo 1 is named from components with the spaces removed, and the slash of f/1.8 as
        // well: HP5Plus400 is the film's name and speed, NikonF3HP and NikonNikkor50mmf1.8 are
        // make and model.
        db.execute(QStringLiteral("INSERT INTO filmPhoto (id, filmRollId, url, filename) VALUES "
                                  "(1, 1, '/s/HP5Plus400 NikonF3HP NikonNikkor50mmf1.8-01.tif', "
                                  "'HP5Plus400 NikonF3HP NikonNikkor50mmf1.8-01'),"
                                  "(2, 1, '/s/NikonF3-02.tif', 'NikonF3-02')"));
    });
    // Gives one line per row of the view: photo id, then film stock, camera and lens, then
    // aperture. The coalesce calls turn a missing selection into a dash, as a single NULL would
    // make the whole line NULL. The second sort key keeps the order fixed if a photo has several
    // rows.
    const auto selection = [&queue] {
        return queue.read([](Database& db) {
            return column(db, QStringLiteral("SELECT id || ':' || coalesce(selectedFilmStock, '-') || ',' || "
                                             "coalesce(selectedCamera, '-') || ',' || coalesce(selectedLens, '-') "
                                             "|| ',' || aperture FROM metadataSelection ORDER BY id, selectedCamera"));
        });
    };
    // That version found only a camera, and the wrong one.
    EXPECT_EQ(selection(), (QStringList{QStringLiteral("1:-,1,-,8.0"), QStringLiteral("2:-,1,-,8.0")}));
    // Taken before prepare so the stored photo rows can be compared afterwards: better matches
    // must come from the view, not from rewritten photos.
    const QStringList rowsBefore = queue.read([](Database& db) {
        return column(db, QStringLiteral("SELECT id || url || filename || filmRollId FROM filmPhoto ORDER BY id"));
    });

    DatabaseManager::prepare(queue);
    // Photo 1 now has stock 1, camera 2 and lens 1 in a single row, without a second row for the
    // shorter F3. The 8.0 comes from the roll, as neither photo has an aperture.
    EXPECT_EQ(selection(), (QStringList{QStringLiteral("1:1,2,1,8.0"), QStringLiteral("2:-,1,-,8.0")}));
    queue.read([&](Database& db) {
        EXPECT_EQ(column(db, QStringLiteral("SELECT id || url || filename || filmRollId FROM filmPhoto ORDER BY id")),
                  rowsBefore);
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db).size(), DatabaseManager::migrationIdentifiers().size());
        // Reads the same selection through the record type, to show that the ids chosen by the
        // view lead to the right camera, lens and film stock records.
        const QList<PhotoMetadata> photos = PhotoMetadata::filterFilmRoll(db, 1, QStringLiteral("ORDER BY m.id"));
        ASSERT_EQ(photos.size(), 2);
        EXPECT_EQ(photos.at(0).camera->model, QStringLiteral("F3 HP"));
        EXPECT_EQ(photos.at(0).lens->id, 1);
        EXPECT_EQ(photos.at(0).filmStock->id, 1);
        EXPECT_EQ(photos.at(1).camera->model, QStringLiteral("F3"));
    });
}

class CatalogueRules : public CatalogueFixture {};

// Sets up one stock, camera, lens, roll and photo that refer to each other, then deletes from
// different ends to see which references block the delete, which are cleared and which take their
// rows with them.
TEST_F(CatalogueRules, foreignKeysCascadeSetNullAndProtectProcesses)
{
    write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO filmStock (id, manufacturer, name, speed, colorBalance, isReversal, filmProcessID) VALUES "
            "(1, 'Kodak', 'Portra', 400, 'daylight', 0, 2)"));
        db.execute(QStringLiteral("INSERT INTO camera (id, make, model, loadedFilmId) VALUES (1, 'Nikon', 'F3', 1)"));
        db.execute(QStringLiteral("INSERT INTO lens (id, make, model, maxAperture, minFocalLength) VALUES (1, 'N', 'L', 2, 50)"));
        // The pair is given twice on purpose. This is a plain INSERT, so it is the table's own
        // constraint that must drop the duplicate instead of raising an error.
        db.execute(QStringLiteral("INSERT INTO cameraLens VALUES (1, 1), (1, 1)"));
        db.execute(QStringLiteral("INSERT INTO filmRoll (id, name, cameraId, filmStockId) VALUES (1, 'R', 1, 1)"));
        // Both rows have the same roll and location but a different camera. The roll and location
        // identify a photo, so only one row may remain.
        db.execute(QStringLiteral("INSERT INTO filmPhoto (filmRollId, url, filename, cameraId) VALUES "
                                  "(1, '/a.tif', 'a', 1), (1, '/a.tif', 'a', NULL)"));
    });
    read([](Database& db) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM cameraLens")).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto")).toInt(), 1);
    });
    // Process 2 is in use by the stock inserted above, so the delete must fail with an error
    // rather than clear or cascade.
    EXPECT_THROW(write([](Database& db) { db.execute(QStringLiteral("DELETE FROM filmProcess WHERE id = 2")); }),
                 StoreError);
    write([](Database& db) {
        db.execute(QStringLiteral("DELETE FROM camera WHERE id = 1"));
        db.execute(QStringLiteral("DELETE FROM filmStock WHERE id = 1"));
    });
    read([](Database& db) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM cameraLens")).toInt(), 0);
        // The roll and the photo outlive the camera and the stock with their references cleared.
        // With a single row in each table the queries need no WHERE.
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT cameraId FROM filmRoll")).isNull());
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT filmStockId FROM filmRoll")).isNull());
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT cameraId FROM filmPhoto")).isNull());
    });
    // The change notice names the tables a cascade reached, for the views that read them.
    QSignalSpy notices(queue.get(), &DatabaseQueue::databaseChanged);
    write([](Database& db) { db.execute(QStringLiteral("DELETE FROM filmRoll")); });
    EXPECT_EQ(read([](Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto")).toInt(); }), 0);
    // One write gives one notice, however many tables it reached. The spy was created after the
    // earlier writes, so those are not counted.
    ASSERT_EQ(notices.count(), 1);
    // The statement names only filmRoll, so filmPhoto can be in the set only if rows deleted by
    // the cascade are noticed too.
    EXPECT_EQ(notices.at(0).at(0).value<QSet<QString>>(),
              (QSet<QString>{QStringLiteral("filmRoll"), QStringLiteral("filmPhoto")}));
}

// The view gives a row for each camera whose name is found in the file name, while PhotoMetadata
// has to reduce these to one record per photo. An empty custom name is then added as the extreme
// case of a match.
TEST_F(CatalogueRules, modelsMatchingByNameListAPhotoOncePerMatchInTheViewButOnceInTheRecords)
{
    write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO camera (make, model) VALUES ('Nikon', 'F3'), ('Leica', 'M6')"));
        db.execute(QStringLiteral("INSERT INTO filmRoll (id, name) VALUES (1, 'R')"));
        db.execute(QStringLiteral("INSERT INTO filmPhoto (id, filmRollId, url, filename) VALUES "
                                  "(1, 1, '/s/NikonF3 LeicaM6.tif', 'NikonF3 LeicaM6'),"
                                  "(2, 1, '/s/nikonf3.tif', 'nikonf3'),"
                                  "(3, 1, '/s/plain.tif', 'plain')"));
    });
    read([](Database& db) {
        // The file name contains both NikonF3 and LeicaM6, so each camera adds a row for photo 1.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM metadataSelection WHERE id = 1")).toInt(), 2);
        const QList<PhotoMetadata> photos =
            PhotoMetadata::filterFilmRoll(db, 1, QStringLiteral("ORDER BY m.filename"));
        // Three records for three photos, though photo 1 alone has two rows in the view. By file
        // name the capital N sorts before the small one, so the order is photo 1, photo 2, photo
        // 3.
        ASSERT_EQ(photos.size(), 3);
        EXPECT_EQ(photos.at(0).filename, QStringLiteral("NikonF3 LeicaM6"));
        // Checks only that a camera was chosen. Both match equally well here, and the test does
        // not fix which of them is taken.
        EXPECT_TRUE(photos.at(0).camera.has_value());
        // LIKE ignores ASCII case.
        EXPECT_EQ(photos.at(1).camera->model, QStringLiteral("F3"));
        EXPECT_FALSE(photos.at(2).camera.has_value());
    });
    // A camera whose custom name is empty matches every such photo.
    write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO camera (make, model, customName) VALUES ('Any', 'Thing', '')"));
    });
    EXPECT_EQ(read([](Database& db) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM metadataSelection WHERE id = 3")).toInt();
    }), 1);
    // The row count shows only that photo 3 is not doubled. The make shows that the new camera is
    // now its match, where it had none before.
    EXPECT_EQ(read([](Database& db) {
        return PhotoMetadata::filterPhoto(db, 3)->camera->make;
    }), QStringLiteral("Any"));
}

} // namespace
