#include "ui/group/GroupMemberNames.h"

#include <algorithm>

#include "core/database/records/RecordSupport.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

GroupMemberNames::Read& readOverride() {
  static GroupMemberNames::Read read;
  return read;
}

}  // namespace

GroupMemberNames::GroupMemberNames(QObject* guard, Arrived arrived) : guard_(guard), arrived_(std::move(arrived)) {}

QList<ContactPtr> GroupMemberNames::readFromPool(const QString& memberJson) {
  return records::fromReadPool<QList<ContactPtr>>(
      [&](database::Connection& db) { return Contact::listContactswithJSON(memberJson, db); });
}

void GroupMemberNames::setReadForTesting(Read read) {
  readOverride() = std::move(read);
}

void GroupMemberNames::request(const GroupInfoPtr& group) {
  if (!group || group->hasMemberContacts()) return;
  if (pending_ && pendingGroup_ == group) return;
  if (group->memberList.isNull()) {
    // Nothing to read: no member has a contact.
    group->adoptMemberContacts(group->memberList, {});
    return;
  }
  pending_ = true;
  pendingGroup_ = group;
  const QString readFrom = group->memberList;
  const Read read = readOverride() ? readOverride() : Read(&GroupMemberNames::readFromPool);
  QPointer<QObject> guard = guard_;
  // The answer comes back to this object through the guard, which owns it.
  GroupMemberNames* self = this;
  platform::DispatchQueue::global()->async([guard, self, group, readFrom, read] {
    auto members = std::make_shared<QList<ContactPtr>>(read(readFrom));
    platform::DispatchQueue::main()->async([guard, self, group, readFrom, members] {
      if (guard) self->arrived(group, readFrom, *members);
    });
  });
}

void GroupMemberNames::arrived(const GroupInfoPtr& group, const QString& readFrom, const QList<ContactPtr>& members) {
  if (pendingGroup_ != group) return;
  pending_ = false;
  pendingGroup_.reset();
  if (!group->adoptMemberContacts(readFrom, members) && !group->hasMemberContacts()) {
    // The member list changed while it was read: read the new one.
    request(group);
    return;
  }
  // In, from this read or built meanwhile: the names handed out are asked again.
  const QHash<QString, QString> interim = std::exchange(interim_, {});
  const auto waiting = std::exchange(waiting_, {});
  if (arrived_) arrived_(interim);
  for (const auto& [key, then] : waiting) then();
}

void GroupMemberNames::whenRead(const GroupInfoPtr& group, const QString& key, std::function<void()> then) {
  if (!group || !then) return;
  if (group->hasMemberContacts()) {
    then();
    return;
  }
  const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& wait) { return wait.first == key; });
  if (same != waiting_.end())
    same->second = std::move(then);
  else
    waiting_.append({key, std::move(then)});
  request(group);
  // A group without a member list has its (no) contacts at once.
  if (group->hasMemberContacts()) {
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& [waitKey, waited] : waiting) waited();
  }
}

std::optional<QString> GroupMemberNames::interimName(const GroupInfoPtr& group, const QString& account) {
  if (!group || group->hasMemberContacts()) return std::nullopt;
  request(group);
  if (group->hasMemberContacts()) return std::nullopt;
  const std::optional<QJsonObject> member = group->memberObjWithUserName(account);
  // The contacts are keyed by "userName"; an entry named otherwise is no member to them.
  if (!member || member->value(QStringLiteral("userName")).toString() != account) return std::nullopt;
  // A member without a contact row is named so by the contacts too.
  const QJsonValue display = member->value(QStringLiteral("displayName"));
  const QString name = display.isString() ? display.toString() : QStringLiteral("");
  interim_.insert(account, name);
  return name;
}
