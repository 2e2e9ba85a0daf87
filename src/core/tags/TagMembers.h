#pragma once
// A tag member as the service and table TagContact name it: (member id, member type) with the
// stored name. A person or bot is its user id (type 1, or 0 for a bot account), a group its group
// id (type 2). A person and a group with the same number are different members.
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <variant>

class Contact;
class GroupInfo;
class Tag;
namespace database {
class Connection;
}

namespace tags {

using ContactRef = std::shared_ptr<Contact>;
using GroupRef = std::shared_ptr<GroupInfo>;
// A contact or a group; a null pointer of either kind is no member.
using Member = std::variant<ContactRef, GroupRef>;

struct MemberKey {
  qint64 id = 0;
  int type = 0;
  QString userName;  // a contact's account name, a group's name
};

// The member's key; nullopt for a null record or one without its id.
std::optional<MemberKey> memberKey(const Member& member);
// The service's target item {"userId", "type"}; with withName also "userName".
QVariantMap targetItem(const MemberKey& key, bool withName = false);
// The targets of the members that have a key, in order.
QVariantList targetItems(const QList<Member>& members, bool withName = false);
// The member's display text (a contact's edited or plain display name, a group's name).
QString memberSearchKey(const Member& member);
// Equality of the records: contacts by contact id or account name, groups by group id.
bool sameMember(const Member& a, const Member& b);
bool containsMember(const QList<Member>& list, const Member& member);

// The records of a tag's memberships, in row order: groups for type 2, contacts otherwise; a
// membership without a local record gives none.
QList<Member> loadMembers(int tagId, database::Connection& db);

}  // namespace tags
