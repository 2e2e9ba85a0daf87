#pragma once
// What a message allows in each kind of conversation, as data: the message menu's entries in
// their order, the conversation facts (peer, group setting, role, edition switch) that take each
// away, and the kind lists the content rules read. The rules every chat kind shares live here
// too; a kind's own rules (a broadcast row, the safe box, bans) stay with its source.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/conversation/ConversationKind.h"
#include "ui/chat/ChatMessageSubject.h"

namespace chatmenu {

// The menu's entries, and the capabilities the rest of the view asks without a menu.
enum class Entry {
  Reply,
  Edit,
  Forward,
  Copy,
  CopyPicture,
  CopyCaption,
  MultiCopy,
  Pin,
  Reminder,
  // The reminder's submenu ("Remind others", "Remind me") instead of the single "Remind me".
  RemindOthers,
  Separator,
  AddToPost,
  AddToAlbum,
  AddToKanban,
  SafeBox,
  SaveSticker,
  Download,
  Resend,
  ReadInfo,
  Delete,
  DeleteForMe,
  Ban,
  BanRelease,
  // Not entries: the delete box's choices.
  DeleteForAll,
  AdminDelete,
};

// Facts of the conversation that take entries away, read when a rule is asked.
enum Fact : std::uint32_t {
  kBotPeer = 1u << 0,
  kBlockedPeer = 1u << 1,
  kHideoutPeer = 1u << 2,
  // A suspended group: its members read but do not act on messages.
  kSuspended = 1u << 3,
  // The group's own switches (an anonymous group turns both off; a sub-group has no posts).
  kGroupRemindersOff = 1u << 4,
  kPostsOff = 1u << 5,
  kBoardOff = 1u << 6,
  // The user holds no role in the group.
  kNotAdmin = 1u << 7,
  // Edition switches.
  kEditOff = 1u << 8,
  kDeleteForAllOff = 1u << 9,
  kRemindersOff = 1u << 10,
  kRemindOthersOff = 1u << 11,
};
using Facts = std::uint32_t;

// The edition switches that bear on the menu, as facts.
Facts editionFacts();

// How the conversation answers the table: its kind, its facts, and whose messages are own.
struct Context {
  conversation::Kind kind = conversation::Kind::OneToOne;
  Facts facts = 0;
  // The account whose texts may be edited and whose videos resent.
  QString editor;
  // The identity whose messages go to everyone when deleted (the anonymous name in an anonymous
  // group).
  QString actor;
};

// The entries of the kind's menu in order, separators included.
std::vector<Entry> layout(conversation::Kind kind);
// The facts that take the entry away in the kind (an entry the kind never offers: all).
Facts removedBy(Entry entry, conversation::Kind kind);
// The title key of an entry.
QString titleKey(Entry entry);

// The shared rule of the entry for the subject: the table's facts first, then the message
// (kind, direction, send state, age). Entries with a kind's own rule answer no here.
bool allows(Entry entry, const ChatMessageSubject& subject, const Context& context);

// A subject that borrows the row for one question asked at once (it does not keep the row).
inline ChatMessageSubject borrowed(const IMMessageUIModel& row) {
  return ChatMessageSubject{IMMessageUIModelPtr(IMMessageUIModelPtr(), const_cast<IMMessageUIModel*>(&row)), nullptr};
}

// The edit window: whole minutes (both times cut to minute starts) from the reference time.
inline constexpr qint64 kEditWindowMinutes = 1440;

}  // namespace chatmenu
