/*
 * Checks camera, lens and film stock records along three paths: the texts derived from their
 * fields, their JSON and property list documents, and their rows in a database. The first tests
 * work on values in memory; the database tests save records under fixed ids through a shared
 * fixture, then fetch them in later read blocks. A record held in memory does not follow its row,
 * so comparing it with a fetched one shows what reached the table. The last part puts the records
 * into a small picture type that supplies descriptions and file names to a sort comparator.
 */
#include "CameraInfo.h"
#include "CameraLens.h"
#include "CatalogueFixture.h"
#include "FilmProcess.h"
#include "KeyedDocument.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "StoreError.h"
#include "TableRecord.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The text is read up to its first NUL, so a string that must contain one has to be built with an
// explicit length instead.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A record survives JSON text and an XML property list unchanged.
template <typename R>
void expectDocumentsRoundTrip(const R& record)
{
    // Going through dump() and parse() tests the written text, not just the in-memory document.
    // Equality covers optional fields too, so an absent value that came back as an empty one would
    // fail.
    const nlohmann::json document = record.toJson();
    EXPECT_EQ(R::fromJson(nlohmann::json::parse(document.dump())), record) << document.dump();
    EXPECT_EQ(R::fromJson(KeyedDocument::fromPropertyList(KeyedDocument::toPropertyList(document))), record)
        << KeyedDocument::toPropertyList(document);
}

// A set makes the comparison independent of key order. The document must be an object: key()
// throws for the elements of an array.
std::set<std::string> keysOf(const nlohmann::json& document)
{
    std::set<std::string> keys;
    for (auto it = document.begin(); it != document.end(); ++it)
        keys.insert(it.key());
    return keys;
}

TEST(ModelTexts, fileNameComponentsDescriptionsAndValidity)
{
    // Make and model are joined and spaces dropped wherever they stand, so "Canon " and " 50 mm"
    // give "Canon50mm". Hyphens, dots and letter case stay, and so does the tab in the last row:
    // only the space character is taken out, not white space in general.
    const struct {
        const char* make;
        const char* model;
        const char* component;
    } cases[] = {
        {"Nikon", "F3 HP", "NikonF3HP"},
        // No file name holds "/" or NUL: the component leaves them out.
        {"Carl Zeiss", "Planar 50mm f/1.4", "CarlZeissPlanar50mmf1.4"},
        {"Nikon", "Zoom-Nikkor 35-70mm f/3.3-4.5", "NikonZoom-Nikkor35-70mmf3.3-4.5"},
        {"Leica", "M6 TTL", "LeicaM6TTL"},
        {"Canon ", " 50 mm", "Canon50mm"},
        {"Canon", "50\tmm", "Canon50\tmm"},
    };
    for (const auto& c : cases) {
        const RKCamera camera{.id = {}, .make = s(c.make), .model = s(c.model), .serialNumber = {}, .format = {},
                              .customName = {}, .loadedFilmID = {}};
        EXPECT_EQ(camera.defaultFilename(), s(c.component)) << c.make;
        // With no custom name set, filename() falls back on the default one.
        EXPECT_EQ(camera.filename(), s(c.component));
        RKLens lens = RKLens::new_();
        lens.make = s(c.make);
        lens.model = s(c.model);
        EXPECT_EQ(lens.defaultFilename(), s(c.component));
    }
    RKLens nul = RKLens::new_();
    nul.make = s("A");
    // The length of 3 is needed: without it the view would end at the NUL and the "C" would be
    // lost before the test began.
    nul.model = QStringView(u"B\0C", 3).toString();
    EXPECT_EQ(nul.defaultFilename(), s("ABC"));
    RKCamera leica = RKCamera::new_();
    leica.make = s("Leica");
    leica.model = s("M6 TTL");
    EXPECT_EQ(leica.description(), s("Leica M6 TTL"));
    // A custom name replaces make and model altogether: the result is "Leica", not "LeicaM6TTL".
    leica.customName = s("Leica");
    EXPECT_EQ(leica.filename(), s("Leica"));
    // A custom name stands as written, but for what no file name can hold.
    leica.customName = s("My Leica M6/TTL");
    EXPECT_EQ(leica.filename(), s("My Leica M6TTL"));
    // An empty custom name is still a present one, so there is no fallback to "LeicaM6TTL"; only
    // an unset optional brings the default back.
    leica.customName = QString();
    EXPECT_EQ(leica.filename(), QString());

    EXPECT_FALSE(RKCamera::new_().isValid());
    EXPECT_FALSE(RKLens::new_().isValid());
    // One of the two texts is not enough: a make without a model leaves the camera invalid.
    RKCamera modelOnly = RKCamera::new_();
    modelOnly.make = s("Nikon");
    EXPECT_FALSE(modelOnly.isValid());
    // Validity asks for text that is not empty and does not trim it, so a single space in each
    // field passes.
    RKCamera blanks = RKCamera::new_();
    blanks.make = s(" ");
    blanks.model = s(" ");
    EXPECT_TRUE(blanks.isValid());

    RKFilmStock portra = RKFilmStock::new_();
    portra.manufacturer = s("Kodak");
    portra.name = s("Portra");
    portra.speed = 400;
    // The two texts draw on different fields: the file name joins name and speed and omits the
    // manufacturer, while the description joins manufacturer and name and omits the speed.
    EXPECT_EQ(portra.defaultFilename(), s("Portra400"));
    EXPECT_EQ(portra.description(), s("Kodak Portra"));
    portra.customName = s("Portra400NC");
    EXPECT_EQ(portra.filename(), s("Portra400NC"));
    portra.customName = s("Portra 400/NC");
    EXPECT_EQ(portra.filename(), s("Portra 400NC"));
    RKFilmStock hp5 = RKFilmStock::new_();
    hp5.name = s("HP5 Plus");
    hp5.speed = 400;
    EXPECT_EQ(hp5.defaultFilename(), s("HP5Plus400"));
    // A new stock has an empty name and speed 100, so the speed is all that remains of the file
    // name. It does not make the stock valid.
    EXPECT_EQ(RKFilmStock::new_().defaultFilename(), s("100"));
    EXPECT_FALSE(RKFilmStock::new_().isValid());

    EXPECT_EQ(FilmProcess::k14().description(), s("K-14 (Kodachrome)"));
    EXPECT_EQ(FilmProcess::c41().description(), s("C-41"));
    // The brackets depend on the third value being present, not on its having text: an empty
    // string still yields "X ()".
    EXPECT_EQ((FilmProcess{std::nullopt, s("X"), QString(), false}.description()), s("X ()"));
}

