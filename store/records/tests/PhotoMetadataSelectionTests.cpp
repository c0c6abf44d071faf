/*
 * Checks how photos that name no camera, lens or film stock get one by their file name, in
 * PhotoMetadata's readers and in ModelNameIndex underneath. The catalogue's own view,
 * metadataSelection, serves as the reference: random models and photos are written, then what the
 * C++ side finds is compared with the view's rows, the lowest id standing where a photo has
 * several. The random tests draw from fixed seeds, so a run can be repeated, and they count how
 * often the interesting cases came up, so that they cannot pass on a catalogue where nothing
 * matched.
 */
#include "CatalogueFixture.h"
#include "ModelNameIndex.h"
#include "PhotoMetadata.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

class PhotoMetadataSelection : public CatalogueFixture
{
protected:
    // Photo 1's name holds the terms of two models of each kind: "AlphaOne" and "BravoTwo" have 8
    // letters each, "AlphaFilm100" and "BravoFilm200" 12 each, so length cannot decide between
    // them. Photo 2 holds none of them and gives the lists a second row to tell apart.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        write([](Database& db) {
            db.execute(s("INSERT INTO filmRoll (id, name) VALUES (1, 'R')"));
            db.execute(s("INSERT INTO filmPhoto (id, filmRollId, url, filename) VALUES "
                         "(1, 1, '/s/AlphaOne BravoTwo AlphaFilm100 BravoFilm200.tif', 'AlphaOne BravoTwo "
                         "AlphaFilm100 BravoFilm200'),"
                         "(2, 1, '/s/plain.tif', 'plain')"));
        });
    }

    // Every reader of the records, each giving photo 1.
    QList<PhotoMetadata> readersOfPhotoOne()
    {
        // "/s/A..." sorts before "/s/p..." because capitals come first in binary order, so photo 1
        // is first by location and last by descending file name. filterPhotos is asked for 2
        // before 1 and still has to give photo 1 first. A reader that gave photo 2 here would fail
        // the caller's check that all models are present.
        return read([](Database& db) {
            return QList<PhotoMetadata> {
                *PhotoMetadata::filterPhoto(db, 1),
                PhotoMetadata::filterFilmRoll(db, 1, s("ORDER BY m.url")).first(),
                PhotoMetadata::filterFilmRoll(db, 1, s("ORDER BY m.filename DESC")).last(),
                PhotoMetadata::filterPhotos(db, { 2, 1 }).first(),
                PhotoMetadata::fetchAll(db, s("ORDER BY m.id")).first(),
            };
        });
    }
};

// Two models of each kind, with terms as long, match photo 1 by name; the one
// stored first, with the lower id, stands, whatever order a read asks for.
TEST_F(PhotoMetadataSelection, aPhotoMatchingTwoModelsByNameEquallyTakesTheLowestIdInEveryReader)
{
    // One set of terms for a camera, a lens and a film stock: name is the make of the first two
    // and, with "Film" added, the name of the stock.
    struct Model
    {
        QString name;
        QString model;
        qint64 speed;
        qint64 process;
    };
    const Model alpha { s("Alpha"), s("One"), 100, 1 };
    // The speed completes the stock's term ("BravoFilm" and 200), and the process differs from
    // alpha's so that it shows which stock was taken.
    const Model beta { s("Bravo"), s("Two"), 200, 2 };
    // The stock has to be inserted last: the id returned is that of the last insert, and the
    // caller compares it with the stock of each record.
    const auto store = [](Database& db, const Model& model) {
        db.execute(s("INSERT INTO camera (make, model) VALUES (?, ?)"), { model.name, model.model });
        db.execute(s("INSERT INTO lens (make, model, maxAperture, minFocalLength) VALUES (?, ?, 2, 50)"),
            { model.name, model.model });
        db.execute(
            s("INSERT INTO filmStock (manufacturer, name, speed, colorBalance, isReversal, filmProcessID) "
              "VALUES ('Maker', ?, ?, 'daylight', 0, ?)"),
            { model.name + s("Film"), model.speed, model.process });
        return db.lastInsertRowId();
    };
    // Both orders are run, so that neither the alphabet nor the place of a term in the file name
    // can pass for the rule of the lowest id.
    for (const bool alphaFirst : { true, false }) {
        SCOPED_TRACE(alphaFirst ? "alpha stored first" : "beta stored first");
        const Model& first = alphaFirst ? alpha : beta;
        const Model& second = alphaFirst ? beta : alpha;
        const qint64 firstStock = write([&](Database& db) {
            // A table's name cannot be bound as a parameter, so it is put into the text of the
            // statement. The models of the round before have to go, or theirs would be the lowest
            // ids.
            for (const char* table : { "camera", "lens", "filmStock" })
                db.execute(s("DELETE FROM \"%1\"").arg(s(table)));
            const qint64 id = store(db, first);
            store(db, second);
            return id;
        });
        for (const PhotoMetadata& photo : readersOfPhotoOne()) {
            ASSERT_TRUE(photo.camera && photo.lens && photo.filmStock && photo.filmProcess);
            EXPECT_EQ(photo.camera->make, first.name);
            EXPECT_EQ(photo.lens->make, first.name);
            EXPECT_EQ(photo.filmStock->id, firstStock);
            EXPECT_EQ(photo.filmProcess->id, first.process);
        }
        // Two cameras, two lenses and two stocks fit photo 1, which could pair up to 2 x 2 x 2 = 8
        // rows. It has to stay one record, which makes two with photo 2.
        EXPECT_EQ(read([](Database& db) { return PhotoMetadata::fetchAll(db); }).size(), 2);
    }
}

