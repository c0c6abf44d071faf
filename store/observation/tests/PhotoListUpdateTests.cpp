#include "ObservedCatalogueFixture.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int waitLimit = 5000;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList describe(const QList<PhotoMetadata>& photos)
{
    QStringList lines;
    for (const PhotoMetadata& photo : photos)
        lines << photo.description() + s(" #") + QString::number(photo.id.value_or(0));
    return lines;
}

// Photo lists kept up to date by reading again only what an edit changed
// must hold what a whole fetch gives, after any edit.
class PhotoListUpdateTest : public ObservedCatalogueFixture
{
protected:
    QList<PhotoMetadata> fetched(const PhotoMetadata::Query& query)
    {
        return read([&](Database& db) { return query.fetch(db); });
    }

    // Waits until the binding shows what a whole fetch gives now; a list
    // that never gets there fails with both lists.
    void expectCurrent(QueryBinding<PhotoMetadata::Query>& binding)
    {
        QElapsedTimer timer;
        timer.start();
        QList<PhotoMetadata> expected = fetched(binding.query());
        while (binding.value() != expected && timer.elapsed() < waitLimit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
            expected = fetched(binding.query());
        }
        EXPECT_EQ(describe(binding.value()), describe(expected));
        EXPECT_TRUE(binding.value() == expected);
    }

    // Whether the statement changed a row (a new file name or photo may
    // clash with one the roll has, which the table ignores).
    bool edit(const QString& sql, const QVariantList& values = {})
    {
        return write([&](Database& db) {
            db.execute(sql, values);
            return db.changes() > 0;
        });
    }

    bool insertPhoto(qint64 roll, const QString& name)
    {
        return edit(s("INSERT INTO filmPhoto (filmRollId, url, filename) VALUES (?, ?, ?)"),
            { roll, s("/scans/") + name + s(".jpg"), name });
    }
};