TEST(ModelTexts, lensSpecificationIdentityAndTemplates)
{
    using Spec = LensSpecification::Spec;
    EXPECT_EQ(RKLens::new_().lensInfo(), LensSpecification(Spec::fixed(50), Spec::fixed(2.8)));
    RKLens zoom = RKLens::new_();
    zoom.minFocalLength = 24;
    zoom.maxFocalLength = 70;
    zoom.maxAperture = 2.8;
    zoom.minAperture = 22;
    // The aperture range starts at maxAperture, since the widest opening has the smallest
    // f-number: 2.8 to 22.
    EXPECT_EQ(zoom.lensInfo(), LensSpecification(Spec::range(24, 70), Spec::range(2.8, 22)));

    RKCamera camera = RKCamera::new_();
    camera.id = 5;
    camera.loadedFilmID = 2;
    const RKCamera copy = camera.removingID();
    // The copy loses the loaded film along with the id. Each optional is tested for presence, so
    // even a stored 0 would count as still set.
    EXPECT_FALSE(copy.id || copy.loadedFilmID);
    RKLens lens = zoom;
    lens.id = 5;
    EXPECT_EQ(lens.removingID(), zoom);

    RKLens other = lens;
    other.customName = s("Other");
    EXPECT_NE(lens, other);
    // Both lenses carry id 5, yet the set keeps two: equality looks at the other fields as well,
    // so a set can hold two states of one row.
    EXPECT_EQ((QSet<RKLens>{lens, other}).size(), 2);

    RKFilmStock stock = RKFilmStock::new_();
    // A process without an id of its own leaves the stock at process id 1, while E-6 brings its id
    // 3.
    stock.setProcess(FilmProcess{std::nullopt, s("Custom"), std::nullopt, false});
    EXPECT_EQ(stock.filmProcessID, 1);
    stock.setProcess(FilmProcess::e6());
    EXPECT_EQ(stock.filmProcessID, 3);
}

