// The receiving side of a connection's pipeline: webrtcbin's source pads are decoded into the
// transceivers' remote tracks.
#include "core/foundation/Log.h"
#include "core/rtc/PeerMedia.h"

#include <gst/app/gstappsink.h>

#include <cmath>

namespace rtc::peermedia {

namespace {

using Weak = std::weak_ptr<GstPeerConnection>;

// makeLevel attaches the counter to its element under this key and takeLevelMessage looks it up
// again, so both must use the same string.
const char* const kLevelKey = "dnmr-level-reading";

// Travels with webrtcbin's pad-added handler. The connection is held weakly, so the pipeline's
// handlers don't keep it alive.
struct PadTarget {
  ReceiveSlotsPtr slots;
  Weak connection;
};

// Carries what onRemotePad learned before decoding over to linkDecoded, which runs later, once per
// decoded pad.
struct DecodedTarget {
  ReceiveSlotPtr guess;  // the pad's transceiver's slot; null when webrtcbin named none
  ReceiveSlotsPtr slots;
  QString encoding;
  Weak connection;
};

// Adds the elements to the decoder's bin, links them in order and starts them.
bool addChain(GstElement* bin, std::initializer_list<GstElement*> chain) {
  if (!gst::addAndLink(bin, chain)) return false;
  // Elements added to a bin that is already running stay in their initial state until synced;
  // without this the new branch would accept no data.
  for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
  return true;
}

// Runs on the appsink's streaming thread for each decoded picture. The user data is a
// heap-allocated slot pointer that keeps the slot alive as long as the callbacks are installed.
GstFlowReturn onRemoteSample(GstAppSink* sink, gpointer data) {
  auto& slot = *static_cast<ReceiveSlotPtr*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  RemoteVideoTrack& track = *slot->video;
  // The video track has no switch property, so disabling it takes effect here: samples are still
  // pulled and released, which keeps the stream flowing, but they are neither counted nor
  // delivered.
  if (track.isEnabled()) {
    const QImage frame = videoFrameOf(sample);
    if (!frame.isNull()) {
      track.width.store(frame.width());
      track.height.store(frame.height());
      track.frames.fetch_add(1);
      track.sinks().deliver(frame);
    }
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// Builds the output branch for one decoded pad: audio goes to a level meter, volume and sink,
// video to an appsink that calls onRemoteSample, and everything else to a fakesink. The elements
// join decodebin's parent bin, whose reference is dropped at the end.
void linkDecoded(GstElement* decodebin, GstPad* pad, gpointer data) {
  auto* handler = &gst::HandlerData<DecodedTarget>::of(data);
  const DecodedTarget& target = handler->target;
  GstElement* bin = GST_ELEMENT(gst_element_get_parent(decodebin));
  if (!bin) return;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // A fresh pad may have no negotiated caps yet, so the caps it could produce stand in. If those
  // are empty or unrestricted, the media name stays empty and the stream ends in a fakesink.
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const QByteArray media = caps && gst_caps_get_size(caps) > 0
                               ? QByteArray(gst_structure_get_name(gst_caps_get_structure(caps, 0)))
                               : QByteArray();
  if (caps) gst_caps_unref(caps);
  const MediaKind kind = media.startsWith("video/") ? MediaKind::Video : MediaKind::Audio;
  // The kind is certain only after decoding, so the slot is settled here and the pad's transceiver
  // serves just as a guess.
  const ReceiveSlotPtr slot =
      media.startsWith("video/") || media.startsWith("audio/") ? target.slots->forStream(target.guess, kind) : nullptr;
  // The exchange lets only the first pad of a slot announce receiving. The call is posted to the
  // owner's thread and does nothing if the connection is gone by then.
  if (slot && !slot->started.exchange(true)) {
    Weak weak = target.connection;
    GstWebRTCRTPTransceiver* native = slot->native;
    handler->bridge->post([weak, native] {
      if (auto self = weak.lock()) self->handleStartReceiving(native);
    });
  }
  // This lock must end with its block: the same non-recursive mutex is taken again below.
  if (slot && !target.encoding.isEmpty()) {
    std::lock_guard lock(slot->mutex);
    slot->codecName = target.encoding == QLatin1String("OPUS") ? QStringLiteral("opus") : target.encoding;
  }
  // The slot's mutex stays locked while the branch is built, so releaseSlot either sets its flag
  // first and is seen here, or waits and then clears the elements registered below. The local
  // mutex only gives the guard something to lock when there is no slot.
  std::mutex unused;
  std::unique_lock guard(slot ? slot->mutex : unused);
  GstElement* first = nullptr;
  if (!slot || slot->released) {
    // An unlinked decoder pad would report a flow error upstream, so unwanted streams are consumed
    // instead. With async off, this sink doesn't hold up the pipeline's state change waiting for a
    // first buffer.
    first = gst::makeElement("fakesink");
    if (first) g_object_set(first, "sync", FALSE, "async", FALSE, nullptr);
    addChain(bin, {first});
  } else if (media.startsWith("audio/") && slot->kind == MediaKind::Audio) {
    first = gst::makeElement("queue");
    GstElement* convert = gst::makeElement("audioconvert");
    GstElement* resample = gst::makeElement("audioresample");
    // The pointer aims at the slot's level field but shares ownership of the whole slot, so the
    // counter outlives any late level message.
    GstElement* level = makeLevel(std::shared_ptr<std::atomic<int>>(slot, &slot->level));
    GstElement* volume = gst::makeElement("volume");
    const bool fake = target.slots->audioToFakeSink;
    GstElement* sink = gst::makeElement(fake ? "fakesink" : "autoaudiosink");
    // Syncing to the clock makes the fake sink consume audio at playing speed, as a real output
    // would.
    if (sink && fake) g_object_set(sink, "sync", TRUE, nullptr);
    if (addChain(bin, {first, convert, resample, level, volume, sink})) {
      // The current state is passed along because the track may have been disabled before its
      // stream arrived.
      slot->track->elementSwitch().add(volume, slot->track->enabled());
      slot->outputSink = gst::refElement(sink);
    } else {
      first = nullptr;
    }
  } else if (media.startsWith("video/") && slot->kind == MediaKind::Video) {
    first = gst::makeElement("queue");
    GstElement* convert = gst::makeElement("videoconvert");
    GstElement* filter = gst::makeElement("capsfilter");
    GstElement* sink = gst::makeElement("appsink");
    if (filter) {
      GstCaps* frameCaps = gst_caps_from_string(kVideoFrameCaps);
      g_object_set(filter, "caps", frameCaps, nullptr);
      gst_caps_unref(frameCaps);
    }
    if (sink) {
      // A queue of one that drops the old picture keeps a slow consumer from building up delay,
      // and without sync pictures are handed over as soon as they are converted.
      g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = onRemoteSample;
      // The appsink owns this copy of the slot pointer and deletes it through the notify when the
      // callbacks go.
      gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new ReceiveSlotPtr(slot),
                                 [](gpointer d) { delete static_cast<ReceiveSlotPtr*>(d); });
    }
    if (!addChain(bin, {first, convert, filter, sink})) first = nullptr;
  } else {
    DLogWarn("RTC a remote stream of %@ has no track of its kind: dropped", QString::fromUtf8(media));
    first = gst::makeElement("fakesink");
    addChain(bin, {first});
  }
  // Linking comes last, when the branch is already started, so the first buffer finds active
  // elements. After a failed audio or video chain the pointer is null and the pad stays unlinked.
  if (first) {
    GstPad* sinkPad = gst_element_get_static_pad(first, "sink");
    if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK) DLogWarn("RTC a remote stream could not be linked");
    gst_object_unref(sinkPad);
  }
  gst_object_unref(bin);
}

GstWebRTCRTPTransceiver* transceiverOfPad(GstPad* pad) {
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  if (gst::hasProperty(pad, "transceiver")) g_object_get(pad, "transceiver", &transceiver, nullptr);
  return transceiver;  // a new reference, or null
}

// Gives each incoming RTP pad its own decodebin, which in turn calls linkDecoded for the streams
// it finds.
void onRemotePad(GstElement* webrtc, GstPad* pad, gpointer data) {
  // The signal also fires for webrtcbin's sink pads, which belong to the sending side.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  auto* handler = &gst::HandlerData<PadTarget>::of(data);
  GstWebRTCRTPTransceiver* transceiver = transceiverOfPad(pad);
  ReceiveSlotPtr slot = transceiver ? handler->target.slots->find(transceiver) : nullptr;
  QString encoding;
  // The codec name has to be read here, since the decoded caps no longer carry it.
  if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
    if (gst_caps_get_size(caps) > 0)
      encoding = QString::fromUtf8(gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name"));
    gst_caps_unref(caps);
  }
  GstElement* bin = GST_ELEMENT(gst_element_get_parent(webrtc));
  GstElement* decodebin = gst::makeElement("decodebin");
  if (bin && decodebin) {
    // Connected before the decoder starts, so no decoded pad can appear unnoticed.
    gst::connectSignal(decodebin, "pad-added", G_CALLBACK(linkDecoded), handler->bridge,
                       DecodedTarget{slot, handler->target.slots, encoding, handler->target.connection});
    gst_bin_add(GST_BIN(bin), decodebin);
    gst_element_sync_state_with_parent(decodebin);
    GstPad* sinkPad = gst_element_get_static_pad(decodebin, "sink");
    if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK) DLogWarn("RTC a remote pad could not be decoded");
    gst_object_unref(sinkPad);
  } else if (decodebin) {
    gst_object_unref(decodebin);
  }
  if (bin) gst_object_unref(bin);
  if (transceiver) gst_object_unref(transceiver);
}

}  // namespace

