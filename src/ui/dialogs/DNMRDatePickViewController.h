#pragma once
// The small modal panel in which the user picks a moment: a day (with a button opening the month
// calendar), a time of day and, where the owner allows it, a repeat rule with its end date and a
// "Notify members" check option. A summary under the controls says when a scheduled message
// goes out. Confirm hands the owner a BVScheduleSetting; Cancel only tells it. The owner closes
// the panel's window when told (datepickwindow::open does that for it).
//
// Purposes (datePickFor): 0 a scheduled message's time and repeat, 1 a reminder's time, 2 a
// kanban card's due date; any other value never confirms.
//
// For a scheduled message or a reminder the panel says under the summary which moment is the
// earliest OK accepts and why; it follows the clock while shown, so OK never goes grey without
// that text in the danger colour beside it.
//
// The end of a repeat never comes before its start: the end picker's earliest date follows the
// start moment, and a repeat that has no end on or after its start is refused with a text.
//
// The delegate (DNMRDatePickViewControllerDelegate) is whoever connects to the two signals.
// Options set before loading are stored and take effect when the view loads (first showing, or
// loadView()); set afterwards they act at once. GUI thread.
//
// DNMRDatePickViewController.cpp         controls, loading, options, actions, calendar popups
// DNMRDatePickViewControllerMoments.cpp  start and end moments, validity, summary texts
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/schedule/BVScheduleSetting.h"
#include "ui/shell/CustomTittleWindowController.h"

class BVStyleButton;
class CursorButton;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QScrollArea;
class QTimer;

class DNMRDatePickViewController : public QWidget {
  Q_OBJECT

 public:
  // Widths of the repeat menu without and with the end controls beside it.
  static constexpr int kRepeatMenuWideWidth = 368;
  static constexpr int kRepeatMenuNarrowWidth = 180;
  // The default start lies this far ahead, and the latest day this far after it (360 days).
  static constexpr qint64 kDefaultLeadSeconds = 600;
  static constexpr qint64 kLimitSeconds = 31104000;
  // A scheduled message or reminder must lie more than this far ahead.
  static constexpr qint64 kMinimumLeadSeconds = 540;

  explicit DNMRDatePickViewController(QWidget* parent = nullptr);
  ~DNMRDatePickViewController() override;

