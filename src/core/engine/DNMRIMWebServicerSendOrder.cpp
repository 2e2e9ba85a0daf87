// DNMRIMWebServicer: messages reach a conversation in the order they were sent. While earlier
// messages of a conversation wait in the resend queue for the service to come back, or an earlier
// message's upload is held (its files met no service, or an outage or a restart left it
// unfinished), a later message to it (a text typed meanwhile, a photo whose upload finished) is
// held back instead of overtaking them, and goes out once they are through; held-back sends of one
// conversation go out one request at a time. Order is the messages' own time, so a held photo
// handed in after the texts typed behind it still goes first; of one time in ms, the row stored
// first goes first.
#include <QSet>

#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/MessageEcho.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"

namespace {

// The message's time in ms as its envelope carries it; none for envelopes without one (edits).
std::optional<qint64> timeOf(const DNMRWebApi_SendMessage_Input& input) {
  bool ok = false;
  const qint64 ms = input.dbTimeString.toLongLong(&ok);
  return ok ? std::optional<qint64>(ms) : std::nullopt;
}

// Of two messages of one time in ms, whether a's row was stored before b's: one-to-one and group
// rows get rising ids in the order they are made, whatever order they are handed in. None when
// the echoes do not name two rows of one of those tables.
std::optional<bool> storedBefore(const QString& a, const QString& b) {
  const auto rowOf = [](const QString& echo) -> std::optional<std::pair<QChar, qint64>> {
    if (echo.size() < 3 || echo.at(1) != QLatin1Char('#')) return std::nullopt;
    if (echo.at(0) != QLatin1Char('p') && echo.at(0) != QLatin1Char('g')) return std::nullopt;
    bool ok = false;
    const qint64 id = QStringView(echo).mid(2).toLongLong(&ok);
    return ok ? std::optional<std::pair<QChar, qint64>>({echo.at(0), id}) : std::nullopt;
  };
  const auto ra = rowOf(a);
  const auto rb = rowOf(b);
  if (!ra || !rb || ra->first != rb->first || ra->second == rb->second) return std::nullopt;
  return ra->second < rb->second;
}

bool holdExpired(double time) {
  return platform::NetworkClock::sharedNetworkClock().networkDate() - time >
         double(DNMRWebApi_SendMessage_Input::kExpirySeconds);
}

}  // namespace

void DNMRIMWebServicer::stampSendOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs) {
  for (const auto& input : inputs)
    if (input && input->sendOrder == 0) input->sendOrder = ++nextSendOrder_;
}

bool DNMRIMWebServicer::comesBefore(const DNMRWebApi_SendMessage_Input& a, const DNMRWebApi_SendMessage_Input& b) {
  const std::optional<qint64> ta = timeOf(a);
  const std::optional<qint64> tb = timeOf(b);
  if (ta && tb && *ta != *tb) return *ta < *tb;
  if (ta && tb)
    if (const std::optional<bool> first = storedBefore(a.echo, b.echo)) return *first;
  return a.sendOrder < b.sendOrder;
}

bool DNMRIMWebServicer::isDropped(const DNMRWebApi_SendMessage_Input& input) const {
  return input.isExpired() || messageRemoveEchoQueue_.contains(input.echo);
}

bool DNMRIMWebServicer::heldByUpload(const DNMRWebApi_SendMessage_Input& input) const {
  const std::optional<qint64> time = timeOf(input);
  if (!time) return false;
  for (const UploadHold& hold : uploadHolds_) {
    const bool earlier = hold.timeMs < *time || (hold.timeMs == *time && storedBefore(hold.echo, input.echo) == true);
    if (hold.topic == input.topic && hold.echo != input.echo && earlier && !holdExpired(hold.time) &&
        !messageRemoveEchoQueue_.contains(hold.echo))
      return true;
  }
  return false;
}

