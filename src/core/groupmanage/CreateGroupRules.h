#pragma once
// The rules of putting a new group together that need no window: who may be chosen for each
// kind, the warning about an existing group with the same members, the title made when the name
// is left empty and the disband date of a temporary group.
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Contact;
class GroupInfo;

namespace creategroup {

using ContactPtr = std::shared_ptr<Contact>;
using GroupInfoPtr = std::shared_ptr<GroupInfo>;

// The window's createGroupType. Any other value creates nothing.
constexpr int kTypeNormal = 0;
constexpr int kTypeTemp = 2;
constexpr int kTypeSub = 3;

// Popup "type" texts of "MainVCPopupCreateGroupVC" and the kind each stands for (none: unknown).
extern const QString kPopupTypeNormal;
extern const QString kPopupTypeTemp;
extern const QString kPopupTypeSub;
std::optional<int> typeForPopupType(const QString& popupType);

constexpr int kGroupNameLimit = 60;

// Sub-group: the main group's members without the signed-in account (its first entry only).
// Ordinary and temporary groups: the account's friends without bots and deleted contacts.
QList<ContactPtr> candidates(int createGroupType, const GroupInfoPtr& mainGroupinfo);

// `contacts` whose selected flag is set, in their order.
QList<ContactPtr> selectedContacts(const QList<ContactPtr>& contacts);

// Marks `contact` chosen: a friend's entry of `contacts` with the same account name, else the
// contact itself, added and the list re-sorted by search key.
void setupDefaultSelectContact(QList<ContactPtr>& contacts, const ContactPtr& contact);

// Whether `group` is an ordinary group of exactly the chosen people and the creator, of the same
// kind as the one being created (sub-groups never match).
bool compareGroupMembers(GroupInfo& group, const QList<ContactPtr>& chosen, int createGroupType);
// The first of the account's groups that compareGroupMembers matches, or null.
GroupInfoPtr findDuplicateGroup(const QList<ContactPtr>& chosen, int createGroupType);

// The typed name, or "me, a, b" from the user's and the chosen people's display names.
QString groupTitle(const QString& typedName, const QString& loginDisplayName, const QList<ContactPtr>& chosen);

// One calendar month after the network clock's now.
QDateTime defaultDisbandDate();
// Whole seconds of the date times 1000.
qint64 disbandTimestamp(const QDateTime& date);

// Contacts whose search key, account name or custom id contains the text, case ignored.
QList<ContactPtr> searchContacts(const QList<ContactPtr>& contacts, const QString& text);

}  // namespace creategroup
