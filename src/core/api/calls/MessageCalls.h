#pragma once
// Message, read-state and schedule calls. Operations of AccountSysAPI (which inherits this class).
//
// Common arguments: the account name (the login account, also the account whose web socket may
// carry the call), its login token, its numeric user id (unused unless the path names it) and the
// completion, which receives (data, response, error) unchanged on a background queue and may be
// empty.
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class MessageCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static MessageCalls& instance();

  // POST "/message/send_message/<account>" {"messages": envelopes}; may tunnel. The engine matches
  // the reply's "results" by "echo".
  void message_sendMessage(const QString& accountName, const QString& token, const QVariant& userId,
                           const QVariantList& messages, DataCompletion completion);
  // GET "/message/have_new_message/<account>/sequence_id/<n>"; may tunnel. The custom time-out
  // (seconds; none: the transport's default) applies only over HTTPS.
  void message_haveNewMessage(const QString& accountName, const QString& token, const QVariant& userId,
                              qint64 sequence_id, std::optional<double> customTimeout, DataCompletion completion);
  // GET "/message/get_message/<account>/sequence_id/<n>?count=1000&server_time=<t>" with the
  // "topic" header; may tunnel (the query travels inside the path).
  void message_getMessage(const QString& accountName, const QString& token, const QVariant& userId,
                          const QString& topic, qint64 sequence_id, const QString& serverTime,
                          DataCompletion completion);
  // POST "/message/draft" with one draft. The first argument and the user id are not used.
  // Returns the started task.
  std::shared_ptr<DataTask> message_saveDraft(const QString& accountName, const QString& userName, const QString& token,
                                              const QVariant& userId, const QString& uuid, const QString& topic,
                                              const QString& payload, DataCompletion completion);
  // GET "/message/draft".
  void message_getDraftList(const QString& accountName, const QString& token, const QVariant& userId,
                            DataCompletion completion);
  // PUT "/message/ttl": the message lifetimes of a topic.
  void message_setMessageTTLWithUserName(const QString& userName, const QString& token, const QString& topic,
                                         const QVariantList& ttlList, DataCompletion completion);

  // PUT "/message/set_read/<account>" {"topics", "disable" only when given}; may tunnel. "disable"
  // is 2 for silent reads and 1 for reads whose receipts are switched off.
  void read_setRead(const QString& accountName, const QString& token, const QVariant& userId,
                    const QVariantList& topics, std::optional<int> disable, DataCompletion completion);
  // GET "/message/sync_read/<account>/server_time/<ms>"; may tunnel.
  void read_syncOtherDeviceRead(const QString& accountName, const QString& token, const QVariant& userId,
                                qint64 mileseconds, DataCompletion completion);
  // GET "/message/get_personal_read/<account>/reader/<reader>" with the "topic" header; may tunnel.
  void read_getPersonalRead(const QString& accountName, const QString& token, const QVariant& userId,
                            const QString& checkUserName, const QString& topic, DataCompletion completion);
  // GET "/message/get_chatroom_read/<account>" with the "topic" header; may tunnel.
  void read_getChatroomRead(const QString& accountName, const QString& token, const QVariant& userId,
                            const QString& topic, DataCompletion completion);

  // Scheduled messages (no feature of the client uses them). `triggerTime` is seconds since 1970.
  // POST "/message/v2/schedule/<user id>"; "taskTime" is rounded up to whole milliseconds.
  void createSchedulerMessage(const QString& payload, const QString& topic, int type, double triggerTime,
                              quint64 UserID, const QString& token, DataCompletion completion);
  // PUT "/message/v2/schedule/<user id>/task/<task id>"; "taskTime" in milliseconds, not rounded.
  void updateSchedulerMessage(const QString& payload, const QString& topic, int type, double triggerTime,
                              const QString& taskId, quint64 UserID, const QString& token, DataCompletion completion);
  // DELETE "/message/v2/schedule/<user id>/task/<task id>".
  void deleteSchedulerMessage(const QString& taskId, quint64 UserID, const QString& token, DataCompletion completion);
};

}  // namespace api
