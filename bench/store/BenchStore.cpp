// Figures of the catalogue store next to the same SQL run directly through
// the SQLite C API. Build and run: bash bench/run.sh store
#include "BenchCatalogue.h"

#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmProcess.h"
#include "FilmRoll.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "PhotoMetadata.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "StepBound.h"
#include "StoreDate.h"
#include "TableRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The C API side: a connection and a few helpers that stop on any error.
class Direct {
public:
    // SQLite keeps foreign key enforcement per connection, so it has to be switched on here for
    // the direct writes to be checked as well.
    explicit Direct(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open failed");
        exec("PRAGMA foreign_keys = ON");
    }
    // A null handle is accepted. With statements still unfinalized, SQLite puts off the real
    // closing until the last of them is finalized.
    ~Direct() { sqlite3_close_v2(m_db); }

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    // Compiles the first statement in the text and hands it to the caller, who must finalize it.
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    // Advances by one step and takes either a row or the end as success. It does not reset, so a
    // caller that reuses the statement must do that before binding new values.
    void step(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Reads every column of the current row, as an application would.
long long consumeRow(sqlite3_stmt* statement)
{
    // The sum gives each value read a use. Text counts as its byte length plus its first byte, so
    // "Abc" adds 3 + 65 = 68, and an empty text adds 0 because SQLite ends it with a zero byte.
    // Nulls and blobs add nothing.
    long long checksum = 0;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: checksum += sqlite3_column_int64(statement, c); break;
        case SQLITE_FLOAT: checksum += (long long)sqlite3_column_double(statement, c); break;
        case SQLITE_TEXT: checksum += sqlite3_column_bytes(statement, c) + sqlite3_column_text(statement, c)[0]; break;
        default: break;
        }
    }
    return checksum;
}

// Reads every column of every row.
long long consumeRows(sqlite3_stmt* statement)
{
    long long checksum = 0;
    // The statement is left at its end; the caller resets it for another run or finalizes it.
    while (sqlite3_step(statement) == SQLITE_ROW)
        checksum += consumeRow(statement);
    return checksum;
}

// Volatile, so that the compiler must carry out each store and cannot drop the reads whose sums
// end here.
volatile long long sink = 0;

// Goal: the ratio of the medians at most 1.5.
void report(const char* what, double ours, double direct)
{
    // The limit itself still passes: 3 ms against 2 ms gives 1.50 and is met.
    std::printf("%-52s %9.3f ms   C API %9.3f ms   ratio %5.2f  (goal at most 1.5: %s)\n", what, ours, direct,
                ours / direct, Goal::verdict(ours / direct <= 1.5));
}

} // namespace

