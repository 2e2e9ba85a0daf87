#pragma once
// The export of the chat's history, a row of a conversation's own settings. GUI thread.
#include <QLabel>
#include <functional>

#include "core/groupsettings/ChatroomSettingRoom.h"
#include "ui/foundation/DefaultTableCellView.h"

class CursorButton;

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
