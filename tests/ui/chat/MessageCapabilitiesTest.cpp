// The message menu's capability table without a view: each kind's entries in order, the facts of
// a conversation that take entries away, a message not decrypted, and the content rules that
// differ between the one-to-one chat and the groups (kind lists, old files, whose sender counts).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <map>
#include <vector>

#include "RecordTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatMessageCapabilities.h"

namespace {

using chatmenu::Entry;
using conversation::Kind;

// Stands for the reader's own account throughout: a message built with this sender is an own one,
// and context() hands the same value over for both of its account fields.
const QString kMe = QStringLiteral("me");

// Message ages are counted back from the network clock, not from the machine's own time.
double now() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// A delivered message of `kind`, `age` seconds old, as the kind's record class.
std::shared_ptr<MessageProtocol> message(Kind chat, int kind, const QString& sender, double age = 60) {
  // The record class follows the chat: Chat for one-to-one, GroupChat for every other kind, so an
  // anonymous group's messages are GroupChat records too.
  std::shared_ptr<MessageProtocol> record;
  if (chat == Kind::OneToOne) {
    record = std::make_shared<Chat>();
  } else {
    record = std::make_shared<GroupChat>();
  }
  record->messageType = kind;
  record->sender = sender;
  record->time = now() - age;
  // Both times are equal, so a message has the same age whichever of the two a rule reads.
  record->server_time = record->time;
  record->global_id = 4242;
  record->sendStatus = 2;
  record->fromDevice = sender == kMe ? 1 : 0;
  // The text payload is the same for every kind, pictures and notices included; only messageType
  // tells them apart.
  record->setText(QStringLiteral("{\"msg\":\"hello\"}"));
  return record;
}

// Copies the sender into the row, so row and record agree about it until a test changes one of
// them. The record itself is shared through the tag, not copied.
ChatMessageSubject rowOf(const std::shared_ptr<MessageProtocol>& record) {
  auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
  row->tag = record;
  // A record without a type becomes -1, because 0 would make it pass for a text.
  row->msgType = record->messageType.value_or(-1);
  return ChatMessageSubject{row, nullptr};
}

// With no facts given nothing is taken away on their account, so a refusal then comes from the
// message or from the chat's kind.
chatmenu::Context context(Kind kind, chatmenu::Facts facts = 0) {
  return chatmenu::Context{kind, facts, kMe, kMe};
}

// The menu entries (and the delete box's choices) the subject is allowed in the context.
std::vector<Entry> allowed(const ChatMessageSubject& s, const chatmenu::Context& c) {
  // The result follows the order of this list, not the menu's, and the tests compare whole
  // vectors. An entry missing from the list is not asked about, so a new entry has to be added
  // here before the fact cases can notice it.
  std::vector<Entry> out;
  for (Entry e : {Entry::Reply, Entry::Edit, Entry::Forward, Entry::Copy, Entry::MultiCopy, Entry::Pin, Entry::Reminder,
                  Entry::RemindOthers, Entry::AddToPost, Entry::AddToAlbum, Entry::AddToKanban, Entry::ReadInfo,
                  Entry::DeleteForAll, Entry::AdminDelete})
    if (chatmenu::allows(e, s, c)) out.push_back(e);
  return out;
}

class MessageCapabilitiesTest : public recordtest::SignedInTest {};

TEST_F(MessageCapabilitiesTest, EachKindHasItsEntriesInOrder) {
  // Separators are kept as "|", so a group of entries that moves across a divider fails the
  // comparison as well.
  auto keys = [](Kind kind) {
    QStringList out;
    for (Entry e : chatmenu::layout(kind)) out << (e == Entry::Separator ? QStringLiteral("|") : chatmenu::titleKey(e));
    return out;
  };
  const QStringList chat = {"btn_reply",
                            "btn_edit",
                            "forward_btn",
                            "item_msg_copy",
                            "Copy Picture",
                            "Copy Caption",
                            "Multi options copying",
                            "Pin",
                            "reminder",
                            "|",
                            "Add to post",
                            "Add to album",
                            "Add to Kanban",
                            "Add to Safe Box",
                            "Save sticker",
                            "item_msg_download",
                            "|",
                            "item_msg_resend",
                            "Read info",
                            "Delete"};
  EXPECT_EQ(keys(Kind::OneToOne), chat);
  // The group menu is the one-to-one menu with two entries after Delete; the appending works on a
  // copy and leaves `chat` as it was.
  const QStringList group = QStringList(chat) << "Banned"
                                              << "Banned release";
  EXPECT_EQ(keys(Kind::Group), group);
  EXPECT_EQ(keys(Kind::AnonymousGroup), group);
  EXPECT_EQ(keys(Kind::Broadcast),
            (QStringList{"item_msg_copy", "item_msg_resend", "item_msg_download", "delete_for_me"}));
  // What a kind never offers, every fact takes away; the broadcast list's rows answer for themselves.
  EXPECT_EQ(chatmenu::removedBy(Entry::Ban, Kind::OneToOne), ~chatmenu::Facts{0});
  // The complement of zero has every fact bit set.
  EXPECT_EQ(chatmenu::removedBy(Entry::Reply, Kind::Broadcast), ~chatmenu::Facts{0});
  // Copy does stand in the broadcast layout above, yet allows() refuses it even for an own text.
  EXPECT_FALSE(chatmenu::allows(Entry::Copy, rowOf(message(Kind::Group, 0, kMe)), context(Kind::Broadcast)));
}

TEST_F(MessageCapabilitiesTest, EachFactTakesAwayItsEntries) {
  using V = std::vector<Entry>;
  // `removed` names just the entries that the message had before the fact. A suspended group
  // therefore needs two rows: its text loses Edit and Pin, its picture loses AddToAlbum instead.
  const struct {
    const char* name;
    Kind kind;
    chatmenu::Facts fact;
    V removed;
    // Comes last and has a default, so that the rows about a text can leave it out.
    int messageKind = MessageProtocol::kTypeText;
  } cases[] = {
      {"bot peer", Kind::OneToOne, chatmenu::kBotPeer,
       V{Entry::Reply, Entry::Edit, Entry::Forward, Entry::Pin, Entry::Reminder, Entry::RemindOthers, Entry::AddToPost,
         Entry::AddToKanban, Entry::DeleteForAll}},
      {"blocked peer", Kind::OneToOne, chatmenu::kBlockedPeer,
       V{Entry::Reply, Entry::Edit, Entry::Forward, Entry::Pin, Entry::Reminder}},
      {"hideout", Kind::OneToOne, chatmenu::kHideoutPeer, V{Entry::RemindOthers, Entry::AddToKanban}},
      {"board off", Kind::OneToOne, chatmenu::kBoardOff, V{Entry::AddToKanban}},
      {"suspended group", Kind::Group, chatmenu::kSuspended,
       V{Entry::Reply, Entry::Edit, Entry::Pin, Entry::AddToPost, Entry::AddToKanban}},
      {"suspended group, a picture", Kind::Group, chatmenu::kSuspended,
       V{Entry::Reply, Entry::AddToPost, Entry::AddToAlbum, Entry::AddToKanban}, MessageProtocol::kTypeImage},
      {"group reminders off", Kind::AnonymousGroup, chatmenu::kGroupRemindersOff, V{Entry::Reminder}},
      {"group posts off", Kind::Group, chatmenu::kPostsOff, V{Entry::AddToPost, Entry::AddToAlbum},
       MessageProtocol::kTypeImage},
      {"bot peer, a picture", Kind::OneToOne, chatmenu::kBotPeer,
       V{Entry::Reply, Entry::Forward, Entry::Reminder, Entry::RemindOthers, Entry::AddToPost, Entry::AddToKanban,
         Entry::DeleteForAll},
       MessageProtocol::kTypeImage},
      {"no role", Kind::Group, chatmenu::kNotAdmin, V{Entry::AdminDelete}},
      {"edition: no edit", Kind::Group, chatmenu::kEditOff, V{Entry::Edit}},
      {"edition: no delete for everyone", Kind::OneToOne, chatmenu::kDeleteForAllOff, V{Entry::DeleteForAll}},
      {"edition: no reminders", Kind::OneToOne, chatmenu::kRemindersOff, V{Entry::Reminder}},
      {"edition: no reminding others", Kind::Group, chatmenu::kRemindOthersOff, V{Entry::RemindOthers}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An own message of a minute: everything the table decides for it is allowed before the fact.
    const ChatMessageSubject text = rowOf(message(c.kind, c.messageKind, kMe));
    V before = allowed(text, context(c.kind));
    const V after = allowed(text, context(c.kind, c.fact));
    // Built by filtering `before`, which keeps the order that allowed() gives.
    V expected;
    for (Entry e : before)
      if (std::find(c.removed.begin(), c.removed.end(), e) == c.removed.end()) expected.push_back(e);
    EXPECT_EQ(after, expected);
    // The filter passes silently over a listed entry that was never allowed. The count catches it:
    // two entries listed but one really taken away gives 1 against 2.
    EXPECT_EQ(before.size() - after.size(), c.removed.size()) << "a removed entry was not there before";
  }
}

TEST_F(MessageCapabilitiesTest, AMessageNotDecryptedIsOnlyQuotedWhateverTheFacts) {
  for (Kind kind : {Kind::OneToOne, Kind::Group}) {
    const auto record = message(kind, 0, kMe);
    record->sendStatus = -2;
    // Either fact takes Reply from a decrypted message, the bot peer in a one-to-one chat and the
    // suspension in a group, so Reply staying shows that the undecrypted state is decided before
    // the facts.
    const chatmenu::Facts facts = chatmenu::kBotPeer | chatmenu::kSuspended;
    // Nor does the admin delete look at it.
    std::vector<Entry> expected{Entry::Reply};
    if (kind == Kind::Group) expected.push_back(Entry::AdminDelete);
    EXPECT_EQ(allowed(rowOf(record), context(kind, facts)), expected);
    // Deleting for everyone does not look at it.
    EXPECT_TRUE(chatmenu::allows(Entry::DeleteForAll, rowOf(record), context(kind)));
  }
}

TEST_F(MessageCapabilitiesTest, TheEditWindowClosesAt1440WholeMinutesInEveryChat) {
  // Seconds already gone in the current clock minute. The window counts clock minutes, so the ages
  // below are set from the start of this minute.
  const double intoMinute = now() - std::floor(now() / 60) * 60;
  for (Kind kind : {Kind::OneToOne, Kind::Group, Kind::AnonymousGroup}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // At 30 seconds into the minute the age is 1439 * 60 + 29 = 86,369 seconds, which puts the
    // message one second into the minute 1439 before this one. That second keeps it off the
    // minute's edge.
    EXPECT_TRUE(chatmenu::allows(Entry::Edit, rowOf(message(kind, 0, kMe, 1439 * 60 + intoMinute - 1)), context(kind)));
    EXPECT_FALSE(
        chatmenu::allows(Entry::Edit, rowOf(message(kind, 0, kMe, 1440 * 60 + intoMinute - 1)), context(kind)));
    // Only a minute old, so it is the sender and not the age that refuses it.
    EXPECT_FALSE(chatmenu::allows(Entry::Edit, rowOf(message(kind, 0, QStringLiteral("peer"))), context(kind)));
  }
}

TEST_F(MessageCapabilitiesTest, TheKindsListsAndRulesThatDifferBetweenTheChats) {
  // Each row puts one entry to both chats with no facts set, so a differing answer comes from the
  // chats' own rules. Kinds 701 and 101 differ in opposite directions, so neither chat's list for
  // withdrawing can stand in for the other's.
  const struct {
    const char* name;
    Entry entry;
    int messageKind;
    bool own;
    double age;
    bool oneToOne;
    bool group;
  } cases[] = {
      {"quoting a kind 715 notice", Entry::Reply, 715, false, 60, false, true},
      {"quoting a kind 714 notice", Entry::Reply, 714, false, 60, true, true},
      {"withdrawing an own post notice 701", Entry::DeleteForAll, 701, true, 60, false, true},
      {"withdrawing an own removed notice 101", Entry::DeleteForAll, 101, true, 60, true, false},
      {"withdrawing an own kind 800", Entry::DeleteForAll, 800, true, 60, true, false},
      {"withdrawing an own call record", Entry::DeleteForAll, 1, true, 60, false, false},
      {"withdrawing another's text", Entry::DeleteForAll, 0, false, 60, false, false},
      // The one-to-one chat offers Forward on an old file so that its action can say it is gone.
      {"forwarding a 40-day-old picture", Entry::Forward, 2, false, 40 * 86400.0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sender = c.own ? kMe : QStringLiteral("peer");
    EXPECT_EQ(chatmenu::allows(c.entry, rowOf(message(Kind::OneToOne, c.messageKind, sender, c.age)),
                               context(Kind::OneToOne)),
              c.oneToOne);
    EXPECT_EQ(
        chatmenu::allows(c.entry, rowOf(message(Kind::Group, c.messageKind, sender, c.age)), context(Kind::Group)),
        c.group);
  }
  // Whose sender counts for deleting for everyone: the row's in the one-to-one chat, the
  // record's in a group.
  for (Kind kind : {Kind::OneToOne, Kind::Group}) {
    const ChatMessageSubject s = rowOf(message(kind, 0, QStringLiteral("peer")));
    // Changes the row alone: the row now says "me" while its record still says "peer". The
    // one-to-one chat then allows the deletion and the group refuses it.
    s.row->sender = kMe;
    EXPECT_EQ(chatmenu::allows(Entry::DeleteForAll, s, context(kind)), kind == Kind::OneToOne);
  }
}

}  // namespace
