// What each file of a roll's folder is, decided from the listing, the roll's
// photos and the values it keeps, with the volume's properties given: inode
// numbers reused, kept with or without birth times, missing (FAT, exFAT),
// names that ignore case.
#include "FileArrivals.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using FileArrivals::Arriving;
using FileArrivals::Decision;
using FileArrivals::Known;
using Kind = FileArrivals::Decision::Kind;

namespace {

constexpr qint64 sameTime = 1'717'200'000'000'000'000;

// A file on a volume with stable inodes; `born` 0 where its birth time is
// not kept.
FileIdentity onDisk(qint64 inode, qint64 born, qint64 size = 52'000'000, qint64 modified = sameTime)
{
    return FileIdentity{2049, inode, size, modified, born, true, std::nullopt};
}

// A file on FAT or exFAT: no inode worth keeping; a fingerprint of its
// contents where one was read.
FileIdentity onStick(qint64 size, qint64 modified = sameTime, std::optional<qint64> fingerprint = std::nullopt)
{
    return FileIdentity{0, 0, size, modified, 0, false, fingerprint};
}

QString at(const QString& name) { return u"/scans/Roll/"_s + name; }

// The decision for each file, as "kind:known id".
QStringList decided(const QList<Arriving>& listing, const QList<Known>& photos, const QList<Known>& kept = {},
    bool ignoreCase = false, QList<qint64>* displaced = nullptr, const QList<Arriving>& alsoThere = {})
{
    const FileArrivals::Outcome outcome = FileArrivals::decide(listing, alsoThere, photos, kept, ignoreCase);
    if (displaced)
        *displaced = outcome.displaced;
    QStringList result;
    for (const Decision& decision : outcome.decisions) {
        static const char* const kinds[] = {"unchanged", "recorded", "moved", "broughtBack", "fresh"};
        result.append(u"%1:%2"_s.arg(QLatin1StringView(kinds[int(decision.kind)])).arg(decision.known));
    }
    return result;
}

// Eight frames of one size and time, restored from a copy: each name gets
// another frame's freed inode. Whether birth times are known or not, every
// photo stays on its own name.
TEST(FileArrivals, ARestoredRollWithShuffledInodesKeepsEachPhotoOnItsName)
{
    for (const bool birthTimes : {true, false}) {
        SCOPED_TRACE(birthTimes ? "with birth times" : "without birth times");
        QList<Known> photos;
        QList<Arriving> listing;
        QStringList expected;
        for (qint64 frame = 1; frame <= 8; ++frame) {
            const QString name = at(u"frame_%1.tif"_s.arg(frame, 2, 10, QLatin1Char('0')));
            photos.append({frame, name, onDisk(100 + frame, birthTimes ? 500 + frame : 0), 0});
            // The inode freed by the frame read in reverse order.
            listing.append({name, onDisk(100 + (9 - frame), birthTimes ? 900 + frame : 0)});
            expected.append(u"recorded:%1"_s.arg(frame));
        }
        EXPECT_EQ(decided(listing, photos), expected);
    }
}

// Renames while the application was closed, which keep inode, birth time,
// size and time. With birth times a rename is followed even where the name
// left behind holds a look-alike; without them only a rename to a name no
// look-alike holds is.
TEST(FileArrivals, RenamesAreFollowedWhereTheEvidenceIsUnique)
{
    struct Case {
        const char* what;
        QList<Arriving> listing;
        QList<Known> photos;
        QList<Known> kept;
        QStringList expected;
        QList<qint64> displaced;
        QList<Arriving> alsoThere; // files at other names, not listed
    };
    const QList<Case> cases{
        {"a swap of two look-alikes, with birth times",
            {{at(u"a.jpg"_s), onDisk(2, 20)}, {at(u"b.jpg"_s), onDisk(1, 10)}},
            {{1, at(u"a.jpg"_s), onDisk(1, 10), 0}, {2, at(u"b.jpg"_s), onDisk(2, 20), 0}}, {},
            {u"moved:2"_s, u"moved:1"_s}, {}, {}},
        {"a swap of two look-alikes, without birth times: each stays by name",
            {{at(u"a.jpg"_s), onDisk(2, 0)}, {at(u"b.jpg"_s), onDisk(1, 0)}},
            {{1, at(u"a.jpg"_s), onDisk(1, 0), 0}, {2, at(u"b.jpg"_s), onDisk(2, 0), 0}}, {},
            {u"recorded:1"_s, u"recorded:2"_s}, {}, {}},
        {"a swap of two scans of their own sizes, without birth times",
            {{at(u"a.jpg"_s), onDisk(2, 0, 200)}, {at(u"b.jpg"_s), onDisk(1, 0, 100)}},
            {{1, at(u"a.jpg"_s), onDisk(1, 0, 100), 0}, {2, at(u"b.jpg"_s), onDisk(2, 0, 200), 0}}, {},
            {u"moved:2"_s, u"moved:1"_s}, {}, {}},
        {"a renumbering along a chain: c to d, b to c, a to b",
            {{at(u"b.jpg"_s), onDisk(1, 10, 100)}, {at(u"c.jpg"_s), onDisk(2, 20, 200)},
                {at(u"d.jpg"_s), onDisk(3, 30, 300)}},
            {{1, at(u"a.jpg"_s), onDisk(1, 10, 100), 0}, {2, at(u"b.jpg"_s), onDisk(2, 20, 200), 0},
                {3, at(u"c.jpg"_s), onDisk(3, 30, 300), 0}},
            {}, {u"moved:1"_s, u"moved:2"_s, u"moved:3"_s}, {}, {}},
        {"a scan renamed over another: its photo follows, the other's values are kept",
            {{at(u"b.jpg"_s), onDisk(1, 10, 100)}}, {{2, at(u"b.jpg"_s), onDisk(2, 20, 200), 0}},
            {{1, at(u"a.jpg"_s), onDisk(1, 10, 100), 0}}, {u"broughtBack:1"_s}, {2}, {}},
        {"a reused inode: another birth time is another file",
            {{at(u"new.jpg"_s), onDisk(1, 99)}}, {}, {{1, at(u"gone.jpg"_s), onDisk(1, 10), 0}},
            {u"fresh:0"_s}, {}, {}},
        {"a hard link: two files claim one photo, which stays on its name",
            {{at(u"a.jpg"_s), onDisk(1, 10)}, {at(u"link.jpg"_s), onDisk(1, 10)}},
            {{1, at(u"a.jpg"_s), onDisk(1, 10), 0}}, {}, {u"unchanged:1"_s, u"fresh:0"_s}, {}, {}},
        {"kept values of a look-alike without birth time do not take a name whose photo it looks like",
            {{at(u"a.jpg"_s), onDisk(7, 0)}}, {{1, at(u"a.jpg"_s), onDisk(1, 0), 0}},
            {{5, at(u"gone.jpg"_s), onDisk(7, 0), 0}}, {u"recorded:1"_s}, {}, {}},
        {"the latest values kept for a name with the file's size come back",
            {{at(u"a.jpg"_s), onDisk(9, 90, 100)}}, {},
            {{5, at(u"a.jpg"_s), onDisk(1, 10, 100), 0}, {6, at(u"a.jpg"_s), onDisk(2, 20, 300), 1},
                {7, at(u"a.jpg"_s), onDisk(3, 30, 100), 2}},
            {u"broughtBack:7"_s}, {}, {}},
        {"one file heard of, whose reused inode a photo had: that photo's name still holds its look-alike",
            {{at(u"new.jpg"_s), onDisk(1, 0)}}, {{1, at(u"a.jpg"_s), onDisk(1, 0), 0}}, {}, {u"fresh:0"_s}, {},
            {{at(u"a.jpg"_s), onDisk(2, 0)}}},
        {"one file heard of, renamed from a name that holds nothing now",
            {{at(u"new.jpg"_s), onDisk(1, 0)}}, {{1, at(u"a.jpg"_s), onDisk(1, 0), 0}}, {}, {u"moved:1"_s}, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QList<qint64> displaced;
        EXPECT_EQ(decided(test.listing, test.photos, test.kept, false, &displaced, test.alsoThere), test.expected);
        EXPECT_EQ(displaced, test.displaced);
    }
}

// FAT and exFAT keep no inode: a file renamed while the application was
// closed is found by its size and time where they are unique, else its
// values stay with the name.
TEST(FileArrivals, OnVolumesWithoutInodesOnlyAUniqueSizeAndTimeFollowsARename)
{
    const QList<Known> kept{{5, at(u"IMG_0005.JPG"_s), onStick(5000), 0}, {6, at(u"IMG_0006.JPG"_s), onStick(6000), 1},
        {7, at(u"IMG_0007.JPG"_s), onStick(6000), 2}};
    EXPECT_EQ(decided({{at(u"FRAME_05.JPG"_s), onStick(5000)}}, {}, kept, true), QStringList{u"broughtBack:5"_s});
    EXPECT_EQ(decided({{at(u"FRAME_06.JPG"_s), onStick(6000)}}, {}, kept, true), QStringList{u"fresh:0"_s})
        << "two kept values look alike";
    EXPECT_EQ(decided({{at(u"FRAME_05.JPG"_s), onStick(5000, sameTime + 1)}}, {}, kept, true), QStringList{u"fresh:0"_s})
        << "another time";
    // A photo whose own name still holds its look-alike is never taken.
    const QList<Known> photos{{1, at(u"IMG_0001.JPG"_s), onStick(5000), 0}};
    EXPECT_EQ(decided({{at(u"IMG_0001.JPG"_s), onStick(5000)}, {at(u"COPY.JPG"_s), onStick(5000)}}, photos, {}, true),
        (QStringList{u"unchanged:1"_s, u"fresh:0"_s}));
    // An empty file, its bytes still to come, is no evidence.
    EXPECT_EQ(decided({{at(u"marker.jpg"_s), onStick(0)}}, {{4, at(u"IMG_0004.JPG"_s), onStick(0), 0}}, {}, true),
        QStringList{u"fresh:0"_s});
    // A stable identity never matches one without inode.
    EXPECT_EQ(decided({{at(u"FRAME_05.JPG"_s), onDisk(1, 0, 5000)}}, {}, kept, true), QStringList{u"fresh:0"_s});
}

// A card's scans saved in one second share their size and time: where
// several kept values or photos look alike, the fingerprints of the
// contents tell which is which, and only a match unique on both sides
// carries values.
TEST(FileArrivals, OnVolumesWithoutInodesFingerprintsTellLookAlikesApart)
{
    const auto scan = [](qint64 fingerprint) { return onStick(24'000'000, sameTime, fingerprint); };
    const auto blank = [] { return onStick(24'000'000); };
    // Four frames kept when their names went, the fourth from before
    // fingerprints were recorded.
    const QList<Known> kept{{1, at(u"frame_01.jpg"_s), scan(11), 0}, {2, at(u"frame_02.jpg"_s), scan(22), 1},
        {3, at(u"frame_03.jpg"_s), scan(33), 2}, {4, at(u"frame_04.jpg"_s), blank(), 3}};
    struct Case {
        const char* what;
        QList<Arriving> listing;
        QList<Known> photos;
        QList<Known> kept;
        QStringList expected;
        QList<Arriving> alsoThere;
    };
    const QList<Case> cases{
        {"shuffled to new names, each finds its own values",
            {{at(u"a.jpg"_s), scan(33)}, {at(u"b.jpg"_s), scan(11)}, {at(u"c.jpg"_s), scan(22)}}, {},
            kept.mid(0, 3), {u"broughtBack:3"_s, u"broughtBack:1"_s, u"broughtBack:2"_s}, {}},
        {"photos renamed while the application was closed follow their files",
            {{at(u"b.jpg"_s), scan(22)}, {at(u"a.jpg"_s), scan(11)}},
            {{1, at(u"frame_01.jpg"_s), scan(11), 0}, {2, at(u"frame_02.jpg"_s), scan(22), 0}}, {},
            {u"moved:2"_s, u"moved:1"_s}, {}},
        {"kept values without fingerprint may be any file's: the rest stay by name", {{at(u"a.jpg"_s), scan(11)}},
            {}, kept, {u"fresh:0"_s}, {}},
        {"a file without fingerprint may be any of them", {{at(u"a.jpg"_s), blank()}}, {}, kept.mid(0, 3),
            {u"fresh:0"_s}, {}},
        {"a file whose contents could not be read takes no values recorded with a fingerprint",
            {{at(u"a.jpg"_s), blank()}}, {}, kept.mid(0, 1), {u"fresh:0"_s}, {}},
        {"a scan renamed over another's name brings its own values, the other's stay kept",
            {{at(u"frame_02.jpg"_s), scan(11)}}, {}, kept.mid(0, 3), {u"broughtBack:1"_s}, {}},
        {"two scans of the same contents: alike, each stays by name",
            {{at(u"a.jpg"_s), scan(55)}, {at(u"b.jpg"_s), scan(55)}}, {},
            {{5, at(u"x.jpg"_s), scan(55), 0}, {6, at(u"y.jpg"_s), scan(55), 1}}, {u"fresh:0"_s, u"fresh:0"_s}, {}},
        {"one copy arriving of two kept of the same contents stays by name", {{at(u"a.jpg"_s), scan(55)}}, {},
            {{5, at(u"x.jpg"_s), scan(55), 0}, {6, at(u"y.jpg"_s), scan(55), 1}}, {u"fresh:0"_s}, {}},
        {"a unique size and time whose fingerprint tells another file", {{at(u"a.jpg"_s), scan(77)}}, {},
            kept.mid(0, 1), {u"fresh:0"_s}, {}},
        {"a photo whose name still holds its look-alike is not taken by its fingerprint",
            {{at(u"copy.jpg"_s), scan(11)}}, {{1, at(u"frame_01.jpg"_s), scan(11), 0}}, {}, {u"fresh:0"_s},
            {{at(u"frame_01.jpg"_s), blank()}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(decided(test.listing, test.photos, test.kept, true, nullptr, test.alsoThere), test.expected);
    }
}

// Where names ignore case, a name in another case is the same file: its
// photo takes the listing's spelling, and a second photo made for it
// before gives way to the one its identity shows.
TEST(FileArrivals, WhereNamesIgnoreCaseANameInAnotherCaseIsTheSameFile)
{
    const FileIdentity file = onStick(4000);
    QList<qint64> displaced;
    EXPECT_EQ(decided({{at(u"img_0004.jpg"_s), file}}, {{4, at(u"IMG_0004.JPG"_s), file, 0}}, {}, true, &displaced),
        QStringList{u"recorded:4"_s});
    EXPECT_TRUE(displaced.isEmpty());
    const QList<Known> both{{4, at(u"IMG_0004.JPG"_s), file, 0}, {9, at(u"img_0004.jpg"_s), std::nullopt, 0}};
    EXPECT_EQ(decided({{at(u"img_0004.jpg"_s), file}}, both, {}, true, &displaced), QStringList{u"recorded:4"_s});
    EXPECT_EQ(displaced, QList<qint64>{9});
    // Where case counts, the two names are two files.
    EXPECT_EQ(decided({{at(u"img_0004.jpg"_s), onDisk(1, 10)}}, {{4, at(u"IMG_0004.JPG"_s), onDisk(2, 20), 0}}),
        QStringList{u"fresh:0"_s});
}

// Look-alikes whose own names' photos have other fingerprints: a scan moved
// over another, two swapped through a temporary name, three rotated. The
// name never keeps a photo whose recorded contents tell another file; a
// photo whose file is nowhere to be told is kept for it.
TEST(FileArrivals, ANameNeverKeepsAPhotoWhoseContentsTellAnotherFile)
{
    const auto scan = [](qint64 fingerprint) { return onStick(24'000'000, sameTime, fingerprint); };
    const auto frame = [](int number) { return at(u"frame_%1.tif"_s.arg(number)); };
    QList<Known> photos;
    for (int number = 1; number <= 4; ++number)
        photos.append({number, frame(number), scan(number * 11), 0});
    struct Case {
        const char* what;
        QList<Arriving> listing;
        QStringList expected;
        QList<qint64> displaced;
    };
    const QList<Case> cases{
        {"frame 2 moved over frame 1",
            {{frame(1), scan(22)}, {frame(3), scan(33)}, {frame(4), scan(44)}},
            {u"moved:2"_s, u"unchanged:3"_s, u"unchanged:4"_s}, {1}},
        {"frames 1 and 2 swapped", {{frame(1), scan(22)}, {frame(2), scan(11)}, {frame(3), scan(33)}, {frame(4), scan(44)}},
            {u"moved:2"_s, u"moved:1"_s, u"unchanged:3"_s, u"unchanged:4"_s}, {}},
        {"frames 1, 2 and 3 rotated",
            {{frame(1), scan(33)}, {frame(2), scan(11)}, {frame(3), scan(22)}, {frame(4), scan(44)}},
            {u"moved:3"_s, u"moved:1"_s, u"moved:2"_s, u"unchanged:4"_s}, {}},
        {"a new look-alike over frame 1: new, frame 1's values kept",
            {{frame(1), scan(99)}, {frame(2), scan(22)}, {frame(3), scan(33)}, {frame(4), scan(44)}},
            {u"fresh:0"_s, u"unchanged:2"_s, u"unchanged:3"_s, u"unchanged:4"_s}, {1}},
        {"a file whose contents are unknown stays by name",
            {{frame(1), onStick(24'000'000)}}, {u"recorded:1"_s}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QList<qint64> displaced;
        EXPECT_EQ(decided(test.listing, photos, {}, true, &displaced), test.expected);
        EXPECT_EQ(displaced, test.displaced);
    }
    // Kept values at the name, of other contents, stay kept for their file.
    const QList<Known> kept{{5, frame(5), scan(55), 0}};
    EXPECT_EQ(decided({{frame(5), scan(66)}}, {}, kept, true), QStringList{u"fresh:0"_s});
    EXPECT_EQ(decided({{frame(5), scan(55)}}, {}, kept, true), QStringList{u"broughtBack:5"_s});
    // An older copy of frame 2 restored over a name whose photo moved there
    // (frame 1 renamed over frame 3, whose values are kept at the name): it
    // is frame 2's copy, so neither the name's photo nor its kept values
    // take it, with times of their own or as look-alikes.
    for (const qint64 step : {1, 0}) {
        const auto frameScan = [&](int number) { return onStick(24'000'000, sameTime + step * number, number * 11); };
        const QList<Known> moved{{1, frame(3), frameScan(1), 0}, {2, frame(2), frameScan(2), 0}};
        const QList<Known> keptAt3{{3, frame(3), frameScan(3), 0}};
        QList<qint64> displaced;
        EXPECT_EQ(decided({{frame(2), frameScan(2)}, {frame(3), frameScan(2)}}, moved, keptAt3, true, &displaced),
            (QStringList{u"unchanged:2"_s, u"fresh:0"_s}))
            << "times " << (step ? "of their own" : "alike");
        EXPECT_EQ(displaced, QList<qint64>{1});
    }
}

// Where inodes are stable, a copy restored from a backup has new inodes and
// birth times: a file that does not look like its own name's photo takes
// the one photo it looks like (scans of their own times swapped while
// watched, then the older copy restored); look-alikes of one size and time
// are told apart by their fingerprints.
TEST(FileArrivals, ARestoredCopyIsMatchedByItsLookWhereItsNameTellsOtherwise)
{
    const QList<Known> swapped{{1, at(u"p2.tif"_s), onDisk(11, 110, 1000, sameTime + 1), 0},
        {2, at(u"p1.tif"_s), onDisk(12, 120, 1000, sameTime + 2), 0}, {3, at(u"p3.tif"_s), onDisk(13, 130, 1000, sameTime + 3), 0}};
    EXPECT_EQ(decided({{at(u"p1.tif"_s), onDisk(21, 210, 1000, sameTime + 1)}, {at(u"p2.tif"_s), onDisk(22, 220, 1000, sameTime + 2)},
                  {at(u"p3.tif"_s), onDisk(23, 230, 1000, sameTime + 3)}},
                  swapped),
        (QStringList{u"moved:1"_s, u"moved:2"_s, u"recorded:3"_s}));

    const auto copy = [](qint64 inode, qint64 fingerprint) {
        FileIdentity identity = onDisk(inode, inode * 10);
        identity.fingerprint = fingerprint;
        return identity;
    };
    const QList<Known> photos{{1, at(u"a.tif"_s), copy(1, 11), 0}, {2, at(u"b.tif"_s), copy(2, 22), 0},
        {3, at(u"c.tif"_s), copy(3, 33), 0}};
    EXPECT_EQ(decided({{at(u"a.tif"_s), copy(7, 33)}, {at(u"b.tif"_s), copy(8, 11)}, {at(u"c.tif"_s), copy(9, 22)}}, photos),
        (QStringList{u"moved:3"_s, u"moved:1"_s, u"moved:2"_s}));
    EXPECT_EQ(decided({{at(u"d.tif"_s), copy(7, 22)}, {at(u"a.tif"_s), copy(8, 11)}, {at(u"c.tif"_s), copy(9, 33)}}, photos),
        (QStringList{u"moved:2"_s, u"recorded:1"_s, u"recorded:3"_s}));
    // Without fingerprints nothing tells them apart: each stays by name.
    EXPECT_EQ(decided({{at(u"a.tif"_s), onDisk(7, 70)}, {at(u"b.tif"_s), onDisk(8, 80)}},
                  {{1, at(u"a.tif"_s), onDisk(1, 10), 0}, {2, at(u"b.tif"_s), onDisk(2, 20), 0}}),
        (QStringList{u"recorded:1"_s, u"recorded:2"_s}));
}

// A file's fingerprint is read once: a record of the same file, unchanged,
// stands for it; where others look like it, it is read.
TEST(FileArrivals, AFingerprintIsReadOnlyWhereNoRecordStandsForTheFile)
{
    FileIdentity recorded = onDisk(1, 10);
    recorded.fingerprint = 11;
    FileIdentity stickRecord = onStick(5000, sameTime, 55);
    const QList<Known> photos{{1, at(u"a.tif"_s), recorded, 0}, {2, at(u"s.jpg"_s), stickRecord, 0}};
    const QList<Known> kept{{3, at(u"t.jpg"_s), onStick(6000, sameTime, 66), 0}, {4, at(u"u.jpg"_s), onStick(6000, sameTime, 67), 0}};
    const FileArrivals::Contents contents(photos, kept, true);
    struct Case {
        const char* what;
        Arriving file;
        std::optional<qint64> recorded;
        bool decides;
    };
    const QList<Case> cases{
        {"the same inode and birth time, unchanged, renamed", {at(u"z.tif"_s), onDisk(1, 10)}, 11, false},
        {"the same inode, another birth time: a restored look-alike", {at(u"a.tif"_s), onDisk(1, 99)}, std::nullopt, true},
        {"a new inode of the same size and time", {at(u"a.tif"_s), onDisk(5, 50)}, std::nullopt, true},
        {"another size: nothing looks like it", {at(u"a.tif"_s), onDisk(5, 50, 10)}, std::nullopt, false},
        {"on a stick, the only look-alike is its own name's photo", {at(u"S.JPG"_s), onStick(5000)}, 55, false},
        {"on a stick, the only look-alike is at another name", {at(u"r.jpg"_s), onStick(5000)}, std::nullopt, true},
        {"on a stick, two kept look-alikes", {at(u"t.jpg"_s), onStick(6000)}, std::nullopt, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(contents.recorded(test.file), test.recorded);
        EXPECT_EQ(contents.decides(test.file), test.decides);
    }
}

} // namespace