TEST_F(PhotoListUpdateTest, listsFollowRandomEditsAsAWholeFetchWouldShowThem)
{
    QRandomGenerator random(1017);
    // File names that match models, that sort apart as UTF-8 and UTF-16
    // would sort them (beyond U+FFFF against U+E000 and up), and that tie.
    const QStringList names { s("NikonF3 01"), s("LeicaM6 NikonF3"), s("Portra400 b"), s("plain"), s("Plain"),
        s("\u00fcber"), s("\U0001D49C math"), s("\uE000 private"), s("Zeiss50"), s("plain") };
    const auto name = [&] { return names.at(random.bounded(int(names.size()))); };
    addCamera(s("Nikon"), s("F3"));
    addCamera(s("Leica"), s("M6"));
    addLens(s("Zeiss"), s("50"));
    addFilmStock(s("Kodak"), s("Portra"), 400);
    QList<qint64> rolls;
    for (int r = 0; r < 3; ++r) {
        rolls << addRoll(s("Roll %1").arg(r));
        for (int p = 0; p < 8; ++p)
            addPhoto(rolls.last(), name() + QString::number(p) + s(".jpg"));
    }
    const auto anyRoll = [&] { return rolls.at(random.bounded(int(rolls.size()))); };
    const auto anyPhoto = [&] {
        return read([&](Database& db) {
            const int count = db.scalar(s("SELECT count(*) FROM filmPhoto")).toInt();
            return db.scalar(s("SELECT id FROM filmPhoto ORDER BY id LIMIT 1 OFFSET ?"),
                { random.bounded(std::max(count, 1)) });
        });
    };
    const auto orNull = [&](qint64 id) { return random.bounded(3) == 0 ? QVariant() : QVariant(id); };

    QueryBinding<PhotoMetadata::Query> everyPhoto(*queue, { std::nullopt });
    QueryBinding<PhotoMetadata::Query> oneRoll(*queue, { rolls.first() });
    expectCurrent(everyPhoto);
    expectCurrent(oneRoll);

    const std::function<bool()> edits[] = {
        [&] {
            return edit(s("UPDATE filmPhoto SET aperture = ? WHERE id = ?"),
                { 1.0 + random.bounded(16), anyPhoto() });
        },
        [&] {
            const QString renamed = name() + QString::number(random.bounded(100));
            return edit(s("UPDATE filmPhoto SET url = ?, filename = ? WHERE id = ?"),
                { s("/scans/") + renamed + s(".jpg"), renamed, anyPhoto() });
        },
        [&] {
            return edit(s("UPDATE filmPhoto SET cameraId = ?, lensId = NULL WHERE id = ?"),
                { orNull(1 + random.bounded(2)), anyPhoto() });
        },
        [&] {
            return edit(s("UPDATE filmRoll SET cameraId = ?, aperture = ? WHERE id = ?"),
                { orNull(1 + random.bounded(2)), 2.0 + random.bounded(8), anyRoll() });
        },
        [&] { return insertPhoto(anyRoll(), name() + QString::number(random.bounded(1000))); },
        [&] { return edit(s("DELETE FROM filmPhoto WHERE id = ?"), { anyPhoto() }); },
        [&] {
            return edit(s("UPDATE filmPhoto SET filmRollId = ? WHERE id = ?"), { anyRoll(), anyPhoto() });
        },
        [&] {
            return edit(s("UPDATE camera SET customName = ? WHERE id = ?"),
                { random.bounded(2) ? QVariant(name().left(5)) : QVariant(), 1 + random.bounded(2) });
        },
        [&] {
            return edit(s("UPDATE filmPhoto SET lensId = ? WHERE filmRollId = ?"), { orNull(1), anyRoll() });
        },
        [&] {
            return edit(s("UPDATE lens SET customName = ? WHERE id = ?"),
                { random.bounded(2) ? QVariant(name().left(4)) : QVariant(), 1 });
        },
        [&] {
            return edit(s("UPDATE filmStock SET speed = ?, filmProcessID = ? WHERE id = ?"),
                { random.bounded(2) ? 400 : 50, 1 + random.bounded(4), 1 });
        },
        [&] {
            return edit(s("UPDATE filmProcess SET processName = ? WHERE id = ?"),
                { name(), 1 + random.bounded(4) });
        },
        [&] {
            return edit(s("UPDATE filmPhoto SET filmStockId = ? WHERE id = ?"), { orNull(1), anyPhoto() });
        },
        [&] {
            // A model that may match some names comes and is named by a
            // photo, or one goes with the ids that named it.
            if (random.bounded(3) == 0)
                return edit(s("UPDATE filmPhoto SET cameraId = (SELECT max(id) FROM camera) WHERE id = ?"),
                    { anyPhoto() });
            if (random.bounded(2))
                return edit(s("INSERT INTO camera (make, model) VALUES (?, '')"), { name().left(3) });
            return edit(s("DELETE FROM camera WHERE id = (SELECT max(id) FROM camera) AND id > 2"));
        },
        [&] {
            // A roll goes with its photos, and a new one comes.
            const qint64 gone = rolls.takeAt(random.bounded(int(rolls.size())));
            edit(s("DELETE FROM filmRoll WHERE id = ?"), { gone });
            rolls << addRoll(s("New"));
            for (int p = 0; p < 3; ++p)
                insertPhoto(rolls.last(), name() + QString::number(p));
            return true;
        },
    };
    constexpr int editKinds = int(std::size(edits));
    for (int step = 0; step < 120; ++step) {
        const int kind = random.bounded(editKinds);
        SCOPED_TRACE(QStringLiteral("step %1, edit %2").arg(step).arg(kind).toStdString());
        QSignalSpy delivered(&everyPhoto, &QueryBindingBase::resultDelivered);
        if (!edits[kind]())
            continue;
        ASSERT_TRUE(delivered.count() > 0 || delivered.wait(waitLimit));
        expectCurrent(everyPhoto);
        expectCurrent(oneRoll);
    }

    // A burst, folded into few fetches that must still end right.
    QSignalSpy delivered(&everyPhoto, &QueryBindingBase::resultDelivered);
    for (int step = 0; step < 30; ++step)
        edits[random.bounded(editKinds - 1)]();
    ASSERT_TRUE(delivered.count() > 0 || delivered.wait(waitLimit));
    expectCurrent(everyPhoto);
    expectCurrent(oneRoll);
}

// A whole list comes in SQLite's order of the names (code points), then ids,
// whatever order the rows are read in: names that share a long beginning and
// differ past it, one the beginning of another (also by a NUL), the same
// name twice, and
// units that sort apart as UTF-8 and UTF-16 sort them, near the start and
// far into the name.
TEST_F(PhotoListUpdateTest, aWholeListIsInTheOrderOfSQLiteNamesThenIds)
{
    const QStringList names { s("Roll 2023-05 Portra 0002"), s("Roll 2023-05 Portra 0001"),
        s("Roll 2023-05 Portra 001"), s("abcdefghijkl"), s("abcdefghijklm"), s("abcdefghijk"), s("ab"),
        s("abc "), s("abc"), s("a\U0001D49C"), s("a\uE000"), s("a\uFFFD"), s("abcdefghijklm\U0001D49C"),
        s("abcdefghijklm\uE000"), s("\u00e9clair"), s("e\u0301clair"), s("eclair"), s("Eclair"),
        s("IMG_10"), s("IMG_9"), s("IMG_9"), s("IMG_10"), s("abc") + QChar(0), s("abcdefghijk") + QChar(0) };
    const qint64 rolls[] = { addRoll(s("First")), addRoll(s("Second")) };
    // Into the rolls in turn, so that neither the ids nor the rolls' index
    // give the names' order.
    for (qsizetype i = 0; i < names.size(); ++i)
        ASSERT_TRUE(insertPhoto(rolls[i % 2], names.at(i)));

    const QList<PhotoMetadata> photos = fetched(PhotoMetadata::Query { std::nullopt });
    QList<qint64> listed;
    for (const PhotoMetadata& photo : photos)
        listed << *photo.id;
    const QList<qint64> expected = read([](Database& db) {
        QList<qint64> ids;
        db.forEachRow(s("SELECT id FROM filmPhoto ORDER BY filename, id"), {},
            [&](const SqlStatement& row) { ids << row.requiredInt64(0); });
        return ids;
    });
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(listed.size(), names.size());
}

