#pragma once
// The "Chatroom Settings" page of a conversation: read receipts, mute, the chat wallpaper, the
// message delete timer and the export of the chat history, all settings of this device. The
// personal hideout offers only its wallpaper.
//
// Rows are widgets made anew for each reload, stacked in a scroll area. GUI thread only.
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <memory>

#include "core/groupsettings/ChatroomSettingRoom.h"
#include "platform/NotificationCenter.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousChatroomSettingModel;
class QScrollArea;
class QVBoxLayout;

// The rows of the page; a raw value outside 0 to 5 is no row.
enum class ChatroomSettingRow {
  Tip = 0,
  SendRead = 1,
  Notification = 2,
  Appearance = 3,
  DeleteTime = 4,
  ExportChatHistory = 5
};

class AnonymousChatroomSettingViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit AnonymousChatroomSettingViewController(QWidget* parent = nullptr);
  ~AnonymousChatroomSettingViewController() override;

  // The conversation shown; rebuilds the rows.
  void setRoom(const ChatroomSettingRoom& room);
  const ChatroomSettingRoom& room() const { return room_; }
  AnonymousChatroomSettingModel& model() const { return *model_; }

  static const QList<qint64>& timers();
  const QList<ChatroomSettingRow>& chatroomSettingItems() const { return items_; }
  // The row widget of an entry (null when the entry is not shown).
  QWidget* rowView(ChatroomSettingRow row) const;
  QImage currentBgImage;

  void reloadItems();
  void reloadTable();
  // The delete-timer menu at the mouse position (kept for tests' eyes until the next one).
  void showDeleteTimerMenu();
  QMenu* timerMenu() const { return timerMenu_; }
  // The menu's action: -1 opens the custom-time picker, anything else asks for confirmation.
  void selectTimer(qint64 seconds);
  void confirmedToUpdateDeleteTimer(qint64 seconds) override;
  void chatroomSettingSwitchDidChange(qint32 type, bool isOn);
  // A click on a row: the wallpaper row asks the main window for its wallpaper chooser.
  void selectRow(ChatroomSettingRow row);
  void updateBackgroundFromNotif();
  void didLoadWallpaper(const QImage& image);
  // The delete time shown: the record's, 0 and none as keep forever.
  qint64 currentDeleteTime() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* makeRow(ChatroomSettingRow row);
  void observe(bool on);

  std::unique_ptr<AnonymousChatroomSettingModel> model_;
  ChatroomSettingRoom room_;
  QList<ChatroomSettingRow> items_;
  QList<QPair<ChatroomSettingRow, QPointer<QWidget>>> rowViews_;
  QScrollArea* scrollView_ = nullptr;
  QWidget* tableView_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QPointer<QMenu> timerMenu_;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
