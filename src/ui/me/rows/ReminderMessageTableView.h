#pragma once
// The inner rows of one room card: their heights by data mode, the cell kind of each row, their
// layout, painting and hit-testing, and the hovered row's "more" control. It is no widget: the
// room card paints it inside its card and the page's list hands it pointer positions. Actions
// reach the room card through the MessageTableViewDelegate members. GUI thread only.
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "ui/me/rows/MeRowObject.h"

class ReminderRowPictures;

class ReminderMessageTableView {
 public:
  // Inner row heights of the fixed-size kinds.
  static constexpr double kPhotoRowHeight = 348;
  static constexpr double kFileRowHeight = 158;
  static constexpr double kVoiceRowHeight = 124;
  static constexpr double kTextRowExtra = 8 + 80;

  enum class CellKind { None, Text, Photo, Custom, Summary };

  static double heightForPhotoCell() { return 284; }
  // T(text, width) + 8 + 80; the time text does not count.
  static double calculateReminderTextCellHeight(const QString& text, const QString& timeText, double maxWidth);
  static double calculateSummaryTextCellHeight(const QString& text, double maxWidth);
  // T(text, width) + 8 + 80, repeating or not.
  static double calculateScheduleTextCellHeight(const QString& text, bool isRepeat, double maxWidth);
  // T: the 15-point text measure, capped at 150.
  static double textMeasure(const QString& text, double maxWidth);

  static CellKind cellKindFor(const merows::RowObject& object, int mode);
  static double rowHeight(const merows::RowObject& object, int mode, double width);
  // False for a row that shows nothing: its hover leaves its cell alone.
  static bool showsSomething(const merows::RowObject& object);

  void setCurrentDataMode(int mode) { currentDataMode_ = mode; }
  int currentDataMode() const { return currentDataMode_; }
  void setupTableViewCell(std::vector<merows::RowObject> data);
  const std::vector<merows::RowObject>& dataArray() const { return dataArray_; }
  int numberOfRows() const { return static_cast<int>(dataArray_.size()); }

  // Hover: the row's more control shows while inside; rows that show nothing are skipped.
  void changeRowMoreButtonShow(bool inside, int row);
  int hoveredRow() const { return hoveredRow_; }

  // Row places inside the table's rectangle; -1 when the point is in none.
  QRect rowRect(int row, const QRect& tableRect) const;
  int rowAt(const QPoint& point, const QRect& tableRect) const;

  // `pictures` may be null (pictures then stay empty).
  void paint(QPainter* painter, const QRect& tableRect, ReminderRowPictures* pictures) const;
  merows::Hit hitTest(const QPoint& point, const QRect& tableRect, int* row) const;
  // Runs what a hit on the row means through the delegate members.
  void perform(merows::Hit hit, int row, const QPoint& globalPos);

  // MessageTableViewDelegate, set by the room card.
  std::function<void(const merows::RowObject& object, const QPoint& globalPos)> furtherActionByObject;
  std::function<void(const QString& text)> expandObjectText;
  std::function<void(const merows::RowObject& object)> openFilesByObject;
  std::function<void(const merows::RowObject& object, const std::shared_ptr<void>& subObject)> onMoreButtonByObject;

 private:
  void paintRow(QPainter* painter, int row, const QRect& rect, ReminderRowPictures* pictures) const;
  merows::Hit hitRow(int row, const QRect& rect, const QPoint& point) const;

  std::vector<merows::RowObject> dataArray_;
  int currentDataMode_ = merows::kReminderMode;
  int hoveredRow_ = -1;
  // The album tile of the last hit test (-1: none), for the action that follows it.
  mutable int hitTile_ = -1;
};