// A model that goes takes the ids that named it along (set to none by the
// catalogue's rules): a photo that named it shows its roll's model again,
// and one that found it by name finds another.
TEST_F(PhotoListUpdateTest, aDeletedModelLeavesThePhotosThatNamedOrMatchedIt)
{
    const qint64 rollCamera = addCamera(s("Leica"), s("M6"));
    const qint64 photoCamera = addCamera(s("Nikon"), s("F3"));
    const qint64 named = addCamera(s("Canon"), s("AE1"));
    const qint64 roll = addRoll(s("Roll"));
    const qint64 rollWithout = addRoll(s("Other"));
    edit(s("UPDATE filmRoll SET cameraId = ? WHERE id = ?"), { rollCamera, roll });
    const qint64 naming = addPhoto(roll, s("a.jpg"));
    addPhoto(rollWithout, s("CanonAE1 b.jpg"));
    addPhoto(rollWithout, s("NikonF3 c.jpg"));
    edit(s("UPDATE filmPhoto SET cameraId = ? WHERE id = ?"), { photoCamera, naming });

    QueryBinding<PhotoMetadata::Query> everyPhoto(*queue, { std::nullopt });
    expectCurrent(everyPhoto);
    for (const qint64 gone : { photoCamera, named }) {
        QSignalSpy delivered(&everyPhoto, &QueryBindingBase::resultDelivered);
        ASSERT_TRUE(edit(s("DELETE FROM camera WHERE id = ?"), { gone }));
        ASSERT_TRUE(delivered.count() > 0 || delivered.wait(waitLimit));
        expectCurrent(everyPhoto);
    }
    QStringList cameras;
    for (const PhotoMetadata& photo : everyPhoto.value())
        cameras << (photo.camera ? photo.camera->model : s("none"));
    // In file-name order: "CanonAE1 b", "NikonF3 c", "a".
    EXPECT_EQ(cameras, (QStringList { s("none"), s("none"), s("M6") }));
}

// A view that keeps the long list it was given (the photo table sorts it on
// a worker) shares it when the next update comes; the update is then applied
// to a copy off the GUI thread, and must still give what a whole fetch gives.
TEST_F(PhotoListUpdateTest, anUpdateOfALongListAViewStillHoldsGivesTheWholeFetch)
{
    const qint64 roll = addRoll(s("Long roll"));
    const qint64 other = addRoll(s("Other roll"));
    edit(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
           "INSERT INTO filmPhoto (filmRollId, url, filename) "
           "SELECT CASE WHEN i % 10 = 0 THEN ? ELSE ? END, '/scans/' || printf('%05d', i) || '.jpg', "
           "printf('%05d', i) FROM n"),
        { other, roll });
    QueryBinding<PhotoMetadata::Query> everyPhoto(*queue, { std::nullopt });
    QList<PhotoMetadata> held;
    QObject::connect(&everyPhoto, &QueryBindingBase::resultDelivered, [&] { held = everyPhoto.value(); });
    expectCurrent(everyPhoto);
    ASSERT_EQ(everyPhoto.value().size(), 2500);

    const qint64 firstPhoto
        = read([&](Database& db) { return db.scalar(s("SELECT min(id) FROM filmPhoto")).toLongLong(); });
    const std::pair<QString, QVariantList> edits[] = {
        { s("UPDATE filmPhoto SET aperture = 5.6 WHERE id = ?"), { firstPhoto } },
        { s("UPDATE filmPhoto SET filename = 'zz last', url = '/scans/zz.jpg' WHERE id = ?"), { firstPhoto } },
        { s("UPDATE filmRoll SET aperture = 8 WHERE id = ?"), { other } },
        { s("DELETE FROM filmPhoto WHERE id = ?"), { firstPhoto + 1 } },
    };
    for (const auto& [sql, values] : edits) {
        SCOPED_TRACE(sql.toStdString());
        const QList<PhotoMetadata> before = held;
        QSignalSpy delivered(&everyPhoto, &QueryBindingBase::resultDelivered);
        ASSERT_TRUE(edit(sql, values));
        ASSERT_TRUE(delivered.count() > 0 || delivered.wait(waitLimit));
        expectCurrent(everyPhoto);
        EXPECT_FALSE(everyPhoto.value() == before);
    }
}

} // namespace
