#pragma once
// The conversation a settings page works on: a one-to-one chat (its Contact), a group or an
// anonymous group (its GroupInfo), or none. Any other object handed over counts as none.
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class Contact;
class GroupInfo;

class ChatroomSettingRoom {
 public:
  enum class Kind { None, Chat, Group, AnonymousGroup };

  ChatroomSettingRoom() = default;
  ChatroomSettingRoom(std::shared_ptr<GroupInfo> group);  // NOLINT: a group is a conversation
  ChatroomSettingRoom(std::shared_ptr<Contact> contact);  // NOLINT: so is a chat
  // The "roomInfo" of a settings request: a GroupInfo or Contact record; anything else is none.
  static ChatroomSettingRoom fromVariant(const QVariant& value);
  QVariant toVariant() const;

  const std::shared_ptr<GroupInfo>& group() const { return group_; }
  const std::shared_ptr<Contact>& contact() const { return contact_; }
  bool isNone() const { return !group_ && !contact_; }
  explicit operator bool() const { return !isNone(); }
  bool operator==(const ChatroomSettingRoom& other) const {
    return group_ == other.group_ && contact_ == other.contact_;
  }

  Kind kind() const;
  // The account's note-to-self contact.
  bool isPersonalHideout() const;
  // The contact id or group id; none without one.
  std::optional<qint64> roomId() const;
  // Groups: the user's own name in the group (its anonymous name in an anonymous group, else the
  // login account name) holds position 9, 10 or 11. Always false for chats.
  bool isManager() const;

 private:
  std::shared_ptr<GroupInfo> group_;
  std::shared_ptr<Contact> contact_;
};
