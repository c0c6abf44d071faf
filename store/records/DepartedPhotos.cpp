#include "DepartedPhotos.h"

#include "Database.h"
#include "FilmPhoto.h"
#include "SqlStatement.h"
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

QSet<qint64> DepartedPhotos::rollsKeeping(Database& database, const QString& file)
{
    // Asked for every file that arrives: one lookup of the table's index.
    QSet<qint64> rolls;
    database.forEachRow(QStringLiteral("SELECT \"filmRollId\" FROM \"departedPhoto\" WHERE \"url\" = ?"), {file},
        [&](const SqlStatement& row) { rolls.insert(row.requiredInt64(0)); });
    return rolls;
}

QSet<qint64> DepartedPhotos::bringBack(Database& database, const QStringList& files, const QSet<qint64>& rolls)
{
    if (files.isEmpty() || rolls.isEmpty())
        return {};
    // The row as it was kept, but for an unpinned date, which the roll gives.
    QList<QVariantList> kept;
    database.forEachRow(
        QStringLiteral("SELECT \"d\".\"id\", \"d\".\"filmRollId\", \"d\".\"filmStockId\", \"d\".\"cameraId\", "
                       "\"d\".\"lensId\", \"d\".\"url\", \"d\".\"filename\", "
                       "CASE WHEN \"d\".\"datePinned\" THEN \"d\".\"captureDate\" ELSE \"r\".\"captureDate\" END, "
                       "\"d\".\"focalLength\", \"d\".\"aperture\", \"d\".\"shutterSpeed\", \"d\".\"datePinned\" "
                       "FROM \"departedPhoto\" AS \"d\" JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"d\".\"filmRollId\" "
                       "WHERE \"d\".\"url\" IN (SELECT value FROM json_each(?1)) "
                       "AND \"d\".\"filmRollId\" IN (SELECT value FROM json_each(?2))"),
        {TableRecord::textList(files), TableRecord::idList(rolls.values())}, [&](const SqlStatement& row) {
            QVariantList values;
            for (int column = 0; column < row.columnCount(); ++column)
                values.append(row.value(column));
            kept.append(values);
        });
    QSet<qint64> changed;
    qsizetype broughtBack = 0;
    for (QVariantList& values : kept) {
        // Its own id again, unless something else has it (only a catalogue
        // changed by hand could do that). Inserting it drops what was kept
        // (the table's trigger).
        if (database.scalar(QStringLiteral("SELECT 1 FROM \"filmPhoto\" WHERE \"id\" = ?"), {values.at(0)}).isValid())
            values[0] = QVariant();
        database.execute(
            QStringLiteral("INSERT INTO \"filmPhoto\" (\"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", \"lensId\", "
                           "\"url\", \"filename\", \"captureDate\", \"focalLength\", \"aperture\", \"shutterSpeed\", "
                           "\"datePinned\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        if (database.changes() > 0) {
            changed.insert(values.at(1).toLongLong());
            ++broughtBack;
        }
    }
    if (broughtBack > 0)
        qCInfo(lcDepartedPhotos, "%lld photos came back with their files, with the values they had",
            static_cast<long long>(broughtBack));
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
