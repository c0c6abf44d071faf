#include "HugePages.h"

#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <vector>

namespace {

// The flags /proc gives the mapping that holds `address` ("hg" is a request
// for huge pages).
QStringList mappingFlags(const void* address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const auto at = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const QList<QByteArray> range = fields.first().split('-');
        if (range.size() == 2) {
            bool okBegin = false;
            bool okEnd = false;
            const std::uintptr_t begin = range[0].toULongLong(&okBegin, 16);
            const std::uintptr_t end = range[1].toULongLong(&okEnd, 16);
            inside = okBegin && okEnd && begin <= at && at < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return QString::fromLatin1(line.mid(8)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return {};
}

// Whether every page lying wholly inside [data, data + bytes) is mapped.
bool wholePagesMapped(const void* data, std::size_t bytes)
{
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(pageSize - 1);
    std::vector<unsigned char> resident((end - begin) / pageSize);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return false;
    return std::all_of(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
}

bool kernelOffersHugePages()
{
    return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
}

// Whether the kernel maps pages on request (Linux 5.14 and later).
bool kernelPopulatesOnRequest()
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    void* page = mmap(nullptr, size_t(pageSize), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool populated = madvise(page, size_t(pageSize), MADV_POPULATE_WRITE) == 0;
    munmap(page, size_t(pageSize));
    return populated;
}

TEST(HugePagesTest, LargeBlocksAskForHugePagesAndSmallOnesDoNot)
{
    if (!kernelOffersHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";

    std::vector<char, HugePages::Allocator<char>> small(4096, 'x');
    EXPECT_FALSE(mappingFlags(small.data()).contains(QStringLiteral("hg")));

    // Past the threshold, and still whole and writable after it was prepared.
    std::vector<std::uint64_t, HugePages::Allocator<std::uint64_t>> large(HugePages::threshold);
    EXPECT_TRUE(mappingFlags(large.data() + large.size() / 2).contains(QStringLiteral("hg")));
    std::iota(large.begin(), large.end(), std::uint64_t(0));
    EXPECT_EQ(large.front(), 0u);
    EXPECT_EQ(large.back(), large.size() - 1);
}

// A large block is mapped as it is handed out, before anything is written
// to it (the mapping is what costs); a small one is left to the kernel.
TEST(HugePagesTest, ALargeBlockIsMappedBeforeItIsWritten)
{
    if (!kernelPopulatesOnRequest())
        GTEST_SKIP() << "this kernel maps pages only as they are first written";
    HugePages::Allocator<std::uint64_t> allocator;
    const std::size_t count = HugePages::threshold * 4 / sizeof(std::uint64_t);
    std::uint64_t* block = allocator.allocate(count);
    EXPECT_TRUE(wholePagesMapped(block, count * sizeof(std::uint64_t)));
    allocator.deallocate(block, count);
}

TEST(HugePagesTest, AReservedListIsPreparedBeforeItIsFilled)
{
    if (!kernelOffersHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";

    QList<QString> names;
    names.reserve(qsizetype(HugePages::threshold / sizeof(QString)) * 2);
    HugePages::prepare(names.data(), size_t(names.capacity()) * sizeof(QString));
    EXPECT_TRUE(mappingFlags(names.constData() + names.capacity() / 2).contains(QStringLiteral("hg")));
    if (kernelPopulatesOnRequest())
        EXPECT_TRUE(wholePagesMapped(names.constData(), size_t(names.capacity()) * sizeof(QString)));
    for (int i = 0; i < 1000; ++i)
        names.append(QString::number(i));
    EXPECT_EQ(names.size(), 1000);
    EXPECT_EQ(names.last(), QStringLiteral("999"));

    // Nothing to prepare is no fault.
    HugePages::prepare(nullptr, HugePages::threshold);
}

} // namespace