void connectRemotePads(GstElement* webrtc, GstElement*, const gst::OwnerBridgePtr& bridge, const ReceiveSlotsPtr& slots,
                       std::weak_ptr<GstPeerConnection> connection) {
  gst::connectSignal(webrtc, "pad-added", G_CALLBACK(onRemotePad), bridge, PadTarget{slots, std::move(connection)});
}

// Safe against a concurrent linkDecoded through the slot's mutex; a null slot is ignored. Pads
// decoded after this go to a fakesink because the released flag stays set.
void releaseSlot(const ReceiveSlotPtr& slot) {
  if (!slot) return;
  std::lock_guard lock(slot->mutex);
  slot->released = true;
  if (slot->outputSink) {
    // The volume of this slot sits in the same pipeline; the switch drops every element it holds.
    slot->outputSink.reset();
  }
  slot->track->elementSwitch().clear();
}

// Posts a reading every 100 ms. The element owns a heap copy of the shared pointer, so the counter
// lives at least as long as the element; the result is null when the element cannot be made.
GstElement* makeLevel(std::shared_ptr<std::atomic<int>> reading) {
  GstElement* level = gst::makeElement("level");
  if (!level) return nullptr;
  g_object_set(level, "post-messages", TRUE, "interval", guint64(100 * GST_MSECOND), nullptr);
  auto* data = new std::shared_ptr<std::atomic<int>>(std::move(reading));
  gst::handOver(data);  // read on the bus's posting threads
  g_object_set_data_full(G_OBJECT(level), kLevelKey, data,
                         [](gpointer d) { delete static_cast<std::shared_ptr<std::atomic<int>>*>(d); });
  return level;
}