TEST(ModelTexts, colourBalancesAndLegacyProcesses)
{
    using CB = RKFilmStock::ColorBalance;
    EXPECT_EQ(RKFilmStock::lightSource(CB::infrared), LightSource::other);
    // Black and white film is given daylight as its light source; infrared is the one balance here
    // that maps to "other".
    EXPECT_EQ(RKFilmStock::lightSource(CB::blackWhite), LightSource::daylight);
    EXPECT_EQ(RKFilmStock::lightSource(CB::daylight), LightSource::daylight);
    EXPECT_EQ(RKFilmStock::lightSource(CB::tungsten), LightSource::tungsten);
    EXPECT_EQ(RKFilmStock::description(CB::blackWhite), s("Black & White"));
    // Raw values are matched with their exact case. A text that names no case yields an empty
    // optional, not a default, and the caller has to handle that.
    EXPECT_EQ(RKFilmStock::colorBalanceFromRawValue(s("daylight")), CB::daylight);
    EXPECT_FALSE(RKFilmStock::colorBalanceFromRawValue(s("Daylight")).has_value());
    EXPECT_EQ(RKFilmStock::processFromRawValue(s("k14")), RKFilmStock::Process::k14);
    EXPECT_EQ(RKFilmStock::description(RKFilmStock::Process::k14), s("K-14 (Kodachrome)"));
    EXPECT_FALSE(RKFilmStock::processFromRawValue(s("C41")).has_value());
}

TEST(ModelDocuments, absentFieldsAreLeftOutAndRecordsRoundTrip)
{
    RKCamera camera = RKCamera::new_();
    camera.make = s("Nikon");
    camera.model = s("F3");
    EXPECT_EQ(keysOf(camera.toJson()), (std::set<std::string>{"make", "model"}));
    camera.id = 3;
    EXPECT_EQ(keysOf(camera.toJson()), (std::set<std::string>{"id", "make", "model"}));
    expectDocumentsRoundTrip(camera);
    camera.serialNumber = s("123");
    camera.format = s("35mm");
    // An empty custom name must come back as present and empty. If the documents dropped it as
    // absent, the comparison would fail.
    camera.customName = s("");
    camera.loadedFilmID = 9;
    expectDocumentsRoundTrip(camera);

    RKLens lens = RKLens::new_();
    lens.make = s("Zeiss");
    lens.model = s("Planar");
    lens.minAperture = 16;
    // A fraction shows that the focal length is not narrowed to a whole number on either path.
    lens.maxFocalLength = 85.5;
    expectDocumentsRoundTrip(lens);

    RKFilmStock stock = RKFilmStock::new_();
    stock.manufacturer = s("Kodak");
    stock.name = s("Tri-X");
    stock.speed = 400;
    // Speed, balance, reversal flag and process id are written even when left at their defaults;
    // the unset id and custom name are not.
    EXPECT_EQ(keysOf(stock.toJson()), (std::set<std::string>{"manufacturer", "name", "speed", "colorBalance",
                                                              "isReversal", "filmProcessID"}));
    EXPECT_EQ(stock.toJson()["colorBalance"], "blackWhite");
    expectDocumentsRoundTrip(stock);
    stock.colorBalance = RKFilmStock::ColorBalance::tungsten;
    stock.speed = -3; // survives even the property list's unsigned integers
    expectDocumentsRoundTrip(stock);

    expectDocumentsRoundTrip(FilmProcess::k14());

    // Two different numbers are used so that swapped camera and lens ids would show.
    const CameraLens link{4, 7};
    EXPECT_EQ(CameraLens::fromDatabaseValue(link.toDatabaseValue()).lensID, 7);
    EXPECT_EQ(CameraLens::fromJson(link.toJson()).cameraID, 4);
    // A link needs both ids, so a lens that was never stored yields none.
    EXPECT_FALSE(CameraLens::make(4, std::nullopt).has_value());

    nlohmann::json broken = stock.toJson();
    // Three kinds of damage follow: an unknown case name, a missing required key and a value of
    // the wrong type. Each has to surface as StoreError, so callers need not know the JSON
    // library's own exceptions.
    broken["colorBalance"] = "Daylight";
    EXPECT_THROW(RKFilmStock::fromJson(broken), StoreError);
    broken = lens.toJson();
    broken.erase("maxAperture");
    EXPECT_THROW(RKLens::fromJson(broken), StoreError);
    broken = camera.toJson();
    broken["make"] = 5;
    EXPECT_THROW(RKCamera::fromJson(broken), StoreError);

    // json::array states that the single lens is a list, where bare braces would leave the library
    // to choose the type.
    const nlohmann::json info{{"camera", camera.toJson()}, {"lenses", nlohmann::json::array({lens.toJson()})}};
    const CameraInfo read = CameraInfo::fromJson(info);
    EXPECT_EQ(read.camera, camera);
    EXPECT_EQ(read.lenses, QSet<RKLens>{lens});
}

