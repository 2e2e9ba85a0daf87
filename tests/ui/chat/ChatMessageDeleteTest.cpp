// Which messages a delete for the user alone takes to the user's other devices, for every kind of
// record a chat view deletes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/chat/ChatMessageDelete.h"

namespace {

// Checks which id forMeGlobalId hands on when a message is deleted for the user alone. The
// template makes a one-to-one, group or album record with a given type and server id, and the
// table pairs each with the id expected back, or none. A record without an id gives none, and call
// types give none even when they carry one.
template <typename Record>
std::shared_ptr<MessageProtocol> record(int kind, std::optional<qint64> globalId) {
  auto made = std::make_shared<Record>();
  made->messageType = kind;
  made->global_id = globalId;
  return made;
}

struct ForMeCase {
  const char* name;
  // A function and not a finished record, so each record is made inside the loop, under its own
  // case name.
  std::function<std::shared_ptr<MessageProtocol>()> make;
  std::optional<qint64> expected;
};

TEST(ChatMessageDelete, OnlyMessagesTheServerHoldsAndNoCallRecordsReachTheOtherDevices) {
  // The call rows carry ids 11, 12 and 13 on purpose: their empty result can come only from the
  // message type, not from a missing id.
  const ForMeCase cases[] = {
      {"one-to-one text", [] { return record<Chat>(foundation::kTypeText, 5); }, 5},
      {"group text", [] { return record<GroupChat>(foundation::kTypeText, 9); }, 9},
      {"text never sent", [] { return record<Chat>(foundation::kTypeText, std::nullopt); }, std::nullopt},
      {"group text never sent", [] { return record<GroupChat>(foundation::kTypeText, std::nullopt); }, std::nullopt},
      {"call record", [] { return record<Chat>(foundation::kTypeCall, 11); }, std::nullopt},
      {"group call record", [] { return record<GroupChat>(foundation::kTypeCall, 12); }, std::nullopt},
      {"group call attendance", [] { return record<GroupChat>(foundation::kTypeConference, 13); }, std::nullopt},
      {"album photo", [] { return record<AlbumMedia>(foundation::kTypeImage, 7); }, 7},
      {"album photo not uploaded", [] { return record<AlbumMedia>(foundation::kTypeImage, std::nullopt); },
       std::nullopt},
  };
  for (const ForMeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary shared pointer lives to the end of the full expression, so the dereferenced
    // record is valid throughout the call.
    EXPECT_EQ(chatdelete::forMeGlobalId(*c.make()), c.expected);
  }
}

}  // namespace
