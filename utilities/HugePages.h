#pragma once

#include <cstddef>
#include <memory>

// Lists of tens of thousands of large records (every photo of a catalogue)
// take tens of megabytes of fresh memory, and first touching it one 4 KiB
// page at a time can cost more than filling it; on a virtual machine, first
// touching memory the host has not yet backed costs more still. Such blocks
// ask the kernel for huge pages instead, where it hands them out on request,
// and have the kernel map their pages in one call before they are filled;
// elsewhere nothing changes.
namespace HugePages {

// Blocks at least this large are worth it.
constexpr std::size_t threshold = std::size_t(4) << 20;

// Asks that the pages of [data, data + bytes) be huge ones, then has the
// kernel map them all (MADV_POPULATE_WRITE, where the kernel has it). Call
// it on raw memory, before the block is first written; a block under the
// threshold is left alone.
void prepare(void* data, std::size_t bytes);

// An allocator for std containers whose large blocks are prepared.
template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept { }

    T* allocate(std::size_t count)
    {
        T* block = std::allocator<T>().allocate(count);
        prepare(block, count * sizeof(T));
        return block;
    }
    void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>().deallocate(block, count); }

    friend bool operator==(const Allocator&, const Allocator&) = default;
};

} // namespace HugePages
