/*
 * Runs one webrtcbin pipeline that sends a test tone and a test picture, and counts what the
 * remote side sends back. start() builds the pipeline and has to come before the negotiation
 * calls, which use webrtc_ directly; stop() releases it. Offers and answers both go through
 * describe(), whose promise callback sets the local description and then posts it to the owner's
 * thread. An incoming stream passes from webrtcbin through onRemotePad() to a decodebin and from
 * there through onDecodedPad() to a fakesink, with pad probes counting on the way. GStreamer
 * callbacks touch only atomics, the pipeline and queued calls, so signals are emitted on the
 * owner's thread.
 */
#include "BareWebrtcPeer.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QMetaObject>

namespace browserpeer {

// Counters the streaming threads write and the owner reads.
struct BareWebrtcPeer::Shared {
  std::atomic<qint64> audioBytes{0};
  std::atomic<qint64> videoBytes{0};
  std::atomic<qint64> audioBuffers{0};
  std::atomic<qint64> videoFrames{0};
};

namespace {

// Works for both kinds of pad. RTP caps are named application/x-rtp and carry a "media" field, so
// that field decides; decoded caps have no such field, so the name does, as in video/x-raw. A pad
// without negotiated caps is asked what it could carry, and one with no usable caps counts as
// audio.
bool capsAreVideo(GstPad* pad) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  bool video = false;
  if (caps && gst_caps_get_size(caps) > 0) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const gchar* media = gst_structure_get_string(s, "media");
    video = media ? g_str_equal(media, "video") : g_str_has_prefix(gst_structure_get_name(s), "video/");
  }
  if (caps) gst_caps_unref(caps);
  return video;
}

// The counter is one of the atomics in Shared. The size is that of the whole RTP packet, header
// included, and returning OK lets the buffer flow on.
GstPadProbeReturn countBytes(GstPad*, GstPadProbeInfo* info, gpointer counter) {
  if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
    static_cast<std::atomic<qint64>*>(counter)->fetch_add(static_cast<qint64>(gst_buffer_get_size(buffer)));
  return GST_PAD_PROBE_OK;
}

QString sdpText(const GstWebRTCSessionDescription* description) {
  // The text is allocated for the caller, so it is copied into the QString and then freed with
  // g_free.
  gchar* text = gst_sdp_message_as_text(description->sdp);
  const QString sdp = QString::fromUtf8(text);
  g_free(text);
  return sdp;
}

}  // namespace

BareWebrtcPeer::BareWebrtcPeer(const MediaSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), shared_(std::make_shared<Shared>()) {}

BareWebrtcPeer::~BareWebrtcPeer() {
  stop();
}

