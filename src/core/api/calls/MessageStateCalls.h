#pragma once
// The topic-state fetch calls: the state of the account's topics and one page of a topic. Both
// are signed (nonce, account, time stamp, signature) and carry the bearer token and the device
// UUID; they go over HTTPS only. Operations of AccountSysAPI (which inherits this class).
#include <QJsonValue>
#include <QString>
#include <functional>

namespace api {

class MessageStateCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static MessageStateCalls& instance();

  // Receives the decoded reply (undefined when there is none) on a background queue.
  using StateCompletion = std::function<void(const QJsonValue& reply)>;

  // GET "/api/v4/message/state?serverTime=<ms>".
  void getMessageState(const QString& accountName, const QString& token, qint64 serverTime, StateCompletion completion);
  // GET "/api/v4/message/topic?sequenceId=<n>&topic=<topic>".
  void getTopicMessage(const QString& accountName, const QString& token, qint64 sequenceId, const QString& topic,
                       StateCompletion completion);
};

}  // namespace api
