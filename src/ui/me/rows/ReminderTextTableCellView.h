#pragma once
// The painted inner row of a text message on the reminder and schedule pages: the text (at most
// 148 tall, with an expand control when it needs more), the time line beside a clock, the repeat
// line, and a "more" control while the pointer is over the row. The cell keeps no widget: the
// inner table binds a row before painting or hit-testing it. GUI thread only.
#include <QFont>
#include <QPainter>
#include <functional>

#include "ui/me/rows/MeRowObject.h"

class ReminderTextTableCellView {
 public:
  // The tallest the text area gets, and the most the measure reports.
  static constexpr double kMaxTextHeight = 148;
  static constexpr double kMeasureCap = 150;
  // Inset of the text on each side of the row.
  static constexpr double kTextInset = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("ReminderTextTableCellView"); }

  // Height of the text laid out in (maxWidth - 32), not rounded, capped at 150; 0 for no text.
  static double getMessageLabelHeight(const QString& text, const QFont& font, double maxWidth);
  // The text area's height for a measured text, and whether the expand control shows.
  static double textAreaHeight(double measured) { return std::min(kMaxTextHeight, measured); }
  static bool needsExpand(double measured) { return measured > kMaxTextHeight; }
  // The 15-point text font of the rows.
  static QFont textFont();

  // A reminder record: its "Text" and reminder time; no clock and no repeat line.
  void setData(const QVariantMap& record, double rowWidth);
  // A display record: `topString`, `subString`, the clock and the repeat line.
  void setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model, double rowWidth);
  void prepareForReuse();
  void showMoreBtn(bool show) { moreShown_ = show; }

  const QString& text() const { return text_; }
  const QString& timeText() const { return timeText_; }
  double measuredTextHeight() const { return measured_; }
  bool expandVisible() const { return expandVisible_; }
  bool moreShown() const { return moreShown_; }
  bool clockShown() const { return clockWidth_ > 0; }
  bool repeatShown() const { return repeatShown_; }

  void paint(QPainter* painter, const QRect& rowRect) const;
  // More and Expand answer only while shown (the pointer is over the row).
  merows::Hit hitTest(const QRect& rowRect, const QPoint& point) const;
  QRect moreButtonRect(const QRect& rowRect) const;
  QRect expandButtonRect(const QRect& rowRect) const;

  // ReminderTextCellDelegate, set by the inner table.
  std::function<void()> showActionOfTextCell;
  std::function<void()> expandTextCell;
  void onMoreBtn() const {
    if (showActionOfTextCell) showActionOfTextCell();
  }
  void onExpandButton() const {
    if (expandTextCell) expandTextCell();
  }

 private:
  QString text_;
  QString timeText_;
  QString repeatText_;
  double measured_ = 0;
  bool expandVisible_ = false;
  bool moreShown_ = false;
  bool repeatShown_ = false;
  int clockWidth_ = 16;
};
