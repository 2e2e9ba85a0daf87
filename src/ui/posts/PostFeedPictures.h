#pragma once
// The feed cards' photo and video tiles: bytes through the signed-in account's post servicer,
// decoded and scaled to the tile off the GUI thread, and kept in a bounded cache (the program's
// picture budget for rows: 24 MiB of decoded pixels), so rows scrolled back show their pictures
// without reading them again and memory does not grow with the rows scrolled past. GUI thread.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>

#include "core/posts/PostFile.h"

namespace postfeed {

class FeedPictures {
 public:
  static constexpr qint64 kBudgetBytes = 24LL * 1024 * 1024;
  using Done = std::function<void(const QImage& image)>;

  static FeedPictures& shared();

  // The tile's picture when held; else a null image, and the picture is fetched and decoded off
  // the GUI thread and handed to `done` on the GUI thread (null when none could be had). One fetch
  // per picture runs at a time; later askers are answered with it. A picture that could not be had
  // is not asked for again until `clear`.
  QImage picture(const posts::PostFilePtr& file, const QSize& tileSize, Done done);
  bool holds(const posts::PostFile& file) const { return cache_.contains(keyOf(file)); }
  qint64 heldBytes() const { return cache_.totalCost() * 1024LL; }
  // Pictures that could not be had are asked for again (each opening of the feed).
  void forgetFailures() { failed_.clear(); }
  void clear() {
    cache_.clear();
    failed_.clear();
  }

  // The key a file's picture is held under: its object (a video's thumbnail) and creator.
  static QString keyOf(const posts::PostFile& file);

 private:
  FeedPictures();
  QCache<QString, QImage> cache_;  // costs in kilobytes
  QHash<QString, QList<Done>> waiting_;
  QSet<QString> failed_;
};

}  // namespace postfeed
