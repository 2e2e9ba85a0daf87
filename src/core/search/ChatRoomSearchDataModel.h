#pragma once
// One row of a conversation's search: a found message or a member to search by. A plain record,
// compared by identity (rows are held through std::shared_ptr). A message row comes with its id,
// sender and date, a one-to-one room's mostly without its record; the record, shown text and
// global id are there once the row is shown (ChatRoomSearchViewModel::shownRow).
#include <QString>
#include <memory>
#include <optional>

class MessageProtocol;

class ChatRoomSearchDataModel {
 public:
  QString photoKey;
  QString displayName;
  // The message's sender (message row) or the member (member row).
  QString accountName;
  // The query the row was found with.
  QString searchText;
  // What a message row shows (SearchResultText::resultText); null until the row is shown.
  QString resultText;
  // Kept for the panel; nothing here reads or changes it.
  qint64 index = -1;
  // The message's server time; nullopt when it has none.
  std::optional<double> date;
  // The message's global id; 0 when it has none or its record is not read yet; -1 on member rows.
  qint64 oriChatGlobalId = -1;
  // The found message's row id; 0 on member rows.
  qint64 messageId = 0;
  // The found message (Chat or GroupChat); null on member rows and until it is read.
  std::shared_ptr<MessageProtocol> oriChatObject;
  // Member row of the signed-in account.
  bool isSelf = false;
  bool isChatResult = true;
};

using ChatRoomSearchDataModelPtr = std::shared_ptr<ChatRoomSearchDataModel>;
