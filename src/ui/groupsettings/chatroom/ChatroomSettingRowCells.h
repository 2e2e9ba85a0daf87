#pragma once
// The export of the chat's history, a row of a conversation's own settings. GUI thread.
#include <QLabel>
#include <functional>
#include <optional>

#include "core/groupsettings/ChatroomSettingRoom.h"
#include "ui/foundation/DefaultTableCellView.h"

class CursorButton;

class ChatRoomExportChatHistoryCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatRoomExportChatHistoryCellView(QWidget* parent = nullptr);

  // The room whose history the button exports: a group gives its group id, a chat the id of
  // the contact's person room (read off the GUI thread). The button asks for the export only
  // once the room has an id.
  void setRoom(const ChatroomSettingRoom& room);
  const ChatroomSettingRoom& room() const { return room_; }
  bool isGroup() const { return room_.group() != nullptr; }
  std::optional<qint64> roomID() const { return roomID_; }
  void onExport();

  QLabel* titleLabel = nullptr;
  CursorButton* exportBtn = nullptr;

 private:
  ChatroomSettingRoom room_;
  std::optional<qint64> roomID_;
};
