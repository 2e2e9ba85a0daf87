#pragma once
// The member contacts a group view names its senders by: read off the GUI thread (on the read
// pool) when a name is first asked, taken into the group when they come, and then handed to the
// view, which names its rows again. Until then a member is named as the member list names them.
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/groups/GroupInfo.h"

class GroupMemberNames {
 public:
  using Read = std::function<QList<ContactPtr>(const QString& memberJson)>;
  // Given the names handed out meanwhile (account -> name), once the contacts are in the group.
  using Arrived = std::function<void(const QHash<QString, QString>& interimNames)>;

  GroupMemberNames(QObject* guard, Arrived arrived);

  // Starts the read of the group's member contacts unless they are in or on their way.
  void request(const GroupInfoPtr& group);
  // Runs `then` once the group's member contacts are in: at once when they are, else after the
  // read. A later wait under the same key takes the place of an earlier one.
  void whenRead(const GroupInfoPtr& group, const QString& key, std::function<void()> then);
  // While the contacts are on their way: a member's name in the member list ("" without one);
  // nullopt once they are in, and for an account that is no member.
  std::optional<QString> interimName(const GroupInfoPtr& group, const QString& account);
  bool pending() const { return pending_; }

  // The members' contacts of a member list on a connection of the read pool.
  static QList<ContactPtr> readFromPool(const QString& memberJson);
  // Tests wrap the read; it runs off the GUI thread either way. An empty read restores the pool's.
  static void setReadForTesting(Read read);

 private:
  void arrived(const GroupInfoPtr& group, const QString& readFrom, const QList<ContactPtr>& members);

  QPointer<QObject> guard_;
  Arrived arrived_;
  GroupInfoPtr pendingGroup_;
  bool pending_ = false;
  QHash<QString, QString> interim_;
  QList<std::pair<QString, std::function<void()>>> waiting_;
};
