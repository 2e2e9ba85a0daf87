// The group's members and bots, read from the JSON texts member_list and bot_ids, with the
// indexes the record builds on first use.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupContactsRead.h"
#include "core/groups/GroupInfo.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

// Answers questions about a group's members and bots from two kinds of cache.
// createMemberContactCache keeps the Contact records as a list and by account name, while
// memberObjWithUserName indexes the raw JSON objects, from which position, ban time, display name
// and photo key are read. Both are built from the text as it stands on first use and then reused,
// so after a change of the text the old index answers until it is reset, as updateMemberList and
// updateBotIDSWithDB do for theirs.
const QString kUserName = QStringLiteral("userName");
const QString kUserNameOld = QStringLiteral("user_name");

// Text that does not parse to an array gives an empty array, so callers can loop without a check
// of their own.
QJsonArray arrayOf(const QString& text) {
  if (text.isNull()) return {};
  return MiscUtil::receiveJson(text).array();
}

// A text value that is present and not empty, else a null text.
QString nonEmptyText(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // An empty or non-text value counts as missing, which lets the index builder go on to the other
  // key.
  if (!value.isString() || value.toString().isEmpty()) return QString();
  return value.toString();
}

}  // namespace

bool GroupInfo::checkUserIsInThisGroup(const QString& name) const {
  if (memberList.isNull()) return false;
  // Without a bracket the list is in the older "name:..." form, which checkGroupMemberList reads.
  if (!memberList.contains(QLatin1Char('['))) return checkGroupMemberList(memberList, name);
  for (const QJsonValue& value : arrayOf(memberList)) {
    const QJsonObject member = value.toObject();
    // userName decides whenever the key is present; the older key is read when it is absent.
    const QJsonValue userName = member.contains(kUserName) ? member.value(kUserName) : member.value(kUserNameOld);
    if (userName.isString() && userName.toString() == name) return true;
  }
  return false;
}

int GroupInfo::getMemberCount() const {
  const qint32 count = static_cast<qint32>(memberCount.value_or(0));
  // A group the user is not in counts one member fewer, but not below zero: 5 gives 4, and 0 stays
  // 0.
  return count > 0 && isNotJoinGroup() ? count - 1 : count;
}

void GroupInfo::createMemberContactCache() {
  if (memberContactArray) return;
  // A null list is cached as an empty one, so it is not examined again on the next call.
  const QList<ContactPtr> members =
      memberList.isNull() ? QList<ContactPtr>() : Contact::listContactswithJSON(memberList, std::nullopt);
  QHash<QString, ContactPtr> byName;
  // If two contacts share an account name, the later one wins in the index while both stay in the
  // list.
  for (const ContactPtr& contact : members) byName.insert(contact->accountName, contact);
  memberContactDict_ = byName;
  memberContactArray = members;
}

bool GroupInfo::adoptMemberContacts(const QString& readFrom, const QList<ContactPtr>& members) {
  // Contacts read elsewhere are taken only if nothing is cached yet and the text they came from is
  // still the current one. QString compares null and empty as equal, so the isNull test is what
  // tells those two apart.
  if (memberContactArray || readFrom != memberList || readFrom.isNull() != memberList.isNull()) return false;
  QHash<QString, ContactPtr> byName;
  for (const ContactPtr& contact : members) byName.insert(contact->accountName, contact);
  memberContactDict_ = byName;
  memberContactArray = members;
  return true;
}

QList<ContactPtr> GroupInfo::getMemberUsers() {
  createMemberContactCache();
  return *memberContactArray;
}

QHash<QString, ContactPtr> GroupInfo::memberContactDict() {
  createMemberContactCache();
  if (!memberContactDict_) {
    // The array was handed in from outside; index what it holds.
    QHash<QString, ContactPtr> byName;
    for (const ContactPtr& contact : *memberContactArray) byName.insert(contact->accountName, contact);
    memberContactDict_ = byName;
  }
  return *memberContactDict_;
}

