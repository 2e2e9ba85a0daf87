// DNMRIMWebServicer: the fetch's next page (the topic's next, or the next topic's first) asked for
// and decrypted while the page before it is written. The page before decides: stored, and the fetch then asks for
// exactly this page (the same topic, position and server time), its reply is taken as if it had been asked for then;
// otherwise it is dropped and the fetch goes on as it would have. So pages are stored, and their
// positions written, in the order they were before, one unit of work after the other, and a page
// whose unit failed leaves the page after it unwritten too.
#include "core/api/calls/MessageCalls.h"
#include "core/engine/DNMRIMWebServicer.h"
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
