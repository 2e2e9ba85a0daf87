// DNMRIMWebServicer: outgoing envelopes, the send request, echo matching, delivery and the
// resend loop.
#include <QJsonArray>
#include <QJsonDocument>

#include "core/api/DomainConfig.h"
#include "core/api/calls/AccountCalls.h"
#include "core/api/calls/MessageCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/EngineNumbers.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"

namespace {

constexpr int kStatusOk = 1;
// For this status onSendMessageFail puts nothing in the resend queue.
constexpr int kStatusRefused = 702;

QJsonObject parseObject(const QString& text) {
  return MiscUtil::receiveJson(text).object();
}

// The two prefixes match the group topics that createMessageTopic builds and have to change
// together with them.
bool isGroupTopic(const QString& topic) {
  return topic.startsWith(QLatin1String("chatroom/")) || topic.startsWith(QLatin1String("anonymous/"));
}

// Sends publish on their own, so the service may stamp two of them in another order than they
// were made: once a row carries the service's time, the group's last message is weighed again.
void reweighGroupLastMessage(const GroupChatPtr& row) {
  const int kind = row->messageType.value_or(-1);
  // Pins and reactions do not compete for the place of the group's last message.
  if (kind == GroupChat::kTypePin || kind == foundation::kTypeReaction) return;
  const GroupInfoPtr group = GroupInfo::readByGroupID(row->groupID());
  // Nothing to weigh when the group has no last message or when this row already is that message.
  if (!group || !group->lastReceiveMessageId || group->lastReceiveMessageId == row->chatId()) return;
  group->updateLastMessageID(row);
}

}  // namespace

// Builds the topic a message is published to; a user name takes precedence over the group. "bob"
// gives "user/bob/MessageBox", "@helper" gives "bot/@helper/MessageBox" with the sign kept, and
// "#secretbase_bob" gives "user/bob/SecretBase".
QString DNMRIMWebServicer::createMessageTopic(const QString& userName, const std::shared_ptr<GroupInfo>& group) const {
  if (!userName.isEmpty()) {
    const QString secretBasePrefix = QStringLiteral("#secretbase_");
    if (userName.startsWith(secretBasePrefix)) {
      return QStringLiteral("user/%1/SecretBase").arg(userName.mid(secretBasePrefix.size()));
    }
    if (userName.startsWith(QLatin1Char('@'))) return QStringLiteral("bot/%1/MessageBox").arg(userName);
    return QStringLiteral("user/%1/MessageBox").arg(userName);
  }
  // A group without an id, or with a type other than 0 and 1, has no topic and gives a null
  // string. A missing type counts as 0.
  if (!group || !group->groupId) return QString();
  const qint64 type = group->type.value_or(0);
  if (type == 0) return QStringLiteral("chatroom/%1/MessageBox").arg(*group->groupId);
  if (type == 1) return QStringLiteral("anonymous/%1/MessageBox").arg(*group->groupId);
  return QString();
}

// Key of a waiting completion: topic "chatroom/42/MessageBox" and echo "g#7" give
// "chatroom/42/MessageBox_g#7". onDelivered builds the same text by itself, so both places must
// keep one format.
QString DNMRIMWebServicer::completionKey(const DNMRWebApi_SendMessage_InputPtr& input) const {
  return QStringLiteral("%1_%2").arg(input->topic, input->echo);
}

void DNMRIMWebServicer::message_send1v1Message(const QString& payload, const QString& userName,
                                               SendCompletion completion) {
  message_send1v1Message(payload, userName, false, std::move(completion));
}

void DNMRIMWebServicer::message_send1v1Message(const QString& payload, const QString& userName, bool isAlbum,
                                               SendCompletion completion) {
  message_sendMessageByIMWebServicerWithPayload(payload, createMessageTopic(userName, nullptr), false, isAlbum,
                                                std::move(completion));
}

void DNMRIMWebServicer::message_sendGroupMessageByJsonString(const QString& payload,
                                                             const std::shared_ptr<GroupInfo>& group,
                                                             SendCompletion completion) {
  message_sendGroupMessageByJsonString(payload, group, false, std::move(completion));
}

