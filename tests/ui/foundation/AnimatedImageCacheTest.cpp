// The shared decoded-picture cache: hits and misses, replacing and removing, no limit, and
// writers on several threads at once.
#include "ui/foundation/AnimatedImageCache.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/DispatchQueue.h"

using foundation::AnimatedImage;
using foundation::AnimatedImageCache;

namespace {

QImage solid(const QColor& color) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST(AnimatedImageCacheTest, HitsMissesReplaceAndRemove) {
  AnimatedImageCache cache;
  EXPECT_EQ(cache.objectForKey(QStringLiteral("smile")), nullptr);

  const auto red = AnimatedImage::fromImage(solid(Qt::red));
  const auto blue = AnimatedImage::fromImage(solid(Qt::blue));
  cache.setObject(red, QStringLiteral("smile"));
  EXPECT_EQ(cache.objectForKey(QStringLiteral("smile")), red);
  EXPECT_EQ(cache.objectForKey(QStringLiteral("Smile")), nullptr);  // keys are exact

  cache.setObject(blue, QStringLiteral("smile"));
  EXPECT_EQ(cache.objectForKey(QStringLiteral("smile")), blue);
  EXPECT_EQ(cache.count(), 1);

  // A null entry is never stored and does not push out the one there.
  cache.setObject(nullptr, QStringLiteral("smile"));
  EXPECT_EQ(cache.objectForKey(QStringLiteral("smile")), blue);

  // An empty picture is a real entry (a name found nowhere is cached as one).
  const auto empty = AnimatedImage::fromImage(QImage());
  ASSERT_TRUE(empty->isEmpty());
  cache.setObject(empty, QStringLiteral("nowhere"));
  EXPECT_EQ(cache.objectForKey(QStringLiteral("nowhere")), empty);

  cache.removeObjectForKey(QStringLiteral("smile"));
  EXPECT_EQ(cache.objectForKey(QStringLiteral("smile")), nullptr);
  EXPECT_EQ(cache.count(), 1);
  cache.removeAllObjects();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.objectForKey(QStringLiteral("nowhere")), nullptr);
}

TEST(AnimatedImageCacheTest, SetsNoLimit) {
  AnimatedImageCache cache;
  const auto image = AnimatedImage::fromImage(solid(Qt::green));
  for (int i = 0; i < 3000; ++i) cache.setObject(image, QStringLiteral("emoji_%1").arg(i));
  EXPECT_EQ(cache.count(), 3000);
  EXPECT_EQ(cache.objectForKey(QStringLiteral("emoji_0")), image);  // the oldest is still there
  EXPECT_EQ(cache.objectForKey(QStringLiteral("emoji_2999")), image);
}

TEST(AnimatedImageCacheTest, WritersOnSeveralThreads) {
  AnimatedImageCache cache;
  const auto image = AnimatedImage::fromImage(solid(Qt::yellow));
  std::atomic<int> finished{0};
  constexpr int kTasks = 8;
  constexpr int kPerTask = 250;
  std::vector<platform::DispatchQueue::Ptr> queues;
  for (int t = 0; t < kTasks; ++t) {
    queues.push_back(platform::DispatchQueue::create(QStringLiteral("test.cache.%1").arg(t)));
    queues.back()->async([&cache, &finished, image, t] {
      for (int i = 0; i < kPerTask; ++i) {
        const QString key = QStringLiteral("%1-%2").arg(t).arg(i);
        cache.setObject(image, key);
        if (cache.objectForKey(key) != image) return;  // leaves `finished` short: the test fails
      }
      ++finished;
    });
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished.load() == kTasks; }));
  EXPECT_EQ(cache.count(), kTasks * kPerTask);
}

}  // namespace
