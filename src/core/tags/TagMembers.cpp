/*
 * Translates between local contact or group records, the (id, type) keys and the service's target
 * items. Outgoing, memberKey() reduces a record to plain values that targetItem() turns into a
 * map; incoming, loadMembers() resolves stored memberships back to records. Records that are null
 * or lack an id drop out on the way.
 */
#include "core/tags/TagMembers.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/rooms/TagContact.h"
#include "core/tags/TagNames.h"

namespace tags {

std::optional<MemberKey> memberKey(const Member& member) {
  if (const auto* contact = std::get_if<ContactRef>(&member)) {
    // Two separate checks: the pointer may be null, and a record that exists may still have no
    // user id.
    if (!*contact || !(*contact)->userId) return std::nullopt;
    return MemberKey{*(*contact)->userId, (*contact)->isBotAccount() ? TagContact::kTypeBot : TagContact::kTypeContact,
                     (*contact)->accountName};
  }
  const GroupRef& group = std::get<GroupRef>(member);
  if (!group || !group->groupId) return std::nullopt;
  return MemberKey{*group->groupId, TagContact::kTypeGroup, group->groupName};
}

QVariantMap targetItem(const MemberKey& key, bool withName) {
  QVariantMap item{{key::kUserId, key.id}, {key::kType, key.type}};
  if (withName) item.insert(key::kUserName, key.userName);
  return item;
}

QVariantList targetItems(const QList<Member>& members, bool withName) {
  QVariantList items;
  for (const Member& member : members) {
    // Members without a key are skipped, so the result can be shorter than the input and its
    // indexes need not match.
    if (const auto key = memberKey(member)) items << targetItem(*key, withName);
  }
  return items;
}

QString memberSearchKey(const Member& member) {
  if (const auto* contact = std::get_if<ContactRef>(&member)) return *contact ? (*contact)->searchKey() : QString();
  const GroupRef& group = std::get<GroupRef>(member);
  return group ? group->searchKey() : QString();
}

bool sameMember(const Member& a, const Member& b) {
  // A contact never equals a group; this check also keeps the std::get calls below from throwing.
  if (a.index() != b.index()) return false;
  if (const auto* contact = std::get_if<ContactRef>(&a)) {
    const ContactRef& other = std::get<ContactRef>(b);
    // A null pointer equals nothing, not even another null one.
    return *contact && other && (*contact)->isEqual(*other);
  }
  const GroupRef& group = std::get<GroupRef>(a);
  const GroupRef& other = std::get<GroupRef>(b);
  return group && other && group->isEqual(*other);
}

bool containsMember(const QList<Member>& list, const Member& member) {
  for (const Member& entry : list) {
    if (sameMember(entry, member)) return true;
  }
  return false;
}

QList<Member> loadMembers(int tagId, database::Connection& db) {
  QList<Member> members;
  for (const TagContactPtr& row : TagContact::loadContactsWithTagID(tagId, db)) {
    if (!row->user_id) continue;
    // A membership without a type is read as a contact. Bots take the contact branch too, as only
    // the group type is told apart here.
    if (row->contact_type.value_or(TagContact::kTypeContact) == TagContact::kTypeGroup) {
      if (GroupRef group = GroupInfo::readByGroupID(*row->user_id, db)) members << Member(group);
    } else if (ContactRef contact = Contact::readByUserID(*row->user_id, db)) {
      members << Member(contact);
    }
  }
  return members;
}

}  // namespace tags
