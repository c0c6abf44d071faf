#pragma once

#include "FilenameComponent.h"

#include "LightSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

class Database;
class SqlStatement;
struct FilmProcess;
struct RKCamera;

// A film stock (table "filmStock").
struct RKFilmStock {
    // What light the film is balanced for; stored and coded as its raw text.
    // <time.h> declares a global `daylight`; the scoped enumerator cannot clash.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum class ColorBalance { blackWhite, daylight, tungsten, infrared };
#pragma GCC diagnostic pop
    // The process texts the first schema stored before processes had a table.
    enum class Process { blackWhite, c41, e6, k14 };

    std::optional<qint64> id;
    QString manufacturer;
    QString name;
    qint64 speed = 100;
    ColorBalance colorBalance = ColorBalance::blackWhite;
    bool isReversal = false;
    qint64 filmProcessID = 1;
    std::optional<QString> customName;

    enum class Columns { id, manufacturer, name, speed, colorBalance, isReversal, filmProcess, customName };
    static QString columnName(Columns column);

    // The template new film stocks start from: ISO 100, black and white,
    // negative, the built-in process 1.
    static RKFilmStock new_();
    static QString databaseTableName() { return QStringLiteral("filmStock"); }

    // Observed query (ObservedQueries.h).
    struct Query;

    // Sets the process by record: its id, or 1 when it has none.
    void setProcess(const FilmProcess& process);

    // name and speed run together, without spaces, "/" and NUL ("HP5Plus400").
    QString defaultFilename() const;
    // The custom name as stored, less "/" and NUL, when set; else the default.
    QString filename() const;
    // "manufacturer name".
    QString description() const;
    bool isValid() const;

    void removeID() { id.reset(); }
    RKFilmStock removingID() const;

    std::optional<FilmProcess> process(Database& database) const;
    // The cameras it is loaded in.
    QList<RKCamera> cameras(Database& database) const;

    // The listing order as SQL (table alias "t"): speed first or last, the
    // name terms by the localized standard comparison.
    static QString orderingClause(bool sortFilmBySpeed, bool includeManufacturer);
    static QList<RKFilmStock> ordered(Database& database, bool sortFilmBySpeed, bool includeManufacturer);

    static SqlFilter search(const QString& filename);
    static QList<RKFilmStock> search(Database& database, const QString& filename);

    void save(Database& database) const;
    void insert(Database& database) const;
    static std::optional<RKFilmStock> fetchOne(Database& database, std::optional<qint64> id);
    static QList<RKFilmStock> fetchAll(Database& database, const QString& clauses = {},
                                       const QVariantList& values = {});
    static const QStringList& columnNames();
    QVariantList columnValues() const;
    static RKFilmStock fromRow(const SqlStatement& row, int first);

    nlohmann::json toJson() const;
    static RKFilmStock fromJson(const nlohmann::json& document);

    // The colour balance's texts and light source.
    static QList<ColorBalance> allColorBalances();
    static QString rawValue(ColorBalance balance);
    static std::optional<ColorBalance> colorBalanceFromRawValue(const QString& text);
    static QString description(ColorBalance balance);
    static bool isBlackWhite(ColorBalance balance) { return balance == ColorBalance::blackWhite; }
    static LightSource lightSource(ColorBalance balance);

    static QList<Process> allProcesses();
    static QString rawValue(Process process);
    static std::optional<Process> processFromRawValue(const QString& text);
    static QString description(Process process);

    friend bool operator==(const RKFilmStock&, const RKFilmStock&) = default;
};

size_t qHash(const RKFilmStock& stock, size_t seed = 0);
