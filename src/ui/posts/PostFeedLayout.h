#pragma once
// The rules a post card is laid out by, kept apart from the painting so they can be checked
// alone: the photo grid's tiles, the cut of a long text before its "...More", the count and date
// texts and the audience mark. GUI thread or any: plain values only.
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "ui/posts/BVPostPhotoCollectionView.h"

namespace postfeed {

// Heights of the card's parts, in points.
constexpr int kTextCutHeight = 119;  // a text this high or higher is cut
constexpr int kGridHeight = BVPostPhotoCollectionView::kGridHeight;
constexpr int kFileRowHeight = 116;
constexpr int kTileSpacing = BVPostPhotoCollectionView::kSpacing;

struct PhotoTile {
  QRect rect;          // inside the grid, whose top edge is y 0
  int photoIndex = 0;  // which photo the tile shows and opens
  int moreCount = 0;   // photos beyond the five shown, carried by the last tile; 0 for none
};

// The tiles for n photos and videos in a grid of the width: one or two rows (the grid's rules
// are BVPostPhotoCollectionView's).
QList<PhotoTile> photoTiles(int n, int width);

// How many UTF-16 units of the text stay before the "...More" suffix: the longest prefix that
// `fits` (grown from length 1, stopping at the first that does not fit, at most length - 1),
// less the suffix's length, never below 0, and never ending inside a character.
// `guess` is where the search starts (a close one takes a few tries of `fits`; any gives the same
// answer); -1 starts at the whole text.
int keptLengthBeforeMore(const QString& text, int suffixLength, const std::function<bool(int length)>& fits,
                         int guess = -1);

// The longest length in [1, length] that `fits`, or 0, for a `fits` that holds up to some length and
// fails after it: tried from `guess` outward in growing steps, then halved.
int longestFitting(int length, int guess, const std::function<bool(int length)>& fits);

// Where text of the font, wrapped at word boundaries to the width, stops being under maxHeight:
// the end of the last whole line that is, from one layout of the whole text. A starting guess for
// keptLengthBeforeMore.
int cutGuess(const QString& text, const QFont& font, int width, int maxHeight);

// The count and the word in its plural form: "0 Likes", "1 Like", "2 Comments" in English.
QString likeCountText(qint64 count, const QString& language);
QString commentCountText(qint64 count, const QString& language);

// "Published at <date>", date first for Japanese, or the age alone ("5 minutes ago") while the
// post is under four weeks old; the time is of whole seconds.
QString dateLine(std::optional<qint64> createTimeMs, const QString& language);

// The audience mark of a room id and where the date starts: the feeds "0", "1", "2" have an
// icon and the date at 88; a room's post none and the date at 69.
struct Audience {
  QString iconName;  // empty for none
  int dateLeading = 69;
};
Audience audienceOf(const QString& roomID);

}  // namespace postfeed