void DNMRIMWebServicer::message_sendGroupMessageByJsonString(const QString& payload,
                                                             const std::shared_ptr<GroupInfo>& group, bool isAlbum,
                                                             SendCompletion completion) {
  message_sendMessageByIMWebServicerWithPayload(payload, createMessageTopic(QString(), group), false, isAlbum,
                                                std::move(completion));
}

// Turns one payload into an input, registers the completion and hands the input to the ordered
// sending. A payload that gives no input, or one equal to an input already sent, is only logged,
// and its completion is not called.
void DNMRIMWebServicer::message_sendMessageByIMWebServicerWithPayload(const QString& payload, const QString& topic,
                                                                      bool notAddToResend, bool isAlbum,
                                                                      SendCompletion completion) {
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, topic);
  if (input) {
    input->notAddToResend = notAddToResend;
    // The album echo has to be in place before the completion key is built, because the reply is
    // matched by echo and the key contains it.
    if (isAlbum) input->echo = createEchoWithAlbumMedia(parseObject(payload).value(QStringLiteral("id")).toVariant());
  }
  if (!input || hasSent(input)) {
    // The payload itself never goes to the log.
    DLogWarn("[%@] %s -- warning: input == nil-- payload length: %ld-- topic: %@", userName(),
             "message_sendMessageByIMWebServicerWithPayload", static_cast<long>(payload.size()), topic);
    return;
  }
  if (completion) {
    std::lock_guard lock(sendMutex_);
    // Registered before the send starts, so that even an immediate delivery finds its completion.
    publishAckCache_.insert(completionKey(input), std::move(completion));
  }
  sendInOrder({input}, {});
}

void DNMRIMWebServicer::message_send1v1Messages(const QVariantList& items, const QString& userName,
                                                SendCompletion completion) {
  message_sendMessageByIMWebServicerWithPayloads(items, createMessageTopic(userName, nullptr), false,
                                                 std::move(completion));
}

void DNMRIMWebServicer::message_sendGroupMessages(const QVariantList& items, const std::shared_ptr<GroupInfo>& group,
                                                  SendCompletion completion) {
  message_sendMessageByIMWebServicerWithPayloads(items, createMessageTopic(QString(), group), false,
                                                 std::move(completion));
}

// Sends several payloads for one topic as one list. Unusable and already sent items are left out
// without stopping the rest; if none remain, the completion is not called.
void DNMRIMWebServicer::message_sendMessageByIMWebServicerWithPayloads(const QVariantList& items, const QString& topic,
                                                                       bool notAddToResend, SendCompletion completion) {
  QList<DNMRWebApi_SendMessage_InputPtr> inputs;
  for (const QVariant& item : items) {
    const QVariantMap map = item.toMap();
    const QString payload = map.value(QStringLiteral("JSONString")).toString();
    const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, topic);
    if (!input) continue;
    input->notAddToResend = notAddToResend;
    if (map.value(QStringLiteral("AlbumMedia")).toBool()) {
      input->echo = createEchoWithAlbumMedia(parseObject(payload).value(QStringLiteral("id")).toVariant());
    }
    if (!hasSent(input)) inputs << input;
  }
  if (inputs.isEmpty()) {
    DLogWarn("[%@] %s -- warning: input == nil-- items: %ld-- topic: %@", userName(),
             "message_sendMessageByIMWebServicerWithPayloads", static_cast<long>(items.size()), topic);
    return;
  }
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  // Holds the servicer weakly, so a list still waiting for its answer does not keep it alive.
  sendInOrder(inputs, [weak, inputs, completion](bool success, bool, const QList<DNMRWebApi_SendMessage_OutputPtr>&) {
    const auto self = weak.lock();
    if (!self) return;
    // After a successful request the same completion is also registered for each input. It can
    // therefore run several times: with 1 for the request here, then with 0 from onDelivered for
    // each input delivered later.
    if (success && completion) {
      std::lock_guard lock(self->sendMutex_);
      for (const auto& input : inputs) self->publishAckCache_.insert(self->completionKey(input), completion);
    }
    if (completion) completion(success ? 1 : 0);
  });
}