// Gives the database tests rows with known ids. Each helper starts from new_(), fills in a few
// fields, saves the record in a write of its own and returns the same value, so a test can compare
// it with what it fetches later or edit it and save again. Fields a helper does not take keep
// their new_() values.
class ModelStore : public CatalogueFixture {
protected:
    // The default make and model let a test create two cameras that differ in nothing but their
    // id.
    RKCamera storedCamera(qint64 id, const char* make = "Nikon", const char* model = "F3")
    {
        RKCamera camera = RKCamera::new_();
        camera.id = id;
        camera.make = s(make);
        camera.model = s(model);
        write([&](Database& db) { camera.save(db); });
        return camera;
    }
    RKLens storedLens(qint64 id, const char* model = "50mm")
    {
        RKLens lens = RKLens::new_();
        lens.id = id;
        lens.make = s("Nikon");
        lens.model = s(model);
        write([&](Database& db) { lens.save(db); });
        return lens;
    }
    RKFilmStock storedStock(qint64 id, const char* manufacturer, const char* name, qint64 speed)
    {
        RKFilmStock stock = RKFilmStock::new_();
        stock.id = id;
        stock.manufacturer = s(manufacturer);
        stock.name = s(name);
        stock.speed = speed;
        write([&](Database& db) { stock.save(db); });
        return stock;
    }
};

TEST_F(ModelStore, recordsRoundTripThroughTheDatabaseAndSaveUpdatesInPlace)
{
    RKCamera camera = storedCamera(1);
    camera.serialNumber = s("S1");
    camera.customName = s("Mine");
    RKLens lens = storedLens(1);
    RKFilmStock stock = storedStock(1, "Kodak", "Portra", 400);
    stock.colorBalance = RKFilmStock::ColorBalance::infrared;
    stock.isReversal = true;
    stock.filmProcessID = 2;
    // Film 1 already has its row from storedStock(), so the camera can be saved with this
    // reference before the stock is saved again. Both saves in the block below meet existing rows
    // and update them.
    camera.loadedFilmID = 1;
    write([&](Database& db) {
        camera.save(db);
        stock.save(db);
        // A record without id is inserted; the id is not written back.
        RKCamera fresh = RKCamera::new_();
        fresh.make = s("Leica");
        fresh.model = s("M6");
        fresh.save(db);
        EXPECT_FALSE(fresh.id.has_value());
    });
    read([&](Database& db) {
        EXPECT_EQ(RKCamera::fetchOne(db, 1), camera);
        EXPECT_EQ(RKLens::fetchOne(db, 1), lens);
        EXPECT_EQ(RKFilmStock::fetchOne(db, 1), stock);
        // Two rows: camera 1, saved twice under the same id, and the new Leica.
        EXPECT_EQ(RKCamera::fetchAll(db).size(), 2);
        EXPECT_EQ(stock.process(db), FilmProcess::c41());
        // The camera and its film are found from either side through loadedFilmID 1.
        EXPECT_EQ(stock.cameras(db), QList<RKCamera>{camera});
        EXPECT_EQ(camera.loadedFilm(db), stock);
    });
    // Saving a camera with an id that has no row inserts it under that id.
    storedCamera(40, "Pentax", "MX");
    EXPECT_TRUE(read([](Database& db) { return RKCamera::fetchOne(db, 40).has_value(); }));
    // A stored colour balance that names no case cannot be read.
    write([](Database& db) { db.execute(s("UPDATE filmStock SET colorBalance = 'Daylight' WHERE id = 1")); });
    // The error raised while reading the row passes out through read() to the caller.
    EXPECT_THROW(read([](Database& db) { return RKFilmStock::fetchOne(db, 1); }), StoreError);
}

