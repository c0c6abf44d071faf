#include "DepartedPhotos.h"

#include "Database.h"
#include "FilmPhoto.h"
#include "StoreLog.h"
#include "TableRecord.h"

QSet<qint64> DepartedPhotos::remove(Database& database, const QList<qint64>& photoIDs, const QDateTime& when)
{
    if (photoIDs.isEmpty())
        return {};
    const QString ids = TableRecord::idList(photoIDs);
    database.execute(
        QStringLiteral("INSERT OR REPLACE INTO \"departedPhoto\" (\"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", "
                       "\"lensId\", \"url\", \"filename\", \"captureDate\", \"focalLength\", \"aperture\", "
                       "\"shutterSpeed\", \"datePinned\", \"departedAt\") "
                       "SELECT \"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", \"lensId\", \"url\", \"filename\", "
                       "\"captureDate\", \"focalLength\", \"aperture\", \"shutterSpeed\", \"datePinned\", ?2 "
                       "FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?1))"),
        {ids, when});
    return FilmPhoto::rollsChangedBy(database,
        QStringLiteral("DELETE FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?)) RETURNING \"filmRollId\""),
        {ids});
}

void DepartedPhotos::forget(Database& database, const QList<std::optional<qint64>>& photoIDs)
{
    if (photoIDs.isEmpty())
        return;
    database.execute(QStringLiteral("DELETE FROM \"departedPhoto\" WHERE (\"url\", \"filmRollId\") IN "
                                    "(SELECT \"url\", \"filmRollId\" FROM \"filmPhoto\" "
                                    "WHERE \"id\" IN (SELECT value FROM json_each(?)))"),
        {TableRecord::idList(photoIDs)});
}

QSet<qint64> DepartedPhotos::rollsKeeping(Database& database, const QStringList& files)
{
    if (files.isEmpty())
        return {};
    QSet<qint64> rolls;
    database.forEachRow(QStringLiteral("SELECT DISTINCT \"filmRollId\" FROM \"departedPhoto\" "
                                       "WHERE \"url\" IN (SELECT value FROM json_each(?))"),
        {TableRecord::textList(files)}, [&](const SqlStatement& row) { rolls.insert(row.requiredInt64(0)); });
    return rolls;
}

QSet<qint64> DepartedPhotos::bringBack(Database& database, const QStringList& files, const QSet<qint64>& rolls)
{
    if (files.isEmpty() || rolls.isEmpty())
        return {};
    // The photo takes its own id again unless something else has it (only
    // a catalogue changed by hand could do that), and the table refuses a
    // second photo of a file in one roll: only the rows inserted come back
    // from the statement.
    struct Returned {
        QString file;
        qint64 roll;
    };
    QList<Returned> returned;
    database.forEachRow(
        QStringLiteral(
            "INSERT INTO \"filmPhoto\" (\"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", \"lensId\", \"url\", "
            "\"filename\", \"captureDate\", \"focalLength\", \"aperture\", \"shutterSpeed\", \"datePinned\") "
            "SELECT CASE WHEN EXISTS (SELECT 1 FROM \"filmPhoto\" AS \"taken\" WHERE \"taken\".\"id\" = \"d\".\"id\") "
            "THEN NULL ELSE \"d\".\"id\" END, "
            "\"d\".\"filmRollId\", \"d\".\"filmStockId\", \"d\".\"cameraId\", \"d\".\"lensId\", \"d\".\"url\", "
            "\"d\".\"filename\", "
            "CASE WHEN \"d\".\"datePinned\" THEN \"d\".\"captureDate\" "
            "ELSE (SELECT \"r\".\"captureDate\" FROM \"filmRoll\" AS \"r\" WHERE \"r\".\"id\" = \"d\".\"filmRollId\") END, "
            "\"d\".\"focalLength\", \"d\".\"aperture\", \"d\".\"shutterSpeed\", \"d\".\"datePinned\" "
            "FROM \"departedPhoto\" AS \"d\" WHERE \"d\".\"url\" IN (SELECT value FROM json_each(?1)) "
            "AND \"d\".\"filmRollId\" IN (SELECT value FROM json_each(?2)) "
            "RETURNING \"url\", \"filmRollId\""),
        {TableRecord::textList(files), TableRecord::idList(rolls.values())},
        [&](const SqlStatement& row) { returned.append({row.requiredText(0), row.requiredInt64(1)}); });
    QSet<qint64> changed;
    SqlStatement forget = database.cached(
        QStringLiteral("DELETE FROM \"departedPhoto\" WHERE \"url\" = ? AND \"filmRollId\" = ?"));
    for (const Returned& photo : std::as_const(returned)) {
        forget.reset();
        forget.bind({photo.file, photo.roll});
        forget.run();
        changed.insert(photo.roll);
    }
    if (!returned.isEmpty())
        qCInfo(lcDepartedPhotos, "%lld photos came back with their files, with the values they had",
            static_cast<long long>(returned.size()));
    return changed;
}

qint64 DepartedPhotos::purge(Database& database, const QDateTime& now)
{
    database.execute(QStringLiteral("DELETE FROM \"departedPhoto\" WHERE \"departedAt\" < ?"),
        {now.addDays(-retentionDays)});
    const qint64 forgotten = database.changes();
    if (forgotten > 0)
        qCInfo(lcDepartedPhotos, "Forgot the values of %lld photos whose files went away more than %d days ago",
            static_cast<long long>(forgotten), retentionDays);
    return forgotten;
}
