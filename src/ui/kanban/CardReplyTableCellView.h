#pragma once
// The painted row of one comment or one activity entry under a card's details: the author's round
// avatar (an initial on a coloured disc until the picture is had), a top line with the name and
// the time, and the text. Links of a comment are marked (only web and mail addresses open);
// the author of a comment may delete it from the context menu, anybody may copy. No widget: the
// card's content table keeps one cell per shown row, sizes rows with updateBubbleHeight() and
// hands the cell clicks by hit-testing. GUI thread only.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/CardItems.h"

class QMenu;
class QPainter;

class CardReplyTableCellViewDelegate {
 public:
  virtual ~CardReplyTableCellViewDelegate() = default;
  // Delete the comment with that id; none does nothing.
  virtual void deletePressed(std::optional<qint64> replyId) = 0;
};

class CardReplyTableCellView {
 public:
  static constexpr int kAvatarSize = 36;
  static constexpr int kTopFontSize = 15;
  static constexpr int kTextFontSize = 17;
  // The text column starts after the avatar: the row width minus this is the text width.
  static constexpr int kTextInset = 56;
  static constexpr int kTopPadding = 12;
  static constexpr int kTopLineHeight = 20;
  static constexpr int kTextTop = 36;
  static constexpr int kBottomPadding = 12;

  // Where a point of the row falls.
  enum class Hit { None, Row, Text, Link };

  CardReplyTableCellView();
  ~CardReplyTableCellView();
  CardReplyTableCellView(const CardReplyTableCellView&) = delete;
  CardReplyTableCellView& operator=(const CardReplyTableCellView&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("CardReplyTableCellView"); }
  static QFont topFont();
  static QFont textFont();

  // Cleared by the owner before it goes.
  CardReplyTableCellViewDelegate* delegate = nullptr;
  // Asks for a repaint of the row once a late avatar arrived.
  std::function<void()> needsDisplay;

  void setReplyData(const CardReplyPtr& reply);
  // `text` is the entry's displayPayload(), worked out off the GUI thread (it may read names
  // from the database).
  void setupLogData(const BoardActivityLogPtr& log, const QString& text);
  // Lays the text out for the row width; the row height follows.
  void updateBubbleHeight(double rowWidth);
  // Clears what the row shows before it is used for another item.
  void prepareForReuse();

  const CardReplyPtr& replyData() const { return replyData_; }
  const QString& reuseKey() const { return reuseKey_; }
  const QString& topText() const { return topText_; }
  const QString& text() const { return text_; }
  int contentViewH() const { return contentViewH_; }
  double rowHeight() const;
  bool avatarShown() const { return !avatar_.isNull(); }
  const QString& initial() const { return initial_; }

  // The marked links: each with its address and its range in the text.
  struct Link {
    QUrl url;
    int start = 0;
    int length = 0;
  };
  const std::vector<Link>& links() const { return links_; }
  void labelStyle();
  void clearLink();

  // The time part of the top line of a comment written at `time` (seconds), seen at `now`.
  static QString commentTimeText(double time, const QDateTime& now);

  void paint(QPainter& painter, const QRectF& rect) const;
  // What the point (row coordinates) falls on; the link under it when asked.
  Hit hitTest(const QPointF& point, QUrl* link = nullptr) const;
  // The text position under the point (row coordinates), -1 outside the text.
  int textPositionAt(const QPointF& point) const;
  // The selected part of the text (empty when none).
  QString selectedText() const;
  void setSelection(int start, int end);
  void clearSelection() { setSelection(0, 0); }

  // The context menu for a press at the point (row coordinates); null when there is none.
  std::unique_ptr<QMenu> createMenuItems(const QPointF& point);
  // Puts the text on the clipboard as plain text; nothing for an empty text.
  static void copyMessage(const QString& text);
  void deletePressed();

 private:
  void showAuthor(bool isSelf, const ContactPtr& contact);
  void getSelfAvatar();
  void getUserAvatar(const ContactPtr& contact);
  void applyAvatar(const QString& key, const QImage& image);
  QRectF textRect() const;

  CardReplyPtr replyData_;
  QString reuseKey_;
  QString topText_;
  QString text_;
  QImage avatar_;
  QString initial_;
  QString avatarColorKey_;
  std::vector<Link> links_;
  double width_ = 0;
  int contentViewH_ = 0;
  int selStart_ = 0;
  int selEnd_ = 0;
  std::unique_ptr<QTextLayout> layout_;
  std::shared_ptr<int> alive_;
};
