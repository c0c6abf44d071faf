/*
 * Converts film stocks to and from rows and JSON documents, derives their file names, search terms
 * and sort orders, and maps two enumerations to raw texts and labels. Rows and documents hold the
 * colour balance as its raw text, which is parsed on the way back; a text that matches no balance
 * ends the read with a decoding error. columnNames(), columnValues() and fromRow() have to agree
 * on the same eight columns in the same order. A stock refers to its FilmProcess record by
 * filmProcessID, which is separate from the nested Process enumeration.
 */
#include "RKFilmStock.h"

#include "FilmProcess.h"
#include "KeyedDocument.h"
#include "RKCamera.h"
#include "TableRecord.h"

#include <QHashFunctions>

QString RKFilmStock::columnName(Columns column)
{
    switch (column) {
    case Columns::id: return QStringLiteral("id");
    case Columns::manufacturer: return QStringLiteral("manufacturer");
    case Columns::name: return QStringLiteral("name");
    case Columns::speed: return QStringLiteral("speed");
    case Columns::colorBalance: return QStringLiteral("colorBalance");
    case Columns::isReversal: return QStringLiteral("isReversal");
    // The enumerator lacks the "ID" that the column has, so the SQL name cannot be taken from the
    // enumerator's spelling.
    case Columns::filmProcess: return QStringLiteral("filmProcessID");
    case Columns::customName: return QStringLiteral("customName");
    }
    return {};
}

RKFilmStock RKFilmStock::new_()
{
    return RKFilmStock{};
}

void RKFilmStock::setProcess(const FilmProcess& filmProcess)
{
    // filmProcessID has no empty state, so a process that has no id yet is recorded as id 1.
    filmProcessID = filmProcess.id.value_or(1);
}

QString RKFilmStock::defaultFilename() const
{
    // Name "Pan" and speed 400 give "Pan400" before fromDefault() treats it. The manufacturer
    // takes no part, so stocks of two makers with equal name and speed share a default file name.
    return FilenameComponent::fromDefault(name + QString::number(speed));
}

QString RKFilmStock::filename() const
{
    return customName ? FilenameComponent::fromCustomName(*customName) : defaultFilename();
}

QString RKFilmStock::description() const
{
    return manufacturer + u' ' + name;
}

bool RKFilmStock::isValid() const
{
    return !manufacturer.isEmpty() && !name.isEmpty();
}

RKFilmStock RKFilmStock::removingID() const
{
    RKFilmStock copy = *this;
    copy.removeID();
    return copy;
}

std::optional<FilmProcess> RKFilmStock::process(Database& database) const
{
    return FilmProcess::fetchOne(database, filmProcessID);
}

QList<RKCamera> RKFilmStock::cameras(Database& database) const
{
    // A stock without an id has no row that a camera could refer to, so the database is not asked.
    if (!id)
        return {};
    return RKCamera::fetchAll(database, QStringLiteral("WHERE \"t\".\"loadedFilmId\" = ?"), {*id});
}

// Builds the sort terms in order of weight. With both flags set the order is speed, manufacturer,
// name; with only includeManufacturer it is manufacturer, name, speed; with neither it is name,
// speed.
QString RKFilmStock::orderingClause(bool sortFilmBySpeed, bool includeManufacturer)
{
    QStringList names;
    if (includeManufacturer)
        names << QStringLiteral("\"t\".\"manufacturer\" COLLATE localizedStandardCompare");
    // localizedStandardCompare is not one of SQLite's built-in collations, so it has to be
    // registered on the connection before a statement with this clause can run.
    names << QStringLiteral("\"t\".\"name\" COLLATE localizedStandardCompare");
    const QString speed = QStringLiteral("\"t\".\"speed\"");
    QStringList terms;
    if (sortFilmBySpeed)
        terms << speed << names;
    else
        terms << names << speed;
    return QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
}

QList<RKFilmStock> RKFilmStock::ordered(Database& database, bool sortFilmBySpeed, bool includeManufacturer)
{
    return fetchAll(database, orderingClause(sortFilmBySpeed, includeManufacturer));
}

