#include "core/database/SqliteMemory.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace database::sqlitememory {

namespace {

// Every block starts with the size asked for and where it lives, which keeps 16-byte alignment.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kFromHeap = 0;
constexpr std::size_t kFromSlab = 1;

// Blocks (with their header) of kSmallest to kLargest bytes come from slabs of one size class;
// the rest from the heap. A 1 KiB page's cache line is a little more than kSmallest.
constexpr std::size_t kSmallest = 1024;
constexpr std::size_t kLargest = 16 * 1024;
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = (kLargest - kSmallest) / kStep + 1;
// Aligned to their size, so a block finds its slab by masking its address.
constexpr std::size_t kSlabBytes = 64 * 1024;
// Emptied slabs kept for the next blocks: a statement's few blocks would otherwise map and unmap
// one each time.
constexpr int kKeptEmpty = 4;

struct Slab {
  Slab* prev;
  Slab* next;   // in its class's list of slabs with room
  void* freed;  // freed blocks, linked through their first bytes
  std::uint32_t used;
  std::uint32_t carved;  // blocks taken from the slab's untouched end so far
  std::uint32_t sizeClass;
};
constexpr std::size_t kSlabHead = (sizeof(Slab) + 63) / 64 * 64;

constexpr std::size_t blockBytes(std::size_t sizeClass) {
  return kSmallest + sizeClass * kStep;
}
constexpr std::uint32_t capacity(std::size_t sizeClass) {
  return static_cast<std::uint32_t>((kSlabBytes - kSlabHead) / blockBytes(sizeClass));
}

struct Slabs {
  std::mutex mutex;
  Slab* withRoom[kClasses] = {};
  Slab* empty[kKeptEmpty] = {};
  int emptyCount = 0;
  std::atomic<std::size_t> mapped{0};
};

Slabs& slabs() {
  static Slabs* s = new Slabs;  // never destroyed: SQLite may free after static destruction
  return *s;
}

Slab* mapSlab() {
  // Twice the size, then the unaligned ends unmapped.
  void* raw = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const std::uintptr_t end = start + 2 * kSlabBytes; end > aligned + kSlabBytes)
    munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
  return reinterpret_cast<Slab*>(aligned);
}

void unlink(Slabs& s, Slab* slab) {
  if (slab->prev)
    slab->prev->next = slab->next;
  else
    s.withRoom[slab->sizeClass] = slab->next;
  if (slab->next) slab->next->prev = slab->prev;
  slab->prev = slab->next = nullptr;
}

void pushWithRoom(Slabs& s, Slab* slab) {
  slab->prev = nullptr;
  slab->next = s.withRoom[slab->sizeClass];
  if (slab->next) slab->next->prev = slab;
  s.withRoom[slab->sizeClass] = slab;
}

// A block of the class, without its header written; nullptr when no slab can be mapped.
char* takeBlock(std::size_t sizeClass) {
  Slabs& s = slabs();
  std::lock_guard lock(s.mutex);
  Slab* slab = s.withRoom[sizeClass];
  if (slab == nullptr) {
    if (s.emptyCount > 0) {
      slab = s.empty[--s.emptyCount];
    } else {
      slab = mapSlab();
      if (slab == nullptr) return nullptr;
      s.mapped.fetch_add(kSlabBytes, std::memory_order_relaxed);
    }
    *slab = Slab{nullptr, nullptr, nullptr, 0, 0, static_cast<std::uint32_t>(sizeClass)};
    pushWithRoom(s, slab);
  }
  char* block;
  if (slab->freed != nullptr) {
    block = static_cast<char*>(slab->freed);
    std::memcpy(&slab->freed, block, sizeof(void*));
  } else {
    block = reinterpret_cast<char*>(slab) + kSlabHead + slab->carved++ * blockBytes(sizeClass);
  }
  if (++slab->used == capacity(sizeClass)) unlink(s, slab);
  return block;
}

void giveBlock(char* block) {
  Slabs& s = slabs();
  auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
  std::lock_guard lock(s.mutex);
  if (slab->used == capacity(slab->sizeClass)) pushWithRoom(s, slab);
  std::memcpy(block, &slab->freed, sizeof(void*));
  slab->freed = block;
  if (--slab->used > 0) return;
  unlink(s, slab);
  if (s.emptyCount < kKeptEmpty) {
    // Kept mapped, but its pages given back until it is used again.
    madvise(slab, kSlabBytes, MADV_DONTNEED);
    s.empty[s.emptyCount++] = slab;
    return;
  }
  munmap(slab, kSlabBytes);
  s.mapped.fetch_sub(kSlabBytes, std::memory_order_relaxed);
}

std::size_t* headerOf(void* block) {
  return reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader);
}

// The class of a request of the given size, or kClasses for the heap.
std::size_t classOf(int bytes) {
  const std::size_t total = static_cast<std::size_t>(bytes) + kHeader;
  if (total < kSmallest || total > kLargest) return kClasses;
  return (total - kSmallest + kStep - 1) / kStep;
}

int roundUp(int bytes) {
  return (bytes + 7) & ~7;
}
int noInit(void*) {
  return SQLITE_OK;
}
void noShutdown(void*) {}

}  // namespace

void* allocate(int bytes) {
  if (bytes <= 0) return nullptr;
  const std::size_t sizeClass = classOf(bytes);
  char* block = sizeClass < kClasses ? takeBlock(sizeClass) : nullptr;
  std::size_t from = kFromSlab;
  if (block == nullptr) {
    block = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes) + kHeader));
    if (block == nullptr) return nullptr;
    from = kFromHeap;
  }
  auto* header = reinterpret_cast<std::size_t*>(block);
  header[0] = static_cast<std::size_t>(bytes);
  header[1] = from;
  return block + kHeader;
}

void release(void* block) {
  if (block == nullptr) return;
  std::size_t* header = headerOf(block);
  if (header[1] == kFromSlab)
    giveBlock(reinterpret_cast<char*>(header));
  else
    std::free(header);
}

int sizeOf(void* block) {
  return block == nullptr ? 0 : static_cast<int>(headerOf(block)[0]);
}

void* reallocate(void* block, int bytes) {
  if (block == nullptr) return allocate(bytes);
  if (bytes <= 0) {
    release(block);
    return nullptr;
  }
  std::size_t* header = headerOf(block);
  const std::size_t sizeClass = classOf(bytes);
  if (header[1] == kFromSlab && sizeClass == classOf(static_cast<int>(header[0]))) {
    header[0] = static_cast<std::size_t>(bytes);
    return block;
  }
  if (header[1] == kFromHeap && sizeClass == kClasses) {
    auto* moved = static_cast<std::size_t*>(std::realloc(header, static_cast<std::size_t>(bytes) + kHeader));
    if (moved == nullptr) return nullptr;
    moved[0] = static_cast<std::size_t>(bytes);
    return reinterpret_cast<char*>(moved) + kHeader;
  }
  void* fresh = allocate(bytes);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, block, std::min<std::size_t>(header[0], static_cast<std::size_t>(bytes)));
  release(block);
  return fresh;
}

bool placeBlocksApart() {
  static const sqlite3_mem_methods methods = {allocate, release, reallocate, sizeOf,
                                              roundUp,  noInit,  noShutdown, nullptr};
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

std::size_t mappedBytes() {
  return slabs().mapped.load(std::memory_order_relaxed);
}

}  // namespace database::sqlitememory
