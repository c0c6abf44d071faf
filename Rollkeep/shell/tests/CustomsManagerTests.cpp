/*
 * Checks that cameras, lenses, film stocks and their pairings survive export to a file and import
 * into a catalogue, and that unusable files are refused with a reason. Most tests build a backup
 * from the small record makers, import it into a fresh catalogue, read the catalogue back and
 * compare. Identifiers in a backup have a meaning inside that backup: an import may store a record
 * under another one, and the links have to follow. Several tests import the same backup twice,
 * because a repeated import must change nothing.
 */
#include "BackupTestRecords.h"
#include "ShellTestCatalogue.h"

#include "BackupDocument.h"
#include "CameraLens.h"
#include "CustomsManager.h"
#include "CustomsManagerBox.h"
#include "FilmProcess.h"
#include "ModelsBackupError.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "SqlStatement.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Without an identifier the catalogue assigns one when the record is stored. The optional fields
// stay unset, and the tests of absent values depend on that.
RKCamera camera(std::optional<qint64> id, const QString& make, const QString& model)
{
    RKCamera made;
    made.id = id;
    made.make = make;
    made.model = model;
    return made;
}

RKLens lens(std::optional<qint64> id, const QString& make, const QString& model, double maxAperture,
            double minFocalLength)
{
    RKLens made;
    made.id = id;
    made.make = make;
    made.model = model;
    made.maxAperture = maxAperture;
    made.minFocalLength = minFocalLength;
    return made;
}

// Identifier 1 is the one nikon() names as its loaded film, so the two belong together in a
// backup. Process 2 makes the shared maker choose the daylight colour balance.
RKFilmStock portra(std::optional<qint64> id = 1)
{
    RKFilmStock film = filmStock(id, u"Kodak"_s, u"Portra"_s, 400, 2);
    film.customName = u"Portra 400 (pushed)"_s;
    return film;
}

// The sample's one reversal film and its one film of speed 50. The rows for damaged documents
// search for exactly these values, so a change here has to be made there as well.
RKFilmStock velvia(std::optional<qint64> id = 2)
{
    RKFilmStock film = filmStock(id, u"Fujifilm"_s, u"Velvia"_s, 50, 3);
    film.isReversal = true;
    return film;
}

// The slash in the model name serves the check that JSON leaves slashes unescaped, and the custom
// name marks where this camera begins in the text. All seven keys whose order is checked there
// have a value here.
RKCamera nikon(std::optional<qint64> id = 1)
{
    RKCamera made = camera(id, u"Nikon"_s, u"F3/T"_s);
    made.serialNumber = u"1234567"_s;
    made.format = u"35mm"_s;
    made.customName = u"Titanium"_s;
    made.loadedFilmID = 1;
    return made;
}

// Has make, model and identifier alone, so its JSON must have exactly three keys.
RKCamera pentax(std::optional<qint64> id = 2)
{
    return camera(id, u"Pentax"_s, u"K1000"_s);
}

RKLens nikkor(std::optional<qint64> id = 1)
{
    RKLens made = lens(id, u"Nikon"_s, u"Nikkor 50mm f/1.8"_s, 1.8, 50);
    made.serialNumber = u"A1"_s;
    made.minAperture = 22.0;
    made.customName = u"Fifty"_s;
    return made;
}

RKLens zoom(std::optional<qint64> id = 2)
{
    RKLens made = lens(id, u"Nikon"_s, u"Zoom-Nikkor 35-70mm"_s, 3.3, 35);
    made.maxFocalLength = 70.0;
    return made;
}

// The pairings go both ways: camera 1 has two lenses and lens 1 has two cameras. The film stocks
// carry identifiers 2 and 1 in that order, so list position and identifier do not agree.
CustomsManager sampleBackup()
{
    return backupOf({nikon(), pentax()}, {nikkor(), zoom()}, {velvia(), portra()},
                    {CameraLens{1, 1}, CameraLens{1, 2}, CameraLens{2, 1}});
}

