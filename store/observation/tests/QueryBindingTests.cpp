#include "ObservedCatalogueFixture.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int waitLimit = 5000;

class QueryBindingTest : public ObservedCatalogueFixture
{
protected:
    // Waits for the binding's next result (or failure).
    static bool nextResult(QueryBindingBase& binding)
    {
        QSignalSpy delivered(&binding, &QueryBindingBase::resultDelivered);
        return delivered.wait(waitLimit);
    }

    // Polls rather than waitForFinished(), which may run a queued task on
    // this thread ahead of those queued before it.
    static void waitFor(const QFuture<void>& future)
    {
        QElapsedTimer timer;
        timer.start();
        while (!future.isFinished() && timer.elapsed() < waitLimit) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        ASSERT_TRUE(future.isFinished());
    }

    // Runs the queue dry and delivers what it finished: a write through the
    // worker queues behind every fetch started before it.
    void settle()
    {
        waitFor(queue->writeAsync([](Database&) {}));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void renameRoll(qint64 id, const QString& name)
    {
        write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE filmRoll SET name = ? WHERE id = ?"), { name, id });
        });
    }
};

TEST_F(QueryBindingTest, showsTheInitialValueThenTheFirstResult)
{
    addRoll(QStringLiteral("Roll"));
    QueryBinding<FilmRoll::FilmRollCount> count(*queue, {});
    EXPECT_EQ(count.value(), 0);
    ASSERT_TRUE(nextResult(count));
    EXPECT_EQ(count.value(), 1);
    EXPECT_EQ(count.fetchCount(), 1);
}

TEST_F(QueryBindingTest, aCommitToATableItReadsDeliversANewResultAndOtherTablesDoNot)
{
    const qint64 roll = addRoll(QStringLiteral("Roll"));
    addPhoto(roll, QStringLiteral("first.jpg"));
    QueryBinding<PhotoMetadata::Query> photos(*queue, { roll });
    ASSERT_TRUE(nextResult(photos));
    ASSERT_EQ(photos.value().size(), 1);

    // The notice of a write on this thread arrives as the write returns, so
    // a fetch it starts is counted at once. A photo that names no film stock
    // is matched to one by name, so the list reads every film stock.
    addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Portra"));
    EXPECT_EQ(photos.fetchCount(), 2);
    ASSERT_TRUE(nextResult(photos));
    QueryBinding<FilmRoll::FilmRollCount> rolls(*queue, {});
    ASSERT_TRUE(nextResult(rolls));
    addCamera(QStringLiteral("Nikon"), QStringLiteral("F3")); // a table the roll count does not read
    EXPECT_EQ(rolls.fetchCount(), 1);
    settle(); // the photo list's fetch for the camera

    addPhoto(roll, QStringLiteral("frame.jpg"));
    ASSERT_TRUE(nextResult(photos));
    ASSERT_EQ(photos.value().size(), 2);
    EXPECT_EQ(photos.value().last().filename, QStringLiteral("frame"));
    settle();
    EXPECT_EQ(rolls.fetchCount(), 1);
    EXPECT_EQ(rolls.value(), 1);
}

TEST_F(QueryBindingTest, anEqualQueryValueKeepsTheObservationAndAnUnequalOneFetchesTheNewSelection)
{
    const qint64 first = addRoll(QStringLiteral("First"));
    const qint64 second = addRoll(QStringLiteral("Second"));
    addPhoto(second, QStringLiteral("a.jpg"));
    addPhoto(second, QStringLiteral("b.jpg"));
    QueryBinding<FilmRoll::ImageCount> count(*queue, { first });
    ASSERT_TRUE(nextResult(count));
    EXPECT_EQ(count.value(), 0);

    count.setQuery({ first });
    settle();
    EXPECT_EQ(count.fetchCount(), 1);

    count.setQuery({ second });
    EXPECT_EQ(count.fetchCount(), 2);
    ASSERT_TRUE(nextResult(count));
    EXPECT_EQ(count.value(), 2);
}

TEST_F(QueryBindingTest, aQueryChangedWhileAFetchRunsDeliversOnlyTheNewSelection)
{
    const qint64 first = addRoll(QStringLiteral("First"));
    const qint64 second = addRoll(QStringLiteral("Second"));
    addPhoto(second, QStringLiteral("a.jpg"));
    QueryBinding<FilmRoll::ImageCount> count(*queue, { first });
    count.setQuery({ second });
    QSignalSpy delivered(&count, &QueryBindingBase::resultDelivered);
    settle();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(count.value(), 1);
}

