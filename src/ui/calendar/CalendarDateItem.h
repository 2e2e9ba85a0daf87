#pragma once
// One cell of the month calendar: a day of the grid or a month or year of the picker. The cell
// paints its number (or name) over an optional circle, an event dot under it and, in range mode,
// a band across the cell; a click anywhere on it is reported to its delegate.
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QWidget>

class CalendarDateItem : public QWidget {
  Q_OBJECT

 public:
  explicit CalendarDateItem(QWidget* parent = nullptr);
  ~CalendarDateItem() override;

  // The day shown (day grid only); shows its day of month as a plain number.
  QDateTime date() const { return date_; }
  void setDate(const QDateTime& date);
  // Month number 1..12 or year (picker only).
  int representValue() const { return representValue_; }
  void setRepresentValue(int value) { representValue_ = value; }

  QString labelText() const { return labelText_; }
  void setLabelText(const QString& text);
  QFont labelFont() const { return labelFont_; }
  void setLabelFont(const QFont& font);

  bool isToday() const { return isToday_; }
  void setIsToday(bool today);
  bool disable() const { return disable_; }
  void setDisable(bool disable);
  bool currentSelected() const { return currentSelected_; }
  void setCurrentSelected(bool selected);
  bool haveEvent() const { return haveEvent_; }
  void setHaveEvent(bool haveEvent);
  bool selectedBGViewHidden() const { return bandHidden_; }
  void setSelectedBGViewHidden(bool hidden);
  // The first and last day of a range: the band starts (or ends) at the cell's centre.
  void setSelectedBGViewEnds(bool startsHere, bool endsHere);
  bool selectedBGViewStarts() const { return bandStarts_; }
  bool selectedBGViewEnds() const { return bandEnds_; }

  // The looks as painted; an invalid colour is a clear circle.
  QColor labelColor() const { return labelColor_; }
  QColor circleColor() const { return circleColor_; }
  QColor eventDotColor() const { return dotColor_; }
  bool eventDotHidden() const { return dotHidden_; }

  // Back to the normal look with no date and no flags, as a reused cell starts.
  void prepareForReuse();
  // The click: didItemClicked to the delegate.
  void onSelectBtn();

  QSize sizeHint() const override;

 Q_SIGNALS:
  // CalendarDateItemDelegate
  void didItemClicked(CalendarDateItem* item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QDateTime date_;
  int representValue_ = 0;
  QString labelText_;
  QFont labelFont_;
  QColor labelColor_;
  QColor circleColor_;
  QColor dotColor_;
  bool dotHidden_ = true;
  bool bandHidden_ = true;
  bool bandStarts_ = false;
  bool bandEnds_ = false;
  bool isToday_ = false;
  bool disable_ = false;
  bool currentSelected_ = false;
  bool haveEvent_ = false;
  bool pressed_ = false;
};
