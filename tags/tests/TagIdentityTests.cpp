/*
 * Checks that a tag constant is one object, by comparing its address across translation units and
 * across threads. The second test holds its tasks back until all have started, then compares what
 * they saw.
 */
#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QFuture>
#include <QList>

#include <atomic>

#include "TagCatalogue.h"
#include "TagIdentityOtherUnit.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(TagIdentity, OneObjectPerConstantAcrossTranslationUnits)
{
    EXPECT_EQ(static_cast<const void*>(&EXIF::Make), makeTagSeenFromOtherUnit());
    EXPECT_EQ(static_cast<const void*>(&XMP::Rating), ratingTagSeenFromOtherUnit());
    // Like-named constants of different namespaces are different objects.
    EXPECT_NE(static_cast<const void*>(&EXIF::Make), static_cast<const void*>(&XMP::Make));
}

TEST(TagIdentity, FirstReadsFromManyThreadsSeeOneObject)
{
    // Many threads released together read the same constants at once.
    constexpr int threads = 16;
    std::atomic<int> waiting { threads };
    QList<QFuture<QList<const void*>>> reads;
    QThreadPool pool;
    // Must be no less than the number of tasks: a task spins until all have started, so with 15
    // threads the last would never run.
    pool.setMaxThreadCount(threads);
    for (int i = 0; i < threads; ++i) {
        reads.append(QtConcurrent::run(&pool, [&waiting] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) { }
            // Reading the name through the object proves it is complete.
            if (EXIF::Make.name() != u"EXIF:Make"_s || XMP::CaptureSoftware.name() != u"XMP:CaptureSoftware"_s)
                return QList<const void*>();
            return QList<const void*> { &EXIF::Make, &XMP::CaptureSoftware };
        }));
    }
    // Bounded wait first, since result() blocks without a limit.
    ASSERT_TRUE(pool.waitForDone(10000));
    for (auto& read : reads) {
        const QList<const void*> seen = read.result();
        // An empty list means a name read wrongly; stopping here also protects the indexing below.
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[0], static_cast<const void*>(&EXIF::Make));
        EXPECT_EQ(seen[1], static_cast<const void*>(&XMP::CaptureSoftware));
    }
}

} // namespace