// Compares by value, so a second input object for the same message is recognised. It takes
// sendMutex_ itself, and callers here do not hold the lock when calling it.
bool DNMRIMWebServicer::hasSent(const DNMRWebApi_SendMessage_InputPtr& input) const {
  if (!input) return false;
  std::lock_guard lock(sendMutex_);
  for (const auto& sent : sendMessageInputs_) {
    if (sent->isEqual(*input)) return true;
  }
  return false;
}

void DNMRIMWebServicer::sendMessagesCompletion(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs,
                                               std::function<void(bool success)> completion) {
  sendMessages(inputs, [completion](bool success, bool, const QList<DNMRWebApi_SendMessage_OutputPtr>&) {
    if (completion) completion(success);
  });
}

// Sends one request for all inputs and sorts the answer into success or failure. First sends and
// resends both pass through here.
void DNMRIMWebServicer::sendMessages(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, RequestHandler handler) {
  {
    std::lock_guard lock(sendMutex_);
    // The whole list is stamped under one lock, so a send from another thread cannot be stamped in
    // the middle of it.
    stampSendOrder(inputs);
  }
  QVariantList messages;
  for (const auto& input : inputs) {
    // A resent input is already listed and is not added again, but it still goes into the request
    // below.
    if (!hasSent(input)) {
      std::lock_guard lock(sendMutex_);
      sendMessageInputs_ << input;
    }
    messages << input->toDictionary();
  }
  // Remembers the domain this request started with, so that a later switch names the one that
  // failed even if the current domain has changed by then.
  const QString domain = api::DomainConfig::instance().accountSystemDomain();
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  api::MessageCalls::instance().message_sendMessage(
      userName(), token(), QVariant::fromValue(user_id()), messages,
      [weak, inputs, handler, domain](const api::ReplyData& data, const api::HttpResponse&,
                                      const std::optional<platform::Error>& error) {
        const auto self = runningServicer(weak);
        // Without a running servicer the reply is dropped: neither the handler nor the resend
        // queue sees it.
        if (!self) return;
        const std::optional<qint64> status = engine::replyStatus(data.json);
        if (!error && status == kStatusOk) {
          self->onSendMessageSuccess(inputs, data.object(), handler);
          return;
        }
        // A transport error takes precedence over the status in the reply; with neither, the code
        // is 0.
        const qint64 code = error ? error->code : status.value_or(0);
        if (api::DomainConfig::isStateNeedSwitchDomain(code)) api::DomainConfig::instance().switchApiDomain(domain);
        self->onSendMessageFail(inputs, status, handler);
      });
}

// A good status covers only the request; each message has its own result. Inputs and results are
// paired by echo, not by position: result 1 takes the message out of the resend queue and reports
// its delivery, any other result queues it for another attempt.
void DNMRIMWebServicer::onSendMessageSuccess(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs,
                                             const QJsonObject& reply, const RequestHandler& handler) {
  QList<DNMRWebApi_SendMessage_OutputPtr> outputs;
  const QJsonArray results = reply.value(QStringLiteral("results")).toArray();
  for (const QJsonValue& result : results) {
    if (!result.isObject()) continue;  // a malformed entry names no message
    outputs << DNMRWebApi_SendMessage_Output::initWithDictionary(result.toObject());
  }
  for (const auto& output : outputs) {
    for (const auto& input : inputs) {
      // An empty echo identifies no message; without this test it would match any input whose echo
      // is empty too.
      if (output->echo.isEmpty() || input->echo != output->echo) continue;
      if (output->result == 1) {
        removeResend(input);
        QVariantMap delivery = output->toDictionary();
        // The topic comes from the input, since onDelivered needs it together with the echo to
        // find the completion.
        delivery.insert(QStringLiteral("topic"), input->topic);
        onDelivered(delivery);
      } else {
        messageResendQueueAddIfNotContainObject(input, false);
      }
    }
  }
  // The handler sees the outputs after queue and rows are up to date, and before deferred sends
  // are released.
  if (handler) handler(true, false, outputs);
  releaseDeferredSends();
}

