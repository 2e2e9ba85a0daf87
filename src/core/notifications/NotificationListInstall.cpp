/*
 * Connects the receiving side to the stored notification records by registering lambdas, so that
 * side needs no knowledge of NotificationMessage. One lambda writes an entry, and three others
 * check, read and delete by global id. Each works on the database handle its caller passes and
 * keeps no state.
 */
#include "core/notifications/NotificationListInstall.h"

#include "core/notifications/NotificationMessage.h"
#include "core/receiving/ReceiveNotifications.h"

namespace notifications {

void installNotificationList() {
  using receiving::NotificationListEntry;
  using receiving::ReceiveNotifications;
  ReceiveNotifications::setListWriter([](const NotificationListEntry& entry, database::Connection& db) {
    NotificationMessage::createNotificaionMessage(entry.type, entry.sender, entry.globalId, entry.groupId, entry.time,
                                                  entry.content, db, entry.dbAccountName);
  });
  ReceiveNotifications::ListQueries queries;
  queries.checkExist = [](int type, qint64 globalId, database::Connection& db) {
    return NotificationMessage::checkExist(type, globalId, db);
  };
  // The row's id and unread flag are not carried over, and dbAccountName keeps its default, so the
  // entry is no complete copy of the record.
  queries.readByGlobalID = [](qint64 globalId, database::Connection& db) -> std::optional<NotificationListEntry> {
    const NotificationMessagePtr row = NotificationMessage::readByGlobalID(globalId, db);
    if (!row) return std::nullopt;
    NotificationListEntry entry;
    entry.type = row->type;
    entry.sender = row->sender;
    entry.globalId = row->global_id;
    entry.groupId = row->group_id;
    entry.time = row->time;
    entry.content = row->content;
    return entry;
  };
  queries.deleteByGlobalId = [](qint64 globalId, const QString& sender, database::Connection& db) {
    NotificationMessage::deleteByGlobalId(globalId, sender, db);
  };
  ReceiveNotifications::setListQueries(std::move(queries));
}

}  // namespace notifications