void takeLevelMessage(GstMessage* message) {
  const GstStructure* s = gst_message_get_structure(message);
  if (!s || !gst_structure_has_name(s, "level")) return;
  auto* reading =
      static_cast<std::shared_ptr<std::atomic<int>>*>(g_object_get_data(G_OBJECT(GST_MESSAGE_SRC(message)), kLevelKey));
  // Only elements from makeLevel carry a counter; messages from other sources are ignored.
  if (!reading) return;
  gst::takeOver(reading);
  const GValue* peaks = gst_structure_get_value(s, "peak");
  if (!peaks) return;
  // The starting value in dB is low enough to end up as 0 when there are no channels. With peaks
  // of -20 and -6 dB the louder -6 gives a factor of about 0.501 and a stored 16422; 0 dB or more
  // is clamped to 32767.
  double loudest = -1000.0;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (G_VALUE_HOLDS(peaks, g_value_array_get_type())) {
    auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
    for (guint i = 0; array && i < array->n_values; ++i)
      loudest = std::max(loudest, g_value_get_double(g_value_array_get_nth(array, i)));
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The legacy level is a linear peak on the 16-bit scale.
  const double linear = std::clamp(std::pow(10.0, loudest / 20.0), 0.0, 1.0);
  (*reading)->store(int(std::lround(linear * 32767.0)));
}

qint64 outputLatencyMs(const ReceiveSlotPtr& slot) {
  gst::ElementRef sink;
  {
    // Only the reference is taken under the lock. The query runs after it is released, so it
    // cannot block releaseSlot or linkDecoded, and the reference keeps the sink alive meanwhile.
    std::lock_guard lock(slot->mutex);
    sink = gst::refElement(slot->outputSink.get());
  }
  if (!sink) return -1;
  GstQuery* query = gst_query_new_latency();
  qint64 ms = -1;
  if (gst_element_query(sink.get(), query)) {
    gboolean live = FALSE;
    GstClockTime min = 0;
    GstClockTime max = 0;
    gst_query_parse_latency(query, &live, &min, &max);
    // Reports the minimum latency in whole milliseconds, rounded down: 45.9 ms gives 45. An
    // invalid time leaves -1.
    if (GST_CLOCK_TIME_IS_VALID(min)) ms = qint64(min / GST_MSECOND);
  }
  gst_query_unref(query);
  return ms;
}

}  // namespace rtc::peermedia

