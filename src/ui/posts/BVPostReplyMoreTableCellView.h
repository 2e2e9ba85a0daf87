#pragma once
// The two small painted rows of the comment list: the row that loads more comments or more
// sub-replies, and the placeholder of a post without comments. Plain objects painted and
// hit-tested by the list. GUI thread only.
#include <QRect>
#include <QString>
#include <memory>

class QPainter;
class BVPostReplyMoreTableCellView;

// What a view-more row reports.
class BVPostReplyMoreTableCellViewCellDelegate {
 public:
  virtual ~BVPostReplyMoreTableCellViewCellDelegate() = default;
  virtual void postReplyMoreCell_tapFullButton(BVPostReplyMoreTableCellView& cell) { (void)cell; }
};

class BVPostReplyMoreTableCellView {
 public:
  static constexpr int kHeight = 36;
  static constexpr int kCommentLeading = 24;  // "View more comments" under the comments
  static constexpr int kSubLeading = 88;      // "View more replies" under the sub-replies' text

  static QString cellReuseIdentifier() { return QStringLiteral("BVPostReplyMoreTableCellView"); }

  BVPostReplyMoreTableCellViewCellDelegate* delegate = nullptr;
  // Which set shows: the replies label with its arrow, or the comments label.
  void setIsSub(bool isSub) { isSub_ = isSub; }
  bool isSub() const { return isSub_; }
  bool arrowShown() const { return isSub_; }
  QString shownText() const;

  int heightForWidth(int width) const;
  void paint(QPainter* painter, const QRect& rowRect) const;
  // The button's area (label and arrow) in row coordinates.
  QRect buttonRect(const QRect& rowRect) const;
  void onMoreButton();

 private:
  bool isSub_ = false;
};

class BVPostReplySpaceCellView {
 public:
  static constexpr int kHeight = 160;
  static constexpr int kImageSide = 96;

  static QString cellReuseIdentifier() { return QStringLiteral("BVPostReplySpaceCellView"); }

  // Hidden when the user may not comment.
  bool bottomLabelHidden = false;
  QString bottomText() const;

  int heightForWidth(int width) const;
  void paint(QPainter* painter, const QRect& rowRect) const;
};

using BVPostReplyMoreTableCellViewPtr = std::shared_ptr<BVPostReplyMoreTableCellView>;
