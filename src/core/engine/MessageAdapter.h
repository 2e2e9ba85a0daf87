#pragma once
// One interface over a message of any conversation: a one-to-one row (Chat), a group or
// broadcast row (GroupChat, BroadcastChat) or an album photo (AlbumMedia), so that code listing
// or keeping messages handles them alike. The group flag chooses between group and conversation
// operations; album photos are exempt from the message-table updates.
//
// Without a row every read answers nil (an empty optional, a null text, false) and every write
// does nothing.
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"

class MessageProtocol;
class MessageAdapter;
using MessageAdapterPtr = std::shared_ptr<MessageAdapter>;

class MessageAdapter {
 public:
  MessageAdapter() = default;
  // An adapter over the row (see setMessage).
  explicit MessageAdapter(std::shared_ptr<MessageProtocol> message);
  static MessageAdapterPtr initWithMessage(std::shared_ptr<MessageProtocol> message);

  const std::shared_ptr<MessageProtocol>& message() const { return message_; }
  // nullptr drops the row. A Chat sets isGroup false, a GroupChat (broadcast rows included)
  // true, an AlbumMedia its own flag; a row of any other class is refused (logged) and the
  // adapter stays as it was.
  void setMessage(std::shared_ptr<MessageProtocol> message);
  // True for group and broadcast rows and for album photos of a group.
  bool isGroup() const { return isGroup_; }

  // The same adapter, or another whose row's global id exists and equals this one's.
  bool isEqual(const MessageAdapter& other) const;
  // A row whose global id exists and equals this one's.
  bool isEqual(const MessageProtocol& other) const;

  // --- The row's values ---
  std::optional<int> messageType() const;
  void setMessageType(std::optional<int> value);
  std::optional<qint64> global_id() const;
  void setGlobal_id(std::optional<qint64> value);
  std::optional<double> server_time() const;
  void setServer_time(std::optional<double> value);
  QString text() const;
  void setText(const QString& value);
  // Album photos keep no note type: nil, and setting it does nothing.
  std::optional<int> note_type() const;
  void setNote_type(std::optional<int> value);
  QString sender() const;
  void setSender(const QString& value);
  std::optional<int> fromDevice() const;
  void setFromDevice(std::optional<int> value);
  std::optional<int> show() const;
  void setShow(std::optional<int> value);
  std::optional<int> readCount() const;
  void setReadCount(std::optional<int> value);
  // The room of an album photo or one-to-one row, the group of a group row.
  std::optional<int> chatroom_id() const;
  void setChatroom_id(std::optional<int> value);

  // --- The row's operations ---
  std::optional<qint64> chatId() const;
  QString getMessageString() const;
  bool checkChatCanKeep() const;
  void updateNoteType();
  void clearWithDB(database::Connection& db);
  // Nothing for album photos.
  void updateMsgTypeAndTextAndShowWithDB(database::Connection& db);
  // The group's last message when isGroup, else the conversation's; nothing for album photos.
  void updateLastMessageidWithDB(database::Connection& db);
  // Both go through updateLastMessageidWithDB: the group flag decides, not the name.
  void updateGroupLastMessageidWithDB(database::Connection& db);
  void updateChatRoomLastMessageidWithDB(database::Connection& db);
  // Replaces the row with the stored one: an album photo by its id, a message row by its global id
  // among the shown rows of its own table. Without a match the adapter ends up without a row.
  void reloadWithDB(database::Connection& db);

 private:
  std::shared_ptr<MessageProtocol> message_;
  bool isGroup_ = false;
};