// An edit of a record read earlier writes only the columns it changed:
// what another writer changed meanwhile in the others stays, and the
// user's other record of the same name is left alone.
TEST_F(ModelStore, updateChangesWritesOnlyTheEditedColumns)
{
    const RKCamera opened = storedCamera(1);
    const RKCamera twin = storedCamera(2);
    storedStock(1, "Kodak", "Portra", 400);
    // Plays the other writer. It changes serial number and loaded film, which the edit below
    // leaves alone, and the format, which both change.
    write([](Database& db) {
        db.execute(s("UPDATE camera SET serialNumber = 'Elsewhere', loadedFilmId = 1, format = '6x6' WHERE id = 1"));
    });
    RKCamera edited = opened;
    edited.model = s("F3HP");
    // Both sides changed this column, and the edit wins: the row goes from "6x6" to "135". What
    // counts is the difference between opened and edited, not what the row holds by now.
    edited.format = s("135");
    EXPECT_TRUE(write([&](Database& db) { return TableRecord::updateChanges(db, opened, edited); }));
    RKCamera expected = edited;
    expected.serialNumber = s("Elsewhere");
    expected.loadedFilmID = 1;
    EXPECT_EQ(read([](Database& db) { return RKCamera::fetchOne(db, 1); }), expected);
    EXPECT_EQ(read([](Database& db) { return RKCamera::fetchOne(db, 2); }), twin);

    // Nothing edited: nothing written, the row is still there.
    EXPECT_TRUE(write([&](Database& db) { return TableRecord::updateChanges(db, twin, twin); }));
    // An optional value taken away is written as NULL; doubles compare by value.
    RKLens lens = storedLens(1);
    lens.minAperture = 22.0;
    write([&](Database& db) { lens.save(db); });
    RKLens prime = lens;
    prime.minAperture.reset();
    // Both lens values still hold the earlier maxAperture, so the column is not part of their
    // difference and the 1.4 written here has to survive.
    write([](Database& db) { db.execute(s("UPDATE lens SET maxAperture = 1.4 WHERE id = 1")); });
    EXPECT_TRUE(write([&](Database& db) { return TableRecord::updateChanges(db, lens, prime); }));
    const std::optional<RKLens> stored = read([](Database& db) { return RKLens::fetchOne(db, 1); });
    // Stops the test here if the row is gone, before the optional is dereferenced.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->minAperture, std::nullopt);
    EXPECT_EQ(stored->maxAperture, 1.4);

    // No id, or no row with it: nothing is written, and the caller is told.
    RKCamera gone = edited;
    gone.id = 99;
    // Unlike save(), which inserts under an id that has no row, updateChanges() returns false. The
    // count of 2 below confirms that neither call added a camera.
    EXPECT_FALSE(write([&](Database& db) { return TableRecord::updateChanges(db, opened, gone); }));
    EXPECT_FALSE(write([&](Database& db) { return TableRecord::updateChanges(db, RKCamera::new_(), edited.removingID()); }));
    EXPECT_EQ(read([](Database& db) { return RKCamera::fetchAll(db).size(); }), 2);
}