std::optional<QJsonObject> GroupInfo::memberObjWithUserName(const QString& name) {
  // A leading "@" selects the bot index, any other name the member index.
  if (name.startsWith(QLatin1Char('@'))) {
    if (!botListDict) {
      QHash<QString, QJsonObject> index;
      for (const QJsonValue& value : arrayOf(bot_ids)) {
        if (!value.isObject()) continue;
        const QJsonObject bot = value.toObject();
        QString botName = bot.value(QStringLiteral("name")).toString();
        // Bots are indexed with the "@" whether or not their stored name has it, so "helper" is
        // found as "@helper".
        if (!botName.startsWith(QLatin1Char('@'))) botName = platform::stringWithFormat("@%@", botName);
        index.insert(botName, bot);
      }
      botListDict = index;
    }
    const auto found = botListDict->constFind(name);
    if (found == botListDict->constEnd()) return std::nullopt;
    return *found;
  }
  if (!memberListDict) {
    QHash<QString, QJsonObject> index;
    for (const QJsonValue& value : arrayOf(memberList)) {
      if (!value.isObject()) continue;
      const QJsonObject member = value.toObject();
      QString key = nonEmptyText(member, kUserName);
      if (key.isNull()) key = nonEmptyText(member, kUserNameOld);
      // A member with neither name cannot be looked up and is left out of the index.
      if (key.isNull()) continue;
      index.insert(key, member);
    }
    memberListDict = index;
  }
  const auto found = memberListDict->constFind(name);
  if (found == memberListDict->constEnd()) return std::nullopt;
  return *found;
}

QJsonValue GroupInfo::memberPositionWithUserName(const QString& name) {
  const std::optional<QJsonObject> member = memberObjWithUserName(name);
  // Undefined covers both an unknown member and a member without the field, so callers need just
  // one check.
  if (!member) return QJsonValue(QJsonValue::Undefined);
  return member->value(QStringLiteral("position"));
}

bool GroupInfo::isAdmin(const QString& name) {
  const QJsonValue position = memberPositionWithUserName(name);
  // The position must be a JSON number above 0; the text "1", a missing field or an unknown member
  // gives false.
  return position.isDouble() && position.toDouble() > 0;
}

QJsonValue GroupInfo::memberBanExpiredTimeWithUserName(const QString& name) {
  const std::optional<QJsonObject> member = memberObjWithUserName(name);
  if (!member) return QJsonValue(QJsonValue::Undefined);
  return member->value(QStringLiteral("banExpiredTime"));
}

QList<ContactPtr> GroupInfo::getBannedMemberUsers() {
  QList<ContactPtr> banned;
  for (const ContactPtr& contact : getMemberUsers()) {
    const QJsonValue ban = memberBanExpiredTimeWithUserName(contact->accountName);
    // The whole number: cut to 32 bits, a time in milliseconds could turn negative or 0.
    if (platform::checkedInt64(ban).value_or(0) > 0) banned.append(contact);
  }
  return banned;
}

QString GroupInfo::getMemberAccountName(std::optional<qint64> userId) {
  if (!userId) return QString();
  for (const ContactPtr& contact : getMemberUsers())
    if (contact->userId && *contact->userId == *userId) return contact->accountName;
  return QString();
}

QString GroupInfo::getMemberDisplayName(const QString& name, bool showGhost) {
  const std::optional<QJsonObject> member = memberObjWithUserName(name);
  if (member) {
    const QJsonValue displayName = member->value(QStringLiteral("displayName"));
    // A display name that is present but empty is returned as it is; the fallbacks below apply
    // when there is no text value.
    if (displayName.isString()) return displayName.toString();
  }
  if (showGhost && type.value_or(0) == 1) return foundation::localized(QString::fromLatin1(kGhostTextKey));
  return name;
}

QString GroupInfo::getMemberPhoto(const QString& name) {
  const QString key = memberPhotoKey(name);
  // Asking for the photo also brings the stored contact up to date, so this getter can write; an
  // empty key leaves the contact alone.
  if (!key.isEmpty()) updateMemberContactPhoto(name, key);
  return key;
}

QString GroupInfo::memberPhotoKey(const QString& name) {
  if (const std::optional<QJsonObject> member = memberObjWithUserName(name)) {
    const QJsonValue value = member->value(QStringLiteral("photoKey"));
    if (value.isString()) return value.toString();
  }
  return QStringLiteral("");
}

void GroupInfo::updateMemberContactPhoto(const QString& name, const QString& key) {
  const ContactPtr contact = Contact::readByAccountName(name);
  // Written just when the key differs, so repeated lookups cost a read and no write.
  if (contact && contact->photoKey != key) {
    contact->photoKey = key;
    contact->updatePhotoKey();
  }
}

QList<ContactPtr> GroupInfo::getBotUsers() {
  if (botContactArray) return *botContactArray;
  QList<ContactPtr> bots;
  // Ids without a stored contact are skipped, and the result is cached as it stands, even when
  // empty.
  for (const qint64 businessId : groupcontacts::botBusinessIds(bot_ids))
    if (ContactPtr bot = Contact::readByBusinessAccountID(businessId)) bots.append(bot);
  botContactArray = bots;
  return bots;
}

QString GroupInfo::getServerChatroomFormat() const {
  return platform::stringWithFormat("chatroom#%ld", groupId.value_or(0));
}