bool DNMRIMWebServicer::mustWait(const DNMRWebApi_SendMessage_Input& input, qsizetype own) const {
  if (releasedTopics_.value(input.topic) > 0 || heldByUpload(input)) return true;
  for (const auto& queued : messageResendQueue_) {
    if (queued.get() != &input && queued->topic == input.topic && queued->waitsForService && !isDropped(*queued) &&
        comesBefore(*queued, input))
      return true;
  }
  for (qsizetype i = 0; i < deferredSends_.size(); ++i) {
    if (i == own) continue;
    for (const auto& held : deferredSends_.at(i).inputs)
      if (held->topic == input.topic && !isDropped(*held) && comesBefore(*held, input)) return true;
  }
  return false;
}

bool DNMRIMWebServicer::othersWait(const QString& topic) const {
  for (const auto& queued : messageResendQueue_)
    if (queued->topic == topic && queued->waitsForService && !isDropped(*queued)) return true;
  for (const auto& send : deferredSends_)
    for (const auto& held : send.inputs)
      if (held->topic == topic) return true;
  return false;
}

QList<DNMRWebApi_SendMessage_InputPtr> DNMRIMWebServicer::resendable() const {
  QList<DNMRWebApi_SendMessage_InputPtr> out;
  QSet<QString> waiting;
  for (const auto& queued : messageResendQueue_) {
    // Dropped entries stay eligible: the loop takes them out.
    if (!isDropped(*queued)) {
      if (waiting.contains(queued->topic)) continue;
      bool blocked = releasedTopics_.value(queued->topic) > 0 || heldByUpload(*queued);
      for (qsizetype i = 0; !blocked && i < deferredSends_.size(); ++i)
        for (const auto& held : deferredSends_.at(i).inputs)
          blocked = blocked || (held->topic == queued->topic && !isDropped(*held) && comesBefore(*held, *queued));
      if (blocked) {
        waiting.insert(queued->topic);
        continue;
      }
    }
    out << queued;
  }
  return out;
}

void DNMRIMWebServicer::sendInOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, RequestHandler handler) {
  QSet<QString> overtaking;
  {
    std::lock_guard lock(sendMutex_);
    stampSendOrder(inputs);
    // A message handed in itself no longer holds its place.
    for (const auto& input : inputs)
      uploadHolds_.removeIf(
          [&](const UploadHold& hold) { return hold.topic == input->topic && hold.echo == input->echo; });
    bool waits = false;
    for (const auto& input : inputs) waits = waits || mustWait(*input, -1);
    if (waits) {
      // Counted as handed in, so that a second hand-over of the same message is refused.
      for (const auto& input : inputs) {
        const bool known = std::any_of(sendMessageInputs_.begin(), sendMessageInputs_.end(),
                                       [&](const auto& sent) { return sent->isEqual(*input); });
        if (!known) sendMessageInputs_ << input;
      }
      deferredSends_.append({inputs, std::move(handler)});
      DLogInfo("[%@] send held back behind earlier messages of %@", userName(), inputs.first()->topic);
      return;
    }
    // Going ahead of later messages that wait (a held upload's message, now handed in): they wait
    // for this request's answer.
    for (const auto& input : inputs)
      if (othersWait(input->topic)) overtaking.insert(input->topic);
    for (const QString& topic : overtaking) ++releasedTopics_[topic];
  }
  if (overtaking.isEmpty()) {
    sendMessages(inputs, std::move(handler));
  } else {
    sendCounted(inputs, overtaking, std::move(handler));
  }
}

void DNMRIMWebServicer::sendCounted(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, const QSet<QString>& topics,
                                    RequestHandler handler) {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  sendMessages(inputs, [weak, topics, handler](bool success, bool refused,
                                               const QList<DNMRWebApi_SendMessage_OutputPtr>& outputs) {
    if (handler) handler(success, refused, outputs);
    const auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->sendMutex_);
      for (const QString& topic : topics) {
        if (--self->releasedTopics_[topic] <= 0) self->releasedTopics_.remove(topic);
      }
    }
    self->releaseDeferredSends();
  });
}