TEST_F(ModelStore, lensLinksAndTheOnlyLens)
{
    const RKCamera camera = storedCamera(1);
    const RKCamera empty = storedCamera(2, "Leica", "M6");
    const RKLens a = storedLens(1, "50mm");
    const RKLens b = storedLens(2, "35mm");
    EXPECT_FALSE(camera.onlyLens(*queue).has_value());
    write([&](Database& db) {
        // Adding the same lens twice leaves one link, as the count of 1 below shows, so callers
        // need not check first.
        camera.add(a, db);
        camera.add(a, db);
        camera.add(RKLens::new_(), db); // no id: nothing
        empty.remove(a, db);            // not linked: nothing
    });
    read([&](Database& db) {
        EXPECT_EQ(db.scalar(s("SELECT count(*) FROM cameraLens")).toInt(), 1);
        EXPECT_EQ(camera.onlyLens(db), a);
        EXPECT_EQ(a.cameras(db), QList<RKCamera>{camera});
        EXPECT_FALSE(empty.onlyLens(db).has_value());
    });
    EXPECT_EQ(camera.onlyLens(*queue), a);
    // The link can be made from the lens side too. With two lenses linked there is no only lens,
    // and the result is empty just as it was with none.
    write([&](Database& db) { b.add(camera, db); });
    EXPECT_FALSE(camera.onlyLens(*queue).has_value());
    const std::optional<CameraInfo> info = read([](Database& db) { return CameraInfo::fetchOne(db, 1); });
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->lenses, (QSet<RKLens>{a, b}));
    write([&](Database& db) { a.remove(camera, db); });
    // Removing one of the two links makes the remaining lens the only one again.
    EXPECT_EQ(camera.onlyLens(*queue), b);
}

TEST_F(ModelStore, loadingFilmWritesOnlyThatColumnAndNeedsARow)
{
    RKCamera camera = storedCamera(1);
    storedStock(3, "Kodak", "Portra", 400);
    // Carries an edit that was never saved, to show that load() does not write the rest of the
    // record along with the film.
    RKCamera changed = camera;
    changed.model = s("unsaved change");
    changed.load(3, *queue);
    EXPECT_FALSE(changed.loadedFilmID.has_value()); // the value is left as it was
    // The expected row has film 3 but still the model "F3"; the unsaved text must not have reached
    // it.
    camera.loadedFilmID = 3;
    EXPECT_EQ(read([](Database& db) { return RKCamera::fetchOne(db, 1); }), camera);
    camera.unload(*queue);
    // The optional is dereferenced unchecked because row 1 was just compared above, and unloading
    // clears a column without deleting the row.
    EXPECT_FALSE(read([](Database& db) { return RKCamera::fetchOne(db, 1); })->loadedFilmID.has_value());

    RKCamera never = RKCamera::new_();
    // Written as try and catch so that the kind of error can be checked too; FAIL() is reached
    // only if load() returns normally.
    try {
        never.load(3, *queue);
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::recordNotFound);
    }
    // An id alone is not enough: without a row for it the call throws, and the count below shows
    // that none was created.
    never.id = 99;
    EXPECT_THROW(never.unload(*queue), StoreError);
    EXPECT_EQ(read([](Database& db) { return RKCamera::fetchAll(db).size(); }), 1);
}

TEST_F(ModelStore, filmStocksListInTheFourOrders)
{
    storedStock(1, "Kodak", "Tri-X", 400);
    storedStock(2, "Ilford", "HP5", 400);
    storedStock(3, "Kodak", "Ektar", 100);
    // Lists the names in the order asked for. The flags add sort keys ahead of the name: speed,
    // manufacturer, or both.
    const auto names = [this](bool bySpeed, bool withManufacturer) {
        return read([&](Database& db) {
            QStringList result;
            for (const RKFilmStock& stock : RKFilmStock::ordered(db, bySpeed, withManufacturer))
                result << stock.name;
            return result;
        });
    };
    // Ektar leads with speed 100. The two stocks at 400 are then split by manufacturer, Ilford
    // before Kodak.
    EXPECT_EQ(names(true, true), (QStringList{s("Ektar"), s("HP5"), s("Tri-X")}));
    // Manufacturer comes first here, so Ilford's HP5 moves ahead of Kodak's Ektar.
    EXPECT_EQ(names(false, true), (QStringList{s("HP5"), s("Ektar"), s("Tri-X")}));
    EXPECT_EQ(names(false, false), (QStringList{s("Ektar"), s("HP5"), s("Tri-X")}));
    EXPECT_EQ(names(true, false), (QStringList{s("Ektar"), s("HP5"), s("Tri-X")}));
    // Digits within names sort by their value: 9 comes before 10, where a plain character
    // comparison would put "Film 10" first.
    storedStock(4, "A", "Film 10", 50);
    storedStock(5, "A", "Film 9", 50);
    EXPECT_EQ(names(false, false), (QStringList{s("Ektar"), s("Film 9"), s("Film 10"), s("HP5"), s("Tri-X")}));
}