// Builds one catalogue file and then compares the store with the C API on it, step by step:
// opening, reading a roll, advancing dates, refreshing a folder. The steps share the file, so rows
// written by one are there for the next. An exception from the direct side is not caught here and
// ends the program.
int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication app(argc, argv);
    // The store's progress lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.critical=false"));
    StepBound::begin("the store benchmark, every figure", std::chrono::minutes(30));
    // The folder, with the catalogue and later the image files in it, is deleted when this object
    // is destroyed at the end of main.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Rollkeep.db"));

    std::printf("Building a catalogue of 1,000 rolls of 36 photos…\n");
    {
        DatabaseQueue queue(path);
        DatabaseManager::prepare(queue);
        BenchCatalogue::fill(queue);
        // One roll of 1,000 photos for date advancing.
        queue.write([](Database& db) {
            FilmRoll roll = FilmRoll::collection(QStringLiteral("Long roll"), FileSource::filmScanner);
            // Outside the 1 to 1000 that the filling gives its rolls. The photos below and the
            // date advancing further down name this roll by the same number.
            roll.id = 5000;
            roll.captureDate = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
            roll.dateAdvance = 60;
            roll.insert(db);
            for (int p = 1; p <= 1000; ++p) {
                FilmPhoto photo = FilmPhoto::fromFilePath(QStringLiteral("/Long/frame_%1.tif").arg(p), 5000);
                // Ten of the 1,000 photos are pinned, each to its own time on the following day:
                // frame 100 to 08:01:40. They make the date advancing restart its clock along the
                // way.
                photo.datePinned = p % 100 == 0;
                if (photo.datePinned)
                    photo.captureDate = QDateTime(QDate(2024, 1, 2), QTime(8, 0), Qt::UTC).addSecs(p);
                photo.insert(db);
            }
        });
    }

    // Opening and preparing an up-to-date catalogue.
    const auto openOurs = [&] {
        // The queue is destroyed as the lambda returns, so the timed run covers closing as well as
        // opening. The same holds for the direct connection below.
        DatabaseQueue queue(path);
        DatabaseManager::prepare(queue);
    };
    // As the store does: the file switched to its write-ahead log and two
    // read connections opened beside the writing one while it is open, and
    // the file returned to its rollback journal as it closes.
    const auto openDirect = [&] {
        Direct db(path);
        sqlite3_stmt* logged = db.prepare("PRAGMA journal_mode = WAL");
        sink = sink + consumeRows(logged);
        sqlite3_finalize(logged);
        sqlite3* readers[2] = {nullptr, nullptr};
        for (sqlite3*& reader : readers) {
            if (sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                throw std::runtime_error("open failed");
        }
        db.exec("CREATE TABLE IF NOT EXISTS \"rollkeepMigrations\" (\"identifier\" TEXT NOT NULL PRIMARY KEY)");
        for (int pass = 0; pass < 2; ++pass) {
            sqlite3_stmt* exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'rollkeepMigrations'");
            sink = sink + consumeRows(exists);
            sqlite3_finalize(exists);
            sqlite3_stmt* applied = db.prepare("SELECT identifier FROM \"rollkeepMigrations\"");
            sink = sink + consumeRows(applied);
            sqlite3_finalize(applied);
        }
        // Leaving the write-ahead log needs the file to itself, so the read connections are closed
        // before the journal mode is changed back.
        for (sqlite3* reader : readers)
            sqlite3_close_v2(reader);
        db.exec("PRAGMA journal_mode = DELETE");
    };
    // An odd number of runs has one true middle: of 51 sorted times the median is the 26th.
    const BenchCatalogue::Pair open = BenchCatalogue::compare(51, openOurs, openDirect);
    report("open and prepare the catalogue", open.first, open.second);
    // Its reference opens the read connections at once, where the store
    // opens them when first read through; the time itself has a goal.
    std::printf("%-52s %9.3f ms   (slowest %.3f ms; goal under 2 ms, slowest: %s)\n", "  the same, time alone", open.first,
                open.firstSlowest, Goal::verdict(open.firstSlowest < 2));

    {
        DatabaseQueue queue(path);
        DatabaseManager::prepare(queue);
        const QString order = QStringLiteral("WHERE \"m\".\"filmRollId\" = ? ORDER BY \"m\".\"filename\"");
        // Both ways advance this one counter, so in alternation they read different rolls: the
        // store starts with roll 2, the C API with roll 3, then 4 and 5. The remainder keeps the
        // id within 1 to 1000: a counter of 1000 gives roll 1.
        int roll = 1;
        const auto readOurs = [&] {
            const QList<PhotoMetadata> photos = queue.read([&](Database& db) {
                return PhotoMetadata::filterFilmRoll(db, 1 + (roll++ % 1000), QStringLiteral("ORDER BY \"m\".\"filename\""));
            });
            sink = sink + photos.size();
        };
        Direct direct(path);
        const QByteArray sql = PhotoMetadata::selectionSql(order).toUtf8();
        // The same statements as the store's read: the photos, then, in the
        // same read transaction, the camera, lens and film stock rows that
        // they name by id (every photo of this catalogue names all three)
        // and the processes. Each prepared once and reused, as the store
        // keeps its statements.
        sqlite3_stmt* statement = direct.prepare(sql);
        // The ids arrive as one JSON array in a single parameter, so one prepared statement serves
        // a list of any length.
        const auto modelSql = [](const QString& selection, const QString& table) {
            return QStringLiteral("SELECT %1 FROM \"%2\" AS \"t\" WHERE \"t\".\"id\" IN (SELECT value FROM json_each(?))")
                .arg(selection, table)
                .toUtf8();
        };
        // The order camera, lens, film stock must match the photo columns 8 to 10, since one index
        // picks both the id set and the statement.
        sqlite3_stmt* models[] = {
            direct.prepare(modelSql(TableRecord::selection<RKCamera>(QStringLiteral("t")), RKCamera::databaseTableName())),
            direct.prepare(modelSql(TableRecord::selection<RKLens>(QStringLiteral("t")), RKLens::databaseTableName())),
            direct.prepare(
                modelSql(TableRecord::selection<RKFilmStock>(QStringLiteral("t")), RKFilmStock::databaseTableName())),
        };
        sqlite3_stmt* processes = direct.prepare(QStringLiteral("SELECT %1 FROM \"%2\" AS \"t\" ")
                                                     .arg(TableRecord::selection<FilmProcess>(QStringLiteral("t")),
                                                          FilmProcess::databaseTableName())
                                                     .toUtf8());
        sqlite3_stmt* begin = direct.prepare("BEGIN");
        // Only reads happen between the two, so rolling back loses nothing and simply ends the
        // read transaction.
        sqlite3_stmt* end = direct.prepare("ROLLBACK");
        const auto readDirect = [&] {
            direct.step(begin);
            sqlite3_reset(begin);
            sqlite3_bind_int64(statement, 1, 1 + (roll++ % 1000));
            // The model ids are the photo's columns 8 to 10: camera, lens, film stock.
            QSet<qint64> named[3];
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // The row is consumed before the next step, which would make its column values
                // invalid. The sets below drop repeats, so 36 photos naming camera 3 leave a
                // single id and the array "[3]".
                sink = sink + consumeRow(statement);
                for (int kind = 0; kind < 3; ++kind)
                    named[kind].insert(sqlite3_column_int64(statement, 8 + kind));
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // each reused statement is reset within the run.
            sqlite3_reset(statement);
            for (int kind = 0; kind < 3; ++kind) {
                QStringList ids;
                for (qint64 id : named[kind])
                    ids << QString::number(id);
                const QByteArray json = QStringLiteral("[%1]").arg(ids.join(u',')).toUtf8();
                // SQLite takes its own copy of the text, because the byte array is gone at the end
                // of this turn of the loop while the binding stays.
                sqlite3_bind_text(models[kind], 1, json.constData(), int(json.size()), SQLITE_TRANSIENT);
                sink = sink + consumeRows(models[kind]);
                sqlite3_reset(models[kind]);
            }
            sink = sink + consumeRows(processes);
            sqlite3_reset(processes);
            direct.step(end);
            sqlite3_reset(end);
        };
        const BenchCatalogue::Pair read = BenchCatalogue::compare(501, readOurs, readDirect);
        // The read lambda holds these statements by reference, so it must not be called from here
        // on.
        sqlite3_finalize(statement);
        for (sqlite3_stmt* model : models)
            sqlite3_finalize(model);
        sqlite3_finalize(processes);
        sqlite3_finalize(begin);
        sqlite3_finalize(end);
        report("read one roll's PhotoMetadata list (36 photos)", read.first, read.second);
        // The C API runs the store's own statements, which may grow with the
        // store's work; the time itself has a goal that does not.
        std::printf("%-52s %9.3f ms   (goal under 2 ms, median: %s)\n", "  the same, time alone", read.first,
                    Goal::verdict(read.first < 2));

        // Date advancing of a roll of 1,000 photos, in one write.
        const FilmRoll longRoll = *queue.read([](Database& db) { return FilmRoll::fetchOne(db, 5000); });
        const auto advanceOurs = [&] { queue.write([&](Database& db) { longRoll.advanceDates(db); }); };
        // Columns 1 to 11 stand in the same order as parameters 1 to 11 of the update, which the
        // copying loop below depends on. The id is column 0 here and parameter 12 there. A column
        // added to one must be added to the other, and the loop's bounds moved.
        const QByteArray select =
            "SELECT \"t\".\"id\",\"t\".\"url\",\"t\".\"filename\",\"t\".\"filmRollID\",\"t\".\"filmStockID\","
            "\"t\".\"cameraID\",\"t\".\"lensID\",\"t\".\"captureDate\",\"t\".\"datePinned\",\"t\".\"focalLength\","
            "\"t\".\"aperture\",\"t\".\"shutterSpeed\" FROM \"filmPhoto\" AS \"t\" WHERE \"t\".\"filmRollId\" = ? "
            "ORDER BY \"t\".\"filename\"";
        const QByteArray update =
            "UPDATE \"filmPhoto\" SET \"url\" = ?,\"filename\" = ?,\"filmRollID\" = ?,\"filmStockID\" = ?,"
            "\"cameraID\" = ?,\"lensID\" = ?,\"captureDate\" = ?,\"datePinned\" = ?,\"focalLength\" = ?,"
            "\"aperture\" = ?,\"shutterSpeed\" = ? WHERE \"id\" = ?";
        // A run leaves pinned dates as they are and starts from a fixed time, so repeating it
        // writes the same dates and each run has equal work.
        const auto advanceDirect = [&] {
            direct.exec("BEGIN IMMEDIATE TRANSACTION");
            direct.exec("SAVEPOINT s");
            // Both statements are compiled inside the timed run, unlike those of the roll read
            // above, which are prepared once beforehand.
            sqlite3_stmt* rows = direct.prepare(select);
            sqlite3_stmt* write = direct.prepare(update);
            sqlite3_bind_int64(rows, 1, 5000);
            // The long roll's own capture date, in milliseconds. It and the 60,000 added per photo
            // repeat the roll's captureDate and its dateAdvance of 60 seconds, so they must change
            // together.
            double running = double(QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // A pinned photo keeps its date and sets the clock for those after it: following
                // one pinned at 08:01:40, the next unpinned photo gets 08:02:40.
                if (sqlite3_column_int(rows, 8)) {
                    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 7)));
                    running = double(StoreDate::fromText(text)->toMSecsSinceEpoch());
                }
                const QByteArray date =
                    StoreDate::toText(QDateTime::fromMSecsSinceEpoch(qint64(running), Qt::UTC)).toUtf8();
                // Values pass straight from the row to the update with their types, nulls
                // included. Only the capture date, parameter 7, is replaced, and only when the
                // photo is not pinned.
                for (int c = 1; c <= 11; ++c) {
                    if (c == 7 && !sqlite3_column_int(rows, 8))
                        sqlite3_bind_text(write, c, date.constData(), int(date.size()), SQLITE_TRANSIENT);
                    else
                        sqlite3_bind_value(write, c, sqlite3_column_value(rows, c));
                }
                sqlite3_bind_int64(write, 12, sqlite3_column_int64(rows, 0));
                direct.step(write);
                sqlite3_reset(write);
                // Added after pinned and unpinned photos alike, so the first photo takes the start
                // time itself.
                running += 60000.0;
            }
            sqlite3_finalize(rows);
            sqlite3_finalize(write);
            // Releasing the savepoint merely folds its changes into the surrounding transaction;
            // the commit makes them permanent.
            direct.exec("RELEASE s");
            direct.exec("COMMIT");
        };
        const BenchCatalogue::Pair advance = BenchCatalogue::compare(21, advanceOurs, advanceDirect);
        report("date advancing of a 1,000-photo roll", advance.first, advance.second);

        // Folder refresh of a folder of 1,000 image files.
        const QString scans = folder.filePath(QStringLiteral("Scans"));
        QDir().mkpath(scans);
        BenchCatalogue::writeImages(scans, 1000);
        FilmRoll folderRoll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
        // Set before the insert because the clearing and the direct refresh name the roll by this
        // number.
        folderRoll.id = 6000;
        queue.write([&](Database& db) { folderRoll.insert(db); });
        const auto emptyRoll = [&] {
            queue.write([](Database& db) { db.execute(QStringLiteral("DELETE FROM filmPhoto WHERE filmRollId = 6000")); });
        };
        const auto refreshOurs = [&] { queue.write([&](Database& db) { folderRoll.readDirectoryContents(db); }); };

        // The same listing and image test, with the SQL through the C API.
        const auto refreshDirect = [&] {
            // The write lock is taken at once, so listing the folder and testing the images happen
            // while it is held.
            direct.exec("BEGIN IMMEDIATE TRANSACTION");
            const QFileInfoList entries = QDir(scans).entryInfoList(
                QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
            sqlite3_stmt* urls = direct.prepare("SELECT \"url\" FROM \"filmPhoto\" WHERE \"filmRollId\" = ?");
            sqlite3_bind_int64(urls, 1, 6000);
            sink = sink + consumeRows(urls);
            sqlite3_finalize(urls);
            // Parameters left unbound are null: the id, the equipment, the capture date and the
            // exposure values. A reset keeps bindings, so those stay null for each row.
            sqlite3_stmt* insert = direct.prepare(
                "INSERT INTO \"filmPhoto\" (\"id\",\"url\",\"filename\",\"filmRollID\",\"filmStockID\",\"cameraID\","
                "\"lensID\",\"captureDate\",\"datePinned\",\"focalLength\",\"aperture\",\"shutterSpeed\") "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
            for (const QFileInfo& entry : entries) {
                // The listing includes directories too; an entry that yields no photo is passed
                // over without a row.
                const std::optional<FilmPhoto> photo = FilmPhoto::fromImage(entry.absoluteFilePath(), 6000);
                if (!photo)
                    continue;
                const QByteArray url = photo->url.toUtf8();
                const QByteArray name = photo->filename.toUtf8();
                sqlite3_bind_text(insert, 2, url.constData(), int(url.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 4, 6000);
                sqlite3_bind_int64(insert, 9, 0);
                direct.step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            direct.exec("COMMIT");
        };
        // The clearing runs untimed before both ways, so each run starts with no photos in roll
        // 6000.
        const BenchCatalogue::Pair fresh = BenchCatalogue::compare(9, refreshOurs, refreshDirect, emptyRoll);
        refreshOurs();
        const BenchCatalogue::Pair unchanged = BenchCatalogue::compare(9, refreshOurs, refreshDirect);
        report("folder refresh, 1,000 new files", fresh.first, fresh.second);
        report("folder refresh, 1,000 unchanged files", unchanged.first, unchanged.second);
    }
    // The exit status is 0 unless the sum happens to be -1; missed goals are printed and do not
    // change it.
    return sink == -1 ? 1 : 0;
}
