#pragma once
// SQLite's blocks of 1 to 16 KiB (above all its page caches' lines) on mappings of their own,
// apart from the heap the records live in. Filled by the same reads that build the records, the
// caches' lines would lie between them, and once given back at a pause they leave holes of a
// little more than a page each, which the allocator's trim cannot return. Here a mapping whose
// blocks are all freed goes back whole.
#include <cstddef>

namespace database::sqlitememory {

// Installs the blocks' allocator. Call before SQLite's first use (main, before any thread
// starts); false when SQLite was already in use and keeps its own.
bool placeBlocksApart();

// Bytes mapped now for the blocks (measuring and tests).
std::size_t mappedBytes();

// The allocator's parts, as SQLite calls them.
void* allocate(int bytes);
void release(void* block);
void* reallocate(void* block, int bytes);
int sizeOf(void* block);

}  // namespace database::sqlitememory
