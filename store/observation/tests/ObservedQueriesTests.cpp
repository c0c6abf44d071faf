/*
 * Runs the observed query types against a catalogue database and checks the records, order and
 * counts they give back. A test fills tables through the fixture's add helpers or a write, then
 * passes a query object to fetch, which runs it inside a read on the database. The expected lists
 * are built from the ids returned on insertion or from model names, so most checks cover content
 * and order at once. Where it matters which tables a query touches, tablesRead runs the same fetch
 * and gives the table names instead of the records. The last test needs no database and compares
 * query objects with each other.
 */
#include "ObservedCatalogueFixture.h"
#include "ObservedQueries.h"

#include <gtest/gtest.h>

namespace {

// Adds the query helpers to the catalogue fixture. GoogleTest builds a new fixture object for each
// test, and counts such as the three rolls in countsOfPhotosAndRolls hold only if a test starts
// with no rolls of its own.
class ObservedQueries : public ObservedCatalogueFixture
{
protected:
    // Works for any query with a fetch(db) member; the return type follows the query, so the same
    // call can give a list, an optional, a set or a number.
    template <typename Q> auto fetch(const Q& query)
    {
        return read([&](Database& db) { return query.fetch(db); });
    }

    // Runs the query for its reads alone: the fetched records are dropped and the names of the
    // tables read meanwhile are returned. An empty set means that the fetch read no table.
    template <typename Q> QSet<QString> tablesRead(const Q& query)
    {
        return read([&](Database& db) { return db.tablesReadDuring([&] { query.fetch(db); }); });
    }

    // Keeps the order of the records, so comparing the result checks sorting as well as
    // membership. The elements stay optional because a record's id is, which is why the expected
    // lists are spelled as lists of optionals.
    template <typename Records> static QList<std::optional<qint64>> ids(const Records& records)
    {
        QList<std::optional<qint64>> result;
        for (const auto& record : records)
            result << record.id;
        return result;
    }

    // Keeps the list's order, like ids, but gives model names so that a failed ordering check
    // prints readable text.
    static QStringList models(const QList<RKCamera>& cameras)
    {
        QStringList result;
        for (const RKCamera& camera : cameras)
            result << camera.model;
        return result;
    }