namespace rtc::peermedia {

namespace {

// One per probed pad; the flag picks which of the two shared totals the pad adds to.
struct TransportProbe {
  std::shared_ptr<TransportCounters> counters;
  bool sending = false;
};

// Runs on the streaming thread for each buffer or buffer list. A list counts as the sum of its
// buffers, so three of 1200 bytes add 3600.
GstPadProbeReturn countTransport(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* probe = static_cast<TransportProbe*>(data);
  qint64 bytes = 0;
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) bytes = qint64(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
  if (GstBufferList* list =
          (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) ? GST_PAD_PROBE_INFO_BUFFER_LIST(info) : nullptr)
    for (guint i = 0; i < gst_buffer_list_length(list); ++i)
      bytes += qint64(gst_buffer_get_size(gst_buffer_list_get(list, i)));
  (probe->sending ? probe->counters->sent : probe->counters->received).fetch_add(bytes);
  probe->counters->seen.store(true);
  // The data passes on unchanged; the probe only measures.
  return GST_PAD_PROBE_OK;
}

void onDeepElement(GstBin*, GstBin*, GstElement* element, gpointer data) {
  auto& counters = gst::HandlerData<std::shared_ptr<TransportCounters>>::of(data).target;
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  // The factory's name identifies the element type, whereas an instance's own name can be
  // anything.
  const QByteArray name(GST_OBJECT_NAME(factory));
  const bool sending = name == "nicesink";
  if (!sending && name != "nicesrc") return;
  GstPad* pad = gst_element_get_static_pad(element, sending ? "sink" : "src");
  if (!pad) return;
  // Both types are needed: buffers pushed as a list don't trigger a probe set for single buffers
  // only.
  gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), countTransport,
                    new TransportProbe{counters, sending}, [](gpointer d) { delete static_cast<TransportProbe*>(d); });
  gst_object_unref(pad);
}

}  // namespace

// Must be called before the ICE elements are created, as the signal reports only later additions,
// including those in nested bins. No bridge is passed because the handler posts nothing to the
// owner; the data is freed with the signal connection.
void countTransportBytes(GstElement* pipeline, const std::shared_ptr<TransportCounters>& counters) {
  auto* data = gst::HandlerData<std::shared_ptr<TransportCounters>>::make(nullptr, counters);
  g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(onDeepElement), data,
                        &gst::HandlerData<std::shared_ptr<TransportCounters>>::destroy, GConnectFlags(0));
}

}  // namespace rtc::peermedia
