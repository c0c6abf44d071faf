// The kernel's list of mounted file systems, as a roll's folder is placed
// on it.
#include "MountTable.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text is in the form of /proc/self/mountinfo, and parse is given it directly, so this test
// needs no mounts.
TEST(MountTable, readsTheKernelsListWithItsEscapesAndFindsTheDeepestMountHoldingAPath)
{
    // The mount point is the fifth field. A varying number of optional fields ("shared:7") ends at
    // the lone "-". A space is written \040 and a backslash \134, so "My\040Drive\134x" stands for
    // "My Drive\x".
    const MountTable table = MountTable::parse(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /media/archive rw,nosuid - tmpfs tmpfs rw\n"
        "41 22 7:0 / /media/My\\040Drive\\134x rw,nosuid shared:7 - fuseblk /dev/loop0 rw\n"
        "42 40 0:36 / /media/archive/inner rw - tmpfs tmpfs rw\n"
        "not a line of the table\n");
    EXPECT_TRUE(table.lists(u"/media/My Drive\\x"_s));
    // Decoding before splitting at spaces would cut the name here.
    EXPECT_FALSE(table.lists(u"/media/My"_s));
    EXPECT_FALSE(table.lists(u"/media"_s));

    // "/" holds each of these paths, so the deepest mount has to win over it.
    const QList<std::pair<QString, QString>> cases{
        {u"/media/archive/Roll 1"_s, u"/media/archive"_s},
        {u"/media/archive"_s, u"/media/archive"_s},
        {u"/media/archived/Roll 1"_s, u"/"_s}, // a name that only begins like a mount point's
        {u"/media/archive/inner/Roll 2"_s, u"/media/archive/inner"_s},
        {u"/media/My Drive\\x/Roll 3"_s, u"/media/My Drive\\x"_s},
        {u"/home/me/Scans"_s, u"/"_s},
    };
    for (const auto& [path, mountPoint] : cases)
        EXPECT_EQ(table.mountPointOf(path), mountPoint) << qPrintable(path);
}

TEST(MountTable, theTableOfThisProcessHoldsItsWorkingFolder)
{
    const std::optional<MountTable> table = MountTable::current();
    if (!table)
        GTEST_SKIP() << "/proc/self/mountinfo cannot be read here";
    EXPECT_TRUE(table->lists(u"/"_s));
    // The kernel lists real locations, so links in the path are resolved first.
    const QString mountPoint = table->mountPointOf(QDir::current().canonicalPath());
    EXPECT_TRUE(table->lists(mountPoint)) << qPrintable(mountPoint);
}

} // namespace
