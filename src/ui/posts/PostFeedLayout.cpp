/*
 * Turns post data into the tiles, cut positions and texts a post card shows, keeping no state
 * between calls. For a long text, cutGuess estimates the cut from one layout, and
 * keptLengthBeforeMore hands that guess to longestFitting, which corrects it with the caller's own
 * `fits` test. The suffix is then taken off and the cut moved back to a character boundary. The
 * count, date and audience functions are independent of this path.
 */
#include "ui/posts/PostFeedLayout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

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

// With length 100, guess 40 and a true answer of 47, it tries 40, 41, 43 and 47, fails at 55, then
// halves between 47 and 55 and returns 47. `fits` is called only with lengths from 1 to `length`,
// never with 0.
int longestFitting(int length, int guess, const std::function<bool(int length)>& fits) {
  if (length <= 0) return 0;
  // low fits (0 stands for nothing), high does not (length + 1 stands for past the end).
  int low = 0, high = length + 1;
  const int start = std::clamp(guess, 1, length);
  if (fits(start)) {
    low = start;
    // If the steps run past the end without a failure, high stays at length + 1 and the halving
    // below still tests the rest, the full length included.
    for (int step = 1; low + step <= length; step *= 2) {
      if (!fits(low + step)) {
        high = low + step;
        break;
      }
      low += step;
    }
  } else {
    high = start;
    // From a failed 10 it tries 9, 7 and 3, then stops as the next step would go below 1. low is
    // still 0, so the halving covers 1 and 2.
    for (int step = 1; high - step >= 1; step *= 2) {
      if (fits(high - step)) {
        low = high - step;
        break;
      }
      high -= step;
    }
  }
  while (high - low > 1) {
    const int mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  return low;
}

int cutGuess(const QString& text, const QFont& font, int width, int maxHeight) {
  QString shown = text;
  // QTextLayout does not break lines at a newline character but does at a line separator. The swap
  // is one unit for one, so positions in `shown` are valid in `text`.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  const qreal leading = QFontMetricsF(font).leading();
  // Starts one leading below zero so that the first line adds only its own height and leading
  // counts between lines only.
  qreal height = -leading;
  int end = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height += leading + line.height();
    // Rounded up before comparing: with a limit of 119, a height of 118.2 becomes 119 and the line
    // is left out. If even the first line is too high the result is 0, which longestFitting raises
    // to 1.
    if (std::ceil(height) >= maxHeight) break;
    end = line.textStart() + line.textLength();
  }
  layout.endLayout();
  return end;
}

int keptLengthBeforeMore(const QString& text, int suffixLength, const std::function<bool(int length)>& fits,
                         int guess) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return 0;
  const int fitting = longestFitting(length, guess < 0 ? length : guess, fits);
  // With 120 units fitting and a suffix of 7, 113 are kept. A suffix longer than what fits leaves
  // 0 rather than a negative length.
  int kept = std::max(0, fitting - std::max(0, suffixLength));
  if (kept == 0) return 0;
  // Back to a character boundary, so a surrogate pair or an emoji sequence is never split.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(kept);
  // toPreviousBoundary gives -1 when there is none, hence the floor at 0. A cut after the first
  // half of a leading two-unit emoji goes back to 0.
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
  // Whole-number division drops the milliseconds: 5999 becomes 5 seconds. The same value goes to
  // both StyleUtil calls, so the text and the age test are about the same moment.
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
  // The number parser accepts a sign, so "-0" would read as 0 without the hyphen test. "7-20"
  // already fails to parse, and the range test keeps the index inside the three names.
  if (ok && value >= 0 && value <= 2 && !roomID.contains(QLatin1Char('-'))) {
    static const char* const names[] = {"icon_sign_public", "icon_sign_specificfriends", "icon_sign_private"};
    return {QLatin1String(names[value]), 88};
  }
  return {QString(), 69};
}

}  // namespace postfeed