    static QStringList models(const QList<RKLens>& lenses)
    {
        QStringList result;
        for (const RKLens& lens : lenses)
            result << lens.model;
        return result;
    }
};

// The photo a9 sits in the second roll, so it appears between a10 and b in the list across rolls
// and is missing from the list of the first roll.
TEST_F(ObservedQueries, photoListsOrderByFileNameWithPlainTextComparisonAcrossOrWithinRolls)
{
    const qint64 first = addRoll(QStringLiteral("First"));
    const qint64 second = addRoll(QStringLiteral("Second"));
    const qint64 b = addPhoto(first, QStringLiteral("b.jpg"));
    const qint64 a9 = addPhoto(second, QStringLiteral("a9.jpg"));
    const qint64 upperC = addPhoto(first, QStringLiteral("C.jpg"));
    const qint64 a10 = addPhoto(first, QStringLiteral("a10.jpg"));

    // Byte order: capitals first, "a10" before "a9".
    EXPECT_EQ(ids(fetch(PhotoMetadata::Query { std::nullopt })),
        (QList<std::optional<qint64>> { upperC, a10, a9, b }));
    // The extra parentheses around the expected list are needed: the preprocessor splits macro
    // arguments at commas inside braces.
    EXPECT_EQ(ids(fetch(PhotoMetadata::Query { first })), (QList<std::optional<qint64>> { upperC, a10, b }));
    // An id that no roll has gives an empty list, unlike nullopt, which stands for all rolls.
    EXPECT_TRUE(fetch(PhotoMetadata::Query { 9999 }).isEmpty());
}

// A few photos of the catalogue are looked up by id, most of it is read off
// an index: either way only the photos still stored, in id order (not in the
// index's order of rolls or models).
TEST_F(ObservedQueries, selectionHoldsTheNamedPhotosStillStoredWithTheFirstWhole)
{
    // The even roll is added first and so comes first in an index by roll. Read in that order,
    // frames 2, 4, 6 would precede 1, 3, 5, which the id order expected below would expose.
    const qint64 even = addRoll(QStringLiteral("Even"));
    const qint64 odd = addRoll(QStringLiteral("Odd"));
    const QList<qint64> cameras { addCamera(QStringLiteral("Nikon"), QStringLiteral("F3")),
        addCamera(QStringLiteral("Canon"), QStringLiteral("A-1")) };
    const QList<qint64> lenses { addLens(QStringLiteral("Nikon"), QStringLiteral("50mm")),
        addLens(QStringLiteral("Canon"), QStringLiteral("50mm")) };
    const QList<qint64> films { addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5")),
        addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Tri-X")) };
    QList<qint64> photos;
    // Frames count from 1 but the list from 0, so photos[i] is frame i + 1: photos[2] is frame 3
    // in the odd roll with the Canon models, photos[5] is frame 6 in the even roll with the Nikon
    // ones.
    for (int frame = 1; frame <= 16; ++frame) {
        const int kind = frame % 2;
        const qint64 photo = addPhoto(kind ? odd : even, QStringLiteral("%1.jpg").arg(frame));
        write([&](Database& db) {
            db.execute(
                QStringLiteral("UPDATE filmPhoto SET cameraId = ?, lensId = ?, filmStockId = ? WHERE id = ?"),
                { cameras[kind], lenses[kind], films[kind], photo });
        });
        photos << photo;
    }
    // Reads one photo by id on a separate path, to check that the selection's first photo carries
    // its full metadata and not just its id.
    const auto photoMetadata
        = [&](qint64 id) { return read([&](Database& db) { return PhotoMetadata::filterPhoto(db, id); }); };

    // Asking for no ids and asking only for an unknown id both equal a default-constructed
    // selection.
    EXPECT_EQ(fetch(PhotoMetadata::SelectionQuery {}), PhotoSelection());
    EXPECT_EQ(fetch(PhotoMetadata::SelectionQuery { { 9999 } }), PhotoSelection());
    // Three ids out of a catalogue of 16 photos is the small case. They are named out of order
    // with an unknown one between, and the result is still photos[2], then photos[5].
    const PhotoSelection few = fetch(PhotoMetadata::SelectionQuery { { photos[5], 9999, photos[2] } });
    EXPECT_EQ(few.ids(), (QList<std::optional<qint64>> { photos[2], photos[5] }));
    EXPECT_EQ(few.first(), photoMetadata(photos[2]));
    // The large case: all 16 stored photos plus one unknown id, 17 in total, of which 16 must come
    // back.
    QSet<qint64> all(photos.begin(), photos.end());
    all << 9999;
    const PhotoSelection many = fetch(PhotoMetadata::SelectionQuery { all });
    EXPECT_EQ(many.ids(), QList<std::optional<qint64>>(photos.begin(), photos.end()));
    EXPECT_EQ(many.first(), photoMetadata(photos[0]));
    // What the first photo shows comes from its roll and models too, so
    // their changes are seen.
    EXPECT_TRUE(
        tablesRead(PhotoMetadata::SelectionQuery { { photos[2] } }).contains(QStringLiteral("filmRoll")));

    // The first photo gone, the next one is the first.
    write([&](Database& db) {
        db.execute(QStringLiteral("DELETE FROM filmPhoto WHERE id = ?"), { photos[2] });
    });
    // The deleted id is still asked for, so the selection has to drop it and take photos[5] as its
    // first.
    const PhotoSelection after = fetch(PhotoMetadata::SelectionQuery { { photos[2], photos[5] } });
    EXPECT_EQ(after.ids(), (QList<std::optional<qint64>> { photos[5] }));
    EXPECT_EQ(after.first(), photoMetadata(photos[5]));
    // This takes photos[0] out of the request only; its row stays stored. With photos[1] and
    // photos[2] deleted by now, the first photo both named and stored is photos[3].
    all.remove(photos[0]);
    write([&](Database& db) {
        db.execute(QStringLiteral("DELETE FROM filmPhoto WHERE id = ?"), { photos[1] });
    });
    EXPECT_EQ(fetch(PhotoMetadata::SelectionQuery { all }).firstID(), photos[3]);
}

TEST_F(ObservedQueries, onePhotoOrNone)
{
    const qint64 roll = addRoll(QStringLiteral("Roll"));
    const qint64 photo = addPhoto(roll, QStringLiteral("frame.jpg"));

    const std::optional<PhotoMetadata> found = fetch(PhotoMetadata::MetadataQuery { photo });
    // An assertion and not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(found);
    // The file was added as "frame.jpg"; the stored file name leaves the extension out.
    EXPECT_EQ(found->filename, QStringLiteral("frame"));
    EXPECT_EQ(found->filmRoll.id, roll);
    EXPECT_FALSE(fetch(PhotoMetadata::MetadataQuery { std::nullopt }));
    // With a single photo in the catalogue, the id after it belongs to none.
    EXPECT_FALSE(fetch(PhotoMetadata::MetadataQuery { photo + 1 }));
}

TEST_F(ObservedQueries, rollFiltersSplitFoldersFromCollections)
{
    const qint64 collection = addRoll(QStringLiteral("Collection"));
    // The roll gets a folder path in place of a name, and that puts it among the folders. It is
    // added between the two collections so that each filter has to pick rows out of the middle or
    // around it.
    const qint64 folderRoll = addRoll({}, QStringLiteral("/scans/Beach/"));
    const qint64 other = addRoll(QStringLiteral("Other"));

    EXPECT_EQ(ids(fetch(FilmRoll::Query { FilmRoll::Query::Filter::all })),
        (QList<std::optional<qint64>> { collection, folderRoll, other }));
    EXPECT_EQ(ids(fetch(FilmRoll::Query { FilmRoll::Query::Filter::isFolder })),
        (QList<std::optional<qint64>> { folderRoll }));
    EXPECT_EQ(ids(fetch(FilmRoll::Query { FilmRoll::Query::Filter::isCollection })),
        (QList<std::optional<qint64>> { collection, other }));
}

TEST_F(ObservedQueries, rollPresenceReadsTheRollWithItsModels)
{
    const qint64 camera = addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
    const qint64 lens = addLens(QStringLiteral("Nikon"), QStringLiteral("50mm f/1.8"));
    const qint64 stock = addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5 Plus"));
    // Called rollID because a local named roll would hide the roll() helper used in the comparison
    // below.
    const qint64 rollID = addRoll(QStringLiteral("Roll"));
    // The roll is added without models, so its three model ids are set here; otherwise the camera,
    // lens and film stock dereferenced below would have nothing to show.
    write([&](Database& db) {
        db.execute(
            QStringLiteral("UPDATE filmRoll SET cameraId = ?, lensId = ?, filmStockId = ? WHERE id = ?"),
            { camera, lens, stock, rollID });
    });

    const std::optional<FilmRollMetadata> found = fetch(FilmRoll::PresenceQuery { rollID });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filmRoll, roll(rollID));
    EXPECT_EQ(found->camera->model, QStringLiteral("F3"));
    EXPECT_EQ(found->lens->model, QStringLiteral("50mm f/1.8"));
    EXPECT_EQ(found->filmStock->name, QStringLiteral("HP5 Plus"));
    EXPECT_FALSE(fetch(FilmRoll::PresenceQuery { std::nullopt }));
    EXPECT_FALSE(fetch(FilmRoll::PresenceQuery { rollID + 1 }));
}

TEST_F(ObservedQueries, countsOfPhotosAndRolls)
{
    const qint64 full = addRoll(QStringLiteral("Full"));
    const qint64 empty = addRoll(QStringLiteral("Empty"));
    const qint64 other = addRoll(QStringLiteral("Other"));
    addPhoto(full, QStringLiteral("1.jpg"));
    addPhoto(full, QStringLiteral("2.jpg"));
    addPhoto(other, QStringLiteral("3.jpg"));

    EXPECT_EQ(fetch(FilmRoll::ImageCount { std::nullopt }), 3);
    EXPECT_EQ(fetch(FilmRoll::ImageCount { full }), 2);
    // A roll without photos and a roll that does not exist both count as 0, so the count cannot
    // tell them apart.
    EXPECT_EQ(fetch(FilmRoll::ImageCount { empty }), 0);
    EXPECT_EQ(fetch(FilmRoll::ImageCount { 9999 }), 0);
    // The empty roll counts too: three rolls, although only two hold photos.
    EXPECT_EQ(fetch(FilmRoll::FilmRollCount {}), 3);
}

TEST_F(ObservedQueries, camerasMakesAndModelsInLocalizedOrder)
{
    addCamera(QStringLiteral("Nikon"), QStringLiteral("F10"));
    addCamera(QStringLiteral("Canon"), QStringLiteral("AE-1"));
    addCamera(QStringLiteral("Nikon"), QStringLiteral("F9"));
    addCamera(QStringLiteral("Nikon"), QStringLiteral("fm2"));
    addCamera(QStringLiteral("Nikon"), QStringLiteral("F100"));
    addCamera(QStringLiteral("Nikon"), QStringLiteral("EM"));

    // Numbers by value, case ignored.
    const QList<RKCamera> all = fetch(RKCamera::Query {});
    QStringList makesThenModels;
    for (const RKCamera& camera : all)
        makesThenModels << camera.make + u' ' + camera.model;
    EXPECT_EQ(makesThenModels,
        (QStringList { QStringLiteral("Canon AE-1"), QStringLiteral("Nikon EM"), QStringLiteral("Nikon F9"),
            QStringLiteral("Nikon F10"), QStringLiteral("Nikon F100"), QStringLiteral("Nikon fm2") }));
    // Added after the full list was checked. It gives a second spelling of the make, and its model
    // FE must stay out of the list for "Nikon" below.
    addCamera(QStringLiteral("nikon"), QStringLiteral("FE"));

    // Each stored text once: two spellings are two makes.
    const QStringList makes = fetch(RKCamera::Makes {});
    // Must stop the test on failure, since makes.begin() + 1 below is valid only for a list that
    // is not empty.
    ASSERT_EQ(makes.size(), 3);
    EXPECT_EQ(makes.first(), QStringLiteral("Canon"));
    // Compared as a set, so the test leaves open which of the two spellings comes first.
    EXPECT_EQ(QSet<QString>(makes.begin() + 1, makes.end()),
        (QSet<QString> { QStringLiteral("nikon"), QStringLiteral("Nikon") }));

    // Exactly this make; ordered by the capitalised model ("Em", "F9", "F10", "F100", "Fm2").
    EXPECT_EQ(models(fetch(RKCamera::Cameras { QStringLiteral("Nikon") })),
        (QStringList { QStringLiteral("EM"), QStringLiteral("F9"), QStringLiteral("F10"),
            QStringLiteral("F100"), QStringLiteral("fm2") }));
    EXPECT_TRUE(fetch(RKCamera::Cameras { QStringLiteral("Leica") }).isEmpty());
}

TEST_F(ObservedQueries, lensesOfACameraAndCamerasOfALens)
{
    const qint64 f3 = addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
    const qint64 fm2 = addCamera(QStringLiteral("Nikon"), QStringLiteral("FM2"));
    const qint64 wide = addLens(QStringLiteral("Nikon"), QStringLiteral("28mm"));
    const qint64 tele = addLens(QStringLiteral("Nikon"), QStringLiteral("105mm"));
    const qint64 normal = addLens(QStringLiteral("Nikon"), QStringLiteral("50mm"));
    // Linked to no camera, so it may appear only in the list that is asked for without one.
    addLens(QStringLiteral("Carl Zeiss"), QStringLiteral("Planar"));
    link(f3, tele);
    link(f3, wide);
    link(f3, normal);
    link(fm2, normal);
    const RKCamera camera = *read([&](Database& db) { return RKCamera::fetchOne(db, f3); });
    const RKLens lens = *read([&](Database& db) { return RKLens::fetchOne(db, normal); });

    QStringList linked = models(fetch(RKCamera::Lenses { camera }));
    // Sorted here so that the check does not depend on the order of Lenses. This is plain text
    // order, hence "105mm" before "28mm".
    linked.sort();
    EXPECT_EQ(
        linked, (QStringList { QStringLiteral("105mm"), QStringLiteral("28mm"), QStringLiteral("50mm") }));
    EXPECT_EQ(fetch(RKCamera::LensesSet { camera }).size(), 3);
    EXPECT_TRUE(fetch(RKCamera::LensesSet { camera }).contains(lens));

    const QSet<RKCamera> cameras = fetch(RKLens::CameraSet { lens });
    EXPECT_EQ(cameras.size(), 2);
    EXPECT_TRUE(cameras.contains(camera));

    // By the number's value, 28 < 50 < 105, unlike the text order above. With a camera given, the
    // second parameter makes no difference.
    const QStringList ordered { QStringLiteral("28mm"), QStringLiteral("50mm"), QStringLiteral("105mm") };
    EXPECT_EQ(models(fetch(RKLens::Query { camera, true })), ordered);
    EXPECT_EQ(models(fetch(RKLens::Query { camera, false })), ordered);
    // Without a required camera all four lenses are listed, by make first: Carl Zeiss puts Planar
    // ahead of the Nikon lenses.
    EXPECT_EQ(models(fetch(RKLens::Query { std::nullopt, false })),
        (QStringList { QStringLiteral("Planar"), QStringLiteral("28mm"), QStringLiteral("50mm"),
            QStringLiteral("105mm") }));
    // A required camera that is missing gives nothing, without a read.
    EXPECT_TRUE(fetch(RKLens::Query { std::nullopt, true }).isEmpty());
    EXPECT_TRUE(tablesRead(RKLens::Query { std::nullopt, true }).isEmpty());
}

TEST_F(ObservedQueries, processesWithoutDefaultsAndByIdentifier)
{
    // B is inserted before A so that order by name and order by identifier differ. The last value
    // is true for Z-Marked alone, which keeps it out of the lists fetched with the first parameter
    // false.
    write([](Database& db) {
        FilmProcess { std::nullopt, QStringLiteral("B-Custom"), std::nullopt, false }.insert(db);
        FilmProcess { std::nullopt, QStringLiteral("A-Custom"), QStringLiteral("Stand"), false }.insert(db);
        FilmProcess { std::nullopt, QStringLiteral("Z-Marked"), std::nullopt, true }.insert(db);
    });
    const auto names = [](const QList<FilmProcess>& processes) {
        QStringList result;
        for (const FilmProcess& process : processes)
            result << process.process;
        return result;
    };

    EXPECT_EQ(names(fetch(FilmProcess::Query { false, false })),
        (QStringList { QStringLiteral("A-Custom"), QStringLiteral("B-Custom") }));
    // The second parameter switches from name order to identifier order, so B, inserted first,
    // leads.
    EXPECT_EQ(names(fetch(FilmProcess::Query { false, true })),
        (QStringList { QStringLiteral("B-Custom"), QStringLiteral("A-Custom") }));
    // The four processes ahead of B-Custom are not inserted by this test: the catalogue already
    // holds them, with lower identifiers.
    EXPECT_EQ(names(fetch(FilmProcess::Query { true, true })),
        (QStringList { QStringLiteral("Gelatin-silver"), QStringLiteral("C-41"), QStringLiteral("E-6"),
            QStringLiteral("K-14"), QStringLiteral("B-Custom"), QStringLiteral("A-Custom"),
            QStringLiteral("Z-Marked") }));
    EXPECT_EQ(names(fetch(FilmProcess::Query { true, false })).first(), QStringLiteral("A-Custom"));
}

TEST_F(ObservedQueries, filmStocksInTheListingOrder)
{
    // Speeds and makes are chosen to sort differently: 50, 200, 400 gives Pan F, Vista, Tri-X,
    // while Agfa, Ilford, Kodak gives Vista, Pan F, Tri-X.
    addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Tri-X"), 400);
    addFilmStock(QStringLiteral("Ilford"), QStringLiteral("Pan F"), 50);
    addFilmStock(QStringLiteral("Agfa"), QStringLiteral("Vista"), 200);
    const auto names = [](const QList<RKFilmStock>& stocks) {
        QStringList result;
        for (const RKFilmStock& stock : stocks)
            result << stock.name;
        return result;
    };
    EXPECT_EQ(names(fetch(RKFilmStock::Query { true, false })),
        (QStringList { QStringLiteral("Pan F"), QStringLiteral("Vista"), QStringLiteral("Tri-X") }));
    EXPECT_EQ(names(fetch(RKFilmStock::Query { false, true })),
        (QStringList { QStringLiteral("Vista"), QStringLiteral("Pan F"), QStringLiteral("Tri-X") }));
    // With both parameters false no order is spelled out; the query only has to agree with
    // RKFilmStock::ordered called with the same flags.
    EXPECT_EQ(names(read([](Database& db) { return RKFilmStock::ordered(db, false, false); })),
        names(fetch(RKFilmStock::Query { false, false })));
}

TEST(ObservedQueryEquality, queriesAreEqualExactlyWhenTheirParametersAre)
{
    RKCamera camera = RKCamera::new_();
    camera.id = 1;
    // Same id, different custom name: the queries below must differ, so they compare the whole
    // camera and not its id alone.
    RKCamera renamed = camera;
    renamed.customName = QStringLiteral("Mine");

    // The ids form a set, so neither their order nor the repeated 3 counts.
    EXPECT_EQ((PhotoMetadata::SelectionQuery { { 3, 1 } }), (PhotoMetadata::SelectionQuery { { 1, 3, 3 } }));
    EXPECT_NE((PhotoMetadata::SelectionQuery { { 1 } }), (PhotoMetadata::SelectionQuery { { 1, 3 } }));
    // No roll given is not the same as roll 0; an empty optional never equals one that holds a
    // value.
    EXPECT_NE((PhotoMetadata::Query { std::nullopt }), (PhotoMetadata::Query { 0 }));
    EXPECT_EQ(RKCamera::Makes {}, RKCamera::Makes {});
    EXPECT_NE(RKCamera::Lenses { camera }, RKCamera::Lenses { renamed });
    EXPECT_EQ((RKLens::Query { camera, true }), (RKLens::Query { camera, true }));
    EXPECT_NE((RKLens::Query { camera, true }), (RKLens::Query { renamed, true }));
    EXPECT_NE((RKLens::Query { std::nullopt, true }), (RKLens::Query { camera, true }));
    // The same two values swapped, which a comparison that ignored their positions would miss.
    EXPECT_NE((FilmProcess::Query { true, false }), (FilmProcess::Query { false, true }));
}

} // namespace