// The records carry the values of the view the catalogue stores, with the
// lowest id among the view's rows of a photo, on a catalogue whose names
// match in many ways: case, LIKE's wildcards, an empty custom name that
// matches every file, letters beyond ASCII, spaces and "/" in terms and
// names, one term within another.
TEST_F(PhotoMetadataSelection, recordsCarryTheStoredViewsValuesWithItsLowestModelIds)
{
    // The fixed seed gives the same draws at each run. Adding, removing or moving a draw changes
    // the whole catalogue after it, and with it the counts checked at the end.
    QRandomGenerator random(17);
    // Chosen to collide: "Nikon" and "F3" joined differ from "nikonf3" only in case, and "a_c"
    // taken as a pattern fits "abc". SQLite's LIKE folds case for ASCII alone, so the two forms of
    // u with dots stay different. U+1D49C is two units in a QString but one character to "_".
    const QStringList pieces { s("Nikon"), s("F3"), s("nikonf3"), s("Leica"), s("M6"), s("50"), s("%"),
        s("_"), s("a_c"), s("abc"), s("\u00dc"), s("\u00fc"), s("Portra"), s("400"), s("x"), s("\U0001D49C"),
        s("F3 HP"), s("f/2"), s(" "), s("/") };
    const auto piece = [&] { return pieces.at(random.bounded(int(pieces.size()))); };
    // Gives the value one time in three and otherwise an invalid QVariant, for a column without a
    // value. The argument is worked out first, so its own draws are used up either way.
    const auto sometimes = [&](const QVariant& value) { return random.bounded(3) == 0 ? value : QVariant(); };
    // bounded(count) gives 0 to count - 1, hence the 1 added. The ids are 1 to 8 for the eight
    // models of each kind stored below.
    const auto someId = [&](int count) { return sometimes(qint64(1 + random.bounded(count))); };
    write([&](Database& db) {
        // Only the photos go. Roll 1 stays from SetUp without any model, beside rolls 2 to 4,
        // which may name some.
        db.execute(s("DELETE FROM filmPhoto"));
        for (int i = 0; i < 8; ++i) {
            // A quarter get the empty name. A third of the remaining three quarters, another
            // quarter of the whole, get two pieces joined, and half get no custom name.
            const QVariant custom
                = random.bounded(4) == 0 ? QVariant(QString()) : sometimes(piece() + piece());
            db.execute(s("INSERT INTO camera (make, model, customName) VALUES (?, ?, ?)"),
                { piece(), piece(), custom });
            db.execute(s("INSERT INTO lens (make, model, maxAperture, minFocalLength, customName) VALUES (?, "
                         "?, 2, 50, ?)"),
                { piece(), piece(), sometimes(piece()) });
            db.execute(s("INSERT INTO filmStock (manufacturer, name, speed, colorBalance, isReversal, "
                         "filmProcessID, "
                         "customName) VALUES ('M', ?, ?, 'daylight', 0, ?, ?)"),
                { piece(), random.bounded(2) ? 400 : 50, 1 + random.bounded(4), sometimes(piece()) });
        }
        for (int roll = 2; roll <= 4; ++roll)
            db.execute(
                s("INSERT INTO filmRoll (id, name, cameraId, lensId, filmStockId, aperture, captureDate) "
                  "VALUES (?, 'R', ?, ?, ?, ?, ?)"),
                { roll, someId(8), someId(8), someId(8), sometimes(8.0),
                    sometimes(s("2024-05-01 10:00:00.000")) });
        // Names are one to three pieces and the photo's number, which keeps names made of the same
        // pieces apart within a roll.
        for (int photo = 1; photo <= 80; ++photo) {
            QString name = piece();
            for (int more = random.bounded(3); more > 0; --more)
                name += piece();
            name += QString::number(photo);
            // No file name holds "/"; a model's term may.
            name.remove(u'/');
            db.execute(s("INSERT INTO filmPhoto (filmRollId, url, filename, cameraId, lensId, filmStockId, "
                         "aperture, "
                         "shutterSpeed, captureDate, datePinned) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { 1 + random.bounded(4), s("/s/") + name + s(".tif"), name, someId(8), someId(8), someId(8),
                    sometimes(2.8), sometimes(0.5), sometimes(s("2024-06-01 12:00:00.000")),
                    random.bounded(2) });
        }
    });

    // The view can give several rows for a photo, which GROUP BY folds into one with the lowest id
    // of each kind. SQLite takes the other columns from a row of its own choice, so the comparison
    // relies on them being alike in all of a photo's rows.
    read([](Database& db) {
        const QList<PhotoMetadata> records = PhotoMetadata::fetchAll(db, s("ORDER BY m.id"));
        qsizetype index = 0;
        db.forEachRow(
            s("SELECT id, filmRollId, url, filename, datePinned, min(selectedCamera), min(selectedLens), "
              "min(selectedFilmStock), shutterSpeed, aperture, focalLength, captureDate "
              "FROM metadataSelection GROUP BY id ORDER BY id"),
            {}, [&](const SqlStatement& row) {
                // The assertion leaves only this call of the lambda, not the test. It keeps at()
                // within the list when the view has more photos than there are records; the
                // comparison of index after the loop finds the opposite case.
                ASSERT_LT(index, records.size());
                const PhotoMetadata& record = records.at(index++);
                SCOPED_TRACE(record.filename.toStdString());
                EXPECT_EQ(record.id, row.int64(0));
                EXPECT_EQ(record.filmRoll.id, row.int64(1));
                EXPECT_EQ(record.url, row.requiredText(2));
                EXPECT_EQ(record.filename, row.requiredText(3));
                EXPECT_EQ(record.datePinned, row.requiredBoolean(4));
                // Both sides are optional, so a photo without a camera passes only if the view has
                // none for it either.
                EXPECT_EQ(record.camera ? record.camera->id : std::nullopt, row.int64(5));
                EXPECT_EQ(record.lens ? record.lens->id : std::nullopt, row.int64(6));
                EXPECT_EQ(record.filmStock ? record.filmStock->id : std::nullopt, row.int64(7));
                // The process has no column of its own in the query: it has to be the one the
                // chosen stock names, and absent with the stock.
                EXPECT_EQ(record.filmProcess ? record.filmProcess->id : std::nullopt,
                    record.filmStock ? std::optional<qint64>(record.filmStock->filmProcessID) : std::nullopt);
                EXPECT_EQ(record.shutterSpeed, row.real(8));
                EXPECT_EQ(record.aperture, row.real(9));
                EXPECT_EQ(record.focalLength, row.real(10));
                EXPECT_EQ(record.captureDate, row.date(11));
            });
        EXPECT_EQ(index, records.size());
        // A read of one photo, or of one roll, reads only the models its
        // photos need (by id alone where they name all three): the same
        // records as the read of every photo.
        qsizetype namingAll = 0;
        // The query counts the photos that name all three models, their own id before their
        // roll's. It gives a row or nothing, and nothing reads as an invalid QVariant, so each
        // photo adds 1 or 0.
        for (const PhotoMetadata& record : records) {
            SCOPED_TRACE(record.filename.toStdString());
            EXPECT_EQ(PhotoMetadata::filterPhoto(db, record.id), record);
            namingAll += db.scalar(s("SELECT 1 FROM filmPhoto AS f JOIN filmRoll AS r ON r.id = f.filmRollId "
                                     "WHERE f.id = ? AND coalesce(f.cameraId, r.cameraId) IS NOT NULL AND "
                                     "coalesce(f.lensId, r.lensId) IS NOT NULL AND coalesce(f.filmStockId, "
                                     "r.filmStockId) IS NOT NULL"),
                                   { *record.id })
                             .isValid();
        }
        // Without such a photo the reading by id alone would not have been tried at all.
        EXPECT_GT(namingAll, 0);
        // The expected list keeps the order of records, which is by id, as asked of the reader.
        // The order is written with quoted names here, and these have to work like the plain
        // "m.id" above.
        for (qint64 roll = 1; roll <= 4; ++roll) {
            QList<PhotoMetadata> expected;
            for (const PhotoMetadata& record : records) {
                if (record.filmRoll.id == roll)
                    expected << record;
            }
            EXPECT_EQ(PhotoMetadata::filterFilmRoll(db, roll, s("ORDER BY \"m\".\"id\"")), expected);
        }
        // The catalogue does what it is for: many photos' models are found by name.
        EXPECT_GT(db.scalar(s("SELECT count(DISTINCT m.id) FROM metadataSelection AS m JOIN filmPhoto AS f ON "
                              "f.id = m.id JOIN filmRoll AS r ON r.id = f.filmRollId WHERE coalesce(f.cameraId, "
                              "r.cameraId) IS NULL AND m.selectedCamera IS NOT NULL"))
                      .toInt(),
            10);
    });
}

