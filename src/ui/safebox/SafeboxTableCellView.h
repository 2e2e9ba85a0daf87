#pragma once
// The painted row of the safe-box list: a rounded card with the item (a text with its links, a
// photo or video thumbnail with the play mark and duration, a file with its icon, name and size),
// the "Saved at" line and the more button; in selection mode a check box left of the card. Texts
// are cut at 200 and get an expand button. The cell keeps the item it was last given and the
// picture the list hands it; every action goes to its owner through the delegate and the two
// callbacks. An item whose payload cannot be decrypted shows a notice, never its text.
// GUI thread only.
#include <QImage>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/safebox/SafeBoxMessage.h"

class QPainter;
class QTextDocument;

class SafeboxTableCellViewDelegate {
 public:
  virtual ~SafeboxTableCellViewDelegate() = default;
  virtual void onSafeboxItemSelected(const SafeBoxMessagePtr& item) = 0;
  virtual void onSafeboxItemUnSelected(const SafeBoxMessagePtr& item) = 0;
  // Optional: the expand button of a long text.
  virtual void onSafeboxItemExpand(const SafeBoxMessagePtr& item) { (void)item; }
};

class SafeboxTableCellView {
 public:
  static constexpr int kTextFontSize = 15;
  static constexpr int kTextHeightCap = 200;
  static constexpr int kTextRowExtra = 84;
  static constexpr int kMediaRowHeight = 252;
  static constexpr int kOtherRowHeight = 158;
  static constexpr int kPhotoHeight = 210;
  static constexpr int kFileViewHeight = 60;
  static constexpr int kLeading = 16;
  static constexpr int kSelectingLeading = 56;
  static constexpr int kTrailing = 16;
  // The text is this much narrower than the list (the card's margins and padding).
  static constexpr int kTextWidthInset = 64;
  static constexpr int kCardRadius = 8;

  // What a point of the row falls on.
  enum class Hit { None, More, Message, Select, Expand, Link };

  static QString reuseIdentifier() { return QStringLiteral("SafeboxTableCellView"); }

  // min(textViewActualNeedHeight, 200) + 84.
  static int cellRequiredHeightWithTextView(const QString& text, int width);
  // The laid-out height of the text in the 15-pixel system font, wrapped at the width; cached
  // by text and width.
  static int textViewActualNeedHeight(const QString& text, int width);
  // The row's height for the item in a list `listWidth` wide (text: at the text's width).
  static int rowHeight(const SafeBoxMessage& item, int listWidth, bool selectingMode);
  // The text a text row shows: the message text, or the notice for an item that cannot be
  // decrypted.
  static QString shownText(const SafeBoxMessage& item);
  // The addresses of the text that are links: http, https (also "www." addresses) and mailto
  // (also bare mail addresses). Other schemes are plain text.
  struct Link {
    int start = 0;
    int length = 0;
    QUrl url;
  };
  static QList<Link> findLinks(const QString& text);

  // --- Binding (the owner, for every row) ---
  void setMessage(const SafeBoxMessagePtr& message);
  const SafeBoxMessagePtr& message() const { return message_; }
  // The thumbnail of a photo or video (null: the placeholder).
  void setThumbnail(const QImage& image) { thumbnail_ = image; }
  const QImage& thumbnail() const { return thumbnail_; }
  void setSelectingMode(bool selectingMode, bool isSelected);
  bool selectingMode() const { return selectingMode_; }
  bool isSelected() const { return isSelected_; }
  void setHovered(bool hovered) { hovered_ = hovered; }

  SafeboxTableCellViewDelegate* delegate = nullptr;
  std::function<void()> moreButtonCallback;
  std::function<void(const QVariant& detail)> messageButtonCallback;

  // --- Actions ---
  void onMoreButton();
  void onMessageButton();
  void onSelectButton();
  void onExpandButton();

  // --- What the row shows, for painting, hit-testing and tests ---
  void paint(QPainter* painter, const QRect& rowRect) const;
  Hit hitTest(const QRect& rowRect, const QPoint& point, QUrl* link = nullptr) const;
  // The expand button shows (a text taller than 200 at the row's text width).
  bool expandShown(int listWidth) const;
  // The shown text's colour: black without links, "DE000000" with links or without text.
  QColor textColor() const;
  // The laid-out text with its link formats, at the width (cached).
  const QTextDocument* textDocument(int width) const;
  QString savedAtLine() const;
  QString durationText() const;
  QString fileSizeLine() const;

  QRect cardRect(const QRect& rowRect) const;
  QRect moreButtonRect(const QRect& rowRect) const;
  QRect selectButtonRect(const QRect& rowRect) const;
  QRect contentRect(const QRect& rowRect) const;
  QRect expandButtonRect(const QRect& rowRect) const;
  QRect photoRect(const QRect& rowRect) const;
  int textWidth(int listWidth) const;

 private:
  void paintText(QPainter* painter, const QRect& content) const;
  void paintPhoto(QPainter* painter, const QRect& photo, bool video) const;
  void paintFile(QPainter* painter, const QRect& content) const;
  bool isTextRow() const;

  SafeBoxMessagePtr message_;
  QImage thumbnail_;
  bool selectingMode_ = false;
  bool isSelected_ = false;
  bool hovered_ = false;
};