// Handles a request that failed as a whole. Apart from the refused status, all its inputs go to
// the resend queue, except those marked notAddToResend.
void DNMRIMWebServicer::onSendMessageFail(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs,
                                          std::optional<qint64> status, const RequestHandler& handler) {
  // No status means that the reply carried none, so the connection itself is tested.
  if (!status) api::AccountCalls::instance().webTest();
  if (status == kStatusRefused) {
    // Refused for good: group rows the server will never take are removed.
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
    for (const auto& input : inputs) {
      if (!isGroupTopic(input->topic)) continue;
      const QJsonValue id = parseObject(input->payload).value(QStringLiteral("id"));
      // JSON numbers arrive as doubles, which hold whole numbers exactly in this range. The bounds
      // keep the cast defined and prevent it from naming another row: 7 gives row 7, while -1 or a
      // string gives none.
      const std::optional<qint64> rowId = id.isDouble() && id.toDouble() >= 0 && id.toDouble() < 9.0e15
                                              ? std::optional<qint64>(static_cast<qint64>(id.toDouble()))
                                              : std::nullopt;
      if (!rowId || !queue) continue;
      queue->inDatabase([&](database::Connection& db) {
        if (const auto row = GroupChat::readEvenHide(rowId, db)) row->deleteWithDB(db);
      });
    }
    // The second flag tells the handler that this was a refusal; an ordinary failure passes false
    // for both.
    if (handler) handler(false, true, {});
    return;
  }
  // Queued before the handler runs, so a handler that plans the next attempt finds the messages
  // already waiting.
  for (const auto& input : inputs) messageResendQueueAddIfNotContainObject(input);
  if (handler) handler(false, false, {});
}

// Adds a message to the resend queue at most once. An input marked notAddToResend is ignored.
void DNMRIMWebServicer::messageResendQueueAddIfNotContainObject(const DNMRWebApi_SendMessage_InputPtr& input,
                                                                bool waitsForService) {
  if (!input || input->notAddToResend) return;
  std::lock_guard lock(sendMutex_);
  // Set before the search for duplicates, so an input that is already queued still takes the new
  // value.
  input->waitsForService = waitsForService;
  for (const auto& queued : messageResendQueue_) {
    if (queued == input || queued->isEqual(*input)) return;
  }
  // In the order the messages were sent, whatever order the failed requests answered in.
  qsizetype at = messageResendQueue_.size();
  while (at > 0 && comesBefore(*input, *messageResendQueue_.at(at - 1))) --at;
  // If the first and fourth messages are queued and the second fails, the search steps back past
  // the fourth and inserts between them.
  messageResendQueue_.insert(at, input);
}

// Removes by identity or by value, so an equal input held as another object goes as well.
void DNMRIMWebServicer::removeResend(const DNMRWebApi_SendMessage_InputPtr& input) {
  std::lock_guard lock(sendMutex_);
  messageResendQueue_.removeIf(
      [&](const DNMRWebApi_SendMessage_InputPtr& queued) { return queued == input || queued->isEqual(*input); });
}

// Finds the stored row behind an echo: "p#12" is Chat 12, "g#7" is GroupChat 7 and "album#3" is
// AlbumMedia 3. Another prefix, a missing part or an id that is not a number gives null.
std::shared_ptr<MessageProtocol> DNMRIMWebServicer::getChatWithEcho(const QString& echo) {
  const QStringList parts = echo.split(QLatin1Char('#'));
  if (parts.size() < 2) return nullptr;
  bool ok = false;
  const qint64 id = parts.at(1).toLongLong(&ok);
  if (!ok) return nullptr;
  const QString prefix = parts.at(0);
  if (prefix == QLatin1String("p")) return Chat::read(id);
  if (prefix == QLatin1String("g")) return GroupChat::read(id);
  if (prefix == QLatin1String("album")) {
    const auto queue =
        DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
    AlbumMediaPtr row;
    if (queue) queue->inDatabase([&](database::Connection& db) { row = AlbumMedia::read(id, db); });
    return row;
  }
  return nullptr;
}