TEST_F(QueryBindingTest, presenceMovesFromUnseenToPresentToRemovedKeepingTheLastRecord)
{
    const qint64 roll = addRoll(QStringLiteral("Roll"));
    QueryBinding<FilmRoll::PresenceQuery> presence(*queue, { roll });
    EXPECT_TRUE(presence.value().isUnseen());
    ASSERT_TRUE(nextResult(presence));
    ASSERT_TRUE(presence.value().isPresent());
    EXPECT_EQ(presence.value().record()->filmRoll.name, QStringLiteral("Roll"));

    renameRoll(roll, QStringLiteral("Renamed"));
    ASSERT_TRUE(nextResult(presence));
    EXPECT_EQ(presence.value().record()->filmRoll.name, QStringLiteral("Renamed"));

    const FilmRoll stored = this->roll(roll);
    write([&](Database& db) { db.execute(QStringLiteral("DELETE FROM filmRoll WHERE id = ?"), { roll }); });
    ASSERT_TRUE(nextResult(presence));
    EXPECT_TRUE(presence.value().isRemoved());
    EXPECT_EQ(presence.value().record()->filmRoll, stored);

    write([&](Database& db) { stored.insert(db); });
    ASSERT_TRUE(nextResult(presence));
    EXPECT_TRUE(presence.value().isPresent());

    // A new query starts unseen, and a roll that was never stored keeps it so.
    presence.setQuery({ roll + 100 });
    EXPECT_TRUE(presence.value().isUnseen());
    ASSERT_TRUE(nextResult(presence));
    EXPECT_TRUE(presence.value().isUnseen());
}

TEST_F(QueryBindingTest, aPhotoDeletedWhileShownStaysAsRemoved)
{
    const qint64 roll = addRoll(QStringLiteral("Roll"));
    const qint64 photo = addPhoto(roll, QStringLiteral("frame.jpg"));
    QueryBinding<PhotoMetadata::MetadataQuery> shown(*queue, { photo });
    ASSERT_TRUE(nextResult(shown));
    ASSERT_TRUE(shown.value().isPresent());
    write([&](Database& db) { db.execute(QStringLiteral("DELETE FROM filmPhoto WHERE id = ?"), { photo }); });
    ASSERT_TRUE(nextResult(shown));
    EXPECT_TRUE(shown.value().isRemoved());
    EXPECT_EQ(shown.value().record()->id, photo);

    QueryBinding<PhotoMetadata::MetadataQuery> none(*queue, { std::nullopt });
    ASSERT_TRUE(nextResult(none));
    EXPECT_TRUE(none.value().isUnseen());
}

TEST_F(QueryBindingTest, aBurstOfCommitsCostsAFewFetchesAndTheLastResultHasTheLastCommit)
{
    const qint64 roll = addRoll(QStringLiteral("Roll"));
    QueryBinding<FilmRoll::PresenceQuery> presence(*queue, { roll });
    ASSERT_TRUE(nextResult(presence));

    // From this thread (notices at once) and from the queue's worker
    // (notices through the event loop).
    for (int i = 0; i < 100; ++i)
        renameRoll(roll, QStringLiteral("Name %1").arg(i));
    QFuture<void> last;
    for (int i = 100; i < 200; ++i) {
        last = queue->writeAsync([roll, i](Database& db) {
            db.execute(QStringLiteral("UPDATE filmRoll SET name = ? WHERE id = ?"),
                { QStringLiteral("Name %1").arg(i), roll });
        });
    }
    waitFor(last);
    for (int round = 0; round < 10; ++round)
        settle();

    EXPECT_EQ(presence.value().record()->filmRoll.name, QStringLiteral("Name 199"));
    EXPECT_LE(presence.fetchCount(), 6);
}

TEST_F(QueryBindingTest, aDestroyedBindingReceivesNothing)
{
    addRoll(QStringLiteral("Roll"));
    auto owner = std::make_unique<QObject>();
    auto* binding = new QueryBinding<FilmRoll::Query>(*queue, { FilmRoll::Query::Filter::all }, owner.get());
    int deliveries = 0;
    QObject::connect(binding, &QueryBindingBase::resultDelivered, [&] { ++deliveries; });
    owner.reset(); // while its first fetch is queued or running
    addRoll(QStringLiteral("Another"));
    settle();
    EXPECT_EQ(deliveries, 0);
}

TEST_F(QueryBindingTest, aFailingFetchIsReportedAndObservationGoesOn)
{
    addRoll(QStringLiteral("Roll"));
    write([](Database& db) { db.execute(QStringLiteral("ALTER TABLE filmRoll RENAME TO filmRollAway")); });
    QueryBinding<FilmRoll::FilmRollCount> count(*queue, {});
    QSignalSpy failed(&count, &QueryBindingBase::fetchFailed);
    ASSERT_TRUE(failed.wait(waitLimit));
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(count.value(), 0);

    // After a failure any commit is worth a retry.
    write([](Database& db) { db.execute(QStringLiteral("ALTER TABLE filmRollAway RENAME TO filmRoll")); });
    addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
    ASSERT_TRUE(nextResult(count));
    EXPECT_EQ(count.value(), 1);
}

} // namespace
