#pragma once
// The card of one post or album in a chat room's post list: a cover picture or file icon, the
// text on a dark band, the like count, the author bar, an album mark and a new-post marker. A
// plain object the list paints (no widget per row); the list hit-tests clicks on the card.
//
// The cover is fetched and decoded off the GUI thread through the feed's picture cache (the rows'
// picture budget) when the card is painted; a late one repaints the card only while the card
// still shows the same cover (`imageReuseKey`). The author photo comes from the avatar loader and
// lands only while the card still waits for it (`avatarReuseKey`). GUI thread only.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/posts/Post.h"
#include "core/rooms/Contact.h"

class QPainter;

class PostListItemCellView : public std::enable_shared_from_this<PostListItemCellView> {
 public:
  static constexpr int kNeedHeight = 170;
  static constexpr int kAuthorBarHeight = 28;
  static constexpr int kMaxTextLines = 5;
  static int needHeight() { return kNeedHeight; }
  static QString cellReuseIdentifier() { return QStringLiteral("PostListItemCellView"); }

  // Fills the card from the post (its text from `getMsg`).
  void setData(const posts::PostPtr& post);
  // The author; null does nothing.
  void setContact(const ContactPtr& contact);
  // Paints the card into the row's rectangle.
  void paint(QPainter* painter, const QRect& rowRect);
  // Called when a late cover or photo arrived for what the card still shows.
  std::function<void()> needsRepaint;

  const posts::PostPtr& post() const { return post_; }
  // The card frame inside a row, and the cover area inside it.
  QRect cardRect(const QRect& rowRect) const;
  QRect coverRect(const QRect& rowRect) const;

  // What the card shows (set by setData / setContact).
  bool albumMarkShown() const { return albumMarkShown_; }
  int authorBarHeight() const { return authorBarHeight_; }
  bool authorBarShown() const { return authorBarHeight_ > 0; }
  bool darkBandShown() const { return darkBandShown_; }
  bool playMarkShown() const { return playShown_; }
  // The file icon of a cover that is no picture (shown unscaled on the dark background).
  bool fileIconShown() const { return !fileIcon_.isNull(); }
  const QString& bottomText() const { return bottomText_; }
  const QString& likeCountText() const { return likeCountText_; }
  bool redDotShown() const { return redDotShown_; }
  int borderWidth() const { return borderWidth_; }
  const QColor& borderColor() const { return borderColor_; }
  const QString& sendName() const { return sendName_; }
  const QString& initial() const { return initial_; }
  const QImage& avatar() const { return avatar_; }
  bool initialShown() const { return avatar_.isNull(); }
  // The key of the cover picture the card waits for; empty when the cover is no picture.
  QString imageReuseKey;
  // The photo key of the author photo the card waits for.
  QString avatarReuseKey;
  // The cover picture currently held for painting (null until it arrived).
  QImage coverPicture() const;

 private:
  void loadAvatar(const QString& photoKey);
  void paintCover(QPainter* painter, const QRect& cover);
  void paintBand(QPainter* painter, const QRect& cover);
  void paintAuthorBar(QPainter* painter, const QRect& card);
  void paintLikes(QPainter* painter, const QRect& card);

  posts::PostPtr post_;
  posts::PostFilePtr pictureCover_;  // the image or video cover whose picture is shown
  QImage fileIcon_;
  QImage avatar_;
  QString bottomText_;
  QString likeCountText_ = QStringLiteral("0");
  QString sendName_;
  QString initial_ = QStringLiteral("U");
  QColor initialColor_;
  QColor borderColor_;
  int borderWidth_ = 1;
  int authorBarHeight_ = kAuthorBarHeight;
  bool albumMarkShown_ = false;
  bool darkBandShown_ = false;
  bool playShown_ = false;
  bool redDotShown_ = false;
};
using PostListItemCellViewPtr = std::shared_ptr<PostListItemCellView>;