// Does two separate things: stamps the stored row with the service's id and time, then runs the
// completion waiting for this message. The second happens even when no row was found or the
// delivery lacks those values.
void DNMRIMWebServicer::onDelivered(const QVariantMap& delivery) {
  const QVariant serverTime = delivery.value(QStringLiteral("server_time"));
  const QVariant globalId = delivery.value(QStringLiteral("global_id"));
  const QString echo = delivery.value(QStringLiteral("echo")).toString();
  const QString topic = delivery.value(QStringLiteral("topic")).toString();
  if (serverTime.isValid() && globalId.isValid() && !echo.isEmpty()) {
    const auto row = getChatWithEcho(echo);
    const auto apply = [&](MessageProtocol& message) {
      message.global_id = globalId.toLongLong();
      // A null variant still counts as valid in the test above, so null is checked again here and
      // leaves the row's time as it was. Milliseconds become seconds: 1500 gives 1.5.
      if (!serverTime.isNull()) message.server_time = serverTime.toLongLong() / 1000.0;
    };
    if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
      apply(*chat);
      chat->updateGlobalIdAndServerTime();
      DLogInfo("[%@] DNMRIMWebServicer+Message onDelivered topic:%@ echo:%@ globalId:%lld", userName(), topic, echo,
               globalId.toLongLong());
    } else if (const auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
      apply(*group);
      group->updateGlobalIdAndServerTime();
      // Has to follow the update, because the group's last message is weighed with the new time.
      reweighGroupLastMessage(group);
    } else if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) {
      apply(*album);
      const auto queue =
          DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
      if (queue) queue->inDatabase([&](database::Connection& db) { album->updateGlobalIdAndServerTimeWithDB(db); });
    }
  }
  QString key;
  if (!topic.isEmpty() && !echo.isEmpty()) {
    key = QStringLiteral("%1_%2").arg(topic, echo);
  } else if (delivery.contains(QStringLiteral("msgID"))) {
    // Deliveries without both topic and echo are looked up by their msgID instead.
    key = delivery.value(QStringLiteral("msgID")).toString();
  }
  SendCompletion completion;
  {
    std::lock_guard lock(sendMutex_);
    // Taking removes the entry, so a repeated delivery does not run the same registration twice.
    // An unknown key gives an empty function.
    completion = publishAckCache_.take(key);
  }
  // Called after the lock is released, so the completion may itself use methods that take
  // sendMutex_.
  if (completion) completion(0);
}

// Cancels by echo and leaves the resend queue alone; resendMessage drops the message when it next
// comes up in a batch. An id that is missing, not a number or negative is ignored.
void DNMRIMWebServicer::message_removeResendById(const QVariant& id, bool isGroup, bool /*isAlbum*/) {
  bool ok = false;
  const qint64 value = id.toLongLong(&ok);
  if (!id.isValid() || id.isNull() || !ok || value < 0) return;
  const QString echo = isGroup ? createEchoWithGroupChatId(id) : createEchoWithChatId(id);
  std::lock_guard lock(sendMutex_);
  messageRemoveEchoQueue_ << echo;
}

// Runs the first turn at once; after that each turn arranges the next.
void DNMRIMWebServicer::launchSendingMessageSchedule() {
  resendMessage();
}

// Empties the sending state under a single lock, so no thread sees it half cleared. Afterwards
// hasSent knows no earlier message. The loop itself stops through the state test in resendMessage.
void DNMRIMWebServicer::terminateSendingMessageSchedule() {
  std::lock_guard lock(sendMutex_);
  sendMessageInputs_.clear();
  messageResendQueue_.clear();
  deferredSends_.clear();
  releasedTopics_.clear();
  uploadHolds_.clear();
}

// Plans a single later turn, in whole milliseconds: 0.5 s becomes 500. The timer holds the
// servicer weakly and does nothing once it is gone.
void DNMRIMWebServicer::scheduleResend(double seconds) {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->after(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000)), [weak] {
    if (const auto self = weak.lock()) self->resendMessage();
  });
}

