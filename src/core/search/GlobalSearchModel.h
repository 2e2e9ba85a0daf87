#pragma once
// The data of the main window's global search: the lists loaded from the signed-in account's
// database (friends, business accounts, groups, rooms with people who are not friends, and the
// tag index whose names let contacts and groups be found by their tags), the filtering of those
// lists by a text, and the message search that finds the rooms whose messages contain a text.
// Loading and the message search read the database (call them off the GUI thread); filtering
// works on loaded lists in memory.
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class ChatRoom;
class Contact;
class GroupInfo;
class MessageProtocol;
class Tag;
class TagContact;

namespace globalsearch {

// One tag of the index and its members.
struct TagSearchObject {
  std::shared_ptr<Tag> tag;
  QList<std::shared_ptr<TagContact>> tagContacts;
};

struct Lists {
  QList<std::shared_ptr<Contact>> contacts;          // friends that are neither bots nor business
  QList<std::shared_ptr<Contact>> businessAccounts;  // bots and customer-service accounts
  QList<std::shared_ptr<GroupInfo>> groups;          // groups not joined, then joined ones
  QList<std::shared_ptr<ChatRoom>> notFriendChatrooms;
  QList<TagSearchObject> tags;

  // Fresh lists and records (a load never touches another load's records); the contacts and
  // groups carry the names of the tags they are in. Empty lists when nobody is signed in.
  static Lists load();
};

// One row's record: the ID-lookup row, a contact (or bot), a group, or a room.
struct Result {
  enum class Kind { SearchById, Contact, Group, Room };
  Kind kind = Kind::SearchById;
  std::shared_ptr<Contact> contact;
  std::shared_ptr<GroupInfo> group;
  std::shared_ptr<ChatRoom> room;
  // Chats: the ids of the room's (or group's) matching messages, newest first. An answer can
  // match every message of the account, so it keeps ids; the rows shown read their records.
  QList<qint64> messageIds;

  static Result searchById() { return {}; }
  static Result of(const std::shared_ptr<Contact>& c) { return {Kind::Contact, c, nullptr, nullptr, {}}; }
  static Result of(const std::shared_ptr<GroupInfo>& g) { return {Kind::Group, nullptr, g, nullptr, {}}; }
  static Result of(const std::shared_ptr<ChatRoom>& r) { return {Kind::Room, nullptr, nullptr, r, {}}; }
  // The room or group a row opens (a group for Group, the room for Room); false for the others.
  bool isRoomOrGroup() const { return kind == Kind::Group || kind == Kind::Room; }
};

// Sections in their order.
enum Section { kContacts = 0, kGroups, kSecretChats, kChats, kBots, kNotFriends, kSectionCount };
using Sections = std::array<QList<Result>, kSectionCount>;

// The sections for a non-empty text, every section but kChats (the message search fills it):
// the ID row then contacts matching by name or tag name (two or more characters also by account
// name, each contact once), groups split by type (1: secret chats), bots and business accounts by
// name, and not-friend rooms by name. Matching ignores letter case. Nothing is capped.
Sections filter(const Lists& lists, const QString& text);

// The rooms and groups whose messages contain the text, each with the ids of its matching
// messages (newest first) in messageIds, sorted by name. A message whose room is gone is left out.
// `stop` is asked between batches of rows and before the rooms are read: nullopt once it said so.
std::optional<QList<Result>> searchChatHistory(const QString& text, const std::function<bool()>& stop);
QList<Result> searchChatHistory(const QString& text);

// The records of those of the ids that still exist, of group messages or one-to-one ones, in no
// particular order (the read-only pool: call off the GUI thread).
QList<std::shared_ptr<MessageProtocol>> readMessages(bool group, const QList<qint64>& ids);

// The minimum text length of the message and account-name search.
inline constexpr int kMinimumMessageSearchLength = 2;

}  // namespace globalsearch
