#pragma once
// How receiving reaches the notifications subsystem: the desktop notification of a received
// message and the in-app notification list. The notifications subsystem registers both at start;
// while nothing is registered a call does nothing. Calls come from inside the account's unit of
// work and hand its handle on. Registering and calling are safe from any thread.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace database {
class Connection;
}

namespace receiving {

struct ReceivedMessageNotification {
  QString roomKey;  // the sender's account name, or the group's room key
  bool isPrivate = false;
  int msgType = 0;
  QString message;  // null when the kind shows no text
  QString sender;
  std::optional<qint64> globalId;
  std::optional<double> serverTime;  // seconds since 1970
  bool addReplied = false;
  bool skipDistrub = false;
  QString checkAccount;  // the receiving account
};

struct NotificationListEntry {
  int type = 0;
  QString sender;
  std::optional<qint64> globalId;
  std::optional<qint64> groupId;
  std::optional<double> time;  // seconds since 1970
  QString content;             // null when none
  QString dbAccountName;
};

class ReceiveNotifications {
 public:
  using Scheduler = std::function<void(const ReceivedMessageNotification&, database::Connection& db)>;
  using ListWriter = std::function<void(const NotificationListEntry&, database::Connection& db)>;

  // An empty function unregisters.
  static void setScheduler(Scheduler scheduler);
  static void setListWriter(ListWriter writer);

  static void scheduleLocalNotificationByReceiveMessage(const ReceivedMessageNotification& note,
                                                        database::Connection& db);
  // False when no list is registered: nothing was written.
  static bool createNotificaionMessage(const NotificationListEntry& entry, database::Connection& db);

  // The list's own lookups, registered with its writer. Until then no entry is found and
  // nothing is deleted.
  struct ListQueries {
    std::function<bool(int type, qint64 globalId, database::Connection& db)> checkExist;
    std::function<std::optional<NotificationListEntry>(qint64 globalId, database::Connection& db)> readByGlobalID;
    std::function<void(qint64 globalId, const QString& sender, database::Connection& db)> deleteByGlobalId;
  };
  static void setListQueries(ListQueries queries);
  static bool checkExist(int type, qint64 globalId, database::Connection& db);
  static std::optional<NotificationListEntry> readByGlobalID(qint64 globalId, database::Connection& db);
  static void deleteByGlobalId(qint64 globalId, const QString& sender, database::Connection& db);
};

}  // namespace receiving
