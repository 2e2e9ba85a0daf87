#pragma once
// The summary page of the Me window: a month calendar whose marked days are the days on which
// the user sent messages, the chosen day as "yyyy/MM/dd" with Refresh and "Back to Today's
// Date", and that day's own messages as one room card per chat (the chat with the latest own
// message first, at most ten per card; a card of ten or more offers More, which opens the
// single-chat window with all of them). Each message and album photo has a menu: copy, delete,
// go to the chat, add to the safe box, save to the device, open.
//
// Data and actions belong to SummaryModel; its lists complete on a background queue and are
// taken back to the GUI thread here, dropped once the page is gone. Files:
// SummaryViewController.cpp (lists, cards; the frame is MeDayPage), SummaryViewControllerMenus.cpp (menus, go to
// chat, More, the safe-box password). GUI thread only.
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "core/summary/SummaryModel.h"
#include "ui/me/pages/MeDayPage.h"
#include "ui/me/pages/SummarySingleViewController.h"
#include "ui/me/rows/MeRowObject.h"
#include "ui/shell/CustomTittleWindowController.h"

class ReminderListTableCellView;

class SummaryViewController : public MeDayPage {
  Q_OBJECT

 public:
  // The safe box's password window (type 1) for a keep that waits on the key: given the
  // key-backup reply, it calls `success` once the key is unlocked. Registered by the safe box;
  // until then the wait is logged and no window opens.
  using PasswordPrompt = std::function<void(QWidget* parent, const QJsonObject& reply, std::function<void()> success)>;
  static void setSafeBoxPasswordPrompt(PasswordPrompt prompt);

  explicit SummaryViewController(QWidget* parent = nullptr);
  ~SummaryViewController() override;

  SummaryModel* model() const { return model_; }

  // The month marks, then the day list.
  void getMonthOverView() override;
  void getData() override;
  void updateBackTodayState();
  void onBackTodayBtn();

  // ReminderListCellDelegate of the cards.
  void detailActionByObject(const merows::RowObject& object);
  void onCellMore(int row);
  void onCellMoreBuutton(const merows::RowObject& object, const std::shared_ptr<void>& subObject);
  // SummarySingleViewControllerDelegate.
  void detailActionFromSingle(const Record& record) { detailActionByObject(merows::RowObject(record)); }

  // Menu entries: the text key and what it does, in menu order.
  struct Entry {
    QString key;
    std::function<void()> action;
  };
  std::vector<Entry> messageEntries(const Record& record);
  std::vector<Entry> albumPhotoEntries(const Record& record, const SummaryModel::Item& photo);
  void onGoToChatroomWithData(const SummaryModel::Item& item);

  CursorButton* backTodayBtn() const { return backTodayBtn_; }
  QMenu* entryMenu() const { return entryMenu_; }
  CustomTittleWindowController* singleWC() const { return singleWC_; }
  SummarySingleViewController* singleVC() const { return singleVC_; }
  double selectedDate() const;

  // A room card's row height at the list's width (the card and its margins).
  static double rowHeightFor(const BVMeChatroomUIModel& room, double width);
  // Binds a card to a room; shared by the single-chat window.
  static bool bindRoomCard(ReminderListTableCellView& cell, const BVMeChatroomUIModel::Ptr& room, bool more,
                           const QHash<QString, QImage>& avatars);
  // Loads a room's avatar once into `avatars`, then runs `changed` (GUI thread).
  static void loadAvatar(SummaryModel* model, const BVMeChatroomUIModel::Ptr& room, QObject* owner,
                         QHash<QString, QImage>* avatars, QSet<QString>* loading, std::function<void()> changed);

 private:
  void buildView();
  void setupModel();
  void popupMenu(const std::vector<Entry>& entries);
  void showPasswordPrompt(const QJsonObject& reply);

  SummaryModel* model_ = nullptr;
  CursorButton* backTodayBtn_ = nullptr;
  QPointer<CustomTittleWindowController> singleWC_;
  QPointer<SummarySingleViewController> singleVC_;
  // Each list load has a number; an older load that completes later is dropped.
  quint64 loadNumber_ = 0;
};
