#include "BackupTestRecords.h"
#include "ShellTestCatalogue.h"

#include "FilmProcess.h"
#include "SqlStatement.h"

#include <QRegularExpression>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

// The models backup carries the user's own film processes, so that film
// stocks come back with theirs.
class FilmProcessBackupTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBackupRestoresFilmStocksWithTheirProcess_data() { addBackupTypeRows(); }

    // The user's own processes travel with the film stocks that name them:
    // into a fresh catalogue, and into one where a process of that name was
    // made again, beside the user's own same-named records.
    void aBackupRestoresFilmStocksWithTheirProcess()
    {
        QFETCH(BackupContentType, type);
        const auto process = [](const QString& name, const std::optional<QString>& processName = std::nullopt) {
            return FilmProcess{std::nullopt, name, processName, false};
        };
        // The process each film stock of a catalogue names, by film name.
        const auto processesOf = [](ShellTestCatalogue& catalogue) {
            return catalogue.queue().read([](Database& database) {
                std::map<QString, QString> result;
                database.forEachRow(u"SELECT s.name || ' ' || s.speed || coalesce(' ' || s.customName, ''), "
                                    "p.process FROM filmStock AS s JOIN filmProcess AS p ON p.id = s.filmProcessID"_s,
                                    {}, [&](const SqlStatement& row) {
                    result[row.requiredText(0)] = row.requiredText(1);
                });
                return result;
            });
        };
        const auto processRows = [](ShellTestCatalogue& catalogue) {
            return catalogue.queue().read([](Database& database) {
                return FilmProcess::fetchAll(database, u"ORDER BY \"t\".\"id\""_s);
            });
        };

        QTemporaryDir folder;
        QString path;
        CustomsManager exported;
        {
            ShellTestCatalogue original;
            QCOMPARE(original.store(process(u"Caffenol"_s)).id, std::optional<qint64>(5));
            const FilmProcess ecn2 = original.store(process(u"ECN-2"_s, u"Motion picture"_s));
            RKFilmStock vision = filmStock(std::nullopt, u"Kodak"_s, u"Vision3 250D"_s, 250, *ecn2.id);
            vision.customName = u"Vision"_s;
            original.store(vision);
            original.store(filmStock(std::nullopt, u"Ilford"_s, u"HP5 Plus"_s, 400, 5));
            original.store(filmStock(std::nullopt, u"Kodak"_s, u"Portra"_s, 400, 2));
            exported = CustomsManager::read(original.queue());
            path = writeBackup(folder, exported, type);
        }
        QCOMPARE(exported.filmProcesses,
                 (QList<FilmProcess>{{5, u"Caffenol"_s, std::nullopt, false},
                                     {6, u"ECN-2"_s, u"Motion picture"_s, false}}));
        const CustomsManager read = CustomsManager::fromFile(path, type);
        QVERIFY(sameBackup(read, exported));
        const std::map<QString, QString> expected = {{u"Vision3 250D 250 Vision"_s, u"ECN-2"_s},
                                                     {u"HP5 Plus 400"_s, u"Caffenol"_s},
                                                     {u"Portra 400"_s, u"C-41"_s}};

        // A fresh catalogue: the processes come back as they were.
        ShellTestCatalogue fresh;
        importInto(fresh.queue(), read);
        QCOMPARE(processesOf(fresh), expected);
        QVERIFY(sameBackup(CustomsManager::read(fresh.queue()), exported));

        // "ECN-2" made again first, under another id, with the user's own
        // film stock of the same name beside and a process under the
        // backup's id for "Caffenol".
        ShellTestCatalogue again;
        const FilmProcess mine = again.store(process(u"Rodinal"_s));
        const FilmProcess madeAgain = again.store(process(u"ECN-2"_s));
        const FilmProcess otherCase = again.store(process(u"ecn-2"_s, u"Home"_s));
        QCOMPARE(mine.id, std::optional<qint64>(5));
        QCOMPARE(madeAgain.id, std::optional<qint64>(6));
        RKFilmStock myVision = filmStock(std::nullopt, u"Kodak"_s, u"Vision3 250D"_s, 250, *mine.id);
        myVision.customName = u"Mine"_s;
        again.store(myVision);
        importInto(again.queue(), read);
        std::map<QString, QString> expectedBeside = expected;
        expectedBeside[u"Vision3 250D 250 Mine"_s] = u"Rodinal"_s;
        QCOMPARE(processesOf(again), expectedBeside);
        const QList<FilmProcess> rows = processRows(again);
        // Reused, not made twice, and left as the user made it; the new one
        // under an id of its own.
        QCOMPARE(rows.mid(4), (QList<FilmProcess>{mine, madeAgain, otherCase,
                                                   {8, u"Caffenol"_s, std::nullopt, false}}));
        // Imported again, nothing is added.
        importInto(again.queue(), read);
        QCOMPARE(processRows(again), rows);
        QCOMPARE(processesOf(again), expectedBeside);
    }

    // A backup written before processes were in it (or by a peer that does
    // not know them) imports as it always did: a film stock naming a
    // process of its own falls back to the first built-in one.
    void aBackupWithoutProcessesImportsAsBefore()
    {
        nlohmann::json document = backupOf({}, {}, {filmStock(1, u"Kodak"_s, u"Vision3 250D"_s, 250, 6),
                                                    filmStock(2, u"Kodak"_s, u"Portra"_s, 400, 2)})
                                      .toJson();
        QVERIFY(document.erase("filmProcesses") == 1);
        const QByteArray bytes = QByteArray::fromStdString(document.dump());
        const CustomsManager read = CustomsManager::decode(bytes, BackupContentType::json, u"older"_s);
        QVERIFY(read.filmProcesses.isEmpty());

        ShellTestCatalogue catalogue;
        const FilmProcess ecn2 = catalogue.store(FilmProcess{std::nullopt, u"ECN-2"_s, std::nullopt, false});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Film stock Kodak Vision3 250D 250 names film "
                                                              "process 6, which is neither"_s));
        importInto(catalogue.queue(), read);
        const CustomsManager after = CustomsManager::read(catalogue.queue());
        QCOMPARE(after.filmProcesses, QList<FilmProcess>{ecn2});
        QCOMPARE(after.filmStocks.size(), 2);
        for (const RKFilmStock& film : after.filmStocks)
            QCOMPARE(film.filmProcessID, qint64(film.name == u"Portra"_s ? 2 : 1));
    }
};

QTEST_GUILESS_MAIN(FilmProcessBackupTests)
#include "FilmProcessBackupTests.moc"
