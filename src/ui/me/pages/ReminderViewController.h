#pragma once
// The Me window's reminder page: a month calendar whose days with reminders carry a dot, the
// chosen day as a title, and that day's reminders grouped into one row per conversation (the
// conversation with the most recently created reminder first, each row's reminders in the
// service's order). From an entry the user opens the conversation, deletes the reminder after a
// Yes/No question, or reads a long text in a preview window.
//
// Files: ReminderViewController.cpp (set-up, loading, grouping), ReminderViewControllerRows.cpp
// (the rows: room cards, their heights and avatars), ReminderViewControllerActions.cpp (the entry
// menu, going to the conversation, delete, preview).
//
// All page work runs on the GUI thread; the model's answers arrive on a background queue, move
// to the main queue and are dropped when the page is gone.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class CursorButton;
class DNMRCalendarView;
class MessageProtocol;
class QLabel;
class QMenu;
class ReminderModel;

class ReminderViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit ReminderViewController(QWidget* parent = nullptr);
  ~ReminderViewController() override;

  // --- Loading ---
  void getMonthOverView();
  void getData();
  // Groups the day's records into rows, shows the empty view when there are none, reloads.
  void processReminderData(const std::vector<QJsonObject>& records);
  // The row of a conversation key; null when none, or when either is missing.
  static ReminderUIData::Ptr getDataFromArray(const std::vector<ReminderUIData::Ptr>& rows, const QString& key);
  const std::vector<ReminderUIData::Ptr>& reminders() const { return reminders_; }
  const QList<QDateTime>& monthOverView() const { return monthOverView_; }

  // --- Buttons ---
  void onReminderRefreshBtn();
  // Today selected (the day list and title follow), then today's month shown.
  void onReminderBackTodayBtn();

  // --- Row cells' delegate (ReminderListCellDelegate) ---
  // The entry menu of a reminder record at the mouse position (or the given global position);
  // other objects are ignored.
  void detailActionByObject(const QJsonObject& record);
  void detailActionByObject(const QJsonObject& record, const QPoint& globalPos);
  void expandText(const QString& text);
  // The menu detailActionByObject shows (built, not shown): tests and the row use it.
  QMenu* entryMenu(const QJsonObject& record);

  // --- Menu actions ---
  void goToChatRoom(const QJsonObject& record);
  void deleteReminder(const QJsonObject& record);

  // A row's avatar: asked from the model, set through `apply` only while `reuseKey` still
  // answers the row's conversation key (the row may show another conversation by then).
  void loadAvatar(const ReminderUIData::Ptr& row, const QSize& size, std::function<QString()> reuseKey,
                  std::function<void(const QImage&)> apply);

  // The views.
  DNMRCalendarView* reminderCalendar() const { return reminderCalendar_; }
  QLabel* reminderDateTitleLabel() const { return reminderDateTitleLabel_; }
  CursorButton* reminderRefreshBtn() const { return reminderRefreshBtn_; }
  QWidget* reminderEmptyContentView() const { return reminderEmptyContentView_; }
  QLabel* reminderEmptyTitleLabel() const { return reminderEmptyTitleLabel_; }
  QLabel* reminderEmptySubLabel() const { return reminderEmptySubLabel_; }
  // The painted list of room cards is both the scroll view and the table.
  ReminderListView* reminderScrollView() const { return reminderTableView_; }
  ReminderListView* reminderTableView() const { return reminderTableView_; }
  // A page row's height for its records at the list's width: the room card with its margins.
  static double rowHeightFor(const ReminderUIData& row, double width);
  // The records of a row as its card's inner rows.
  static std::vector<merows::RowObject> rowObjectsOf(const ReminderUIData& row);
  // The avatar shown for a conversation key (null until it arrived).
  QImage avatarFor(const QString& key) const { return avatars_.value(key); }
  ReminderModel* remindModel() const { return remindModel_; }
  CustomTittleWindowController* textViewWindowController() const { return textViewWindowController_; }
  EditRemarkViewController* textViewViewController() const { return textViewViewController_; }

 Q_SIGNALS:
  // The rows were replaced (the table reloads).
  void remindersReloaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUI();
  void updateReminderDateTitleLabel();
  void onGoToChatRoomWithData(const std::shared_ptr<MessageProtocol>& message);
  void onDeleteWithUUID(const QString& uuid);
  void setupRows();
  bool bindCell(ReminderListTableCellView& cell, int row);

  ReminderModel* remindModel_ = nullptr;
  DNMRCalendarView* reminderCalendar_ = nullptr;
  QWidget* reminderCalendarView_ = nullptr;
  CursorButton* reminderRefreshBtn_ = nullptr;
  QLabel* reminderDateTitleLabel_ = nullptr;
  ReminderListView* reminderTableView_ = nullptr;
  QWidget* reminderEmptyContentView_ = nullptr;
  QLabel* reminderEmptyImgView_ = nullptr;
  QLabel* reminderEmptyTitleLabel_ = nullptr;
  QLabel* reminderEmptySubLabel_ = nullptr;
  std::vector<ReminderUIData::Ptr> reminders_;
  QList<QDateTime> monthOverView_;
  // Avatars by conversation key, and the keys asked for.
  QHash<QString, QImage> avatars_;
  QHash<QString, bool> avatarAsked_;
  QPointer<CustomTittleWindowController> textViewWindowController_;
  QPointer<EditRemarkViewController> textViewViewController_;
};
