#pragma once
#include "core/foundation/TextKeys.h"
// The picker of a custom message lifetime: days (0-30), hours (0-23) and minutes (0-59) in
// three pop-up lists, with Cancel and Done. It knows nothing of chats: Done hands the length in
// seconds to the owner, which confirms and applies it and closes the picker's window; the
// picker never closes itself. A length under 30 minutes is refused with the main window's
// alert ("MainVCPopupNormalAlert").
//
// The delegate (SelectionOptionVCDelegate) is whoever connects to the two signals. The lists
// are filled once; they keep their selection while the picker lives.
#include <QString>
#include <QStringList>
#include <QWidget>

class BVGradientView;
class QComboBox;
class QLabel;
class QPushButton;

namespace foundation {
class LayerView;
}  // namespace foundation

class BVSelectOptionViewController : public QWidget {
  Q_OBJECT

 public:
  // userInfo key of the alert request posted when the choice is too short: the text.
  static inline const QString kMsgKey = QStringLiteral("msg");
  static inline const QString kAtLeast30MinutesTextKey = QStringLiteral("at_least_30_minutes");
  static inline const QString& kDoneTextKey = foundation::textkey::kDone;
  static inline const QString& kCancelTextKey = foundation::textkey::kCancel;
  static inline const QString kDayTextKey = QStringLiteral("msg_time_unit_day");
  static inline const QString kHourTextKey = QStringLiteral("msg_time_unit_hour");
  static inline const QString kMinuteTextKey = QStringLiteral("msg_time_unit_min");

  explicit BVSelectOptionViewController(QWidget* parent = nullptr);
  ~BVSelectOptionViewController() override;

  // Button actions (public so that the owner and tests can trigger them as a click does).
  // Reports closeSelectionOptionViewController and nothing else.
  void onCancelAction();
  // Refuses a choice under 30 minutes, else reports its length in seconds; a list without a
  // selection or a title that is no integer does nothing.
  void onDoneAction();

  QStringList dayOption() const { return dayOption_; }
  QStringList hourOption() const { return hourOption_; }
  QStringList minuteOption() const { return minuteOption_; }

  foundation::LayerView* cancelView() const { return cancelView_; }
  QPushButton* cancelBtn() const { return cancelBtn_; }
  QLabel* cancelLabel() const { return cancelLabel_; }
  BVGradientView* doneView() const { return doneView_; }
  QPushButton* doneBtn() const { return doneBtn_; }
  QLabel* doneLabel() const { return doneLabel_; }
  QWidget* separatorLineView() const { return separatorLineView_; }
  QComboBox* minuteSelectionBtn() const { return minuteSelectionBtn_; }
  QComboBox* hourSelectionBtn() const { return hourSelectionBtn_; }
  QComboBox* daySelectionBtn() const { return daySelectionBtn_; }
  QLabel* minuteLabel() const { return minuteLabel_; }
  QLabel* hourLabel() const { return hourLabel_; }
  QLabel* dayLabel() const { return dayLabel_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // SelectionOptionVCDelegate.
  void closeSelectionOptionViewController();
  // The chosen lifetime, 1,800 to 2,678,340 seconds, a whole number of minutes.
  void feedbackSelectionTimerWithTime(qint64 seconds);

 private:
  void setupUi();
  void viewDidLoad();
  void fillLists();

  foundation::LayerView* cancelView_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QLabel* cancelLabel_ = nullptr;
  BVGradientView* doneView_ = nullptr;
  QPushButton* doneBtn_ = nullptr;
  QLabel* doneLabel_ = nullptr;
  QWidget* separatorLineView_ = nullptr;
  QComboBox* minuteSelectionBtn_ = nullptr;
  QComboBox* hourSelectionBtn_ = nullptr;
  QComboBox* daySelectionBtn_ = nullptr;
  QLabel* minuteLabel_ = nullptr;
  QLabel* hourLabel_ = nullptr;
  QLabel* dayLabel_ = nullptr;
  QStringList dayOption_;
  QStringList hourOption_;
  QStringList minuteOption_;
};