// The columns carry no table alias, so the condition suits a query over film stocks alone; joined
// with another table that has a "customName", such as "camera", the name would be ambiguous.
// fnSearch is not built into SQLite either and has to be registered on the connection.
SqlFilter RKFilmStock::search(const QString& filename)
{
    // The film stock's search term, as the view filmStockSearch forms it.
    return {QStringLiteral("fnSearch(?, coalesce(\"customName\", \"name\" || \"speed\"))"), {filename}};
}

QList<RKFilmStock> RKFilmStock::search(Database& database, const QString& filename)
{
    const SqlFilter filter = search(filename);
    return fetchAll(database, QStringLiteral("WHERE ") + filter.sql, filter.values);
}

void RKFilmStock::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void RKFilmStock::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<RKFilmStock> RKFilmStock::fetchOne(Database& database, std::optional<qint64> stockID)
{
    return TableRecord::fetchOne<RKFilmStock>(database, stockID);
}

QList<RKFilmStock> RKFilmStock::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<RKFilmStock>(database, clauses, values);
}

const QStringList& RKFilmStock::columnNames()
{
    // Positions matter, not just names: fromRow() reads speed at first + 3, the colour balance at
    // first + 4 and filmProcessID at first + 6.
    static const QStringList names{QStringLiteral("id"),           QStringLiteral("manufacturer"),
                                   QStringLiteral("name"),         QStringLiteral("speed"),
                                   QStringLiteral("colorBalance"), QStringLiteral("isReversal"),
                                   QStringLiteral("filmProcessID"), QStringLiteral("customName")};
    return names;
}

QVariantList RKFilmStock::columnValues() const
{
    using TableRecord::sqlValue;
    // The colour balance is bound as its raw text, not as the enumerator's number, so reordering
    // the enumeration does not change what stored rows mean.
    return {sqlValue(id), manufacturer, name,          speed, rawValue(colorBalance),
            isReversal,   filmProcessID, sqlValue(customName)};
}

RKFilmStock RKFilmStock::fromRow(const SqlStatement& row, int first)
{
    const QString balance = row.requiredText(first + 4);
    const std::optional<ColorBalance> parsed = colorBalanceFromRawValue(balance);
    // The record's colour balance is not optional and no default stands in for an unknown text, so
    // the row is refused and the error carries the text that was found.
    if (!parsed)
        throw StoreError::decoding(QStringLiteral("Cannot read a colour balance from %1.").arg(balance));
    return RKFilmStock{
        .id = row.int64(first),
        .manufacturer = row.requiredText(first + 1),
        .name = row.requiredText(first + 2),
        .speed = row.requiredInt64(first + 3),
        .colorBalance = *parsed,
        .isReversal = row.requiredBoolean(first + 5),
        .filmProcessID = row.requiredInt64(first + 6),
        .customName = row.text(first + 7),
    };
}

nlohmann::json RKFilmStock::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    document["manufacturer"] = text(manufacturer);
    document["name"] = text(name);
    document["speed"] = speed;
    // Written in the same raw form as in the table, so fromJson() and fromRow() can share one
    // parser.
    document["colorBalance"] = text(rawValue(colorBalance));
    document["isReversal"] = isReversal;
    document["filmProcessID"] = filmProcessID;
    putOptional(document, "customName", customName);
    return document;
}

RKFilmStock RKFilmStock::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    // Parsed before the record is built, as in fromRow(), so an unknown text throws before the
    // remaining keys are looked at.
    const QString balance = requiredText(document, "colorBalance");
    const std::optional<ColorBalance> parsed = colorBalanceFromRawValue(balance);
    if (!parsed)
        throw StoreError::decoding(QStringLiteral("Cannot read a colour balance from %1.").arg(balance));
    return RKFilmStock{
        .id = optionalInteger(document, "id"),
        .manufacturer = requiredText(document, "manufacturer"),
        .name = requiredText(document, "name"),
        .speed = requiredInteger(document, "speed"),
        .colorBalance = *parsed,
        .isReversal = requiredBool(document, "isReversal"),
        .filmProcessID = requiredInteger(document, "filmProcessID"),
        .customName = optionalText(document, "customName"),
    };
}

QList<RKFilmStock::ColorBalance> RKFilmStock::allColorBalances()
{
    // colorBalanceFromRawValue() searches this list. A balance added to the enumeration and to
    // rawValue() but not here could be written, yet reading it back would fail.
    return {ColorBalance::blackWhite, ColorBalance::daylight, ColorBalance::tungsten, ColorBalance::infrared};
}

