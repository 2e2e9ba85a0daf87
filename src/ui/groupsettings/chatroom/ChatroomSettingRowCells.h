#pragma once
// The two rows of a conversation's own settings that the group management window has no use for:
// a check box with a title and a description, and the export of the chat's history. GUI thread.
#include <QLabel>
#include <functional>

#include "core/groupsettings/ChatroomSettingRoom.h"
#include "ui/foundation/DefaultTableCellView.h"

class CheckListItemView;
class CursorButton;

class ChatroomSettingSendReadCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingSendReadCellView(QWidget* parent = nullptr);

  // Default the looked-up "item_send_read_receipts" and "desc_send_read_receipts", kind 1.
  void setTitle(const QString& title);
  void setDescript(const QString& descript);
  qint32 type = 1;
  // The box state; setting it redraws the box.
  bool sendRead() const;
  void setSendRead(bool on);
  // A press flips the box first, then reports (kind, new state).
  std::function<void(qint32 type, bool isOn)> switchDidChange;

  CheckListItemView* checkItem = nullptr;
  QLabel* descLabel = nullptr;
  void setContentBottom(int points);
};

class ChatRoomExportChatHistoryCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatRoomExportChatHistoryCellView(QWidget* parent = nullptr);

  // The room whose history the button exports.
  void setRoom(const ChatroomSettingRoom& room);
  const ChatroomSettingRoom& room() const { return room_; }
  bool isGroup() const { return room_.group() != nullptr; }

  QLabel* titleLabel = nullptr;
  CursorButton* exportBtn = nullptr;

 private:
  ChatroomSettingRoom room_;
};