  // Tests: the machine clock the defaults and the validity rule read (set before loading).
  void setClockForTesting(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // Builds the controls and applies the stored options; showing loads it too. Once only.
  void loadView();
  bool isViewLoaded() const { return loaded_; }

  // ---- Options ----
  qint64 datePickFor() const { return datePickFor_; }
  void setDatePickFor(qint64 purpose);
  bool showRepeatOption() const { return showRepeatOption_; }
  void setShowRepeatOption(bool show);
  bool showNotifyMembers() const { return showNotifyMembers_; }
  void setShowNotifyMembers(bool show);
  bool hideTimePicker() const { return hideTimePicker_; }
  void setHideTimePicker(bool hide);
  // Earliest and latest day of the start picker; none: the default start and 360 days after it.
  const std::optional<QDateTime>& minDate() const { return minDate_; }
  void setMinDate(const std::optional<QDateTime>& date);
  const std::optional<QDateTime>& maxDate() const { return maxDate_; }
  void setMaxDate(const std::optional<QDateTime>& date);
  // 0 none, 1 every day, 2 every week, 3 every month.
  qint64 repeatIndex() const { return repeatIndex_; }
  void setRepeatIndex(qint64 index);
  bool notifyMembers() const { return notifyMembers_; }
  void setNotifyMembers(bool notify);

  // ---- Results ----
  // The chosen start moment, read from the pickers each time: the day at the time of day (the
  // day's local midnight when the time picker is hidden), seconds 0. None before loading.
  std::optional<QDateTime> selectedDate() const;
  // Stored only: it moves no picker and selectedDate() does not read it. Cancel clears it.
  void setSelectedDate(const std::optional<QDateTime>& date) { storedSelectedDate_ = date; }
  // None while repeatIndex is 0 or less, and when the end picker holds no date on or after the
  // start; else the end picker's value.
  std::optional<QDateTime> selectedEndDate() const;
  // Whether the start moment may be confirmed for the purpose (more than 540 s ahead for 0 and
  // 1, any for 2, none for others).
  bool checkSelectedDateIsValid() const;
  // The earliest start moment OK accepts now (the first whole minute more than 540 s ahead);
  // none for purposes without a lower bound.
  std::optional<QDateTime> earliestAllowedDate() const;
  // Year, month and day of `date` with hour and minute of `time`, seconds 0 (Gregorian).
  static QDateTime combineDate(const QDateTime& date, const QDateTime& time);

  // The summary text under the controls (the purpose decides only whether it shows).
  QString detailText() const;
  // The refusal shown when a repeat has no end (empty while none shows).
  QString refusalText() const;
  // The earliest allowed moment and the reason, shown for purposes 0 and 1 (empty otherwise).
  QString earliestText() const;
  // Re-reads the clock: the earliest allowed moment, its text and OK's state. The panel does this
  // every second while it shows.
  void refreshValidity();
  QStringList repeatArr() const { return repeatArr_; }

  // ---- Controls (null before loading) ----
  QDateTimeEdit* datePicker() const { return datePicker_; }
  QDateTimeEdit* timePicker() const { return timePicker_; }
  QDateTimeEdit* endDatePicker() const { return endDatePicker_; }
  CursorButton* startCalendarBtn() const { return startCalendarBtn_; }
  CursorButton* endCalendarBtn() const { return endCalendarBtn_; }
  QWidget* repeatContentView() const { return repeatContentView_; }
  QLabel* repeatLabel() const { return repeatLabel_; }
  QComboBox* repeatPopupBtn() const { return repeatPopupBtn_; }
  QLabel* endRepeatLabel() const { return endRepeatLabel_; }
  QScrollArea* detailScrollView() const { return detailScrollView_; }
  QLabel* detailTextView() const { return detailTextView_; }
  QLabel* refusalLabel() const { return refusalLabel_; }
  QLabel* earliestLabel() const { return earliestLabel_; }
  QWidget* notifyMemberView() const { return notifyMemberView_; }
  QLabel* notifyMemberCheckImgView() const { return notifyMemberCheckImgView_; }
  QLabel* notifyMemberLabel() const { return notifyMemberLabel_; }
  CursorButton* notifyMemberFullBtn() const { return notifyMemberFullBtn_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* confirmButton() const { return confirmButton_; }
  // The calendar popup's window while one is open (made anew at each opening).
  CustomTittleWindowController* calendarWindowController() const { return calendarWindowController_; }
  // The name of the check-box image shown now.
  QString notifyMemberCheckImageName() const { return checkImageName_; }

  // ---- Actions ----
  void onSelectedDateChanged();
  void onSelectRepeatBtn();
  void onStartCalendarBtn();
  void onEndCalendarBtn();
  void onNotifyMemberFullBtn();
  void onCancelButton();
  void onConfirmButton();

  // SingleCalendarViewControllerDelegate: a day picked in the start or the end calendar becomes
  // the value of its picker.
  void singleCalendarDonePressed(bool endCalendar, const QDateTime& date);

  QSize sizeHint() const override;
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 Q_SIGNALS:
  // DNMRDatePickViewControllerDelegate
  void datePickViewControllerOnCancelButton(DNMRDatePickViewController* panel, QWidget* button);
  void datePickViewControllerOnConfirmButton(DNMRDatePickViewController* panel, QWidget* button,
                                             const BVScheduleSetting::Ptr& settingResult, bool notifyMembers);

 private:
  void setupUi();
  void viewDidLoad();
  QDateTime now() const;
  // Step 6: the repeat row's visibility, the end controls and the menu's width.
  void updateRepeatRow();
  // Step 4: the summary text.
  void updateDetailText();
  // The end picker's earliest date follows the start moment.
  void followStartWithEnd();
  void updateCheckImage();
  void showRefusal(bool show);
  // Opens the calendar popup for the start or the end picker.
  void openCalendar(bool endCalendar);

  std::function<QDateTime()> clock_;
  bool loaded_ = false;
  qint64 datePickFor_ = 0;
  bool showRepeatOption_ = false;
  bool showNotifyMembers_ = false;
  bool hideTimePicker_ = false;
  std::optional<QDateTime> minDate_;
  std::optional<QDateTime> maxDate_;
  qint64 repeatIndex_ = 0;
  bool notifyMembers_ = true;
  std::optional<QDateTime> storedSelectedDate_;
  QStringList repeatArr_;
  QString checkImageName_;
  // The latest end date (the loading's limit).
  QDateTime endLimit_;

  QDateTimeEdit* datePicker_ = nullptr;
  QDateTimeEdit* timePicker_ = nullptr;
  QDateTimeEdit* endDatePicker_ = nullptr;
  CursorButton* startCalendarBtn_ = nullptr;
  CursorButton* endCalendarBtn_ = nullptr;
  QWidget* repeatContentView_ = nullptr;
  QLabel* repeatLabel_ = nullptr;
  QComboBox* repeatPopupBtn_ = nullptr;
  QLabel* endRepeatLabel_ = nullptr;
  QScrollArea* detailScrollView_ = nullptr;
  QLabel* detailTextView_ = nullptr;
  QLabel* refusalLabel_ = nullptr;
  QLabel* earliestLabel_ = nullptr;
  QTimer* clockTimer_ = nullptr;
  QWidget* notifyMemberView_ = nullptr;
  QLabel* notifyMemberCheckImgView_ = nullptr;
  QLabel* notifyMemberLabel_ = nullptr;
  CursorButton* notifyMemberFullBtn_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* confirmButton_ = nullptr;
  QWidget* separatorLine_ = nullptr;
  QPointer<CustomTittleWindowController> calendarWindowController_;
};
