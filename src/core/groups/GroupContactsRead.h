#pragma once
// A group's member and bot contacts, read off the GUI thread on a handle of the read pool and
// taken into the shared record on the GUI thread. Screens that list a group's members wait here
// for them instead of building them where they are asked (which reads the database in place),
// and show that they are loading meanwhile.
#include <QObject>
#include <QString>
#include <functional>

#include "core/groups/GroupInfo.h"

namespace groupcontacts {

struct Contacts {
  QList<ContactPtr> members;
  QList<ContactPtr> bots;
};
using Read = std::function<Contacts(const QString& memberList, const QString& botIds)>;

// Both the member and the bot contacts are in the record: asking for them reads nothing.
bool inRecord(const GroupInfo& group);
// Runs `then` on the GUI thread once the group's member and bot contacts are in the record: at
// once when they are, else after a read off the GUI thread. Nothing runs once `guard` is gone.
// A list that changed while it was read is read again. `loading` hears true when a read starts
// and false just before `then` (a screen's loading state).
void whenRead(const GroupInfoPtr& group, QObject* guard, std::function<void()> then,
              std::function<void(bool loading)> loading = {});
// Reads the group's row again into a copy off the GUI thread, then on it takes the copy into the
// record, keeping the contacts of a member or bot list that stayed the same, and runs `then`
// (while `guard` lives).
void reread(const GroupInfoPtr& group, QObject* guard, std::function<void()> then);

// The business account ids a bot list (the text bot_ids) names, in its order.
QList<qint64> botBusinessIds(const QString& botIds);
// The contacts of a member list and a bot list on one handle of the read pool.
Contacts readFromPool(const QString& memberList, const QString& botIds);
// Tests wrap the read; it runs off the GUI thread either way. An empty read restores the pool's.
void setReadForTesting(Read read);

}  // namespace groupcontacts
