#pragma once
// The sub-group list's model: turns the service's sub-chatroom list into three lists of group
// records (joined, public, private; none of them stored) and sends the disband request. It fetches
// nothing by itself.
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class GroupInfo;

class SubGroupListViewModel : public QObject {
  Q_OBJECT

 public:
  using GroupList = QList<std::shared_ptr<GroupInfo>>;
  using ListsCompletion =
      std::function<void(const GroupList& joined, const GroupList& publicList, const GroupList& privateList)>;

  explicit SubGroupListViewModel(QObject* parent = nullptr);

  GroupList subGroupList;
  GroupList joinedSubGroupList;
  GroupList publicSubGroupList;
  GroupList privateSubGroupList;

  // Calls the completion once, on the calling thread. Reads the account's favourite groups once.
  void parseSubGroupListReply(const QJsonValue& reply, const ListsCompletion& completion);
  // One record from one sub-chatroom object of the reply.
  static std::shared_ptr<GroupInfo> groupFromReplyEntry(const QJsonObject& entry, bool joined,
                                                        const GroupList& favorites);

  // `done` gets true when the service answered an integer "status" of 1; on a background thread.
  void disbandSubGroups(qint64 mainGroupId, const QString& accountName, const QString& token,
                        const QList<qint64>& subGroupIds, std::function<void(bool)> done);
};
