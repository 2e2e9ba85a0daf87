// DNMRIMWebServicer: pages asked for before the fetch gets to them.
//
// The fetch's next page (the topic's next, or the next topic's first) is asked for and decrypted
// while the page before it is written. The page before decides: stored, and the fetch then asks for
// exactly this page (the same topic, position and server time), its reply is taken as if it had been asked for then;
// otherwise it is dropped and the fetch goes on as it would have. So pages are stored, and their
// positions written, in the order they were before, one unit of work after the other, and a page
// whose unit failed leaves the page after it unwritten too.
//
// A push names the topic that has news, so that topic's first page is asked for right after the
// new-message check, from the position the check's answer will start it at (the check's sequence
// id, or the topic's stored position when that is further), and not one round trip after it. It is
// taken only when the fetch asks for exactly that page and the reply reaches the check's target (or
// is full): a page served before the check could miss a message that arrived in between, and a
// short page closes its topic. Anything else (a failed reply included) is dropped and the page
// asked for after the check, as before.
#include "core/api/calls/MessageCalls.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/GetMessageResult.h"
#include "platform/DispatchQueue.h"

struct DNMRIMWebServicer::PageAhead {
  DNMRWebApi_GetMessage_InputPtr input;
  qint64 from = 0;
  qint64 serverTime = 0;
  std::mutex mutex;
  // Whichever of the two comes last goes on with the fetch.
  std::optional<bool> pageBeforeStored;
  std::optional<PageReply> reply;
};

std::shared_ptr<DNMRIMWebServicer::PageAhead> DNMRIMWebServicer::askPageAhead(
    const DNMRWebApi_GetMessage_InputPtr& input, qint64 from, qint64 serverTime) {
  auto ahead = std::make_shared<PageAhead>();
  ahead->input = input;
  ahead->from = from;
  ahead->serverTime = serverTime;
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  const QString topic = input->topic;
  api::MessageCalls::instance().message_getMessage(
      userName(), token(), QVariant::fromValue(user_id()), topic, from, QString::number(serverTime),
      [weak, ahead, topic](const api::ReplyData& data, const api::HttpResponse& response,
                           const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        PageReply reply = readPageReply(data, response, error);
        // Decrypting writes nothing, so it may run while the page before is still being written.
        if (self->state() == kStateRunning && !reply.results.isEmpty()) {
          self->prepareFetchedPage(reply.results, topic, reply.maxSequenceId);
          reply.prepared = true;
        }
        bool last = false;
        {
          std::lock_guard lock(ahead->mutex);
          ahead->reply = std::move(reply);
          last = ahead->pageBeforeStored.has_value();
        }
        if (last) self->continueAfterPageAhead(ahead);
      });
  return ahead;
}

void DNMRIMWebServicer::pageWritten(const std::shared_ptr<PageAhead>& ahead, bool stored) {
  bool last = false;
  {
    std::lock_guard lock(ahead->mutex);
    ahead->pageBeforeStored = stored;
    last = ahead->reply.has_value();
  }
  if (!last) return;
  // Not on this stack: a fetch whose replies always come first would otherwise nest a page deeper
  // at every page.
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak, ahead] {
    if (const auto self = weak.lock()) self->continueAfterPageAhead(ahead);
  });
}

void DNMRIMWebServicer::continueAfterPageAhead(const std::shared_ptr<PageAhead>& ahead) {
  // A reply after the end of the servicer is dropped, as a reply to the fetch's own request is.
  if (state() == kStateTerminated) return;
  const DNMRWebApi_GetMessage_InputPtr next = nextInputToFetch(false, nullptr);
  if (ahead->pageBeforeStored.value_or(false) && next == ahead->input && next->finished_sequence_id == ahead->from &&
      pageServerTime(next->topic) == ahead->serverTime) {
    onGetMessageReply(next, *ahead->reply);
    return;
  }
  checkAndGetMessage();
}

namespace {
// Topics a push named that one check asks for early; the rest wait for the check's answer.
constexpr qsizetype kMaxEarlyTopics = 4;
}  // namespace

struct DNMRIMWebServicer::EarlyPage {
  qint64 from = 0;
  qint64 serverTime = 0;
  std::mutex mutex;
  // Whichever of the two comes last goes on with the fetch.
  std::optional<PageReply> reply;
  DNMRWebApi_GetMessage_InputPtr waiting;
};

void DNMRIMWebServicer::noteTriggeredTopic(const QString& topic) {
  std::lock_guard lock(fetchMutex_);
  if (triggeredTopics_.size() < kMaxEarlyTopics) triggeredTopics_.insert(topic);
}

void DNMRIMWebServicer::askEarlyPages(qint64 sequenceId) {
  QSet<QString> topics;
  {
    std::lock_guard lock(fetchMutex_);
    topics = std::exchange(triggeredTopics_, {});
  }
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  for (const QString& topic : std::as_const(topics)) {
    if (state() != kStateRunning) return;
    auto early = std::make_shared<EarlyPage>();
    // Where the check's answer starts the topic (onHaveNewMessageSuccess), and the server time the
    // page would be asked with.
    early->from = std::max(sequenceId, storedPosition(topic));
    early->serverTime = pageServerTime(topic);
    {
      std::lock_guard lock(fetchMutex_);
      earlyPages_.insert(topic, early);
    }
    api::MessageCalls::instance().message_getMessage(
        userName(), token(), QVariant::fromValue(user_id()), topic, early->from, QString::number(early->serverTime),
        [weak, early, topic](const api::ReplyData& data, const api::HttpResponse& response,
                             const std::optional<platform::Error>& error) {
          const auto self = runningServicer(weak);
          if (!self) return;
          PageReply reply = readPageReply(data, response, error);
          if (!reply.results.isEmpty()) {
            self->prepareFetchedPage(reply.results, topic, reply.maxSequenceId);
            reply.prepared = true;
          }
          DNMRWebApi_GetMessage_InputPtr waiting;
          {
            std::lock_guard lock(early->mutex);
            early->reply = std::move(reply);
            waiting = early->waiting;
          }
          if (waiting) self->continueWithEarlyPage(waiting, *early->reply);
        });
  }
}

bool DNMRIMWebServicer::hasEarlyPage(const QString& topic) const {
  std::lock_guard lock(fetchMutex_);
  return earlyPages_.contains(topic);
}

bool DNMRIMWebServicer::takeEarlyPage(const DNMRWebApi_GetMessage_InputPtr& input) {
  std::shared_ptr<EarlyPage> early;
  {
    std::lock_guard lock(fetchMutex_);
    early = earlyPages_.take(input->topic);
  }
  if (!early || early->from != input->finished_sequence_id || early->serverTime != pageServerTime(input->topic))
    return false;
  std::optional<PageReply> reply;
  {
    std::lock_guard lock(early->mutex);
    if (!early->reply) {
      early->waiting = input;
      return true;
    }
    reply = early->reply;
  }
  continueWithEarlyPage(input, *reply);
  return true;
}

void DNMRIMWebServicer::continueWithEarlyPage(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply) {
  if (state() != kStateRunning) return;
  const bool answered = !reply.error && engine::replyStatus(reply.data.json) == 1;
  const bool reaches = reply.maxSequenceId >= input->sequence_id || reply.results.size() >= kGetMessagePageSize;
  if (answered && reaches) {
    onGetMessageReply(input, reply);
  } else {
    requestPage(input);
  }
}
