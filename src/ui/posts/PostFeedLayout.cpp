#include "ui/posts/PostFeedLayout.h"

#include <QTextBoundaryFinder>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVPostPhotoCollectionView.h"
#include "ui/posts/PostFeedTexts.h"

namespace postfeed {

QList<PhotoTile> photoTiles(int n, int width) {
  QList<PhotoTile> tiles;
  for (const BVPostPhotoCollectionView::Tile& tile : BVPostPhotoCollectionView::tilesFor(n, width))
    tiles.append({tile.rect, tile.photoIndex, tile.moreCount});
  return tiles;
}

int keptLengthBeforeMore(const QString& text, int suffixLength, const std::function<bool(int length)>& fits) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return 0;
  int fitting = 0;
  if (fits(length)) {
    fitting = length;
  } else {
    // Fitting grows with the prefix: the last prefix that fits, found by halving.
    int low = 0, high = length - 1;
    while (low < high) {
      const int mid = (low + high + 1) / 2;
      if (fits(mid)) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    fitting = low;
  }
  int kept = std::max(0, fitting - std::max(0, suffixLength));
  if (kept == 0) return 0;
  // Back to a character boundary, so a surrogate pair or an emoji sequence is never split.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(kept);
  if (!finder.isAtBoundary()) kept = std::max<qsizetype>(0, finder.toPreviousBoundary());
  return kept;
}

namespace {

QString countText(qint64 count, const char* wordKey, const QString& language) {
  // Scripts written without spaces take the word straight after the count; the others with one.
  const bool unspaced = language.startsWith(QLatin1String("zh")) || language == QLatin1String("ja");
  return foundation::shownFormat(unspaced ? "%d%@" : "%d %@", static_cast<int>(count),
                                 foundation::localizedPlural(QLatin1String(wordKey), count));
}

}  // namespace

QString likeCountText(qint64 count, const QString& language) {
  return countText(count, texts::kLikesKey, language);
}

QString commentCountText(qint64 count, const QString& language) {
  return countText(count, texts::kCommentsKey, language);
}

QString dateLine(std::optional<qint64> createTimeMs, const QString& language) {
  std::optional<double> seconds;
  if (createTimeMs) seconds = static_cast<double>(*createTimeMs / 1000);
  const QString time = StyleUtil::getPostTimeStringByDate(seconds);
  // An age ("Just now", "5 minutes ago") reads on its own; only a date follows "Published at".
  if (StyleUtil::postTimeIsAge(seconds)) return time;
  const QString published = foundation::localized(QLatin1String(texts::kPublishedAtKey));
  return language == QLatin1String("ja") ? foundation::shownFormat("%@ %@", time, published)
                                         : foundation::shownFormat("%@ %@", published, time);
}

Audience audienceOf(const QString& roomID) {
  bool ok = false;
  const qint64 value = roomID.toLongLong(&ok);
  if (ok && value >= 0 && value <= 2 && !roomID.contains(QLatin1Char('-'))) {
    static const char* const names[] = {"icon_sign_public", "icon_sign_specificfriends", "icon_sign_private"};
    return {QLatin1String(names[value]), 88};
  }
  return {QString(), 69};
}

}  // namespace postfeed