void DNMRIMWebServicer::releaseDeferredSends() {
  for (;;) {
    DeferredSend send;
    QList<DNMRWebApi_SendMessage_InputPtr> live;
    bool anyExpired = false;
    QSet<QString> topics;
    {
      std::lock_guard lock(sendMutex_);
      qsizetype found = -1;
      for (qsizetype i = 0; i < deferredSends_.size() && found < 0; ++i) {
        bool waits = false;
        for (const auto& input : deferredSends_.at(i).inputs) waits = waits || mustWait(*input, i);
        if (!waits) found = i;
      }
      if (found < 0) return;
      send = deferredSends_.takeAt(found);
      for (const auto& input : send.inputs) {
        if (isDropped(*input)) {
          anyExpired = anyExpired || input->isExpired();
          continue;
        }
        live << input;
        topics.insert(input->topic);
      }
      for (const QString& topic : topics) ++releasedTopics_[topic];
    }
    if (live.isEmpty()) {
      // Too old to go out now, as one in the resend queue would be: its request counts as failed.
      if (anyExpired && send.handler) send.handler(false, false, {});
      continue;
    }
    sendCounted(live, topics, send.handler);
  }
}

// ---- Held uploads ----

namespace {

// The conversation's peer or group and the echo its message will be handed in under; a null
// echo for a row this account cannot send to.
struct HoldTarget {
  QString peer;
  std::shared_ptr<GroupInfo> group;
  QString echo;
};

HoldTarget holdTargetOf(const std::shared_ptr<MessageProtocol>& row) {
  HoldTarget target;
  // Broadcast rows go out through their own sends, outside the conversations' order.
  if (!row || !row->chatId() || !row->time || std::dynamic_pointer_cast<BroadcastChat>(row)) return target;
  const bool album = std::dynamic_pointer_cast<AlbumMedia>(row) != nullptr;
  const QVariant id = QVariant::fromValue(*row->chatId());
  if (row->isGroup()) {
    target.group = GroupInfo::readByGroupID(row->chatroomId ? std::optional<qint64>(*row->chatroomId) : std::nullopt);
    if (!target.group) return target;
    target.echo = album ? engine::createEchoWithAlbumMedia(id) : engine::createEchoWithGroupChatId(id);
  } else {
    const ChatRoomPtr room =
        ChatRoom::readByID(row->chatroomId ? std::optional<qint64>(*row->chatroomId) : std::nullopt);
    if (!room || !room->ownContact || room->ownContact->accountName.isEmpty()) return target;
    target.peer = room->ownContact->accountName;
    target.echo = album ? engine::createEchoWithAlbumMedia(id) : engine::createEchoWithChatId(id);
  }
  return target;
}

}  // namespace

void DNMRIMWebServicer::holdForUpload(const std::shared_ptr<MessageProtocol>& row) {
  const HoldTarget target = holdTargetOf(row);
  const QString topic = createMessageTopic(target.peer, target.group);
  if (target.echo.isEmpty() || topic.isEmpty() || holdExpired(*row->time)) return;
  // The time as the message's envelope will carry it.
  const QString timeText = MiscUtil::msStringFromDate(row->time);
  const UploadHold hold{topic, target.echo, timeText.toLongLong(), *row->time};
  std::lock_guard lock(sendMutex_);
  // Already handed in (a second upload of the same message met no service): it holds nothing.
  for (const auto& sent : sendMessageInputs_)
    if (sent->topic == topic && sent->echo == hold.echo && sent->dbTimeString == timeText) return;
  uploadHolds_.removeIf([&](const UploadHold& held) { return held.topic == topic && held.echo == hold.echo; });
  uploadHolds_.removeIf([](const UploadHold& held) { return holdExpired(held.time); });
  uploadHolds_ << hold;
}

void DNMRIMWebServicer::dropUploadHold(const std::shared_ptr<MessageProtocol>& row) {
  const HoldTarget target = holdTargetOf(row);
  if (target.echo.isEmpty()) return;
  const QString topic = createMessageTopic(target.peer, target.group);
  {
    std::lock_guard lock(sendMutex_);
    if (!uploadHolds_.removeIf([&](const UploadHold& held) { return held.topic == topic && held.echo == target.echo; }))
      return;
  }
  // What waited only for this one goes now.
  releaseDeferredSends();
}

int DNMRIMWebServicer::uploadHoldCount() const {
  std::lock_guard lock(sendMutex_);
  return static_cast<int>(std::count_if(uploadHolds_.begin(), uploadHolds_.end(),
                                        [](const UploadHold& held) { return !holdExpired(held.time); }));
}
