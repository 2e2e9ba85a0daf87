// SQLite's blocks of 1 to 16 KiB come from mappings of their own, which go back once their blocks
// are freed: the allocator keeps every block's bytes and size, and a keyed connection's page
// cache lives there and leaves with its release. Installed before main, as the program does it,
// so every test of this binary runs SQLite on it.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstdint>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/database/SqliteMemory.h"

namespace sm = database::sqlitememory;
using database::Connection;
using database::DatabaseQueue;

namespace {

const bool kInstalled = sm::placeBlocksApart();

// Emptied slabs the allocator may keep mapped (their pages given back): at most four of 64 KiB.
constexpr std::size_t kKeptAtMost = 4 * 64 * 1024;

struct Block {
  unsigned char* bytes;
  int size;
  unsigned char mark;
};

void fillBlock(const Block& b) {
  for (int i = 0; i < b.size; ++i) b.bytes[i] = static_cast<unsigned char>(b.mark + i);
}

bool intact(const Block& b, int upTo) {
  for (int i = 0; i < upTo; ++i)
    if (b.bytes[i] != static_cast<unsigned char>(b.mark + i)) return false;
  return true;
}

Block allocated(int size, unsigned char mark) {
  Block b{static_cast<unsigned char*>(sm::allocate(size)), size, mark};
  if (b.bytes) fillBlock(b);
  return b;
}

// Random blocks of the slabs' range and around it, freed in random order and replaced, each one
// checked for its own bytes at the end: blocks handed out twice or overlapping would show.
bool churn(quint32 seed, int rounds) {
  QRandomGenerator random(seed);
  std::vector<Block> live;
  for (int round = 0; round < rounds; ++round) {
    if (!live.empty() && random.bounded(3) == 0) {
      const auto at = random.bounded(static_cast<quint32>(live.size()));
      if (!intact(live[at], live[at].size)) return false;
      sm::release(live[at].bytes);
      live[at] = live.back();
      live.pop_back();
    } else {
      live.push_back(allocated(512 + static_cast<int>(random.bounded(20000u)), static_cast<unsigned char>(round)));
      if (!live.back().bytes) return false;
    }
  }
  bool ok = true;
  for (const Block& b : live) {
    ok = ok && intact(b, b.size);
    sm::release(b.bytes);
  }
  return ok;
}

}  // namespace

TEST(SqliteMemory, BlocksKeepTheirSizeAlignmentAndBytesThroughGrowingAndShrinking) {
  // Around the slabs' bounds (a block and its header of 1 KiB and 16 KiB) and the heap's sizes.
  const int sizes[] = {1, 100, 1007, 1008, 1009, 1200, 1263, 1264, 4096, 16367, 16368, 16369, 70000};
  for (const int from : sizes) {
    for (const int to : sizes) {
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      Block b = allocated(from, static_cast<unsigned char>(from));
      ASSERT_NE(b.bytes, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.bytes) % 16, 0u);
      EXPECT_EQ(sm::sizeOf(b.bytes), from);
      b.bytes = static_cast<unsigned char*>(sm::reallocate(b.bytes, to));
      ASSERT_NE(b.bytes, nullptr);
      EXPECT_EQ(sm::sizeOf(b.bytes), to);
      EXPECT_TRUE(intact(b, std::min(from, to)));
      b.size = to;
      fillBlock(b);
      sm::release(b.bytes);
    }
  }
}

TEST(SqliteMemory, SlabsGoBackOnceTheirBlocksAreFreedInAnyOrder) {
  ASSERT_TRUE(kInstalled) << "installed before SQLite's first use";
  const std::size_t before = sm::mappedBytes();
  // Page-cache-sized blocks: 4 MiB of them take slabs; all freed, the slabs go.
  std::vector<Block> blocks;
  for (int i = 0; i < 3300; ++i) blocks.push_back(allocated(1264, static_cast<unsigned char>(i)));
  const std::size_t held = blocks.size() * (1264 + 16);  // with their headers
  EXPECT_GE(sm::mappedBytes(), held);
  // Every other block first: each slab is still partly used, none goes.
  for (std::size_t i = 0; i < blocks.size(); i += 2) sm::release(blocks[i].bytes);
  EXPECT_GE(sm::mappedBytes(), held);
  for (std::size_t i = 1; i < blocks.size(); i += 2) {
    EXPECT_TRUE(intact(blocks[i], blocks[i].size)) << i;
    sm::release(blocks[i].bytes);
  }
  EXPECT_LE(sm::mappedBytes(), before + kKeptAtMost);

  EXPECT_TRUE(churn(7, 20000));
  EXPECT_LE(sm::mappedBytes(), before + kKeptAtMost);
}

TEST(SqliteMemory, ThreadsAllocateAndFreeAtOnceWithoutSharingABlock) {
  const std::size_t before = sm::mappedBytes();
  std::vector<std::thread> threads;
  std::vector<char> ok(4, 0);
  for (int t = 0; t < 4; ++t) threads.emplace_back([t, &ok] { ok[t] = churn(100 + t, 20000); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(ok[t]) << t;
  EXPECT_LE(sm::mappedBytes(), before + kKeptAtMost);
}

TEST(SqliteMemory, AKeyedConnectionsPageCacheLivesInTheSlabsAndLeavesWithItsRelease) {
  ASSERT_TRUE(kInstalled);
  const QString path = testsupport::freshDir(QStringLiteral("sqlite-memory")) + QStringLiteral("/account.sqlite");
  auto queue = DatabaseQueue::open(path, [] { return QByteArray("0123456789abcdef0123456789abcdef01234567"); });
  ASSERT_TRUE(queue);
  constexpr int kRows = 3000;  // 1 KiB each: some 3 MiB of pages, within the write cache's size
  std::size_t filled = 0;
  ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, v BLOB)")));
    ASSERT_TRUE(db.beginTransaction());
    for (int i = 0; i < kRows; ++i)
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO filler (v) VALUES (?)"), {QByteArray(1024, 'x')}));
    ASSERT_TRUE(db.commit());
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT sum(length(v)) AS n FROM filler"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(QStringLiteral("n")), qint64(kRows) * 1024);
    filled = sm::mappedBytes();
  }));
  // SQLite is in use now: its allocator can no longer change.
  EXPECT_FALSE(sm::placeBlocksApart());

  const Connection::MemoryRelease release = queue->releaseMemory();
  EXPECT_GT(release.before.cache, 3 * 1024 * 1024);
  const std::size_t after = sm::mappedBytes();
  // What the cache held in the slabs went with it (the schema's and statements' blocks stay).
  EXPECT_GT(filled, after + 3 * 1024 * 1024) << filled << " -> " << after;
  queue->close();
}