TEST_F(ModelStore, searchByScanFileName)
{
    storedCamera(1, "Nikon", "F3");
    RKCamera custom = storedCamera(2, "Leica", "M6");
    // The custom name changes what a scan must be called to match: "M6" instead of the default
    // "LeicaM6".
    custom.customName = s("M6");
    write([&](Database& db) { custom.save(db); });
    storedStock(1, "Kodak", "Portra", 400);
    read([](Database& db) {
        // Neither the folder in front nor the "-001.tif" behind keeps "NikonF3" from matching.
        // Case does count, as the lower-case name below finds nothing.
        EXPECT_EQ(RKCamera::search(db, s("/Scans/NikonF3-001.tif")).size(), 1);
        EXPECT_EQ(RKCamera::search(db, s("M6_roll2_01.jpg")).first().make, s("Leica"));
        EXPECT_TRUE(RKCamera::search(db, s("nikonf3.tif")).isEmpty());
        EXPECT_EQ(RKFilmStock::search(db, s("Portra400_12.tif")).size(), 1);
        EXPECT_TRUE(RKLens::search(db, s("Portra400_12.tif")).isEmpty());
    });
}

} // namespace

#include "CameraSpecification.h"
#include "MetadataComparable.h"

namespace {

// Smallest type that is both a specification and comparable: it holds the three optional records
// and a name, and hands them out through the overrides. The inherited code does the rest, building
// descriptions from the records and letting a comparator read whichever text it is given.
struct Picture : CameraSpecification, MetadataComparable {
    std::optional<RKFilmStock> stock;
    std::optional<RKCamera> body;
    std::optional<RKLens> glass;
    QString name;

    std::optional<RKFilmStock> filmStock() const override { return stock; }
    void setFilmStock(const std::optional<RKFilmStock>& value) override { stock = value; }
    std::optional<RKCamera> camera() const override { return body; }
    void setCamera(const std::optional<RKCamera>& value) override { body = value; }
    std::optional<RKLens> lens() const override { return glass; }
    void setLens(const std::optional<RKLens>& value) override { glass = value; }
    QString filename() const override { return name; }
    // The qualified name is required: a plain cameraDescription() would call this override again
    // without end.
    QString cameraDescription() const override { return CameraSpecification::cameraDescription(); }
    QString lensDescription() const override { return CameraSpecification::lensDescription(); }
    QString filmDescription() const override { return CameraSpecification::filmDescription(); }
};

TEST(MetadataTexts, specificationDescriptionsAndTheComparator)
{
    Picture picture;
    // Without a camera the description is an empty text, so no caller has to test for one first.
    EXPECT_EQ(picture.cameraDescription(), QString());
    RKCamera camera = RKCamera::new_();
    camera.make = s("Nikon");
    camera.model = s("F3");
    picture.setCamera(camera);
    EXPECT_EQ(picture.cameraDescription(), s("Nikon F3"));
    RKFilmStock stock = RKFilmStock::new_();
    stock.manufacturer = s("Kodak");
    stock.name = s("Portra");
    picture.setFilmStock(stock);
    EXPECT_EQ(picture.filmDescription(), s("Kodak Portra"));

    // The two copies differ only in their name, so nothing else can decide the order.
    Picture frame9 = picture;
    frame9.name = s("frame 9");
    Picture frame10 = picture;
    frame10.name = s("frame 10");
    const MetaComparator ascending([](const MetadataComparable& m) { return m.filename(); }, Qt::AscendingOrder);
    const MetaComparator descending([](const MetadataComparable& m) { return m.filename(); }, Qt::DescendingOrder);
    // Numbers in the text compare by value, so "frame 9" precedes "frame 10" although "1" sorts
    // before "9". Descending order turns the sign around.
    EXPECT_LT(ascending.compare(frame9, frame10), 0);
    EXPECT_GT(descending.compare(frame9, frame10), 0);
    // Comparators are equal when their direction is: this one reads the lens description instead
    // of the file name and still counts as the same.
    EXPECT_EQ(ascending, MetaComparator([](const MetadataComparable& m) { return m.lensDescription(); },
                                        Qt::AscendingOrder));
    EXPECT_FALSE(ascending == descending);
}

} // namespace
