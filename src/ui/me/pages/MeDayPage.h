#pragma once
// What the schedule and the summary pages of the Me window both are: a month calendar whose
// marked days the page reads, the chosen day as "yyyy/MM/dd" with a refresh button (and any more
// the page adds to the title row), and that day's records as one room card per chat over the
// page's empty view. A page reads its month and its day in getMonthOverView and getData, each
// time it is shown and when another day is chosen (moving to another month reloads neither).
// GUI thread only.
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <vector>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "platform/DispatchQueue.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class CursorButton;
class DNMRCalendarView;
class QHBoxLayout;
class QLabel;
class ReminderListView;

class MeDayPage : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  using Record = BVMeDetailMessageUIModel::Ptr;
  using Records = std::vector<Record>;

  ~MeDayPage() override;

  virtual void getMonthOverView() = 0;
  virtual void getData() = 0;
  // The day's records grouped per chat (the chat with the latest record first); the empty view
  // shows when there are none.
  void processData(const Records& records);
  void updateDateTitleLabel();
  void onRefreshBtn() { getData(); }

  const std::vector<BVMeChatroomUIModel::Ptr>& dayOfMessages() const { return dayOfMessages_; }
  const QList<double>& monthOverView() const { return monthOverView_; }
  DNMRCalendarView* calendar() const { return calendar_; }
  ReminderListView* tableView() const { return tableView_; }
  QWidget* emptyContentView() const { return emptyContentView_; }
  QLabel* dateTitleLabel() const { return dateTitleLabel_; }
  CursorButton* refreshBtn() const { return refreshBtn_; }
  QMenu* entryMenu() const { return entryMenu_; }

 protected:
  // `emptyImage` names the empty view's picture; `emptyTitle` and `emptySub` are text keys.
  MeDayPage(QWidget* parent, const QString& emptyImage, const char* emptyTitle, const char* emptySub);

  void showEvent(QShowEvent* event) override;
  // The month's marked days (seconds since 1970, local midnights) onto the calendar.
  void showMonthOverView(const QList<double>& days);
  // A title-row button with an icon and a tooltip (a text key), as the refresh button is.
  CursorButton* iconButton(const char* icon, const char* tip);
  QHBoxLayout* titleLayout() const { return titleLayout_; }

  // Runs `f` with the page on the GUI thread, unless the page is gone by then.
  template <typename Page, typename F>
  static void onMain(QPointer<Page> weak, F f) {
    platform::DispatchQueue::main()->async([weak, f]() mutable {
      if (weak) f(weak.data());
    });
  }

  DNMRCalendarView* calendar_ = nullptr;
  QLabel* dateTitleLabel_ = nullptr;
  CursorButton* refreshBtn_ = nullptr;
  ReminderListView* tableView_ = nullptr;
  QWidget* emptyContentView_ = nullptr;
  QList<double> monthOverView_;
  std::vector<BVMeChatroomUIModel::Ptr> dayOfMessages_;
  // Chat pictures by room key, and the keys being loaded.
  QHash<QString, QImage> avatars_;
  QSet<QString> avatarsLoading_;
  QPointer<QMenu> entryMenu_;

 private:
  QWidget* titleRow_ = nullptr;
  QHBoxLayout* titleLayout_ = nullptr;
};
