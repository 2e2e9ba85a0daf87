#pragma once
// The painted row of one comment or sub-reply of the single post window: avatar, name and age,
// the text in a bubble with its links marked, and an optional "Reply" link. The cell knows
// nothing of posts: it is given plain values, measures itself once per fill and width, and the
// list paints it and hit-tests clicks, drags and right clicks through it (no widget per row).
// Actions go to its delegate. GUI thread only.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTextDocument;
class BVPostReplyTableCellView;

// What a comment row reports; both operations default to nothing.
class BVPostReplyTableCellViewDelegate {
 public:
  virtual ~BVPostReplyTableCellViewDelegate() = default;
  virtual void replyCell_tapReply(BVPostReplyTableCellView& cell) { (void)cell; }
  virtual void replyCell_deleteReply(BVPostReplyTableCellView& cell) { (void)cell; }
};

class BVPostReplyTableCellView : public std::enable_shared_from_this<BVPostReplyTableCellView> {
 public:
  static constexpr int kCommentLeading = 24;   // the avatar's leading edge for a comment
  static constexpr int kSubReplyLeading = 56;  // and for a sub-reply
  static constexpr int kAvatarSize = 24;
  static constexpr int kAvatarGap = 8;
  static constexpr int kBubblePadding = 8;  // around the text inside the bubble
  static constexpr int kTrailing = 24;
  static constexpr int kTextInset = 96;  // row width less the text's wrapping width
  static constexpr int kMinTextHeight = 17;
  static constexpr int kTop = 8;
  static constexpr int kNameHeight = 20;
  static constexpr int kNameGap = 4;
  static constexpr int kReplyHeight = 22;
  static constexpr int kBottom = 8;
  static constexpr int kFontSize = 15;

  enum class Hit { None, Text, Link, Reply, Other };

  static QString cellReuseIdentifier() { return QStringLiteral("BVPostReplyTableCellView"); }

  // The host; cleared by the host before it goes.
  BVPostReplyTableCellViewDelegate* delegate = nullptr;
  // The creator name the cell shows now; a late picture for another is dropped.
  QString reuseKey;
  // Whether the delete item is offered; set before setupName.
  bool canDelete = false;
  // Repaints the row (set by the list).
  std::function<void()> repaint;

  void setupName(const QString& name, const QString& content, const QDateTime& time, const QString& photoKey,
                 const QString& creatorName, int currentWidth, bool canReplyComment);
  void setReplying(bool replying);
  void setIsSubReply(bool isSubReply);
  // Measures the bubble for the row width (the layout follows).
  void updateBubbleHeight(int width);
  // The size of a text in the font at a wrapping width: integral, at least 17 high.
  static QSize sizeOfString(const QString& text, int fontPixelSize, int maxWidth);

  // The row's height at a width; measured again when the width changes.
  int heightForWidth(int width);
  void paint(QPainter* painter, const QRect& rowRect);
  // What a point of the row falls on, with the link where there is one.
  Hit hitTest(const QRect& rowRect, const QPoint& point, QUrl* link = nullptr);
  // The text position under a point (clamped into the text), for selecting by dragging.
  int textPositionAt(const QRect& rowRect, const QPoint& point);
  void setSelection(int anchor, int position);
  void clearSelection() { setSelection(0, 0); }
  // The selected part of the text (empty without a selection).
  QString selectedText() const;

  void onReplyButton();
  void deletePressed();
  // Puts the text on the clipboard as plain text; nothing for an empty text.
  static void copyMessage(const QString& text);
  // The items of a right click: on the text, delete (when allowed) and copy; elsewhere delete
  // only. Each item is its title key and what it does.
  struct MenuItem {
    QString titleKey;
    std::function<void()> action;
  };
  QList<MenuItem> menuItems(bool onText);
  void prepareForReuse();

  // What the cell shows, for the host and tests.
  QString topText() const { return name_; }
  QString bottomText() const { return age_; }
  QString text() const { return text_; }
  QString initials() const { return initials_; }
  bool replyLinkShown() const { return canReply_; }
  bool isReplying() const { return replying_; }
  bool isSubReply() const { return subReply_; }
  int avatarLeading() const { return subReply_ ? kSubReplyLeading : kCommentLeading; }
  int contentViewH() const { return contentViewH_; }
  int textWidth() const { return textWidth_; }
  const QImage& avatar() const { return avatar_; }
  // The links of the text as marked (start, length, address).
  struct Link {
    int start = 0;
    int length = 0;
    QUrl url;
  };
  const QList<Link>& links() const { return links_; }
  // The layout's parts in row coordinates.
  QRect avatarRect(const QRect& rowRect) const;
  QRect bubbleRect(const QRect& rowRect) const;
  QRect textRect(const QRect& rowRect) const;
  QRect replyRect(const QRect& rowRect) const;

  ~BVPostReplyTableCellView();

 private:
  void labelStyle();
  void clearLink();
  void loadAvatar(const QString& photoKey);
  void rebuildDocument();

  QString name_;
  QString age_;
  QString text_;
  QString initials_;
  QColor initialsColor_;
  bool canReply_ = true;
  bool replying_ = false;
  bool subReply_ = false;
  int width_ = -1;
  int textWidth_ = 0;
  int bubbleTextWidth_ = 0;
  int contentViewH_ = kMinTextHeight + 2 * kBubblePadding;
  int selectionStart_ = 0;
  int selectionEnd_ = 0;
  QImage avatar_;
  QList<Link> links_;
  std::unique_ptr<QTextDocument> document_;
};

using BVPostReplyTableCellViewPtr = std::shared_ptr<BVPostReplyTableCellView>;
