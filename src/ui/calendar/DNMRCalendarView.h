#pragma once
// The month calendar the Me window's pages and the one-date popup embed: one month as a grid of
// seven columns under a header with the month and year (each opening a picker), arrows to the
// previous and next month and a Today button. The owner may limit the selectable days, choose
// one date (the default) or a range of two, and pass the days that carry events (a dot).
//
// Weekday titles, month names and the first column follow the language chosen inside the
// program. The delegate (DNMRCalendarViewDelegate) is whoever connects to the two signals.
//
// Files: DNMRCalendarView.cpp (set-up, header, state), DNMRCalendarViewGrid.cpp (the day grid
// and its clicks), DNMRCalendarViewPicker.cpp (the month and year pickers).
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class CalendarDateItem;
class CalendarHeaderItem;
class CursorButton;
class QLabel;

class DNMRCalendarView : public QWidget {
  Q_OBJECT

 public:
  // Built whole: today's local midnight is both the shown and the selected date, one-date mode.
  explicit DNMRCalendarView(QWidget* parent = nullptr);
  ~DNMRCalendarView() override;

  // Shows the month of the date (only its year, month and day count). An invalid date is
  // ignored. A month outside the limits is replaced by the nearer limit when both are set.
  void setCalendarDate(const QDateTime& date);
  QDateTime getCalendarDate() const { return calendarDate_; }
  // Selects the day; does not change the shown month. An invalid date is ignored.
  void setSelectedDate(const QDateTime& date);
  QDateTime getSelectedDate() const { return selectedDate_; }
  // The days carrying events, as local midnights; none (nullopt) leaves the grid as drawn.
  void setMonthOverView(const std::optional<QList<QDateTime>>& days);
  const std::optional<QList<QDateTime>>& monthOverView() const { return monthOverView_; }
  // First and last selectable day (none: no limit); refreshes the arrows, not the grid.
  void setMinDate(const std::optional<QDateTime>& date);
  void setMaxDate(const std::optional<QDateTime>& date);
  const std::optional<QDateTime>& minDate() const { return minDate_; }
  const std::optional<QDateTime>& maxDate() const { return maxDate_; }
  // true: one date; false: a range of two. Takes effect at the next redraw.
  void setSingleSelection(bool single) { singleSelection_ = single; }
  bool singleSelection() const { return singleSelection_; }
  // Range mode: the picked days, at most two, the later first; none until the first pick.
  const std::optional<QList<QDateTime>>& selectedMultipleDate() const { return selectedMultipleDate_; }
  // Whether the shown month or the selection is elsewhere than today.
  bool canBackToToday() const;
  // 0 the day grid, 1 the month picker, 2 the year picker.
  int nowSelecting() const { return nowSelecting_; }

  const QStringList& headerArray() const { return headerArray_; }
  const QStringList& monthArray() const { return monthArray_; }
  const QStringList& yearArray() const { return yearArray_; }

  // Shows the month n calendar months away (the day kept, or the shorter month's last day).
  void changeMonth(int n);
  static QDateTime getCustomDateFromDate(const QDateTime& date, int afterMonths);
  bool checkDateAvailable(const QDate& day) const;
  bool checkMonthAvailable(const QDate& inMonth) const;

  void onLeftBtn();
  void onRightBtn();
  void onMonthBtn();
  void onYearBtn();
  void onTodayBtn();

  // The shown cells: the seven weekday titles, the day grid's 35 or 42 days, the picker's items.
  QList<CalendarHeaderItem*> headerItems() const;
  QList<CalendarDateItem*> dayItems() const;
  QList<CalendarDateItem*> pickerItems() const;
  CursorButton* leftBtn() const { return leftBtn_; }
  CursorButton* rightBtn() const { return rightBtn_; }
  CursorButton* monthBtn() const { return monthBtn_; }
  CursorButton* yearBtn() const { return yearBtn_; }
  CursorButton* todayButton() const { return todayButton_; }
  QLabel* monthLabel() const { return monthLabel_; }
  QLabel* yearLabel() const { return yearLabel_; }
  QWidget* selectMonthYearView() const { return selectMonthYearView_; }

  // The calendar's size: the header, the weekday titles and six weeks.
  static QSize preferredSize();
  QSize sizeHint() const override;

 Q_SIGNALS:
  // DNMRCalendarViewDelegate
  void selectedDateDidChanged();
  void calendarDateDidChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Drawn afresh when shown, so settings made after building count from the first showing.
  void showEvent(QShowEvent* event) override;

 private:
  void setupUI();
  void setupData();
  void buildMonthArray();
  void buildYearArray();
  void refreshHeader();
  void layoutViews();
  void layoutTitle();
  void reloadData();
  void reloadPicker();
  void layoutPicker();
  void showPicker(int selecting);
  void didItemClicked(CalendarDateItem* item);
  void didDayClicked(CalendarDateItem* item);
  void didPickerItemClicked(CalendarDateItem* item);

  QDateTime calendarDate_;
  QDateTime selectedDate_;
  std::optional<QDateTime> minDate_;
  std::optional<QDateTime> maxDate_;
  std::optional<QList<QDateTime>> monthOverView_;
  std::optional<QList<QDateTime>> selectedMultipleDate_;
  bool singleSelection_ = true;
  int nowSelecting_ = 0;
  QStringList headerArray_;
  QStringList monthArray_;
  QStringList yearArray_;
  int firstWeekday_ = Qt::Sunday;

  QWidget* headerView_ = nullptr;
  CursorButton* leftBtn_ = nullptr;
  CursorButton* rightBtn_ = nullptr;
  QWidget* dateTitleView_ = nullptr;
  CursorButton* monthBtn_ = nullptr;
  CursorButton* yearBtn_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLabel* yearLabel_ = nullptr;
  CursorButton* todayButton_ = nullptr;
  QWidget* collectionView_ = nullptr;
  QList<CalendarHeaderItem*> headerItems_;
  QList<CalendarDateItem*> dayItems_;
  int shownDays_ = 0;
  QWidget* selectMonthYearView_ = nullptr;
  QWidget* monthYearCollectionView_ = nullptr;
  QList<CalendarDateItem*> pickerItems_;
  int shownPickerItems_ = 0;
};
