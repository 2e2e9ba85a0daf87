#include "core/groupmanage/CreateGroupRules.h"

#include <algorithm>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace creategroup {

std::optional<int> typeForPopupType(const QString& popupType) {
  if (popupType == kPopupTypeNormal) return kTypeNormal;
  if (popupType == kPopupTypeTemp) return kTypeTemp;
  if (popupType == kPopupTypeSub) return kTypeSub;
  return std::nullopt;
}

QList<ContactPtr> candidates(int createGroupType, const GroupInfoPtr& mainGroupinfo) {
  QList<ContactPtr> contacts;
  if (createGroupType == kTypeSub) {
    if (!mainGroupinfo) return contacts;
    contacts = mainGroupinfo->getMemberUsers();
    const QString me = LoginManager::instance().loginAccountName();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
      if (contacts.at(i) && contacts.at(i)->accountName == me) {
        contacts.removeAt(i);
        break;
      }
    }
    return contacts;
  }
  for (const ContactPtr& contact : Contact::listContactsEvenNewContacts()) {
    if (contact && !contact->isBotAccount() && !contact->isDelete) contacts << contact;
  }
  return contacts;
}

QList<ContactPtr> selectedContacts(const QList<ContactPtr>& contacts) {
  QList<ContactPtr> chosen;
  for (const ContactPtr& contact : contacts)
    if (contact && contact->selected) chosen << contact;
  return chosen;
}

void setupDefaultSelectContact(QList<ContactPtr>& contacts, const ContactPtr& contact) {
  if (!contact) return;
  if (contact->isFriend) {
    for (const ContactPtr& entry : contacts) {
      if (entry && entry->accountName == contact->accountName) {
        entry->selected = true;
        return;
      }
    }
    return;
  }
  contact->selected = true;
  contacts << contact;
  std::stable_sort(contacts.begin(), contacts.end(), [](const ContactPtr& a, const ContactPtr& b) {
    return (a ? a->searchKey() : QString()) < (b ? b->searchKey() : QString());
  });
}

bool compareGroupMembers(GroupInfo& group, const QList<ContactPtr>& chosen, int createGroupType) {
  if (group.type.value_or(0) != 0) return false;
  if (group.getMemberCount() != chosen.size() + 1) return false;
  qsizetype pairs = 0;
  for (const ContactPtr& member : group.getMemberUsers()) {
    if (!member) continue;
    for (const ContactPtr& person : chosen)
      if (person && person->accountName == member->accountName) ++pairs;
  }
  if (pairs != chosen.size()) return false;
  const bool temporary = group.disbandTimestamp.value_or(0) > 0;
  switch (createGroupType) {
    case kTypeTemp:
      return temporary;
    case kTypeNormal:
      return group.disbandTimestamp.value_or(0) == 0;
    default:
      return false;
  }
}

GroupInfoPtr findDuplicateGroup(const QList<ContactPtr>& chosen, int createGroupType) {
  for (const GroupInfoPtr& group : GroupInfo::listGroups())
    if (group && compareGroupMembers(*group, chosen, createGroupType)) return group;
  return nullptr;
}

QString groupTitle(const QString& typedName, const QString& loginDisplayName, const QList<ContactPtr>& chosen) {
  if (!typedName.isEmpty()) return typedName;
  QString title = loginDisplayName;
  for (const ContactPtr& person : chosen)
    title = QStringLiteral("%1, %2").arg(title, person ? person->displayName : QString());
  return title;
}

QDateTime defaultDisbandDate() {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000.0)).addMonths(1);
}

qint64 disbandTimestamp(const QDateTime& date) {
  return date.toSecsSinceEpoch() * 1000;
}

QList<ContactPtr> searchContacts(const QList<ContactPtr>& contacts, const QString& text) {
  QList<ContactPtr> results;
  for (const ContactPtr& contact : contacts) {
    if (!contact) continue;
    if (contact->searchKey().contains(text, Qt::CaseInsensitive) ||
        contact->accountName.contains(text, Qt::CaseInsensitive) ||
        contact->customID.contains(text, Qt::CaseInsensitive))
      results << contact;
  }
  return results;
}

}  // namespace creategroup

namespace creategroup {

[[gnu::init_priority(101)]] const QString kPopupTypeNormal = QStringLiteral("normal");
[[gnu::init_priority(101)]] const QString kPopupTypeTemp = QStringLiteral("temp");
[[gnu::init_priority(101)]] const QString kPopupTypeSub = QStringLiteral("sub");

}  // namespace creategroup
