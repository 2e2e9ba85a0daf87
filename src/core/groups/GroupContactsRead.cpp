/*
 * Gets a group's member and bot contacts into its record without a database read on the GUI
 * thread. whenRead answers at once if both lists are held; otherwise it queues a waiter in
 * pending(), and startRead hands the two list texts to the global queue. arrived then runs on the
 * main queue, puts the contacts into the record and releases the waiters, or starts over if a list
 * text changed meanwhile. reread refreshes the whole row through a copy. Neither pending() nor the
 * record has a lock, so whenRead must be called on the GUI thread.
 */
#include "core/groups/GroupContactsRead.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

namespace groupcontacts {
namespace {

Read& readOverride() {
  static Read read;
  return read;
}

}  // namespace

// Accepts a bare number or an object whose id is a number or string, and skips other entries:
// [12,{"id":34},"56",12] gives 12, 34, 12, so duplicates stay and the bare string is dropped.
QList<qint64> botBusinessIds(const QString& botIds) {
  QList<qint64> ids;
  if (botIds.isNull()) return ids;
  for (const QJsonValue& value : MiscUtil::receiveJson(botIds).array()) {
    std::optional<qint64> businessId;
    if (value.isDouble()) {
      businessId = platform::checkedInt64(value);
    } else if (value.isObject()) {
      const QJsonValue id = value.toObject().value(QStringLiteral("id"));
      if (id.isDouble() || id.isString()) businessId = platform::checkedInt64(id);
    }
    if (businessId) ids.append(*businessId);
  }
  return ids;
}

bool inRecord(const GroupInfo& group) {
  return group.hasMemberContacts() && group.botContactArray.has_value();
}

Contacts readFromPool(const QString& memberList, const QString& botIds) {
  return records::fromReadPool<Contacts>([&](database::Connection& db) {
    Contacts read;
    if (!memberList.isNull()) read.members = Contact::listContactswithJSON(memberList, db);
    for (const qint64 businessId : botBusinessIds(botIds))
      if (ContactPtr bot = Contact::readByBusinessAccountID(businessId, db)) read.bots.append(bot);
    return read;
  });
}

void setReadForTesting(Read read) {
  readOverride() = std::move(read);
}

namespace {

using Waiter = std::pair<QPointer<QObject>, std::function<void()>>;

// The reads on their way, by record, with whoever waits for each (GUI thread only): a second
// wait for the same record joins the read under way.
QHash<const GroupInfo*, QList<Waiter>>& pending() {
  // The raw pointer key stays valid because the queued read holds a GroupInfoPtr until arrived
  // takes the entry out.
  static QHash<const GroupInfo*, QList<Waiter>> reads;
  return reads;
}

void startRead(const GroupInfoPtr& group);

// On the GUI thread with a read's contacts: taken in when the lists are still those read, else
// the new lists are read for the same waiters.
void arrived(const GroupInfoPtr& group, const QString& memberList, const QString& botIds, const Contacts& contacts) {
  group->adoptMemberContacts(memberList, contacts.members);
  // QString compares null and empty as equal, so isNull is compared too; otherwise bots read for
  // an absent list would pass for those of an empty one.
  if (!group->botContactArray && botIds == group->bot_ids && botIds.isNull() == group->bot_ids.isNull())
    group->botContactArray = contacts.bots;
  if (!inRecord(*group)) return startRead(group);
  // Taken out before the callbacks run, so one that calls whenRead again cannot change the list
  // being walked.
  const QList<Waiter> waiting = pending().take(group.get());
  for (const auto& [guard, done] : waiting)
    if (guard) done();
}

void startRead(const GroupInfoPtr& group) {
  const QString memberList = group->memberList;
  const QString botIds = group->bot_ids;
  const Read read = readOverride() ? readOverride() : Read(&readFromPool);
  // Only the texts go to the pool: the shared record is touched on the GUI thread alone.
  platform::DispatchQueue::global()->async([group, memberList, botIds, read] {
    auto contacts = std::make_shared<Contacts>(read(memberList, botIds));
    platform::DispatchQueue::main()->async(
        [group, memberList, botIds, contacts] { arrived(group, memberList, botIds, *contacts); });
  });
}

}  // namespace

void whenRead(const GroupInfoPtr& group, QObject* guard, std::function<void()> then,
              std::function<void(bool loading)> loading) {
  if (!group || !then) return;
  if (inRecord(*group)) {
    then();
    return;
  }
  if (loading) loading(true);
  // Looked up after loading(true), since a callback that itself calls whenRead could rehash the
  // table and leave this reference dangling.
  QList<Waiter>& waiting = pending()[group.get()];
  const bool first = waiting.isEmpty();
  waiting.append({QPointer<QObject>(guard), [then, loading] {
                    if (loading) loading(false);
                    then();
                  }});
  if (first) startRead(group);
}

void reread(const GroupInfoPtr& group, QObject* guardObject, std::function<void()> then) {
  if (!group) return;
  const QPointer<QObject> guard(guardObject);
  auto copy = std::make_shared<GroupInfo>(*group);
  platform::DispatchQueue::global()->async([group, guard, then, copy] {
    copy->updateNewPropertyFromDB();
    platform::DispatchQueue::main()->async([group, guard, then, copy] {
      if (!guard) return;
      // Saved now rather than when the copy was made, so contacts that arrived during the read
      // count too. The copy has none, because updateNewPropertyFromDB drops its caches.
      const std::optional<QList<ContactPtr>> members = group->memberContactArray;
      const QString memberList = group->memberList;
      const std::optional<QList<ContactPtr>> bots = group->botContactArray;
      const QString botIds = group->bot_ids;
      *group = *copy;
      if (members) group->adoptMemberContacts(memberList, *members);
      if (bots && botIds == group->bot_ids && botIds.isNull() == group->bot_ids.isNull()) group->botContactArray = bots;
      if (then) then();
    });
  });
}

}  // namespace groupcontacts
