#pragma once
// The topic-state fetch: one request asks the server for the state of the signed-in account's
// topics (the newest topic sequence id of each); each becomes the target of the topic's row in
// table MessageState. The topic phase then walks the rows that are behind, one topic and one
// page at a time, hands each page to the account's receive servicer and moves the row forward
// inside the same unit of work, until no row is behind.
//
// One instance for the process; it serves whichever account is signed in, reading the name and
// token at each step. The state phase's time is kept per account.
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

#include "core/engine/MessageBoxReceiver.h"
#include "platform/DispatchQueue.h"

class MessageState;
namespace database {
class Connection;
}

class GetMessageManager {
 public:
  static constexpr const char* kQueueLabel = "GetTopicMessageQueue";
  // User-defaults key of the latest topic change time seen, stored per account ("<key>-<account>").
  static constexpr const char* kLatestModifyTimeKey = "message_state_latest_modify_time";
  // Consecutive failed topic passes after which the phase waits for the next state fetch.
  static constexpr int kTopicFailLimit = 5;

  static GetMessageManager& instance();

  // Starts the state phase unless a state request is outstanding (then one more is asked for
  // once it ends). Any thread; returns at once.
  void getMessageStateIfNeeded();
  // Starts the topic phase unless it is running. Returns at once.
  void getAllTopicMessage();
  // Hands one page to the receive servicer and moves the row forward; runs inside a unit of
  // work of the account's write queue. False when the page was not taken (the row stays).
  bool onGetMessageSuccessWithState(MessageState& state, qint64 maxSequenceId, qint64 maxServerTime,
                                    const engine::FetchedPage& newMessages, database::Connection& db);

  // The latest topic change time of the account (0 when none).
  static qint64 latestModifyTime(const QString& accountName);

  // Where the diagnostic lines go: the log at debug level unless a test captures them.
  static void setConsoleWriter(std::function<void(const QString& line)> writer);

  bool isGetMessageStateProcessing() const;
  bool isGetTopicMessageProcessing() const;

  GetMessageManager(const GetMessageManager&) = delete;
  GetMessageManager& operator=(const GetMessageManager&) = delete;

 private:
  GetMessageManager();
  void sendStateRequest();
  void onStateReply(const QString& accountName, const QJsonValue& reply);
  void runTopicPass();
  void onTopicReply(const QString& accountName, const QString& topic, const QJsonValue& reply);
  void endTopicPass(bool failed);

  platform::DispatchQueue::Ptr messageStateLockQueue_;
  // Read and changed only on messageStateLockQueue_.
  bool isGetMessageStateProcessing_ = false;
  bool isGetTopicMessageProcessing_ = false;
  bool needsFetchAgain_ = false;
  int topicFailures_ = 0;
};
