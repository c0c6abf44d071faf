#pragma once

// The C library hands memory freed at the top of a heap back to the kernel
// once 128 KiB lie there, until the process has freed its first large block.
// A read of a roll's photos allocates and frees a few hundred kilobytes, so
// every such read took fresh pages from the kernel and faulted each one in
// again, which cost twice the read itself.
namespace FreedMemory {

// Keeps up to 8 MiB freed at the top of each heap for the next allocation,
// and takes blocks of up to 32 MiB from the heaps, where the C library
// itself moves that limit once it has freed a block so large. Called once,
// at the start of the process, before any thread is started.
void keepForReuse();

} // namespace FreedMemory
