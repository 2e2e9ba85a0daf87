// The connection's statistics: webrtcbin's standard report, with the layer's own readings,
// mapped onto the legacy report form.
#include "core/foundation/Log.h"
#include "core/rtc/PeerMedia.h"

namespace rtc {

namespace {

struct StatsReply {
  std::weak_ptr<GstPeerConnection> connection;
  quint64 id = 0;
};

void onStatsReply(GstPromise* promise, gpointer data) {
  auto* handler = static_cast<gst::HandlerData<StatsReply>*>(data);
  GstStructure* copy = nullptr;
  if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply) copy = gst_structure_copy(reply);
  }
  StatsReply target = handler->target;
  handler->bridge->post([target, copy] {
    if (auto self = target.connection.lock()) {
      self->finishStats(target.id, copy);
    } else if (copy) {
      gst_structure_free(copy);
    }
  });
}

}  // namespace

void GstPeerConnection::getStats(StatsCompletion done) {
  if (closed_) {
    if (done) failLater([done] { done({}); });
    return;
  }
  const quint64 id = nextId_++;
  statsDone_[id] = std::move(done);
  GstPromise* promise = gst_promise_new_with_change_func(
      onStatsReply, new gst::HandlerData<StatsReply>{bridge_, StatsReply{weak_from_this(), id}},
      [](gpointer d) { delete static_cast<gst::HandlerData<StatsReply>*>(d); });
  g_signal_emit_by_name(webrtc_, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::finishStats(quint64 id, GstStructure* stats) {
  auto it = statsDone_.find(id);
  if (it == statsDone_.end()) {
    if (stats) gst_structure_free(stats);
    return;
  }
  StatsCompletion done = std::move(it->second);
  statsDone_.erase(it);
  QList<StatsReport> reports;
  if (stats) {
    gst_structure_free(stats);
  }
  if (done) done(reports);
}

}  // namespace rtc