QString RKFilmStock::rawValue(ColorBalance balance)
{
    // These texts are what rows and documents hold, so renaming one makes data written earlier
    // unreadable. The switch has no default, which lets a compiler that checks enumerations point
    // out a missing case.
    switch (balance) {
    case ColorBalance::blackWhite: return QStringLiteral("blackWhite");
    case ColorBalance::daylight: return QStringLiteral("daylight");
    case ColorBalance::tungsten: return QStringLiteral("tungsten");
    case ColorBalance::infrared: return QStringLiteral("infrared");
    }
    return {};
}

std::optional<RKFilmStock::ColorBalance> RKFilmStock::colorBalanceFromRawValue(const QString& text)
{
    for (ColorBalance balance : allColorBalances()) {
        // The comparison is exact and case-sensitive: "blackWhite" is found, "BlackWhite" gives
        // nothing.
        if (rawValue(balance) == text)
            return balance;
    }
    return std::nullopt;
}

QString RKFilmStock::description(ColorBalance balance)
{
    // These are labels for people and are not parsed back, so they can be reworded without
    // touching stored data.
    switch (balance) {
    case ColorBalance::blackWhite: return QStringLiteral("Black & White");
    case ColorBalance::daylight: return QStringLiteral("Daylight");
    case ColorBalance::tungsten: return QStringLiteral("Tungsten");
    case ColorBalance::infrared: return QStringLiteral("Infrared");
    }
    return {};
}

LightSource RKFilmStock::lightSource(ColorBalance balance)
{
    switch (balance) {
    // Black and white has no light source of its own here and shares the daylight result.
    case ColorBalance::blackWhite:
    case ColorBalance::daylight: return LightSource::daylight;
    case ColorBalance::tungsten: return LightSource::tungsten;
    case ColorBalance::infrared: return LightSource::other;
    }
    // Reached only by a value outside the enumeration, which is treated like infrared.
    return LightSource::other;
}

QList<RKFilmStock::Process> RKFilmStock::allProcesses()
{
    // processFromRawValue() can find only what this list holds, so a new process belongs both here
    // and in rawValue().
    return {Process::blackWhite, Process::c41, Process::e6, Process::k14};
}

QString RKFilmStock::rawValue(Process legacy)
{
    switch (legacy) {
    case Process::blackWhite: return QStringLiteral("blackWhite");
    case Process::c41: return QStringLiteral("c41");
    case Process::e6: return QStringLiteral("e6");
    case Process::k14: return QStringLiteral("k14");
    }
    return {};
}

std::optional<RKFilmStock::Process> RKFilmStock::processFromRawValue(const QString& text)
{
    // Tries the processes in list order and returns the one whose raw text is identical, so "c41"
    // is found while the label "C-41" gives nothing.
    for (Process legacy : allProcesses()) {
        if (rawValue(legacy) == text)
            return legacy;
    }
    return std::nullopt;
}

QString RKFilmStock::description(Process legacy)
{
    // The labels differ from the raw texts, as with "k14" and "K-14 (Kodachrome)", so one cannot
    // be used in place of the other.
    switch (legacy) {
    case Process::blackWhite: return QStringLiteral("Gelatin-silver");
    case Process::c41: return QStringLiteral("C-41");
    case Process::e6: return QStringLiteral("E-6");
    case Process::k14: return QStringLiteral("K-14 (Kodachrome)");
    }
    return {};
}

size_t qHash(const RKFilmStock& stock, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, stock.id.value_or(-1));
    seed = combine(seed, stock.manufacturer);
    seed = combine(seed, stock.name);
    seed = combine(seed, stock.speed);
    // The balance enters as its raw text, which differs for each of the four balances, so unequal
    // balances feed unequal input to the hash.
    seed = combine(seed, RKFilmStock::rawValue(stock.colorBalance));
    seed = combine(seed, stock.isReversal);
    seed = combine(seed, stock.filmProcessID);
    // An absent custom name hashes like an empty one; such stocks may share a bucket but remain
    // unequal under a memberwise comparison.
    seed = combine(seed, stock.customName.value_or(QString()));
    return seed;
}