// Models are found by name as the stored view finds them: the index asked
// against the view itself, on names and terms made of letters in both cases
// (ASCII and not), a letter beyond U+FFFF, both wildcards, spaces and "/"
// (terms also NUL), among them empty terms; and LIKE as SQLite has it.
TEST_F(PhotoMetadataSelection, theNameIndexFindsTheModelTheStoredViewFinds)
{
    QRandomGenerator random(4107);
    const QStringList letters { s("a"), s("A"), s("b"), s("%"), s("_"), s("\u00fc"), s("\u00dc"), s("\U0001D49C"),
        s(" "), s("/") };
    // Up to longest letters, and none when 0 is drawn, which gives the empty terms. With withNul
    // about one letter in twelve is a NUL; photos' names are made without it, as no file name can
    // hold one.
    const auto text = [&](int longest, bool withNul) {
        QString result;
        for (int n = random.bounded(longest + 1); n > 0; --n)
            result += withNul && random.bounded(12) == 0 ? QString(QChar(u'\0'))
                                                         : letters.at(random.bounded(int(letters.size())));
        return result;
    };
    int found = 0;
    // Each round starts with a new index and empty tables, so that the index and the cameras hold
    // the same terms under the same ids.
    for (int round = 0; round < 40; ++round) {
        ModelNameIndex index;
        QStringList names;
        write([&](Database& db) {
            db.execute(s("DELETE FROM filmPhoto"));
            db.execute(s("DELETE FROM camera"));
            const int termCount = 1 + random.bounded(12);
            for (int id = 1; id <= termCount; ++id) {
                // The term is stored as the custom name, which stands in place of make and model.
                // Those are 'M' for each camera and so cannot tell two apart.
                const QString term = text(4, true);
                index.add(id, term);
                db.execute(s("INSERT INTO camera (id, make, model, customName) VALUES (?, 'M', 'M', ?)"), { id, term });
            }
            // Ids are given from 1 upwards, so that the name of photo n is names.at(n - 1) when
            // the view's rows are read.
            for (int photo = 1; photo <= 25; ++photo) {
                names << text(8, false);
                db.execute(s("INSERT INTO filmPhoto (id, filmRollId, url, filename) VALUES (?, 1, ?, ?)"),
                    { photo, s("/s/%1.tif").arg(photo), names.last() });
            }
        });
        read([&](Database& db) {
            db.forEachRow(s("SELECT id, min(selectedCamera) FROM metadataSelection GROUP BY id ORDER BY id"), {},
                [&](const SqlStatement& row) {
                    const QString& name = names.at(row.requiredInt64(0) - 1);
                    SCOPED_TRACE(name.toStdString());
                    // Both sides are optional ids: no match has to agree with no match, and among
                    // equally good terms the lowest id is expected.
                    EXPECT_EQ(index.bestMatch(name), row.int64(1));
                    found += row.int64(1).has_value();
                });
            // like() is also compared directly with SQLite's operator, the text on the left and
            // the pattern on the right. Neither holds a NUL here.
            for (int n = 0; n < 25; ++n) {
                const QString name = text(8, false);
                const QString pattern = text(4, false);
                SCOPED_TRACE((name + s(" / ") + pattern).toStdString());
                EXPECT_EQ(ModelNameIndex::like(name, pattern),
                    db.scalar(s("SELECT ? LIKE ?"), { name, pattern }).toBool());
            }
        });
    }
    // Most photos are found by some term, many not.
    EXPECT_GT(found, 200);
    // 40 rounds of 25 photos make 1000, so 1000 would mean that no photo was left without a
    // camera.
    EXPECT_LT(found, 1000);
}

// A term absent (no model has one) is found in no name.
TEST(ModelNameIndexTerms, anAbsentTermIsFoundNowhere)
{
    ModelNameIndex index;
    index.add(1, std::nullopt);
    EXPECT_EQ(index.bestMatch(s("anything")), std::nullopt);
    // Id 1 is lower but has no term, so the empty term of id 2 is the one that matches.
    index.add(2, s(""));
    EXPECT_EQ(index.bestMatch(s("anything")), 2);
}

} // namespace
