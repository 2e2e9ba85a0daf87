/*
 * Decides what a secret chat's member lists show and which actions a row offers. The lists are
 * filtered by each member's position in the group, while the menu functions work only from the
 * facts handed to them. A menu's content and the visibility of its button are separate decisions,
 * so a caller needs both.
 */
#include "core/anongroup/AnonymousGroupMemberRules.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace anongroupmembers {

namespace {

constexpr int kAdmin = 9;
constexpr int kCreator = 10;
constexpr int kOwner = 11;

bool isManager(int position) {
  return position == kAdmin || position == kCreator || position == kOwner;
}

const QString kMakeAdminKey = QStringLiteral("Make Group Admin");
const QString kDismissAdminKey = QStringLiteral("Dismiss As Admin");
const QString kLeaveKey = QStringLiteral("Leave");
const QString kRemoveKey = QStringLiteral("Remove From Group");
const QString kTransferKey = QStringLiteral("Transfer owner permissions");
const QString kBannedKey = QStringLiteral("Banned");
const QString kBannedReleaseKey = QStringLiteral("Banned release");

}  // namespace

// An anonymous group knows the user by a name of its own; other groups, and records without a
// type, use the login account.
QString ownIdentity(GroupInfo& group) {
  if (group.type.value_or(0) == 1) return group.anonymous_name;
  return LoginManager::instance().loginAccountName();
}

// A position that is not a number becomes 0, the same as a member without a role.
int positionOf(GroupInfo& group, const QString& accountName) {
  return group.memberPositionWithUserName(accountName).toInt();
}

// The user's own position counts if it is anything but 0, even when no listed member is a manager.
bool haveAdmin(GroupInfo& group, int selfPosition) {
  for (const ContactPtr& member : group.getMemberUsers())
    if (member && isManager(positionOf(group, member->accountName))) return true;
  return selfPosition != 0;
}

// An unknown source gives an empty list.
QList<ContactPtr> rowsForSource(GroupInfo& group, int sourceType) {
  if (sourceType == kSourceMembers) return group.getMemberUsers();
  QList<ContactPtr> rows;
  if (sourceType != kSourceAdmins) return rows;
  for (const ContactPtr& member : group.getMemberUsers())
    if (member && isManager(positionOf(group, member->accountName))) rows << member;
  return rows;
}

QList<ContactPtr> addAdminCandidates(GroupInfo& group) {
  QList<ContactPtr> out;
  for (const ContactPtr& member : group.getMemberUsers())
    if (member && positionOf(group, member->accountName) == 0) out << member;
  return out;
}

// Admins and the creator qualify too; only position 11 is left out.
QList<ContactPtr> ownerCandidates(GroupInfo& group) {
  QList<ContactPtr> out;
  for (const ContactPtr& member : group.getMemberUsers())
    if (member && positionOf(group, member->accountName) != kOwner) out << member;
  return out;
}

// "Alice" gives "Al", "A" stays "A", and an empty name gives a null text.
QString headerInitials(const QString& name) {
  if (name.size() >= 2) return name.left(2);
  return name.size() == 1 ? name : QString();
}

// The order of insertion is the order shown. An owner looking at an unbanned member with position
// 0 gets transfer, make admin, ban, remove.
QList<MenuItem> rowMenuItems(const RowFacts& facts) {
  QList<MenuItem> items;
  if (facts.ownRow) {
    if (facts.selfPosition == kAdmin)
      items << MenuItem{kDismissAdminKey, Action::RemoveAdmin};
    else if (facts.selfPosition != kOwner && !facts.haveAdmin)
      items << MenuItem{kMakeAdminKey, Action::SetAdmin};
    items << MenuItem{kLeaveKey, Action::Leave};
    return items;
  }
  if (facts.bot) {
    if (facts.position == 0) items << MenuItem{kMakeAdminKey, Action::SetAdmin};
    if (facts.position == kAdmin) items << MenuItem{kDismissAdminKey, Action::RemoveAdmin};
    items << MenuItem{kRemoveKey, Action::RemoveMember};
    return items;
  }
  // Only the owner may hand the group over.
  if (facts.selfPosition == kOwner) items << MenuItem{kTransferKey, Action::TransferRoot};
  if (facts.position == 0) items << MenuItem{kMakeAdminKey, Action::SetAdmin};
  if (facts.position == kAdmin) items << MenuItem{kDismissAdminKey, Action::RemoveAdmin};
  items << (facts.banned ? MenuItem{kBannedReleaseKey, Action::UnBan} : MenuItem{kBannedKey, Action::Ban});
  items << MenuItem{kRemoveKey, Action::RemoveMember};
  return items;
}

// The own row comes first because leaving is open to everyone. Otherwise an admin (9) gets a
// button on another admin's row but not on the creator's (10) or the owner's (11).
bool rowShowsMenuButton(const RowFacts& facts) {
  if (facts.ownRow) return true;
  if (facts.selfPosition == 0) return false;
  return facts.position != kCreator && facts.position != kOwner;
}

}  // namespace anongroupmembers