bool BareWebrtcPeer::start(QString* error) {
  gst_init(nullptr, nullptr);
  // Audio first, as a browser's camera-and-microphone stream lists its tracks. Opus is named with
  // its two channels ("opus/48000/2"): browsers reject the audio line otherwise.
  const QString description =
      QStringLiteral(
          "webrtcbin name=webrtc bundle-policy=max-bundle "
          "audiotestsrc is-live=true wave=sine volume=0.3 ! audioconvert ! audioresample ! "
          "opusenc audio-type=voice inband-fec=true bitrate=%1 ! rtpopuspay pt=111 ! "
          "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2 ! "
          "webrtc.sink_0 "
          "videotestsrc is-live=true pattern=ball ! video/x-raw,width=%2,height=%3,framerate=%4/1 ! videoconvert ! "
          "queue max-size-buffers=2 leaky=downstream ! "
          "vp8enc deadline=1 lag-in-frames=0 cpu-used=4 end-usage=cbr target-bitrate=%5 keyframe-max-dist=90 "
          "threads=2 ! "
          "rtpvp8pay pt=96 picture-id-mode=15-bit ! "
          "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! webrtc.sink_1")
          .arg(settings_.audioBitrate)
          .arg(settings_.width)
          .arg(settings_.height)
          .arg(settings_.fps)
          .arg(settings_.videoBitrate);
  GError* parseError = nullptr;
  // The parser can return a partly built pipeline together with an error, so the error decides the
  // outcome and whatever was built is released. Clearing pipeline_ afterwards keeps a later stop()
  // from touching it.
  pipeline_ = gst_parse_launch(description.toUtf8().constData(), &parseError);
  if (parseError) {
    if (error) *error = QString::fromUtf8(parseError->message);
    g_error_free(parseError);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  // This lookup returns a reference of its own, which stop() gives back separately from the
  // pipeline's.
  webrtc_ = gst_bin_get_by_name(GST_BIN(pipeline_), "webrtc");

  g_signal_connect(webrtc_, "on-ice-candidate",
                   G_CALLBACK(+[](GstElement*, guint mline, gchar* candidate, gpointer self) {
                     auto* peer = static_cast<BareWebrtcPeer*>(self);
                     // The C string belongs to the signal's emission, so it is copied before the
                     // queued call, which runs later on the owner's thread.
                     const QString text = QString::fromUtf8(candidate);
                     QMetaObject::invokeMethod(
                         peer, [peer, mline, text] { Q_EMIT peer->iceCandidate(static_cast<int>(mline), text); },
                         Qt::QueuedConnection);
                   }),
                   this);
  g_signal_connect(
      webrtc_, "notify::ice-connection-state", G_CALLBACK(+[](GstElement* webrtc, GParamSpec*, gpointer self) {
        auto* peer = static_cast<BareWebrtcPeer*>(self);
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        // Stored at once on the GStreamer thread, so iceConnectionState() can be ahead of the
        // queued signals.
        peer->ice_.store(static_cast<int>(state));
        // Both states count as connected, so a connection that goes from 2 (connected) to 3
        // (completed) emits iceConnected twice. Receivers have to put up with the repeat.
        if (state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED || state == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED)
          QMetaObject::invokeMethod(
              peer, [peer] { Q_EMIT peer->iceConnected(); }, Qt::QueuedConnection);
        if (state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED)
          QMetaObject::invokeMethod(
              peer, [peer] { Q_EMIT peer->failed(QStringLiteral("ICE failed")); }, Qt::QueuedConnection);
      }),
      this);
  g_signal_connect(webrtc_, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer self) {
                     static_cast<BareWebrtcPeer*>(self)->onRemotePad(pad);
                   }),
                   this);

  // Only an outright failure is refused here; a pipeline with live sources may still be changing
  // state when this returns. stop() drops the half-started pipeline and leaves both pointers null.
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    if (error) *error = QStringLiteral("the pipeline did not start");
    stop();
    return false;
  }
  return true;
}

// Can be called repeatedly: the destructor calls it again, and a null pipeline_ ends it early. The
// counters are not reset, so received() still gives the totals afterwards.
void BareWebrtcPeer::stop() {
  if (!pipeline_) return;
  // Joins the streaming threads, so no callback runs after this.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (webrtc_) g_signal_handlers_disconnect_by_data(webrtc_, this);
  gst_object_unref(webrtc_);
  gst_object_unref(pipeline_);
  webrtc_ = nullptr;
  pipeline_ = nullptr;
}

