#include "ShellTestCatalogue.h"

#include "CustomsManager.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "SqlStatement.h"

#include <QTest>

#include <algorithm>

#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using Models = std::tuple<qint64, qint64, qint64>; // film stock, camera, lens

// One of the user's own cameras or lenses; `customName` is the name they
// gave it.
template <typename Model>
Model ownModel(const QString& make, const QString& model, std::optional<QString> customName = std::nullopt)
{
    Model made = Model::new_();
    made.make = make;
    made.model = model;
    made.customName = std::move(customName);
    return made;
}

RKFilmStock ownFilmStock(const QString& manufacturer, const QString& name, qint64 speed,
                         std::optional<QString> customName = std::nullopt)
{
    RKFilmStock film = RKFilmStock::new_();
    film.manufacturer = manufacturer;
    film.name = name;
    film.speed = speed;
    film.customName = std::move(customName);
    return film;
}

template <typename Record>
QList<qint64> idsOf(const QList<Record>& records)
{
    QList<qint64> ids;
    for (const Record& record : records)
        ids.append(*record.id);
    return ids;
}

} // namespace

// The roll inspector suggests a name for a roll's scans; a scan so named, in a
// roll that names no models itself, is recognised as the roll's film stock,
// camera and lens, through the read the photo table and the roll writer make
// and through the view the catalogue stores.
class ScanNameRecognitionTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aScanNamedAsSuggestedIsRecognisedAsExactlyTheRollsModels()
    {
        ShellTestCatalogue catalogue;
        // The default models, as the onboarding imports them.
        catalogue.queue().write([](Database& db) { CustomsManager::defaultModels().addMissingModels(db); });
        // The user's own, with spaces and slashes, one named within a default one.
        catalogue.store(ownModel<RKCamera>(u"Nikon"_s, u"F3 HP"_s));
        catalogue.store(ownModel<RKCamera>(u"Mamiya"_s, u"RZ67 Pro II"_s, u"My RZ 6/7"_s));
        catalogue.store(ownModel<RKLens>(u"Voigtl\u00e4nder"_s, u"Nokton 40mm f/1.4 MC"_s));
        catalogue.store(ownModel<RKLens>(u"Mamiya"_s, u"Sekor Z 110mm f/2.8 W"_s, u"Sekor 110/2.8"_s));
        catalogue.store(ownFilmStock(u"Foma"_s, u"Fomapan 100 Classic"_s, 100));
        catalogue.store(ownFilmStock(u"Kodak"_s, u"Tri-X"_s, 400, u"Tri-X @ 1600/EI"_s));

        const CustomsManager models = CustomsManager::read(catalogue.queue());
        const CustomsManager& defaults = CustomsManager::defaultModels();
        QVERIFY(!defaults.cameras.isEmpty() && !defaults.lenses.isEmpty() && !defaults.filmStocks.isEmpty());
        QCOMPARE(models.cameras.size(), defaults.cameras.size() + 2);
        QCOMPARE(models.lenses.size(), defaults.lenses.size() + 2);
        QCOMPARE(models.filmStocks.size(), defaults.filmStocks.size() + 2);

        // One roll of every film stock, camera and lens together, and the
        // name each suggests.
        QList<Models> combinations;
        for (const qint64 film : idsOf(models.filmStocks))
            for (const qint64 camera : idsOf(models.cameras))
                for (const qint64 lens : idsOf(models.lenses))
                    combinations.append({film, camera, lens});
        std::map<qint64, Models> rolls;
        catalogue.queue().write([&](Database& db) {
            for (const Models& combination : combinations) {
                FilmRoll roll = FilmRoll::collection(u"Suggesting"_s, FileSource::filmScanner);
                roll.filmStockID = std::get<0>(combination);
                roll.cameraID = std::get<1>(combination);
                roll.lensID = std::get<2>(combination);
                roll.insert(db);
                rolls[db.lastInsertRowId()] = combination;
            }
        });
        const QList<FilmRollMetadata> suggesting =
            catalogue.queue().read([](Database& db) { return FilmRollMetadata::fetchAll(db); });
        QCOMPARE(suggesting.size(), qsizetype(combinations.size()));

        // Their scans, each named as suggested, in a roll of no models.
        const FilmRoll loose = catalogue.collection(u"Loose scans"_s);
        std::map<qint64, Models> expected;
        std::map<qint64, QString> names;
        catalogue.queue().write([&](Database& db) {
            for (const FilmRollMetadata& roll : suggesting) {
                const QString name = roll.scanFilename() + u"-01.tif"_s;
                FilmPhoto::fromFilePath(catalogue.folder.filePath(name), loose.id).insert(db);
                expected[db.lastInsertRowId()] = rolls.at(*roll.id());
                names[db.lastInsertRowId()] = name;
            }
        });
        // Spot checks of the names themselves: no "/", spaces only between parts
        // and in a custom name.
        QVERIFY(std::any_of(names.cbegin(), names.cend(), [](const auto& entry) {
            return entry.second == u"HP5Plus400 NikonF3HP NikonZoom-Nikkor35-70mmf3.3-4.5-01.tif"_s;
        }));
        QVERIFY(std::any_of(names.cbegin(), names.cend(), [](const auto& entry) {
            return entry.second == u"Tri-X @ 1600EI My RZ 67 Sekor 1102.8-01.tif"_s;
        }));
        for (const auto& [photo, name] : names)
            QVERIFY2(!name.contains(u'/'), qPrintable(name));

        const auto describe = [](const Models& found) {
            return u"film %1, camera %2, lens %3"_s.arg(std::get<0>(found)).arg(std::get<1>(found)).arg(
                std::get<2>(found));
        };
        // The photo table's and the roll writer's read.
        const QList<PhotoMetadata> photos = catalogue.queue().read([&](Database& db) {
            return PhotoMetadata::filterFilmRoll(db, loose.id, u"ORDER BY \"m\".\"url\""_s);
        });
        QCOMPARE(photos.size(), qsizetype(expected.size()));
        for (const PhotoMetadata& photo : photos) {
            const Models found{photo.filmStock ? *photo.filmStock->id : 0, photo.camera ? *photo.camera->id : 0,
                               photo.lens ? *photo.lens->id : 0};
            QVERIFY2(found == expected.at(*photo.id),
                     qPrintable(u"%1: %2, not %3"_s.arg(names.at(*photo.id), describe(found),
                                                         describe(expected.at(*photo.id)))));
        }
        // The stored view: one row a scan, with just those models.
        std::map<qint64, int> rowsOf;
        catalogue.queue().read([&](Database& db) {
            db.forEachRow(u"SELECT id, selectedFilmStock, selectedCamera, selectedLens FROM metadataSelection "
                          "WHERE filmRollId = ?"_s,
                          {*loose.id}, [&](const SqlStatement& row) {
                const qint64 photo = row.requiredInt64(0);
                ++rowsOf[photo];
                const Models found{row.int64(1).value_or(0), row.int64(2).value_or(0), row.int64(3).value_or(0)};
                QVERIFY2(found == expected.at(photo),
                         qPrintable(u"view: %1: %2"_s.arg(names.at(photo), describe(found))));
            });
        });
        QCOMPARE(rowsOf.size(), expected.size());
        for (const auto& [photo, count] : rowsOf)
            QVERIFY2(count == 1, qPrintable(names.at(photo)));
    }
};

QTEST_GUILESS_MAIN(ScanNameRecognitionTests)
#include "ScanNameRecognitionTests.moc"