template <typename T>
QList<T> sorted(QList<T> list, auto key)
{
    std::sort(list.begin(), list.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return list;
}

// Reduces the pairings to sorted (camera, lens) identifiers, so two lists that differ just in
// order compare equal.
QList<std::pair<qint64, qint64>> pairs(const QList<CameraLens>& links)
{
    QList<std::pair<qint64, qint64>> result;
    for (const CameraLens& link : links)
        result.append({link.cameraID, link.lensID});
    std::sort(result.begin(), result.end());
    return result;
}

// Two bodies of one camera model and two copies of one lens, each body with
// its own lens, as another catalogue exports them.
CustomsManager twoBodiesBackup()
{
    // The second body has no custom name and no loaded film. If an import mixed the two bodies up,
    // values of the first would show on the second.
    RKFilmStock portra400 = filmStock(1, u"Kodak"_s, u"Portra"_s, 400, 2);
    RKCamera first = camera(1, u"Filmco"_s, u"Alpha"_s);
    first.serialNumber = u"S-1"_s;
    first.format = u"35mm"_s;
    first.customName = u"Alpha one"_s;
    first.loadedFilmID = 1;
    RKCamera second = camera(2, u"Filmco"_s, u"Alpha"_s);
    second.serialNumber = u"S-2"_s;
    second.format = u"35mm"_s;
    RKLens firstLens = lens(1, u"Filmco"_s, u"Lumen 50"_s, 2, 50);
    firstLens.serialNumber = u"L-1"_s;
    RKLens secondLens = lens(2, u"Filmco"_s, u"Lumen 50"_s, 2, 50);
    secondLens.serialNumber = u"L-2"_s;
    return backupOf({first, second}, {firstLens, secondLens}, {portra400}, {CameraLens{1, 1}, CameraLens{2, 2}});
}

// The pairings as (camera serial number, lens serial number).
QList<std::pair<QString, QString>> pairedSerials(DatabaseQueue& queue)
{
    // Serial numbers stay the same when an import assigns new identifiers, so pairings can be
    // compared across catalogues. The inner joins leave out a pairing whose camera or lens is not
    // stored.
    return queue.read([](Database& database) {
        QList<std::pair<QString, QString>> result;
        database.forEachRow(u"SELECT c.serialNumber, l.serialNumber FROM cameraLens AS p JOIN camera AS c ON "
                            "c.id = p.cameraId JOIN lens AS l ON l.id = p.lensId"_s,
                            {}, [&](const SqlStatement& row) {
            result.append({row.value(0).toString(), row.value(1).toString()});
        });
        std::sort(result.begin(), result.end());
        return result;
    });
}

// Looks for each earlier record by equality, so one that was removed or changed, even in its
// identifier, gives false. Additional records in `after` are allowed, and an empty `before` gives
// true.
template <typename Record>
bool containsAll(const QList<Record>& after, const QList<Record>& before)
{
    return std::all_of(before.begin(), before.end(), [&](const Record& row) { return after.contains(row); });
}

} // namespace

class CustomsManagerTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEmptyCatalogueExportsEmptyLists()
    {
        ShellTestCatalogue catalogue;
        const CustomsManager backup = CustomsManager::read(catalogue.queue());
        QVERIFY(sameBackup(backup, CustomsManager{}));
        // All five keys have to be there even when their lists are empty, so the comparison is
        // with the whole document and not with its size.
        const nlohmann::json fromJson = nlohmann::json::parse(backup.jsonData().toStdString());
        // The built-in processes are in every catalogue, not in the backup.
        const nlohmann::json expected = {{"cameras", nlohmann::json::array()}, {"lenses", nlohmann::json::array()},
                                         {"filmStocks", nlohmann::json::array()},
                                         {"cameraLenses", nlohmann::json::array()},
                                         {"filmProcesses", nlohmann::json::array()}};
        QVERIFY(fromJson == expected);
        QVERIFY(sameBackup(CustomsManager::decode(backup.plistData(), BackupContentType::propertyList, u"empty"_s),
                           CustomsManager{}));
    }

    void exportWipeAndImportGivesTheSameRows_data() { addBackupTypeRows(); }

    void exportWipeAndImportGivesTheSameRows()
    {
        QFETCH(BackupContentType, type);
        QTemporaryDir folder;
        QString path;
        CustomsManager exported;
        {
            // The exporting catalogue ends with this block. What the second catalogue receives
            // afterwards can come from nowhere but the file.
            ShellTestCatalogue original;
            importInto(original.queue(), sampleBackup());
            exported = CustomsManager::read(original.queue());
            QVERIFY(CustomsManager::Box::exportedContentTypes()
                    == QList<BackupContentType>({BackupContentType::propertyList, BackupContentType::json}));
            path = writeBackup(folder, exported, type);
        }
        QCOMPARE(BackupContentTypes::ofFile(path), type);

        ShellTestCatalogue wiped;
        const CustomsManager read = CustomsManager::fromFile(path, BackupContentTypes::ofFile(path));
        // Compares the file's content before it is imported, so a fault in writing or parsing is
        // told apart from one in the import.
        QVERIFY(sameBackup(read, exported));
        importInto(wiped.queue(), read);
        const CustomsManager back = CustomsManager::read(wiped.queue());
        QCOMPARE(back.cameras, exported.cameras);
        QCOMPARE(back.lenses, exported.lenses);
        QCOMPARE(back.filmStocks, exported.filmStocks);
        QCOMPARE(pairs(back.cameraLenses), pairs(exported.cameraLenses));
        // Film stocks come ordered by manufacturer, name and speed.
        QCOMPARE(back.filmStocks.first().manufacturer, u"Fujifilm"_s);

        // With every record carrying its id, a second import changes nothing.
        importInto(wiped.queue(), read);
        QVERIFY(sameBackup(CustomsManager::read(wiped.queue()), back));
    }

    void jsonHasSortedKeysUnescapedSlashesAndNoAbsentValues()
    {
        const QByteArray json = sampleBackup().jsonData();
        const QList<QByteArray> topLevel = {"\"cameraLenses\"", "\"cameras\"", "\"filmProcesses\"",
                                            "\"filmStocks\"", "\"lenses\""};
        // Starting at -1 lets one comparison check both presence and order: indexOf gives -1 for a
        // missing key, which is not greater than any earlier position.
        qsizetype previous = -1;
        for (const QByteArray& key : topLevel) {
            const qsizetype at = json.indexOf(key);
            QVERIFY2(at > previous, key.constData());
            previous = at;
        }
        QVERIFY(json.contains("\"F3/T\""));
        QVERIFY(!json.contains("\\/"));
        QVERIFY(json.contains('\n'));
        // Cuts the text at the first key of the Nikon's object. Without the cut, indexOf would
        // find "id" and other keys in records that come earlier.
        const QByteArray camera = json.mid(json.indexOf("\"customName\": \"Titanium\""));
        const QList<QByteArray> cameraKeys = {"\"customName\"", "\"format\"", "\"id\"", "\"loadedFilmID\"",
                                              "\"make\"", "\"model\"", "\"serialNumber\""};
        previous = -1;
        for (const QByteArray& key : cameraKeys) {
            const qsizetype at = camera.indexOf(key);
            QVERIFY2(at > previous, key.constData());
            previous = at;
        }
        // An unset field is left out altogether and not written as null.
        QVERIFY(!json.contains("null"));

        const nlohmann::json plain = pentax().toJson();
        QCOMPARE(plain.size(), size_t(3));
        QVERIFY(plain.contains("id") && plain.contains("make") && plain.contains("model"));
        // The list of pairings is written even though it is empty, whereas the camera's unset
        // serial number leaves no key behind.
        const QByteArray plist = backupOf({pentax()}, {}, {}).plistData();
        QVERIFY(plist.contains("<key>cameraLenses</key>"));
        QVERIFY(!plist.contains("serialNumber"));
        // The closing tag is left out of the search because the writer may print more digits of
        // 1.8 than two.
        QVERIFY(backupOf({}, {nikkor()}, {}).plistData().contains("<real>1.8"));
        QVERIFY(backupOf({}, {}, {velvia()}).plistData().contains("<true/>"));
    }

    void importKeepsUnrelatedRecordsThatHoldTheSameIds()
    {
        ShellTestCatalogue catalogue;
        // The user's own records under the ids the backup uses.
        const RKFilmStock usersFilm = catalogue.store(filmStock(std::nullopt, u"Ilford"_s, u"HP5 Plus"_s, 400, 1));
        const RKCamera usersCamera = catalogue.store(camera(std::nullopt, u"Leica"_s, u"M6"_s));
        const RKLens usersLens = catalogue.store(lens(std::nullopt, u"Leica"_s, u"Summicron"_s, 2, 35));
        // The same camera as the backup's second one, under its id: updated.
        const RKCamera samePentax = catalogue.store(pentax(std::nullopt));
        // The test means something only if the identifiers collide: the user's film, camera and
        // lens each hold 1, as the backup's do, and the Pentax holds 2.
        QCOMPARE(usersFilm.id, std::optional<qint64>(1));
        QCOMPARE(usersCamera.id, std::optional<qint64>(1));
        QCOMPARE(usersLens.id, std::optional<qint64>(1));
        QCOMPARE(samePentax.id, std::optional<qint64>(2));

        // Same identifier, make and model as the stored Pentax, which has no serial number. The
        // import takes it for the same camera and fills in 998.
        RKCamera serialPentax = pentax(2);
        serialPentax.serialNumber = u"998"_s;
        const CustomsManager backup = backupOf({nikon(1), serialPentax}, {nikkor(1)}, {portra(1)}, {CameraLens{1, 1}});
        importInto(catalogue.queue(), backup);

        const CustomsManager after = CustomsManager::read(catalogue.queue());
        // Three cameras: the user's Leica, the updated Pentax and the Nikon, which could not take
        // identifier 1. The lens and the film are added in the same way, making two of each.
        QCOMPARE(after.cameras.size(), 3);
        QCOMPARE(after.lenses.size(), 2);
        QCOMPARE(after.filmStocks.size(), 2);
        // The user's records are untouched.
        QVERIFY(after.cameras.contains(usersCamera));
        QVERIFY(after.lenses.contains(usersLens));
        QVERIFY(after.filmStocks.contains(usersFilm));
        // The same model under its id took the backup's values.
        QVERIFY(after.cameras.contains(backup.cameras.at(1)));
        // The others came in under new ids, with their links following.
        const auto newFilm = std::find_if(after.filmStocks.begin(), after.filmStocks.end(),
                                          [](const RKFilmStock& f) { return f.name == u"Portra"_s; });
        const auto newCamera = std::find_if(after.cameras.begin(), after.cameras.end(),
                                            [](const RKCamera& c) { return c.make == u"Nikon"_s; });
        const auto newLens = std::find_if(after.lenses.begin(), after.lenses.end(),
                                          [](const RKLens& l) { return l.make == u"Nikon"_s; });
        // The iterators are checked before they are dereferenced; a failed QVERIFY leaves the
        // function.
        QVERIFY(newFilm != after.filmStocks.end() && newCamera != after.cameras.end() && newLens != after.lenses.end());
        QVERIFY(newFilm->id != usersFilm.id && newCamera->id != usersCamera.id && newLens->id != usersLens.id);
        // The backup says the camera is loaded with film 1. Here 1 is the user's HP5 Plus, so the
        // link must have been rewritten to the Portra's new identifier.
        QCOMPARE(newCamera->loadedFilmID, newFilm->id);
        QCOMPARE(pairs(after.cameraLenses), (QList<std::pair<qint64, qint64>>{{*newCamera->id, *newLens->id}}));

        // Imported again, everything is recognised: nothing more is added.
        importInto(catalogue.queue(), backup);
        const CustomsManager again = CustomsManager::read(catalogue.queue());
        QVERIFY(sameBackup(again, after));
    }

    void sameModelBodiesStayApart_data()
    {
        QTest::addColumn<bool>("usersOwnBody");
        QTest::newRow("into a catalogue onboarding filled") << false;
        QTest::newRow("beside the user's own body of that model") << true;
    }

    // A body that shares its model, and even its identifier, with a stored one is still another
    // body when the serial numbers differ. In the test above the stored Pentax had no serial
    // number and was updated; here MINE-9 and S-1 are both set, so S-1 is added and MINE-9 keeps
    // its values.
    void sameModelBodiesStayApart()
    {
        QFETCH(bool, usersOwnBody);
        ShellTestCatalogue catalogue;
        if (usersOwnBody) {
            // Under the identifiers the backup uses, of the same models.
            RKCamera mine = camera(std::nullopt, u"Filmco"_s, u"Alpha"_s);
            mine.serialNumber = u"MINE-9"_s;
            mine.format = u"6x6"_s;
            mine.customName = u"Mine"_s;
            // Confirms that the user's camera holds identifier 1, which the backup gives to S-1.
            QCOMPARE(catalogue.store(mine).id, std::optional<qint64>(1));
            RKLens myLens = lens(std::nullopt, u"Filmco"_s, u"Lumen 50"_s, 2, 50);
            myLens.serialNumber = u"MINE-L"_s;
            QCOMPARE(catalogue.store(myLens).id, std::optional<qint64>(1));
        } else {
            // Fills the catalogue with the default models, so the import meets records it did not
            // bring itself.
            catalogue.queue().write(
                [](Database& database) { CustomsManager::defaultModels().addMissingModels(database); });
        }
        const CustomsManager before = CustomsManager::read(catalogue.queue());
        QTemporaryDir folder;
        const QString path = writeFile(folder, u"Other Catalogue.json"_s, twoBodiesBackup().jsonData());
        importInto(catalogue.queue(), CustomsManager::fromFile(path, BackupContentType::json));

        const CustomsManager after = CustomsManager::read(catalogue.queue());
        QVERIFY(containsAll(after.cameras, before.cameras));
        QVERIFY(containsAll(after.lenses, before.lenses));
        QVERIFY(containsAll(after.filmStocks, before.filmStocks));
        // Exactly two more cameras and two more lenses. The film stocks are not counted, since the
        // backup's Portra 400 may match one that is already stored.
        QCOMPARE(after.cameras.size(), before.cameras.size() + 2);
        QCOMPARE(after.lenses.size(), before.lenses.size() + 2);
        // Finds a camera by serial number, because its identifier after the import is not known.
        // The serial number has to be stored.
        const auto body = [&](const QString& serial) {
            return *std::find_if(after.cameras.begin(), after.cameras.end(),
                                 [&](const RKCamera& c) { return c.serialNumber == serial; });
        };
        QCOMPARE(body(u"S-1"_s).customName, std::optional<QString>(u"Alpha one"_s));
        QCOMPARE(body(u"S-1"_s).format, std::optional<QString>(u"35mm"_s));
        QCOMPARE(body(u"S-2"_s).customName, std::nullopt);
        // The first body is loaded with the backup's Portra 400, whichever row that is.
        const auto portra = std::find_if(after.filmStocks.begin(), after.filmStocks.end(), [](const RKFilmStock& f) {
            return f.name == u"Portra"_s && f.speed == 400;
        });
        QVERIFY(portra != after.filmStocks.end());
        QCOMPARE(body(u"S-1"_s).loadedFilmID, portra->id);
        const QList<std::pair<QString, QString>> expectedPairs = {{u"S-1"_s, u"L-1"_s}, {u"S-2"_s, u"L-2"_s}};
        // The user's own camera and lens are not paired, so the backup's two pairings must be the
        // whole list. The default models bring pairings of their own, so there the two must merely
        // be among them.
        if (usersOwnBody)
            QCOMPARE(pairedSerials(catalogue.queue()), expectedPairs);
        else
            QVERIFY(containsAll(pairedSerials(catalogue.queue()), expectedPairs));

        // Imported again, everything is recognised: nothing changes.
        importInto(catalogue.queue(), CustomsManager::fromFile(path, BackupContentType::json));
        QVERIFY(sameBackup(CustomsManager::read(catalogue.queue()), after));
    }

    // Two bodies nothing tells apart are still two bodies, each paired
    // with its own lens.
    void identicalBodiesStayTwo()
    {
        ShellTestCatalogue catalogue;
        // The two Leicas take identifiers 1 and 2, which pushes the two Pentaxes of the backup to
        // 3 and 4.
        catalogue.store(camera(std::nullopt, u"Leica"_s, u"M6"_s));
        catalogue.store(camera(std::nullopt, u"Leica"_s, u"M3"_s));
        const CustomsManager backup = backupOf({pentax(1), pentax(2)}, {nikkor(1), zoom(2)}, {},
                                               {CameraLens{1, 1}, CameraLens{2, 2}});
        importInto(catalogue.queue(), backup);
        const CustomsManager after = CustomsManager::read(catalogue.queue());
        QCOMPARE(after.cameras.size(), 4);
        // No lens was stored before, so the lenses keep 1 and 2 while the cameras became 3 and 4:
        // pairing {1, 1} turns into {3, 1} and {2, 2} into {4, 2}.
        QCOMPARE(pairs(after.cameraLenses), (QList<std::pair<qint64, qint64>>{{3, 1}, {4, 2}}));

        // Each of the two equal Pentaxes has to be matched with a different stored one. Matching
        // both with camera 3 would add the pairing {3, 2}.
        importInto(catalogue.queue(), backup);
        QVERIFY(sameBackup(CustomsManager::read(catalogue.queue()), after));
    }

    // References the backup cannot resolve, under identifiers that name the
    // user's own records here.
    void unresolvedReferencesAttachToNothing()
    {
        ShellTestCatalogue catalogue;
        const RKFilmStock usersFilm = catalogue.store(filmStock(std::nullopt, u"Ilford"_s, u"HP5 Plus"_s, 400, 1));
        const RKLens usersLens = catalogue.store(lens(std::nullopt, u"Leica"_s, u"Summicron"_s, 2, 35));
        FilmProcess caffenol;
        caffenol.process = u"Caffenol"_s;
        const FilmProcess usersProcess = catalogue.store(caffenol);
        QCOMPARE(usersFilm.id, std::optional<qint64>(1));
        QCOMPARE(usersLens.id, std::optional<qint64>(1));
        // The built-in processes come first in a new catalogue, so the first process a test stores
        // gets 5, the number the backup's film names below.
        QCOMPARE(usersProcess.id, std::optional<qint64>(5));

        // The backup holds camera 3 and film 4 but no film 1, lens 1 or process 5. Each of these
        // numbers names a record of the user's, which an import that trusted bare identifiers
        // would link to.
        RKCamera beta = camera(3, u"Filmco"_s, u"Beta"_s);
        beta.loadedFilmID = 1;
        const CustomsManager backup = backupOf({beta}, {}, {filmStock(4, u"Filmco"_s, u"Mono"_s, 100, 5)},
                                               {CameraLens{3, 1}});
        // The messages are announced before the import that causes them. Qt Test fails a test when
        // an announced message does not arrive, so these three calls also check that each dropped
        // reference is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Film stock Filmco Mono 100 names film process 5, "
                                                              "which is neither a built-in process nor one of the "
                                                              "backup's"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Camera Filmco Beta is loaded with film stock 1, "
                                                              "which is not among the imported film stocks"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The pairing of camera 3 with lens 1 names a model "
                                                              "the backup does not hold"_s));
        importInto(catalogue.queue(), backup);

        const CustomsManager after = CustomsManager::read(catalogue.queue());
        QVERIFY(after.filmStocks.contains(usersFilm));
        QVERIFY(after.lenses == QList<RKLens>{usersLens});
        QVERIFY(after.cameraLenses.isEmpty());
        QCOMPARE(after.cameras.size(), 1);
        // The camera itself is imported; only the film reference that could not be resolved is
        // dropped.
        QCOMPARE(after.cameras.first().loadedFilmID, std::nullopt);
        const auto mono = std::find_if(after.filmStocks.begin(), after.filmStocks.end(),
                                       [](const RKFilmStock& f) { return f.name == u"Mono"_s; });
        QVERIFY(mono != after.filmStocks.end());
        // A film needs a process, so an unresolved one is replaced by the built-in black-and-white
        // process. The film's colour balance is daylight, as the maker sets it for any process but
        // 1, so the replacement does not follow from that.
        QCOMPARE(mono->filmProcessID, FilmProcess::blackWhite().id.value());
    }

    // Each row gives the bytes of a file, the format it is read as, and a piece of text that the
    // refusal must contain. The piece names the field or the fault, so a document refused for a
    // different reason fails the row.
    void badDocumentsAreRefusedWithAReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<BackupContentType>("type");
        QTest::addColumn<QString>("reason");

        const auto json = BackupContentType::json;
        const auto plist = BackupContentType::propertyList;
        const QByteArray valid = sampleBackup().jsonData();
        const QByteArray validPlist = sampleBackup().plistData();
        // Works on a copy and replaces every occurrence. The pattern must match the exporter's
        // spacing exactly: if it is not found, the document stays valid and the row fails as
        // accepted.
        const auto replacing = [](QByteArray bytes, const char* from, const char* to) {
            return bytes.replace(from, to);
        };

        QTest::newRow("empty file") << QByteArray() << json << u"empty"_s;
        // A file of nothing but white space counts as empty and does not get the property list
        // parser's message.
        QTest::newRow("blank property list") << QByteArray("  \n") << plist << u"empty"_s;
        QTest::newRow("not JSON") << QByteArray("cameras: none") << json << u"not valid JSON"_s;
        QTest::newRow("truncated JSON") << valid.left(valid.size() / 2) << json << u"not valid JSON"_s;
        QTest::newRow("truncated property list") << validPlist.left(validPlist.size() / 2) << plist
                                                 << u"property list"_s;
        QTest::newRow("JSON read as a property list") << valid << plist << u"property list"_s;
        // Valid JSON, but without the object that holds the lists.
        QTest::newRow("top level is a list") << QByteArray("[1, 2]") << json << u"no list of models"_s;
        QTest::newRow("no cameraLenses")
            << QByteArray(R"({"cameras": [], "lenses": [], "filmStocks": []})") << json << u"cameraLenses"_s;
        QTest::newRow("cameras is not a list")
            << QByteArray(R"({"cameras": {}, "lenses": [], "filmStocks": [], "cameraLenses": []})") << json
            << u"not a list"_s;
        QTest::newRow("camera without make")
            << QByteArray(R"({"cameras": [{"model": "F3"}], "lenses": [], "filmStocks": [], "cameraLenses": []})")
            << json << u"make"_s;
        QTest::newRow("make is a number") << replacing(valid, "\"make\": \"Pentax\"", "\"make\": 12") << json
                                          << u"make"_s;
        QTest::newRow("speed is text") << replacing(valid, "\"speed\": 50", "\"speed\": \"50\"") << json
                                       << u"speed"_s;
        QTest::newRow("unknown colour balance")
            << replacing(valid, "\"colorBalance\": \"daylight\"", "\"colorBalance\": \"moonlight\"") << json
            << u"moonlight"_s;
        QTest::newRow("isReversal is text") << replacing(valid, "\"isReversal\": true", "\"isReversal\": \"yes\"")
                                            << json << u"isReversal"_s;
        // Both ends of a pairing are required, even when the lists they would refer to are empty.
        QTest::newRow("pairing without lens")
            << QByteArray(R"({"cameras": [], "lenses": [], "filmStocks": [], "cameraLenses": [{"cameraID": 1}]})")
            << json << u"lensID"_s;
        QTest::newRow("filmProcesses is not a list")
            << QByteArray(R"({"cameras": [], "lenses": [], "filmStocks": [], "cameraLenses": [], "filmProcesses": 5})")
            << json << u"filmProcesses"_s;
        QTest::newRow("process without its name")
            << QByteArray(R"({"cameras": [], "lenses": [], "filmStocks": [], "cameraLenses": [],
                              "filmProcesses": [{"id": 5, "isDefault": false}]})")
            << json << u"process"_s;
        QTest::newRow("camera is a list")
            << QByteArray(R"({"cameras": [[1]], "lenses": [], "filmStocks": [], "cameraLenses": []})") << json
            << u"cameras"_s;
        // The element is well-formed, but a data value is not accepted where text is expected.
        QTest::newRow("make is data in a property list")
            << replacing(validPlist, "<string>Pentax</string>", "<data>AAEC</data>") << plist << u"make"_s;
        // The brackets are never closed, yet the expected reason is the depth and not invalid
        // JSON, so the depth has to be checked before the parser's verdict.
        QTest::newRow("deeply nested JSON") << QByteArray(100000, '[') << json << u"nested too deeply"_s;
        // The string holds one escaped quote. A scan that took it for the end of the string would
        // be out of step from there on, would take the brackets after "lenses" for text inside a
        // string, and would miss the nesting.
        QTest::newRow("nesting after a string that holds an escaped quote")
            << QByteArray("{\"cameras\": \"\\\"\", \"lenses\": [[[[[[[[[[]]]]]]]]]]}") << json
            << u"nested too deeply"_s;
        QTest::newRow("deeply nested property list")
            << QByteArray("<plist>") + QByteArray("<array>").repeated(100000) << plist << u"nested too deeply"_s;
        // Closing tags inside a comment close nothing, so they must not be subtracted from the
        // depth of the twenty arrays that follow.
        QTest::newRow("nesting hidden behind a comment")
            << QByteArray("<plist><!-- </array></array> -->") + QByteArray("<array>").repeated(20) << plist
            << u"nested too deeply"_s;
        // A document type with declarations of its own could define entities that grow when
        // expanded, so it is refused even though the content is an empty dictionary.
        QTest::newRow("internal document type")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict/></plist>")
            << plist << u"document type"_s;
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one.
        QTest::newRow("binary property list") << QByteArray("bplist00\xd0\x08\x00\x00\x00\x00\x00\x00\x01\x01", 18)
                                              << plist << u"binary"_s;
        // One byte over the limit, and all spaces. The expected reason is the size and not
        // "empty", so the size is judged before the content.
        QTest::newRow("oversized") << QByteArray(BackupDocument::maximumSize + 1, ' ') << json << u"larger"_s;
    }

    void badDocumentsAreRefusedWithAReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(BackupContentType, type);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = writeFile(folder, u"Bad Backup."_s + BackupContentTypes::fileSuffix(type), bytes);
        try {
            CustomsManager::fromFile(path, type);
            // Reached when no exception was thrown. An exception of another type is not caught
            // below, so it fails the row too.
            QFAIL("the document was accepted");
        } catch (const ModelsBackupError& error) {
            // The message opens with the file's name in quotation marks, so the user can tell
            // which file was refused.
            QVERIFY2(error.description().startsWith(u"\u201CBad Backup."_s), qPrintable(error.description()));
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
            QVERIFY(error.recoverySuggestion());
        }
    }

    void unreadableFilesAreRefusedWithAReason()
    {
        QTemporaryDir folder;
        // Gives the refusal's text, or an empty text when the file was accepted; the latter
        // contains none of the expected reasons, so the check fails.
        const auto refusal = [](const QString& path, std::optional<BackupContentType> type) -> QString {
            try {
                CustomsManager::fromFile(path, type);
            } catch (const ModelsBackupError& error) {
                return error.description();
            }
            return {};
        };
        QVERIFY(refusal(folder.filePath(u"missing.plist"_s), std::nullopt).contains(u"does not exist"_s));
        QVERIFY(refusal(folder.path(), std::nullopt).contains(u"not a file"_s));
        // Without a content type a JSON file is read as a property list.
        const QString json = writeFile(folder, u"backup.json"_s, sampleBackup().jsonData());
        QVERIFY(refusal(json, std::nullopt).contains(u"property list"_s));
        // The same file is accepted once its format is named, which shows that the refusal came
        // from the missing content type and not from the bytes.
        QVERIFY(sameBackup(CustomsManager::fromFile(json, BackupContentType::json), sampleBackup()));
    }

    void theDefaultModelsAreAValidBackup()
    {
        const CustomsManager& models = CustomsManager::defaultModels();
        QVERIFY(models.cameras.size() >= 3);
        QVERIFY(models.lenses.size() >= 3);
        QVERIFY(models.filmStocks.size() >= 3);
        QVERIFY(!models.cameraLenses.isEmpty());
        // Equal addresses show that both calls return the same object, so a reference to it stays
        // usable after later calls.
        QCOMPARE(&CustomsManager::defaultModels(), &models);
        ShellTestCatalogue catalogue;
        importInto(catalogue.queue(), models);
        const CustomsManager stored = CustomsManager::read(catalogue.queue());
        QCOMPARE(stored.cameras.size(), models.cameras.size());
        // In an empty catalogue no identifier is taken, so the pairings come back with the numbers
        // they have in the default models.
        QCOMPARE(pairs(stored.cameraLenses), pairs(models.cameraLenses));
    }

    // loadModels does not throw for a file it cannot use: it logs the cause and returns an empty
    // backup. The expected messages are set before each call, and the information line comes first
    // even when the file is missing.
    void aMissingOrBrokenResourceGivesNoModelsAndSaysWhy()
    {
        QTest::ignoreMessage(QtInfoMsg, "Attempting to read default models from app bundle");
        QTest::ignoreMessage(QtCriticalMsg, "Could not locate `Rollkeep Backup.plist` in app bundle.");
        QVERIFY(sameBackup(CustomsManager::loadModels(u":/nowhere/Rollkeep Backup.plist"_s), CustomsManager{}));

        QTemporaryDir folder;
        // The dictionary is not closed, so the file is found and read but cannot be decoded, which
        // leads to the second message instead of the first.
        const QString broken = writeFile(folder, u"Rollkeep Backup.plist"_s, "<plist><dict></plist>");
        QTest::ignoreMessage(QtInfoMsg, "Attempting to read default models from app bundle");
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(u"^Failed to decode default models with error: .+"_s));
        QVERIFY(sameBackup(CustomsManager::loadModels(broken), CustomsManager{}));
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(CustomsManagerTests)
#include "CustomsManagerTests.moc"
