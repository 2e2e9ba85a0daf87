#pragma once
// Fixture of the group message tests: the message-record fixture (signed-in account, media
// folder, fake hub) with stored group messages.
#include <QString>
#include <memory>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "core/groups/GroupChat.h"
#include "platform/NetworkClock.h"

namespace grouptest {

inline double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// An unsaved own message of the group (or broadcast list) as the send path writes it: from this
// device, shown, read.
template <typename Record>
std::shared_ptr<Record> ownMessage(int groupId, int kind, const QString& payload, std::optional<int> status) {
  return messagerows::group<Record>(groupId)
      .kind(kind)
      .text(payload)
      .status(status)
      .fromDevice(1)
      .readCount(1)
      .time(networkNow())
      .build();
}

// An unsaved own message of group 11.
inline GroupChatPtr message(int kind, const QString& payload, std::optional<int> status = 2) {
  return ownMessage<GroupChat>(11, kind, payload, status);
}

class GroupChatTest : public chattest::ChatTest {
 protected:
  // A stored message of group 11.
  GroupChatPtr storedGroup(int kind, const QString& payload, int sendStatus = 2) {
    GroupChatPtr chat = message(kind, payload, sendStatus);
    chat->sender = accountName;
    EXPECT_TRUE(chat->create());
    return chat;
  }
  // The row as it is now, hidden or not.
  static GroupChatPtr reread(const GroupChat& chat) { return GroupChat::readEvenHide(chat.chatId()); }
};

}  // namespace grouptest