// Called from webrtcbin's pad-added signal, on a GStreamer thread. The probe sits in front of the
// decoder, so the byte totals cover RTP as it arrived, whether or not it decodes.
void BareWebrtcPeer::onRemotePad(void* p) {
  auto* pad = static_cast<GstPad*>(p);
  // The signal reports pads of either direction; only source pads carry remote media.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const bool video = capsAreVideo(pad);
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBytes, video ? &shared_->videoBytes : &shared_->audioBytes,
                    nullptr);
  GstElement* decode = gst_element_factory_make("decodebin", nullptr);
  // Connected before the decoder gets data, because its output pad appears only once it has
  // recognised the stream.
  g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* decoded, gpointer self) {
                     static_cast<BareWebrtcPeer*>(self)->onDecodedPad(decoded);
                   }),
                   this);
  gst_bin_add(GST_BIN(pipeline_), decode);
  // An element added to a running pipeline does not take over its state by itself. It has to be
  // brought up before the link, or the first packets would meet an inactive pad.
  gst_element_sync_state_with_parent(decode);
  GstPad* sink = gst_element_get_static_pad(decode, "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

void BareWebrtcPeer::onDecodedPad(void* p) {
  auto* pad = static_cast<GstPad*>(p);
  const bool video = capsAreVideo(pad);
  GstElement* queue = gst_element_factory_make("queue", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // With sync off, buffers are consumed as they arrive instead of at their clock time. With async
  // off, a sink added late does not make the playing pipeline wait for its first buffer.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipeline_), queue, sink, nullptr);
  gst_element_link(queue, sink);
  gst_element_sync_state_with_parent(queue);
  gst_element_sync_state_with_parent(sink);
  GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
  gst_pad_link(pad, queueSink);
  gst_object_unref(queueSink);
  // Audio is counted per decoded buffer, not per sample, and has no first-arrival signal.
  if (!video) {
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        +[](GstPad*, GstPadProbeInfo*, gpointer counter) {
          static_cast<std::atomic<qint64>*>(counter)->fetch_add(1);
          return GST_PAD_PROBE_OK;
        },
        &shared_->audioBuffers, nullptr);
    return;
  }
  gst_pad_add_probe(
      pad, GST_PAD_PROBE_TYPE_BUFFER,
      +[](GstPad*, GstPadProbeInfo*, gpointer self) {
        auto* peer = static_cast<BareWebrtcPeer*>(self);
        // fetch_add returns the value before the addition: the first frame sees 0 and posts
        // firstVideoFrame, the second sees 1 and does not. As the counter is never reset, the
        // signal comes once per object.
        if (peer->shared_->videoFrames.fetch_add(1) == 0)
          QMetaObject::invokeMethod(
              peer, [peer] { Q_EMIT peer->firstVideoFrame(); }, Qt::QueuedConnection);
        return GST_PAD_PROBE_OK;
      },
      this, nullptr);
}

void BareWebrtcPeer::createOffer() {
  describe(true);
}

// Returns at once; the result comes through the promise callback, as localDescription or as
// failed("no offer") or failed("no answer"). The type string is also the name of the field to read
// from the promise's reply.
void BareWebrtcPeer::describe(bool offer) {
  struct Ask {
    BareWebrtcPeer* peer;
    bool offer;
  };
  GstPromise* promise = gst_promise_new_with_change_func(
      +[](GstPromise* done, gpointer data) {
        // Copied because dropping the promise's last reference runs the notifier that deletes the
        // Ask.
        const Ask ask = *static_cast<Ask*>(data);
        const char* type = ask.offer ? "offer" : "answer";
        GstWebRTCSessionDescription* description = nullptr;
        if (const GstStructure* reply = gst_promise_get_reply(done))
          gst_structure_get(reply, type, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
        // The reply belongs to the promise, so the description is taken out before this;
        // gst_structure_get hands over a copy, which is freed below.
        gst_promise_unref(done);
        BareWebrtcPeer* peer = ask.peer;
        const QString name = QString::fromLatin1(type);
        if (!description) {
          QMetaObject::invokeMethod(
              peer, [peer, name] { Q_EMIT peer->failed(QStringLiteral("no ") + name); }, Qt::QueuedConnection);
          return;
        }
        g_signal_emit_by_name(peer->webrtc_, "set-local-description", description, nullptr);
        const QString sdp = sdpText(description);
        gst_webrtc_session_description_free(description);
        QMetaObject::invokeMethod(
            peer, [peer, name, sdp] { Q_EMIT peer->localDescription(name, sdp); }, Qt::QueuedConnection);
      },
      new Ask{this, offer}, [](gpointer data) { delete static_cast<Ask*>(data); });
  g_signal_emit_by_name(webrtc_, offer ? "create-offer" : "create-answer", nullptr, promise);
}

void BareWebrtcPeer::setRemoteDescription(const QString& type, const QString& sdp) {
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
  // Whatever is not "offer" is treated as an answer.
  const bool offer = type == QLatin1String("offer");
  // The description takes over the parsed message, so freeing the description releases both.
  GstWebRTCSessionDescription* description =
      gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
  GstPromise* promise = nullptr;
  // An answer can only be made once the remote offer has been applied, so describe(false) waits
  // for the promise. A remote answer needs no follow-up and passes a null promise.
  if (offer) {
    promise = gst_promise_new_with_change_func(
        +[](GstPromise* done, gpointer self) {
          gst_promise_unref(done);
          static_cast<BareWebrtcPeer*>(self)->describe(false);
        },
        this, nullptr);
  }
  g_signal_emit_by_name(webrtc_, "set-remote-description", description, promise);
  gst_webrtc_session_description_free(description);
}

void BareWebrtcPeer::addIceCandidate(int sdpMLineIndex, const QString& candidate) {
  if (candidate.isEmpty()) return;  // the end of a browser's candidates
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", static_cast<guint>(sdpMLineIndex),
                        candidate.toUtf8().constData());
}

// Each counter is read on its own, so the four are not one snapshot: videoBytes may already
// include packets whose frame is not yet in videoFrames.
ReceivedTotals BareWebrtcPeer::received() const {
  return {shared_->audioBytes.load(), shared_->videoBytes.load(), shared_->audioBuffers.load(),
          shared_->videoFrames.load()};
}

}  // namespace browserpeer
