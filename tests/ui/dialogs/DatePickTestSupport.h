#pragma once
// The date and repeat picker under a test clock: a panel shown offscreen whose clock the test
// moves, clicks on its buttons, and what its delegate heard.
#include <QDateTimeEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/BundleEx.h"
#include "core/schedule/BVScheduleSetting.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/foundation/BVStyleButton.h"

namespace datepicktest {

// Wednesday, 10 March 2027, 10:27:25 local time.
inline QDateTime opening() {
  return QDateTime(QDate(2027, 3, 10), QTime(10, 27, 25));
}

inline QDateTime at(const QDate& day, int hour, int minute, int second = 0) {
  return QDateTime(day, QTime(hour, minute, second));
}

inline void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

inline double seconds(const QDateTime& moment) {
  return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
}

struct Confirmed {
  BVScheduleSetting::Ptr setting;
  bool notifyMembers = false;
};

// A panel with a clock the test sets, recording its delegate's calls.
struct Panel {
  explicit Panel(QDateTime start = opening()) : clock(std::make_shared<QDateTime>(std::move(start))) {
    auto shared = clock;
    view.setClockForTesting([shared] { return *shared; });
    QObject::connect(&view, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, &view,
                     [this](DNMRDatePickViewController*, QWidget*, const BVScheduleSetting::Ptr& setting, bool notify) {
                       confirmed.push_back({setting, notify});
                     });
    QObject::connect(&view, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, &view,
                     [this](DNMRDatePickViewController*, QWidget* button) { cancelledBy.push_back(button); });
  }

  void show() {
    view.show();
    view.resize(view.sizeHint());
  }
  void setNow(const QDateTime& now) { *clock = now; }
  // The start day and time as the user sets them in the two pickers.
  void pick(const QDate& day, const QTime& time) {
    view.datePicker()->setDate(day);
    view.timePicker()->setTime(time);
  }
  void confirm() { click(view.confirmButton()); }

  std::shared_ptr<QDateTime> clock;
  DNMRDatePickViewController view;
  std::vector<Confirmed> confirmed;
  std::vector<QWidget*> cancelledBy;
};

// The in-app language for one scope; English again afterwards.
struct Language {
  explicit Language(const QString& code) { BundleEx::setLanguage(code); }
  ~Language() { BundleEx::setLanguage(QStringLiteral("en")); }
};

}  // namespace datepicktest
