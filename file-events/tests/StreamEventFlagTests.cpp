/*
 * Checks the two flag sets through their raw bits and, for StreamEventFlag, its debug text. One
 * table-driven test compares chosen sets with their expected text, a test with all bits set pins
 * the full list of names and its order, and the others cover building from a pointer, set
 * operations and the standard creation flags.
 */
#include "StreamCreateFlags.h"
#include "StreamEventFlag.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct DescriptionCase {
    StreamEventFlag flags;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DescriptionCase. Without it a failure would show the parameter's raw bytes.
void PrintTo(const DescriptionCase& value, std::ostream* out)
{
    *out << '"' << value.expected << '"';
}

class StreamEventFlagDescription : public testing::TestWithParam<DescriptionCase> { };

TEST_P(StreamEventFlagDescription, NamesMembersInDeclarationOrder)
{
    EXPECT_EQ(GetParam().flags.debugDescription(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamEventFlagDescription,
    testing::Values(DescriptionCase{StreamEventFlag(), ""},
        DescriptionCase{StreamEventFlag::mustScanSubDirs | StreamEventFlag::itemCloned, "MustScanSubDirs|ItemCloned"},
        // Declared before itemCreated although its value is larger.
        DescriptionCase{StreamEventFlag::itemCreated | StreamEventFlag::itemChangeOwner, "ItemChangeOwner|ItemCreated"},
        DescriptionCase{StreamEventFlag::itemIsSymlink | StreamEventFlag::itemIsDir, "ItemIsDir|ItemIsSymlink"},
        DescriptionCase{StreamEventFlag::itemRenamed | StreamEventFlag::itemIsFile, "ItemIsFile|ItemRenamed"},
        DescriptionCase{StreamEventFlag::itemIsLastHardlink, "ItemIsLastHardlink"},
        // Bits no member names are left out.
        DescriptionCase{StreamEventFlag(0x800000u | 0x1000u), "ItemModified"},
        DescriptionCase{StreamEventFlag(0x800000u), ""}));

TEST(StreamEventFlag, EveryMemberHasItsOwnBitAndName)
{
    // Bits without a member are set too and must add nothing. The count changes if a name is lost
    // or added, and the full text below also fixes the order.
    const StreamEventFlag all(0xffffffffu);
    EXPECT_EQ(all.debugDescription().split(u'|').size(), 23);
    EXPECT_EQ(all.debugDescription(),
        QStringLiteral("MustScanSubDirs|UserDropped|KernelDropped|EventIdsWrapped|HistoryDone|RootChanged|Mount|Unmount|"
                       "ItemChangeOwner|ItemCreated|ItemFinderInfoMod|ItemInodeMetaMod|ItemIsDir|ItemIsFile|"
                       "ItemIsHardlink|ItemIsLastHardlink|ItemIsSymlink|ItemModified|ItemRemoved|ItemRenamed|"
                       "ItemXattrMod|OwnEvent|ItemCloned"));
}

TEST(StreamEventFlag, SetAlgebraAndPointerConstruction)
{
    // 0x10000 is itemIsFile and 0x100 is itemCreated.
    const std::uint32_t raw = 0x10100;
    const StreamEventFlag flags(&raw);
    EXPECT_EQ(flags, StreamEventFlag::itemIsFile | StreamEventFlag::itemCreated);
    EXPECT_TRUE(flags.contains(StreamEventFlag::itemCreated));
    // contains() needs every bit asked for: itemCreated is there, itemRemoved is not.
    EXPECT_FALSE(flags.contains(StreamEventFlag::itemCreated | StreamEventFlag::itemRemoved));
    StreamEventFlag changed = flags;
    changed.remove(StreamEventFlag::itemCreated);
    changed.insert(StreamEventFlag::itemRemoved);
    // 0x10100 without 0x100 is 0x10000, and 0x200 for itemRemoved makes 0x10200.
    EXPECT_EQ(changed.rawValue(), 0x10200u);
}

TEST(StreamCreateFlags, StandardIsFileEventsWithTextPaths)
{
    EXPECT_EQ(StreamCreateFlags::standard, StreamCreateFlags::useCFTypes | StreamCreateFlags::fileEvents);
    // 0x1 for useCFTypes and 0x10 for fileEvents.
    EXPECT_EQ(StreamCreateFlags::standard.rawValue(), 0x11u);
    EXPECT_FALSE(StreamCreateFlags::standard.contains(StreamCreateFlags::watchRoot));
}

} // namespace
