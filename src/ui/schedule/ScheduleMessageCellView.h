#pragma once
// The painted row of one scheduled message in a room's list: a white card with the content (text,
// photo or video thumbnail, sticker or GIF, file name with its icon, or a voice note's length),
// the send time beside a clock and, for a repetition, the rule beside a repeat mark; a "more"
// button while the pointer is over the row. The cell keeps no record: the list binds one before
// each paint and hands it the row's picture. GUI thread only.
#include <QImage>
#include <QRect>
#include <QString>

#include "core/schedule/BVMeDetailMessageUIModel.h"

class QPainter;

class ScheduleMessageCellView {
 public:
  // Heights of the rows whose content has a fixed size.
  static constexpr int kMediaRowHeight = 220;
  static constexpr int kFileRowHeight = 146;
  static constexpr int kVoiceRowHeight = 106;
  static constexpr int kRepeatExtra = 40;
  static constexpr int kPlainTextHeight = 36;
  static constexpr int kCardInset = 16;
  static constexpr int kCardRadius = 16;

  // What a point of the row falls on.
  enum class Hit { None, More, Open };

  static QString cellReuseIdentifier() { return QStringLiteral("ScheduleMessageCellView"); }

  // Height of the text in the 15-pixel system font at the width; 0 for no text.
  static int getNeedHeightForContentTextView(const QString& text, int maxWidth);
  // The text's height at the width less 64, plus 42.
  static int getNeedHeightByText(const QString& text, int maxWidth);
  // The row's height in a list `viewWidth` wide.
  static int rowHeight(const BVMeDetailMessageUIModel& record, int viewWidth);

  // What the row shows of the record. A photo or video whose thumbnail key is empty (not none) is
  // one whose fetch failed: it keeps its picture's place and shows the placeholder.
  enum class Kind { Text, StickerGif, Photo, Video, File, Voice, Other };
  static Kind kindOf(const BVMeDetailMessageUIModel& record);
  // "%02i:%02i" of whole minutes and the remaining seconds.
  static QString durationText(qint32 seconds);

  void setData(const BVMeDetailMessageUIModel::Ptr& record);
  const BVMeDetailMessageUIModel::Ptr& data() const { return record_; }
  void showMoreBtn(bool show) { moreShown_ = show; }
  bool moreShown() const { return moreShown_; }
  // The thumbnail, sticker or GIF picture; a null image draws the lost-picture placeholder
  // (`placeholder`) or nothing.
  void setImage(const QImage& image, bool placeholder);

  void paint(QPainter* painter, const QRect& rowRect) const;
  Hit hitTest(const QRect& rowRect, const QPoint& point) const;

  // Places inside a row, for painting and hit-testing.
  QRect cardRect(const QRect& rowRect) const;
  QRect moreButtonRect(const QRect& rowRect) const;
  QRect contentRect(const QRect& rowRect) const;

 private:
  void paintContent(QPainter* painter, const QRect& content) const;
  void paintLines(QPainter* painter, const QRect& card) const;
  QRect pictureRect(const QRect& content) const;

  BVMeDetailMessageUIModel::Ptr record_;
  Kind kind_ = Kind::Other;
  QImage image_;
  bool placeholder_ = false;
  bool moreShown_ = false;
};