// One turn of the resend loop. Each path that goes on plans exactly one next turn: at once when
// nothing is ready, or from the reply handler once the request has been answered, so two resend
// requests of this loop do not overlap.
void DNMRIMWebServicer::resendMessage() {
  // The loop ends with the servicer's work; a terminated servicer is never started again.
  if (state() == kStateTerminated) return;
  // Held-back sends whose conversation is clear now (earlier messages expired or cancelled).
  releaseDeferredSends();
  QList<DNMRWebApi_SendMessage_InputPtr> batch;
  bool removed = false;
  {
    std::lock_guard lock(sendMutex_);
    // Entries behind a held upload or an unanswered earlier request of their conversation wait.
    const QList<DNMRWebApi_SendMessage_InputPtr> ready = resendable();
    // A small backlog goes out one message per turn, a large one in full batches. With a batch
    // size of 10, 3 ready messages send 1, and 11 send 10.
    batch = ready.size() <= kResendBatchSize ? ready.mid(0, 1) : ready.mid(0, kResendBatchSize);
  }
  if (batch.isEmpty()) {
    scheduleResend(minSendRetryTimeInterval());
    return;
  }
  QList<QString> cancelled;
  {
    std::lock_guard lock(sendMutex_);
    // Copied so that the lock is free in the loop below, where removeResend takes it.
    cancelled = messageRemoveEchoQueue_;
  }
  for (auto it = batch.begin(); it != batch.end();) {
    // Tested just before sending, so a message cancelled or expired while it waited is not sent in
    // this turn.
    if ((*it)->isExpired() || cancelled.contains((*it)->echo)) {
      removeResend(*it);
      it = batch.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed) DLogDebug("[resendMessage] [%@] dropped expired or cancelled messages", userName());
  // Everything picked was dropped; other queued messages get their chance in the next turn.
  if (batch.isEmpty()) {
    DLogDebug("[resendMessage] Resend messages count 0");
    scheduleResend(minSendRetryTimeInterval());
    return;
  }
  DLogInfo("[resendMessage] [%@] Do Resend Message %lu", userName(), static_cast<unsigned long>(batch.size()));
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  sendMessages(batch, [weak](bool success, bool, const QList<DNMRWebApi_SendMessage_OutputPtr>&) {
    const auto self = weak.lock();
    if (!self) return;
    double interval = 0;
    {
      std::lock_guard lock(self->sendMutex_);
      // Doubles the wait after each failure up to the maximum and returns to the minimum after a
      // success. From 5 s with a maximum of 30 s, failures give 10, 20, 30 and then 30 again.
      self->messageResendTimeInterval_ =
          success ? minSendRetryTimeInterval()
                  : std::min(self->messageResendTimeInterval_ * 2, maxSendRetryTimeInterval());
      interval = self->messageResendTimeInterval_;
    }
    self->scheduleResend(interval);
  });
}

// The list is a copy, but its entries still point to the inputs in use, so changing one changes
// the queued message.
QList<DNMRWebApi_SendMessage_InputPtr> DNMRIMWebServicer::messageResendQueue() const {
  std::lock_guard lock(sendMutex_);
  return messageResendQueue_;
}

QList<DNMRWebApi_SendMessage_InputPtr> DNMRIMWebServicer::sendMessageInputs() const {
  std::lock_guard lock(sendMutex_);
  return sendMessageInputs_;
}

double DNMRIMWebServicer::messageResendTimeInterval() const {
  std::lock_guard lock(sendMutex_);
  return messageResendTimeInterval_;
}

// Counts registered completions, not messages: a list sent with one completion adds an entry for
// each of its inputs.
int DNMRIMWebServicer::publishAckCacheCount() const {
  std::lock_guard lock(sendMutex_);
  return static_cast<int>(publishAckCache_.size());
}

int DNMRIMWebServicer::deferredSendCount() const {
  std::lock_guard lock(sendMutex_);
  return static_cast<int>(deferredSends_.size());
}
