// DNMRIMWebServicer: messages reach a conversation in the order they were handed to sending. While
// earlier messages of a conversation wait in the resend queue for the service to come back, a new
// message to it (a photo whose upload finished, a text typed meanwhile) is held back instead of
// overtaking them, and goes out once they are through; held-back sends of one conversation go out
// one request at a time.
#include <QSet>

#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"

void DNMRIMWebServicer::stampSendOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs) {
  for (const auto& input : inputs)
    if (input && input->sendOrder == 0) input->sendOrder = ++nextSendOrder_;
}

bool DNMRIMWebServicer::isDropped(const DNMRWebApi_SendMessage_Input& input) const {
  return input.isExpired() || messageRemoveEchoQueue_.contains(input.echo);
}

bool DNMRIMWebServicer::topicWaits(const QString& topic, qsizetype deferredBefore) const {
  if (releasedTopics_.value(topic) > 0) return true;
  for (const auto& queued : messageResendQueue_)
    if (queued->topic == topic && queued->waitsForService && !isDropped(*queued)) return true;
  for (qsizetype i = 0; i < deferredBefore && i < deferredSends_.size(); ++i)
    for (const auto& held : deferredSends_.at(i).inputs)
      if (held->topic == topic) return true;
  return false;
}

void DNMRIMWebServicer::sendInOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, RequestHandler handler) {
  {
    std::lock_guard lock(sendMutex_);
    stampSendOrder(inputs);
    bool waits = false;
    for (const auto& input : inputs) waits = waits || topicWaits(input->topic, deferredSends_.size());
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
  }
  sendMessages(inputs, std::move(handler));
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
        for (const auto& input : deferredSends_.at(i).inputs) waits = waits || topicWaits(input->topic, i);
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
    std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
    RequestHandler handler = send.handler;
    sendMessages(live, [weak, topics, handler](bool success, bool refused,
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
}
