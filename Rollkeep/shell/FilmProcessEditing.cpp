/*
 * Holds the SQL for naming, adding, changing and deleting film processes. The functions keep no
 * state and work on the database they are given. Statements that change or delete rows test
 * isDefault themselves, so a built-in id matches no row. Sets of ids travel as one JSON text that
 * json_each() unpacks.
 */
#include "FilmProcessEditing.h"

#include "Database.h"
#include "SqlStatement.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The ids as one JSON array text, bound as a single value.
QString idList(const QSet<qint64>& ids)
{
    // The ids 4 and 9 become [4,9], in no fixed order. An empty set becomes [], which matches no
    // row.
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString likePrefix(const QString& base)
{
    QString escaped = base;
    // The backslash is doubled first; done later, it would also double the ones added before % and
    // _. The base 50%_a gives the pattern 50\%\_a%.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return escaped + u'%';
}

} // namespace

namespace FilmProcessEditing {

QString freeName(Database& database, FilmProcess::Columns column, const QString& base)
{
    const QString name = FilmProcess::columnName(column);
    QStringList taken;
    database.forEachRow(u"SELECT \"%1\" FROM \"filmProcess\" WHERE \"%1\" LIKE ? ESCAPE '\\' "
                        u"ORDER BY \"%1\" COLLATE localizedStandardCompare DESC"_s.arg(name),
        { likePrefix(base) }, [&](const SqlStatement& row) { taken << row.text(0).value_or(QString()); });
    // The base is returned only if no value starts with it. With just "New Process 5" stored, the
    // result is "New Process 2"; with "New Process" and "New Process 2", it is "New Process 3".
    if (taken.isEmpty())
        return base;
    int counter = 2;
    QString candidate = u"%1 %2"_s.arg(base).arg(counter);
    while (taken.contains(candidate))
        candidate = u"%1 %2"_s.arg(base).arg(++counter);
    return candidate;
}

FilmProcess addProcess(Database& database)
{
    FilmProcess process;
    process.process = freeName(database, FilmProcess::Columns::process, newProcessBase);
    process.insert(database);
    // Has to follow the insert directly, as another insert would change the last row id.
    process.id = database.lastInsertRowId();
    return FilmProcess::fetchOne(database, process.id).value_or(process);
}

QList<FilmProcess> processesInUse(Database& database, const QSet<qint64>& ids)
{
    // EXISTS lists a process once however many film stocks use it, where a join would repeat it.
    return FilmProcess::fetchAll(database,
        u"WHERE \"t\".\"isDefault\" = 0 AND \"t\".\"id\" IN (SELECT value FROM json_each(?)) "
        u"AND EXISTS (SELECT 1 FROM \"filmStock\" WHERE \"filmStock\".\"filmProcessID\" = "
        u"\"t\".\"id\") ORDER BY \"t\".\"id\""_s,
        { idList(ids) });
}

int removeProcesses(Database& database, const QSet<qint64>& ids)
{
    database.execute(u"DELETE FROM \"filmProcess\" WHERE \"isDefault\" = 0 AND \"id\" IN "
                     u"(SELECT value FROM json_each(?))"_s,
        { idList(ids) });
    return database.changes();
}

std::optional<FilmProcess> processNamed(Database& database, const QString& process, qint64 exceptID)
{
    // Leaving out the row's own id lets a process be given the name it already has.
    const QList<FilmProcess> named = FilmProcess::fetchAll(
        database, u"WHERE \"t\".\"process\" = ? AND \"t\".\"id\" != ?"_s, { process, exceptID });
    return named.isEmpty() ? std::nullopt : std::optional<FilmProcess>(named.first());
}

std::optional<FilmProcess> setProcess(Database& database, qint64 id, const QString& process)
{
    database.execute(u"UPDATE \"filmProcess\" SET \"process\" = ? WHERE \"id\" = ? AND \"isDefault\" = 0"_s,
        { process, id });
    // Reads the row back whether or not the update matched, so the caller sees what is stored; the
    // result is empty when no row has that id.
    return FilmProcess::fetchOne(database, id);
}

std::optional<FilmProcess> setProcessName(Database& database, qint64 id, const std::optional<QString>& name)
{
    database.execute(
        u"UPDATE \"filmProcess\" SET \"processName\" = ? WHERE \"id\" = ? AND \"isDefault\" = 0"_s,
        { name ? QVariant(*name) : QVariant(), id });
    return FilmProcess::fetchOne(database, id);
}

} // namespace FilmProcessEditing
