#pragma once
// The content of the small modal window in which the user picks one date (or a range of two)
// on the month calendar and confirms with Done or leaves with Cancel. It never closes its window:
// it tells its delegate, which reads the result, closes the window and ends the modal run.
//
// The delegate (SingleCalendarViewControllerDelegate) is whoever connects to the signals below;
// a Done nobody listens to leaves the window open.
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

class CursorButton;
class DNMRCalendarView;

class SingleCalendarViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SingleCalendarViewController(QWidget* parent = nullptr);
  ~SingleCalendarViewController() override;

  // Stored and passed to the calendar at once (made if needed), before or after loading.
  void setSelectedDate(const QDateTime& date);
  void setCalendarDate(const QDateTime& date);
  QDateTime selectedDate() const { return selectedDate_; }
  QDateTime calendarDate() const { return calendarDate_; }
  // Only stored: they reach the calendar when the view loads, so set them before showing.
  void setMinDate(const std::optional<QDateTime>& date) { minDate_ = date; }
  void setMaxDate(const std::optional<QDateTime>& date) { maxDate_ = date; }
  void setSingleSelection(bool single) { singleSelection_ = single; }
  const std::optional<QDateTime>& minDate() const { return minDate_; }
  const std::optional<QDateTime>& maxDate() const { return maxDate_; }
  bool singleSelection() const { return singleSelection_; }

  // Loads the view: the calendar is put in its place with the stored settings. The first
  // showing loads it.
  void loadView();
  bool isViewLoaded() const { return loaded_; }

  // The embedded calendar, made on first use.
  DNMRCalendarView* calendar();
  CursorButton* cancelBtn() const { return cancelBtn_; }
  CursorButton* doneBtn() const { return doneBtn_; }

  void onCancelBtn();
  void onDoneBtn();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // SingleCalendarViewControllerDelegate
  void singleCalendarCancelPressed();
  // Done in one-date mode, with the calendar's selected date.
  void singleCalendarDonePressed(SingleCalendarViewController* popup, const QDateTime& date);
  // Done in range mode, with the picked dates (none, one or two, the later first; nullopt when
  // nothing was picked).
  void singleCalendarDonePressedWithMultipleDate(SingleCalendarViewController* popup,
                                                 const std::optional<QList<QDateTime>>& dates);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUI();
  void setupCalendar();

  QDateTime selectedDate_;
  QDateTime calendarDate_;
  std::optional<QDateTime> minDate_;
  std::optional<QDateTime> maxDate_;
  bool singleSelection_ = false;
  bool loaded_ = false;
  QWidget* calendarView_ = nullptr;
  DNMRCalendarView* calendar_ = nullptr;
  CursorButton* cancelBtn_ = nullptr;
  CursorButton* doneBtn_ = nullptr;
};
