#pragma once
// What the members page of a secret chat shows and offers, from the group record alone: the own
// identity (the group's anonymous name), the rows of each tab in member-list order, the
// candidates of the choosers, and the items of a row's menu. Pure: nothing here is sent or
// stored.
#include <QList>
#include <QString>
#include <memory>

class Contact;
class GroupInfo;

namespace anongroupmembers {

// The tabs.
constexpr int kSourceAdmins = 1;
constexpr int kSourceMembers = 2;

enum class Action { SetAdmin, RemoveAdmin, Ban, UnBan, Leave, RemoveMember, TransferRoot };

struct MenuItem {
  QString key;  // interface-text key
  Action action;
};

// What a row's menu depends on.
struct RowFacts {
  bool ownRow = false;
  bool bot = false;
  int selfPosition = 0;
  bool haveAdmin = false;
  int position = 0;  // the row's role
  bool banned = false;
};

// The own identity: the anonymous name in a secret chat, else the login account name.
QString ownIdentity(GroupInfo& group);
// The role of an account name (0 when absent).
int positionOf(GroupInfo& group, const QString& accountName);
// Any member holds 9, 10 or 11, or the own role is not 0.
bool haveAdmin(GroupInfo& group, int selfPosition);
// The rows of a tab: every member for the members tab, the members holding 9, 10 or 11 for the
// admins tab (member-list order, no sorting), none for any other value.
QList<std::shared_ptr<Contact>> rowsForSource(GroupInfo& group, int sourceType);
// Members whose role is 0 (the add-admin chooser).
QList<std::shared_ptr<Contact>> addAdminCandidates(GroupInfo& group);
// Members whose role is not 11 (the new-owner chooser).
QList<std::shared_ptr<Contact>> ownerCandidates(GroupInfo& group);
// The header's initials: the first two characters, the whole name of one character, else empty.
QString headerInitials(const QString& name);

// The menu of a row, in order.
QList<MenuItem> rowMenuItems(const RowFacts& facts);
// Whether a row shows its menu button.
bool rowShowsMenuButton(const RowFacts& facts);

}  // namespace anongroupmembers
