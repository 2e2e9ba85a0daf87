#pragma once
// The painted card of one post in the feed: header (avatar, name, audience mark, date), the text
// with its links and a cut ending in "...More", up to five photo and video tiles, a row of file
// chips, the like and comment counts and the like / comment bar. One card object per post holds
// what it shows and its layout, measured once per width; the list paints it and hit-tests clicks
// on it, no widget per row. Likes go through the feed model when the card has one; every other
// action goes to its delegate. GUI thread only.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/PostFile.h"
#include "core/posts/SocialPostModel.h"
#include "ui/posts/BVPostPhotoCollectionView.h"

class QPainter;
class QTextDocument;
class SocialPostTableCellView;

// What a card reports; each operation has a default that does nothing, so a host answers only
// what it handles.
class SocialPostTableCellDelegate {
 public:
  virtual ~SocialPostTableCellDelegate() = default;
  virtual void reviewComment(SocialPostTableCellView& cell) { (void)cell; }
  virtual void reviewLike(SocialPostTableCellView& cell) { (void)cell; }
  virtual void likeByCellView(SocialPostTableCellView& cell) { (void)cell; }
  virtual void likeByCellView(SocialPostTableCellView& cell, bool isLiked) { (void)cell, (void)isLiked; }
  virtual void commentByCellView(SocialPostTableCellView& cell) { (void)cell; }
  virtual void reviewPersonalAllPost(SocialPostTableCellView& cell) { (void)cell; }
  virtual void tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>& photos, int index,
                                             SocialPostTableCellView& cell) {
    (void)photos, (void)index, (void)cell;
  }
  virtual void updateCellLayoutByCell(SocialPostTableCellView& cell) { (void)cell; }
  virtual void tableCell_openFilesFromFile(const posts::PostFilePtr& file, SocialPostTableCellView& cell) {
    (void)file, (void)cell;
  }
  virtual void tableCell_TapMoreFileListbyCell(SocialPostTableCellView& cell) { (void)cell; }
};

class SocialPostTableCellView : public std::enable_shared_from_this<SocialPostTableCellView>,
                                public PostPhotoCollectionDelegate {
 public:
  static constexpr int kSideInset = 16;  // the card inside the row
  static constexpr int kRowGap = 8;      // above and below the card
  static constexpr int kHeaderHeight = 72;
  static constexpr int kCountsHeight = 32;
  static constexpr int kBarHeight = 44;
  static constexpr int kFileChipWidth = 160;

  enum class Hit { None, Avatar, Text, Link, LikeCount, CommentCount, Like, Comment, Photo, File, FileMore };

  static QString cellReuseIdentifier() { return QStringLiteral("SocialPostTableCellView"); }

  // The host: actions that are not likes; held weakly by the host's lifetime (the host clears it).
  SocialPostTableCellDelegate* cellDelegate = nullptr;
  // When set, likes are sent through it.
  QPointer<SocialPostModel> postModel;
  bool bShowAllPostContent = false;
  // Card flush with the row, or inset 16 on both sides (the feed's).
  bool removeBgViewPadding = false;

  // Fills the card from a row dictionary of the feed model; the layout is measured again.
  void setData(const QVariantMap& data);

  // The row's height at the list's width (measured once per width).
  int heightForWidth(int width);
  void paint(QPainter* painter, const QRect& rowRect);
  // What a point of the row falls on; the photo or file index, or the link, where there is one.
  Hit hitTest(const QRect& rowRect, const QPoint& point, int* index = nullptr, QUrl* link = nullptr);
  // Runs the action of a click on the hit (links are the host's, under the link rule).
  void click(Hit hit, int index);

  void likeAction();
  void moreTextAction();

  // What the card shows, for the host and tests.
  bool bIsLiked = false;
  qint64 strNoteID = 0;
  qint64 userID = 0;
  QString avatarReuseKey;
  const QList<posts::PostFilePtr>& photoFilesArray() const { return grid_.photoFilesArray; }
  const QList<posts::PostFilePtr>& otherFilesArray() const { return otherFiles_; }
  QString shownText(int width);  // the text as painted: whole, or cut with "...More"
  bool isCut(int width);
  int textAreaHeight(int width);
  // Whether the card is laid out at the width; if not, a guess of its height there from its last
  // layout, without measuring its text (for rows out of view after a width change).
  bool laidOutFor(int width) const { return layout_.width == width; }
  int estimatedHeight(int width) const;
  int gridHeight() const { return grid_.photoFilesArray.isEmpty() ? 0 : BVPostPhotoCollectionView::kGridHeight; }
  // The photo grid: its tiles, "+n" and which photo a tile opens.
  const BVPostPhotoCollectionView& photoGrid() const { return grid_; }

  // The grid's reports: a clicked photo goes to the delegate; a new size repaints the row.
  void openPhotosFromArrayIndex(int index) override;
  void photoCollectionViewSizeChanged() override;
  int fileRowHeight() const { return otherFiles_.isEmpty() ? 0 : 116; }
  QString likeCountText() const;
  QString commentCountText() const;
  QString dateText() const;
  QString audienceIcon() const;
  int dateLeading() const;
  QString authorName() const { return displayName_; }
  const QImage& avatar() const { return avatar_; }
  // Whether the picture of a photo tile is held in the feed's picture cache.
  bool hasPhoto(int index) const;
  // The bar button under the pointer (Like or Comment), painted with the hover fill.
  Hit hovered = Hit::None;
  // Repaints the card's row when a picture came (set by the list).
  std::function<void()> repaint;
  // The picture of a shown tile (index, tile size) while painting: the held one, or a null image
  // (the placeholder) while it is fetched. Cards keep no pictures, so memory stays in the budget.
  std::function<QImage(int index, const QSize& size)> photoFor;

  QRect cardRect(const QRect& rowRect) const;

 private:
  struct Layout {
    int width = -1;
    int textWidth = 0;
    int fullTextHeight = 0;
    bool cut = false;
    QString cutText;  // kept part; the suffix is painted after it
    int textArea = 1;
    int height = 0;
    quint64 generation = 0;  // names this layout in the shared cache of painted texts
  };
  const Layout& layoutFor(int width);
  void loadAvatar();
  // What the text area paints, from a small cache shared by the cards (the rows on screen).
  QTextDocument* shownDocument();
  QRect textRect(const QRect& card) const;
  QRect gridRect(const QRect& card) const;
  QRect fileRowRect(const QRect& card) const;
  QRect countsRect(const QRect& card) const;
  QRect barRect(const QRect& card) const;

  QString text_;
  QString displayName_;
  QString creatorName_;
  QString photoKey_;
  QString roomID_;
  std::optional<qint64> createTime_;
  qint64 likeCount_ = 0;
  qint64 replyCount_ = 0;
  BVPostPhotoCollectionView grid_;
  QList<posts::PostFilePtr> otherFiles_;
  QImage avatar_;
  Layout layout_;
};

// The whole text of a card with its links marked, laid out at the width.
std::unique_ptr<QTextDocument> postCardTextDocument(const QString& text, int width);
// The kept part of a cut text followed by "...More", laid out at the width.
std::unique_ptr<QTextDocument> postCardCutDocument(const QString& kept, int width);

using SocialPostTableCellViewPtr = std::shared_ptr<SocialPostTableCellView>;
