// The connection's statistics: webrtcbin's standard report, with the layer's own readings,
// mapped onto the legacy report form.
#include "core/foundation/Log.h"
#include "core/rtc/PeerMedia.h"
#include "core/rtc/StatsMapping.h"

#include <QDateTime>

#include <gst/video/video.h>

namespace rtc {

namespace {

// What a pending request carries to the reply. The weak pointer keeps a request from holding the
// connection alive, and the slots travel separately so that the reply can read them without
// touching the connection.
struct StatsReply {
  std::weak_ptr<GstPeerConnection> connection;
  quint64 id = 0;
  ReceiveSlotsPtr slots;
};

// Collects the reply on the thread that delivers it, then hands the work to the owner's thread.
// The promise owns its reply, so a copy has to travel.
void onStatsReply(GstPromise* promise, gpointer data) {
  auto* handler = &gst::HandlerData<StatsReply>::of(data);
  GstStructure* copy = nullptr;
  // Without a reply the copy stays null, and finishStats is still called, so the completion gets
  // the layer's own readings.
  if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply) copy = gst_structure_copy(reply);
  }
  // The latency query walks the receiving chain: here, off the owner's thread.
  std::vector<ReceiveSlotPtr> audioSlots;
  {
    // Only the pointers are gathered under the lock. The latency queries run after it is released,
    // so they do not hold up other users of the slot table.
    std::lock_guard lock(handler->target.slots->mutex);
    for (const auto& [native, slot] : handler->target.slots->byTransceiver)
      if (slot->kind == MediaKind::Audio) audioSlots.push_back(slot);
  }
  for (const auto& slot : audioSlots) slot->latencyMs.store(peermedia::outputLatencyMs(slot));
  StatsReply target = handler->target;
  handler->bridge->post([target, copy] {
    if (auto self = target.connection.lock()) {
      // finishStats takes over the copy and frees it on each of its paths.
      self->finishStats(target.id, copy);
    } else if (copy) {
      gst_structure_free(copy);
    }
  });
}

// The size comes from the caps now set on the encoder's sink pad. Without an encoder or before
// caps are agreed, the result is a default QSize, whose width and height are -1.
QSize encoderInputSize(GstElement* encoder) {
  if (!encoder) return {};
  GstPad* pad = gst_element_get_static_pad(encoder, "sink");
  GstCaps* caps = gst_pad_get_current_caps(pad);
  gst_object_unref(pad);
  QSize size;
  if (caps) {
    GstVideoInfo info;
    if (gst_video_info_from_caps(&info, caps)) size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    gst_caps_unref(caps);
  }
  return size;
}

}  // namespace

// Two samples are kept per key. With creation at 0 ms, a first count of 100 at 5000 ms gives 20
// per second. A count of 130 at 6200 ms makes the 5000 ms sample the base, and 30 over 1200 ms
// gives 25. A call in between would still measure from creation.
double GstPeerConnection::rateOf(const QString& key, qint64 count) {
  // Rates over at least a second: the base moves on only when the latest reading is a second old.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  auto it = rateSamples_.find(key);
  if (it == rateSamples_.end()) it = rateSamples_.insert(key, {RateSample{0, createdMs_}, RateSample{count, now}});
  auto& [base, latest] = it.value();
  if (count < latest.count) base = RateSample{0, createdMs_};  // a counter that went back
  if (now - latest.atMs >= 1000) {
    base = latest;
    latest = RateSample{count, now};
  }
  const qint64 elapsed = now - base.atMs;
  // -1 stands for no rate, as when no time has passed since the base, and callers must not scale
  // it.
  if (elapsed <= 0 || count < base.count) return -1;
  return double(count - base.count) * 1000.0 / double(elapsed);
}

// The completion waits in statsDone_ under its id until finishStats collects it. On a closed
// connection it gets an empty list, but later, never from inside this call.
void GstPeerConnection::getStats(StatsCompletion done) {
  if (closed_) {
    if (done) failLater([done] { done({}); });
    return;
  }
  const quint64 id = nextId_++;
  statsDone_[id] = std::move(done);
  GstPromise* promise = gst_promise_new_with_change_func(
      onStatsReply, gst::HandlerData<StatsReply>::make(bridge_, StatsReply{weak_from_this(), id, slots_}),
      &gst::HandlerData<StatsReply>::release);
  g_signal_emit_by_name(webrtc_, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::finishStats(quint64 id, GstStructure* stats) {
  auto it = statsDone_.find(id);
  // close() empties the map, so a late reply finds no entry and only its structure has to be
  // freed.
  if (it == statsDone_.end()) {
    if (stats) gst_structure_free(stats);
    return;
  }
  StatsCompletion done = std::move(it->second);
  // The entry is taken out before the completion runs, so the completion may ask for statistics
  // again or close the connection.
  statsDone_.erase(it);
  StatsReadings readings;
  readings.localCandidateAddresses = localCandidateAddresses_;
  if (transport_->seen.load()) {
    readings.transportBytesSent = transport_->sent.load();
    readings.transportBytesReceived = transport_->received.load();
  }
  for (const auto& transceiver : transceivers_) {
    const auto& sender = transceiver->gstSender();
    const bool audio = transceiver->mediaType() == MediaKind::Audio;
    if (sender && sender->encoder()) {
      // There is one set of readings per kind and direction, so a later transceiver of the same
      // kind overwrites an earlier one.
      StreamReadings& r = audio ? readings.audioSend : readings.videoSend;
      r.codecName = sender->codecName();
      r.targetBitrate = sender->targetBitrate();
      if (audio) {
        r.level = sender->counters->level.load();
      } else {
        r.frames = sender->counters->frames.load();
        r.frameRate = rateOf(QStringLiteral("framesEncoded"), r.frames);
        const double bytesRate = rateOf(QStringLiteral("bytesEncoded"), sender->counters->encodedBytes.load());
        // Bytes become bits here; an unknown rate stays -1 instead of turning into -8.
        r.encodedBitrate = bytesRate < 0 ? -1 : bytesRate * 8;
        const QSize size = encoderInputSize(sender->encoder());
        r.width = size.width();
        r.height = size.height();
      }
    }
    const ReceiveSlotPtr& slot = transceiver->gstReceiver()->slot();
    StreamReadings& r = audio ? readings.audioReceive : readings.videoReceive;
    {
      // The codec name is a string written elsewhere and needs the slot's lock, while the numbers
      // below are read with atomic loads.
      std::lock_guard lock(slot->mutex);
      r.codecName = slot->codecName;
    }
    if (audio) {
      r.level = slot->level.load();
      r.latencyMs = slot->latencyMs.load();
    } else if (slot->video) {
      r.frames = slot->video->frames.load();
      r.frameRate = rateOf(QStringLiteral("framesReceived"), r.frames);
      r.width = slot->video->width.load();
      r.height = slot->video->height.load();
    }
  }
  const QList<StatsReport> reports = legacyReports(stats, readings);
  // The structure is freed once the reports are built and before the completion runs.
  if (stats) gst_structure_free(stats);
  if (done) done(reports);
}

}  // namespace rtc
