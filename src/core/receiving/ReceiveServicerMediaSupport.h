#pragma once
// Pieces shared by the media and notice payload handlers of the receive servicer (files
// ReceiveServicerMedia*.cpp): the record behind a row, the read check, the hand-over to the
// interface and the forwarded-message keys. Internal to the receiving library.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"

namespace receiving::media {

inline const char* const kUnknownFormatLog = "不知名的格式 刪除訊息";
inline const char* const kGroupCloseLog = "Group close";

// The one-to-one or group record behind a row, for the members the two classes do not share.
struct RowRecord {
  std::shared_ptr<Chat> chat;
  std::shared_ptr<GroupChat> group;

  explicit RowRecord(const DNMRIMMessageReceiveServicer::RowPtr& row)
      : chat(std::dynamic_pointer_cast<Chat>(row)), group(std::dynamic_pointer_cast<GroupChat>(row)) {}
  bool valid() const { return chat || group; }
  std::optional<qint64> readToDeleteTime() const { return chat ? chat->readToDeleteTime : group->readToDeleteTime; }
  bool noReadToDelete() const { return readToDeleteTime().value_or(0) == 0; }
  QString scheduleFileKey(int which) const;
  void updateReadCount(database::Connection& db) const;
  void updateSendStatusAndTextAndShow(database::Connection& db) const;
  void updateSendStatusAndText(database::Connection& db) const;
  void updateSendStatusAndShow(database::Connection& db) const;
};

QString groupTopic(const MessageProtocol& row);
QString userTopic(const MessageProtocol& row);
// Whether another device of the account read the topic after the row (server time, else time).
bool readOnOtherDevice(const QString& accountName, const MessageProtocol& row, const QString& topic);
// The account's own name in the group: its anonymous nickname in an anonymous group (type 1).
QString ownNameInAnonymousGroup(const QString& accountName, const GroupInfoPtr& group);
// The account's own name in the group: any non-empty nickname, else the account name.
QString ownNameWithNickname(const QString& accountName, const GroupInfoPtr& group);

// Queued for the interface when the account is signed in, else a read-state refresh and the
// in-app hook.
void handOver(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row);

// The kanban overview's reload of the account's boards, when kanban boards filled it.
void reloadKanbanBoards(const QString& accountName);

receiving::ReceivedMessageNotification notificationFor(const MessageProtocol& row, const QString& roomKey, int msgType,
                                                       const QString& message, const QString& accountName);

// A non-empty string under the key, else null.
QString presentText(const QJsonObject& payload, const QString& key);
// The payload key is present with a value other than null.
bool present(const QJsonObject& payload, const QString& key);

// Adds "forward_from" (and its display name) to the stored text: "*" alone in an anonymous
// group, else the forwarder is added to the contacts.
void addForwardKeys(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                    const QJsonObject& payload, QJsonObject& stored, database::Connection& db);

// Notice steps shared by post, album and kanban notices: the row's text becomes the payload's
// JSON text, show 1, status 2 when mine, else 0 with the read check (rows without a
// read-to-delete time). Answers whether the notice is the account's own.
bool prepareNotice(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                   const QJsonObject& payload);

}  // namespace receiving::media
