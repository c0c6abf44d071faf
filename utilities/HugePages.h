#pragma once

#include <cstddef>
#include <memory>

// Lists of tens of thousands of large records (every photo of a catalogue)
// take tens of megabytes of fresh memory, and first touching it one 4 KiB
// page at a time can cost more than filling it. Such blocks ask the kernel
// for huge pages instead, where it hands them out on request; elsewhere
// nothing changes.
namespace HugePages {

// Blocks at least this large are worth asking for.
constexpr std::size_t threshold = std::size_t(4) << 20;

// Asks that the pages of [data, data + bytes) be huge ones. Call it before
// the block is first written; a block under the threshold is left alone.
void advise(void* data, std::size_t bytes);

// An allocator for std containers whose large blocks are advised.
template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept { }

    T* allocate(std::size_t count)
    {
        T* block = std::allocator<T>().allocate(count);
        advise(block, count * sizeof(T));
        return block;
    }
    void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>().deallocate(block, count); }

    friend bool operator==(const Allocator&, const Allocator&) = default;
};

} // namespace HugePages
