#pragma once
// One target of a favourite or block request: a bot, a group, a person or the account's own
// hideout, with the id the service knows it by.
#include <QVariantMap>
#include <memory>
#include <optional>

class Contact;
class GroupInfo;

// The numbering of a target (not the contact type of a tag member, which counts differently).
enum ContactTargetType : quint64 {
  ContactTargetTypeBot = 0,
  ContactTargetTypeChatroom = 1,
  ContactTargetTypePerson = 2,
  ContactTargetTypeSecretbase = 3,
};

class ContactTarget {
 public:
  ContactTarget() = default;
  ContactTarget(quint64 type, std::optional<qint64> targetId) : contactTargetType_(type), targetId_(targetId) {}

  quint64 contactTargetType() const { return contactTargetType_; }
  void setContactTargetType(quint64 type) { contactTargetType_ = type; }
  // Empty when not known; sent as -1.
  std::optional<qint64> targetId() const { return targetId_; }
  void setTargetId(std::optional<qint64> targetId) { targetId_ = targetId; }

  // {"contactType": "bot" | "chatroom" | "person" | "secretbase", "targetId"}; an unknown type
  // goes as "person".
  QVariantMap toDictionary() const;

  // The target of a contact: a bot ("@" name) by its business id, the hideout ("#" name) by the
  // signed-in account's own user id, anyone else by user id. The bot test comes first.
  // Empty for a null contact.
  static std::optional<ContactTarget> targetWithContact(const std::shared_ptr<Contact>& contact);
  // The target of a group, by its group id; empty for a null group.
  static std::optional<ContactTarget> targetWithGroup(const std::shared_ptr<GroupInfo>& group);

  bool operator==(const ContactTarget& other) const = default;

 private:
  quint64 contactTargetType_ = ContactTargetTypeBot;
  std::optional<qint64> targetId_;
};
