// The sending side of a connection's pipeline: a branch per local track into webrtcbin, the
// camera's source element swapped as the capturer starts, restarts and stops, and the senders'
// bit-rate caps on the encoders.
#include "core/foundation/Log.h"
#include "core/rtc/PeerMedia.h"
#include "platform/DispatchQueue.h"

#include <gst/app/gstappsink.h>

namespace rtc {

namespace {

// Runs on the encoder's streaming thread for each buffer leaving its source pad, so the totals are
// updated with atomic adds. One buffer counts as one frame, and the returned OK lets it pass on
// unchanged.
GstPadProbeReturn countEncoded(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& counters = *static_cast<std::shared_ptr<SendCounters>*>(data);
  if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
    counters->frames.fetch_add(1);
    counters->encodedBytes.fetch_add(qint64(gst_buffer_get_size(buffer)));
  }
  return GST_PAD_PROBE_OK;
}

// The probe owns a heap copy of the shared pointer, deleted together with the probe. The counters
// therefore stay valid for countEncoded even after the sender itself is gone.
void probeEncoder(GstElement* encoder, const std::shared_ptr<SendCounters>& counters) {
  GstPad* pad = gst_element_get_static_pad(encoder, "src");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countEncoded, new std::shared_ptr<SendCounters>(counters),
                    [](gpointer d) { delete static_cast<std::shared_ptr<SendCounters>*>(d); });
  gst_object_unref(pad);
}

// Hands one preview frame to the track's sinks. The track is held weakly, so the pipeline does not
// keep it alive. A missing sample, a vanished track or an unreadable frame still returns OK,
// because an error here would travel upstream as a flow error.
GstFlowReturn onPreviewSample(GstAppSink* sink, gpointer data) {
  auto& weak = *static_cast<std::weak_ptr<LocalVideoTrack>*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  auto track = weak.lock();
  // With no sinks the frame is neither mapped nor counted.
  if (track && !track->sinks().isEmpty()) {
    const QImage frame = videoFrameOf(sample);
    if (!frame.isNull()) {
      track->frames.fetch_add(1);
      track->sinks().deliver(frame);
    }
  }
  // The sample can go at once: the image made by videoFrameOf has its own mapping, which holds the
  // buffer.
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// Brings each element to the pipeline's current state in the order given. The callers list the
// chain from its end to its start, so that an element is ready before anything upstream pushes
// data into it.
void startAll(std::initializer_list<GstElement*> chain) {
  for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
}

// Picks a test tone, else the first microphone listed, else the system's automatic source. The
// last step also covers a device that yields no element.
GstElement* makeMicrophone() {
  const QList<CaptureDevice> microphones = MediaDevices::microphones();
  GstElement* source = nullptr;
  if (MediaDevices::useTestSources()) {
    source = gst::makeElement("audiotestsrc");
    if (source) {
      g_object_set(source, "is-live", TRUE, "volume", 0.3, nullptr);
      gst_util_set_object_arg(G_OBJECT(source), "wave", "sine");
    }
  } else if (!microphones.isEmpty() && microphones.first().device) {
    source = gst_device_create_element(microphones.first().device.get(), nullptr);
  }
  if (!source) source = gst::makeElement("autoaudiosrc");
  return source;
}

// Wraps the camera in a bin with one "src" pad, so that VideoCaptureBranch can link, unlink and
// remove it as a single element. Inside are the source, a caps filter holding it to the requested
// format and, for MJPG, a decoder, so raw video comes out either way. A request of 1280x720 MJPG
// at 30 fps gives the filter image/jpeg, 1280x720, 30/1. Returns null if the chain cannot be
// built.
GstElement* makeCameraSource(const CaptureRequest& request) {
  GstElement* bin = gst_bin_new(nullptr);
  GstElement* source = nullptr;
  if (request.device.device) {
    source = gst_device_create_element(request.device.device.get(), nullptr);
  } else {
    source = gst::makeElement("videotestsrc");
    if (source) {
      g_object_set(source, "is-live", TRUE, nullptr);
      gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
    }
  }
  const bool jpeg = request.format.pixelFormat == QLatin1String("MJPG");
  GstCaps* caps = gst_caps_new_simple(
      jpeg ? "image/jpeg" : "video/x-raw", "width", G_TYPE_INT, request.format.dimensions.width(), "height", G_TYPE_INT,
      request.format.dimensions.height(), "framerate", GST_TYPE_FRACTION, request.fps, 1, nullptr);
  // An empty pixel format leaves the raw format to negotiation; only size and rate are then fixed.
  if (!jpeg && !request.format.pixelFormat.isEmpty())
    gst_caps_set_simple(caps, "format", G_TYPE_STRING, request.format.pixelFormat.toUtf8().constData(), nullptr);
  GstElement* filter = gst::makeElement("capsfilter");
  if (filter) g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  GstElement* last = filter;
  bool ok = source && filter && gst::addAndLink(bin, {source, filter});
  if (ok && jpeg) {
    GstElement* decoder = gst::makeElement("jpegdec");
    ok = decoder && gst::addAndLink(bin, {decoder}) && gst_element_link(filter, decoder);
    // The ghost pad below has to expose the end of the chain, which is now the decoder and not the
    // filter.
    last = decoder;
  }
  if (!ok) {
    gst_object_unref(bin);
    return nullptr;
  }
  GstPad* pad = gst_element_get_static_pad(last, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
  gst_object_unref(pad);
  return bin;
}

}  // namespace

namespace peermedia {
GstCaps* audioRtpCaps();
GstCaps* videoRtpCaps(VideoCodec codec);
}  // namespace peermedia

namespace {

// A sink pad whose transceiver knows its kind and codec from the start, so that a remote offer's
// media lines are matched to it by kind.
GstPad* requestSinkPad(GstElement* webrtc, MediaKind kind, VideoCodec codec) {
  // The template belongs to the element and is not released here. The requested pad, in contrast,
  // comes with a reference that the caller has to drop, as sendFrom does.
  GstPadTemplate* templ = gst_element_get_pad_template(webrtc, "sink_%u");
  GstCaps* caps = kind == MediaKind::Audio ? peermedia::audioRtpCaps() : peermedia::videoRtpCaps(codec);
  GstPad* pad = templ ? gst_element_request_pad(webrtc, templ, nullptr, caps) : nullptr;
  gst_caps_unref(caps);
  return pad;
}

}  // namespace

// The camera's place in one connection's pipeline: its source element comes and goes with the
// capture, in front of the branch's converter.
class VideoCaptureBranch : public CaptureTarget {
 public:
  VideoCaptureBranch(VideoSourcePtr source, GstElement* pipeline, GstElement* inlet, GstElement* sizeFilter)
      : source_(std::move(source)), pipeline_(pipeline), convert_(inlet), sizeFilter_(sizeFilter) {
    // Joining the target list brings only later changes, so a capture that is already running is
    // applied by hand here.
    source_->addTarget(this);
    captureChanged(source_->capture());
  }
  // Only leaves the source's target list. A camera element still in the pipeline is not stopped
  // here; it goes down with the pipeline.
  ~VideoCaptureBranch() override { source_->removeTarget(this); }

  // Replaces the camera element rather than reconfiguring it: the old one is cut off and retired,
  // then a new one is built if there is a request. An empty request just removes the camera. The
  // same request twice also means a fresh element.
  void captureChanged(const std::optional<CaptureRequest>& capture) override {
    // Held for the whole swap, so two changes in quick succession cannot both work on current_.
    std::lock_guard lock(mutex_);
    if (current_) {
      // Stopping a source waits for its thread, which may wait on a connection that does not
      // flow yet: the camera goes on the shared pool, never on the caller's thread.
      // What it still makes until it stops is dropped, not pushed into an unlinked pad (an error).
      if (GstPad* out = gst_element_get_static_pad(current_, "src")) {
        gst_pad_add_probe(
            out, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr, nullptr);
        gst_object_unref(out);
      }
      // Frees the converter's sink pad right away, so the new camera can be linked below while the
      // old one is still stopping on the pool.
      gst_element_unlink(current_, convert_);
      // Our own reference, and a state the pipeline's own changes leave alone: a closing
      // connection may stop and empty the pipeline meanwhile.
      GstElement* old = GST_ELEMENT(gst_object_ref(std::exchange(current_, nullptr)));
      gst_element_set_locked_state(old, TRUE);
      // The task may run after this branch is destroyed, so it captures its own references and not
      // the branch.
      GstElement* pipeline = GST_ELEMENT(gst_object_ref(pipeline_));
      platform::DispatchQueue::global()->async([pipeline, old] {
        // The element has to reach the NULL state before its last reference goes, so it is stopped
        // first and removed from the bin afterwards.
        gst_element_set_state(old, GST_STATE_NULL);
        gst::removeFromBin(pipeline, old);
        gst_object_unref(old);
        gst_object_unref(pipeline);
      });
    }
    if (!capture) return;
    GstElement* element = makeCameraSource(*capture);
    if (!element) {
      DLogError("RTC the camera %@ cannot be opened", capture->device.description);
      return;
    }
    // Makes the scaler deliver exactly the requested size, for example 1280x720, whatever the
    // source produces. Pixel format and rate stay open here. It is set before the new camera
    // starts, so its first frame already meets the new size.
    GstCaps* size = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, capture->format.dimensions.width(),
                                        "height", G_TYPE_INT, capture->format.dimensions.height(), nullptr);
    g_object_set(sizeFilter_, "caps", size, nullptr);
    gst_caps_unref(size);
    // The pipeline takes ownership of the element; current_ only borrows it, which is why the swap
    // above takes a reference of its own before retiring it.
    gst_bin_add(GST_BIN(pipeline_), element);
    if (!gst_element_link(element, convert_)) DLogError("RTC the camera cannot be linked");
    // Adding an element to a running pipeline does not start it. The state is synced after
    // linking, so the first frame finds a linked pad.
    gst_element_sync_state_with_parent(element);
    current_ = element;
  }

 private:
  VideoSourcePtr source_;
  std::mutex mutex_;
  // Pointers to the pipeline and its elements are borrowed: this branch takes no references when
  // constructed, so they must stay valid for as long as captures can change.
  GstElement* pipeline_;
  GstElement* convert_;
  GstElement* sizeFilter_;
  GstElement* current_ = nullptr;
};

// The microphone's place in one connection's pipeline: while its source is held, the element
// stays stopped (locked out of the pipeline's state changes), so no device is opened.
class MicrophoneBranch : public AudioCaptureTarget {
 public:
  // Expects the microphone to be in the pipeline but not started yet. If the source is held,
  // locking it here keeps the pipeline's next state change from opening the device; captureOpened
  // undoes that later.
  MicrophoneBranch(AudioSourcePtr source, GstElement* microphone)
      : source_(std::move(source)), microphone_(gst::refElement(microphone)) {
    if (!source_->addTarget(this)) gst_element_set_locked_state(microphone, TRUE);
  }
  ~MicrophoneBranch() override { source_->removeTarget(this); }
  void captureOpened() override {
    std::lock_guard lock(mutex_);
    // Unlocking makes the microphone follow the pipeline's later state changes, and the sync
    // catches up on the state it has missed meanwhile. Both are needed.
    gst_element_set_locked_state(microphone_.get(), FALSE);
    gst_element_sync_state_with_parent(microphone_.get());
  }

 private:
  AudioSourcePtr source_;
  std::mutex mutex_;
  gst::ElementRef microphone_;
};

namespace peermedia {

// The caller owns the returned caps and has to unref them. The payload type must agree with the
// "pt" that addAudioBranch sets on the payloader, or the two will not negotiate.
GstCaps* audioRtpCaps() {
  return gst_caps_from_string(
      "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
      "encoding-params=(string)2,minptime=(string)10,useinbandfec=(string)1");
}

// Any codec other than VP9 is treated as VP8. As with audio, the caller owns the caps and the
// payload types must agree with those set on the payloader.
GstCaps* videoRtpCaps(VideoCodec codec) {
  return codec == VideoCodec::VP9
             ? gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP9,payload=98,clock-rate=90000")
             : gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
}

}  // namespace peermedia

RtpParameters GstRtpSender::parameters() const {
  std::lock_guard lock(mutex_);
  return parameters_;
}

// Applies the cap of the first encoding only; further encodings are stored but have no effect on
// the encoder. Returns false, changing nothing, without an attached encoder, without encodings, or
// for a cap of zero or less. If the first encoding has no cap, the parameters are stored and the
// encoder keeps the rate it has. An audio cap of 2000 is accepted: the encoder gets 4000, while
// parameters() still reports 2000.
bool GstRtpSender::setParameters(const RtpParameters& parameters) {
  std::lock_guard lock(mutex_);
  if (!encoder_ || parameters.encodings.isEmpty()) return false;
  const std::optional<int> max = parameters.encodings.first().maxBitrateBps;
  if (max && *max <= 0) return false;
  if (max) {
    if (kind_ == MediaKind::Audio) {
      // opusenc takes 4 kbit/s .. 650 kbit/s.
      g_object_set(encoder_.get(), "bitrate", std::clamp(*max, 4000, 650000), nullptr);
    } else {
      g_object_set(encoder_.get(), "target-bitrate", *max, nullptr);
    }
  }
  parameters_ = parameters;
  return true;
}

// Called by sendFrom once the branch is linked. Until then setParameters refuses and targetBitrate
// reports 0.
void GstRtpSender::attachEncoder(GstElement* encoder, VideoCodec codec) {
  std::lock_guard lock(mutex_);
  encoder_ = gst::refElement(encoder);
  codec_ = codec;
}

// Gives up the encoder but keeps the codec, so codecName still answers afterwards while
// setParameters fails again.
void GstRtpSender::detach() {
  std::lock_guard lock(mutex_);
  encoder_.reset();
}

QString GstRtpSender::codecName() const {
  if (kind_ == MediaKind::Audio) return QStringLiteral("opus");
  std::lock_guard lock(mutex_);
  return codec_ == VideoCodec::VP9 ? QStringLiteral("VP9") : QStringLiteral("VP8");
}

// Asks the encoder itself and not the stored parameters, so the clamped value shows: an audio cap
// of 1000 reads back as 4000. Without an encoder the answer is 0.
int GstRtpSender::targetBitrate() const {
  std::lock_guard lock(mutex_);
  if (!encoder_) return 0;
  int value = 0;
  g_object_get(encoder_.get(), kind_ == MediaKind::Audio ? "bitrate" : "target-bitrate", &value, nullptr);
  return value;
}

MediaStreamTrackPtr GstRtpReceiver::track() const {
  return std::dynamic_pointer_cast<MediaStreamTrack>(slot_->track);
}

// Takes over the caller's reference to the native transceiver without adding one; the destructor
// drops it. addTransceiver passes on the reference it got from webrtcbin, while
// wrapUnknownTransceiver has to take one first.
GstRtpTransceiver::GstRtpTransceiver(MediaKind kind, GstWebRTCRTPTransceiver* transceiver,
                                     std::shared_ptr<GstRtpSender> sender, std::shared_ptr<GstRtpReceiver> receiver)
    : kind_(kind), transceiver_(transceiver), sender_(std::move(sender)), receiver_(std::move(receiver)) {}

GstRtpTransceiver::~GstRtpTransceiver() {
  if (transceiver_) gst_object_unref(transceiver_);
}

// The property is null until a mid has been assigned, which gives a null string here.
QString GstRtpTransceiver::mid() const {
  gchar* mid = nullptr;
  g_object_get(transceiver_, "mid", &mid, nullptr);
  const QString text = QString::fromUtf8(mid);
  g_free(mid);
  return text;
}

// webrtcbin marks a transceiver without a media line by the largest unsigned value; that becomes
// -1, and so does a failed read, since the variable starts with it.
int GstRtpTransceiver::mlineIndex() const {
  guint mline = G_MAXUINT;
  g_object_get(transceiver_, "mlineindex", &mline, nullptr);
  return mline == G_MAXUINT ? -1 : int(mline);
}

// Adding the same track twice returns the sender it already has, so no second branch is built. The
// track's concrete type selects the audio or video branch. A closed connection, a null track or a
// failed branch gives null.
RtpSenderPtr GstPeerConnection::addTrack(const MediaStreamTrackPtr& track, const QStringList& streamIds) {
  if (closed_ || !track) return nullptr;
  Q_UNUSED(streamIds);  // webrtcbin names one stream per connection; the ids are not signalled apart
  for (const auto& transceiver : transceivers_)
    if (transceiver->gstSender() && transceiver->gstSender()->track() == track) return transceiver->gstSender();
  if (auto audio = std::dynamic_pointer_cast<LocalAudioTrack>(track)) return addAudioBranch(audio);
  if (auto video = std::dynamic_pointer_cast<LocalVideoTrack>(track)) return addVideoBranch(video);
  DLogWarn("RTC a track of another factory cannot be added");
  return nullptr;
}

GstRtpTransceiverPtr GstPeerConnection::addTransceiver(MediaKind kind, GstPad* sinkPad,
                                                       std::shared_ptr<GstRtpSender> sender,
                                                       GstWebRTCRTPTransceiverDirection direction) {
  GstCaps* caps = kind == MediaKind::Audio ? peermedia::audioRtpCaps()
                                           : peermedia::videoRtpCaps(VideoCodec(settings_->preferredVideoCodec.load()));
  // With a sink pad, webrtcbin has already made the transceiver along with the pad, so only its
  // direction and codecs are set. Without one, a new transceiver is requested. Either way the
  // reference received ends up in the GstRtpTransceiver below.
  GstWebRTCRTPTransceiver* native = nullptr;
  if (sinkPad) {
    g_object_get(sinkPad, "transceiver", &native, nullptr);
    if (native) g_object_set(native, "direction", direction, "codec-preferences", caps, nullptr);
  } else {
    g_signal_emit_by_name(webrtc_, "add-transceiver", direction, caps, &native);
  }
  gst_caps_unref(caps);
  if (!native) return nullptr;
  // Sending transceivers get a receive slot as well, since they are sendrecv and the peer may
  // answer with media of its own. The remote track thus exists before any media arrives.
  auto slot = std::make_shared<ReceiveSlot>();
  slot->kind = kind;
  slot->native = native;
  // The number is the transceiver's index in the list, taken before it is appended: a video
  // transceiver added third becomes "remote-video-2".
  const QString remoteId =
      QStringLiteral("remote-%1-%2").arg(kind == MediaKind::Audio ? "audio" : "video").arg(transceivers_.size());
  if (kind == MediaKind::Audio) {
    slot->track = std::make_shared<RemoteAudioTrack>(remoteId);
  } else {
    slot->video = std::make_shared<RemoteVideoTrack>(remoteId);
    slot->track = slot->video;
  }
  {
    std::lock_guard lock(slots_->mutex);
    slots_->byTransceiver[native] = slot;
  }
  // A receive-only transceiver gets a sender without a track. It never matches in addTrack, which
  // looks for a non-null track.
  if (!sender) sender = std::make_shared<GstRtpSender>(nullptr, kind);
  auto transceiver =
      std::make_shared<GstRtpTransceiver>(kind, native, std::move(sender), std::make_shared<GstRtpReceiver>(slot));
  transceivers_.append(transceiver);
  return transceiver;
}

// Returns the existing wrapper if there is one, otherwise builds a wrapper with a receive slot and
// a trackless sender for a transceiver that addTransceiver did not make. A kind that is unknown,
// or cannot be read, is treated as audio.
GstRtpTransceiverPtr GstPeerConnection::wrapUnknownTransceiver(GstWebRTCRTPTransceiver* native) {
  for (const auto& transceiver : transceivers_)
    if (transceiver->native() == native) return transceiver;
  GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
  if (gst::hasProperty(native, "kind")) g_object_get(native, "kind", &kind, nullptr);
  const MediaKind media = kind == GST_WEBRTC_KIND_VIDEO ? MediaKind::Video : MediaKind::Audio;
  // The wrapper's destructor drops one reference, and the pointer passed in brings none to give
  // away.
  gst_object_ref(native);
  auto slot = std::make_shared<ReceiveSlot>();
  slot->kind = media;
  slot->native = native;
  const QString remoteId = QStringLiteral("remote-%1").arg(transceivers_.size());
  if (media == MediaKind::Audio) {
    slot->track = std::make_shared<RemoteAudioTrack>(remoteId);
  } else {
    slot->video = std::make_shared<RemoteVideoTrack>(remoteId);
    slot->track = slot->video;
  }
  {
    std::lock_guard lock(slots_->mutex);
    slots_->byTransceiver[native] = slot;
  }
  auto transceiver = std::make_shared<GstRtpTransceiver>(media, native, std::make_shared<GstRtpSender>(nullptr, media),
                                                         std::make_shared<GstRtpReceiver>(slot));
  transceivers_.append(transceiver);
  return transceiver;
}

// Any transceiver of this kind is enough: one made for sending is sendrecv and receives too, so a
// second media line is avoided.
void GstPeerConnection::addReceiveOnly(MediaKind kind) {
  for (const auto& transceiver : transceivers_)
    if (transceiver->mediaType() == kind) return;
  addTransceiver(kind, nullptr, nullptr, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY);
}

// Joins a finished branch to webrtcbin: request a sink pad, link to it, wrap the transceiver that
// came with it. The sender gets its encoder only when all of this has worked, so after a failure
// it has nothing to control. The branch must already be in the pipeline and should not be running
// yet.
bool GstPeerConnection::sendFrom(GstElement* last, GstElement* encoder, MediaKind kind, VideoCodec codec,
                                 const std::shared_ptr<GstRtpSender>& sender) {
  GstPad* sinkPad = requestSinkPad(webrtc_, kind, codec);
  GstPad* lastPad = gst_element_get_static_pad(last, "src");
  const bool linked = sinkPad && gst_pad_link(lastPad, sinkPad) == GST_PAD_LINK_OK;
  gst_object_unref(lastPad);
  const GstRtpTransceiverPtr transceiver =
      linked ? addTransceiver(kind, sinkPad, sender, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV) : nullptr;
  if (sinkPad) gst_object_unref(sinkPad);
  if (!transceiver) {
    DLogError("RTC the %@ track cannot be sent", QString::fromLatin1(kind == MediaKind::Audio ? "audio" : "video"));
    return false;
  }
  sender->attachEncoder(encoder, codec);
  probeEncoder(encoder, sender->counters);
  return true;
}

RtpSenderPtr GstPeerConnection::addAudioBranch(const std::shared_ptr<LocalAudioTrack>& track) {
  GstElement* source = makeMicrophone();
  GstElement* convert = gst::makeElement("audioconvert");
  GstElement* resample = gst::makeElement("audioresample");
  auto sender = std::make_shared<GstRtpSender>(track, MediaKind::Audio);
  // The pointer aims at the level field but shares ownership of the whole counters object, so the
  // level element can keep writing after the sender is gone.
  GstElement* level =
      peermedia::makeLevel(std::shared_ptr<std::atomic<int>>(sender->counters, &sender->counters->level));
  // A disabled track sends silence, as browsers do: its RTP stream goes on, so the peer's
  // no-audio check does not take a muted side for a lost one.
  GstElement* mute = gst::makeElement("volume");
  GstElement* encoder = gst::makeElement("opusenc");
  GstElement* payloader = gst::makeElement("rtpopuspay");
  if (encoder) {
    gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");
    g_object_set(encoder, "inband-fec", TRUE, nullptr);
  }
  if (payloader) g_object_set(payloader, "pt", guint(peermedia::kOpusPayload), nullptr);
  // The level element sits before the mute, so the microphone's level is still measured while the
  // track is disabled.
  if (!gst::addAndLink(pipeline_, {source, convert, resample, level, mute, encoder, payloader})) return nullptr;
  // The video codec is a filler here: for audio neither the pad's caps nor codecName look at it.
  if (!sendFrom(payloader, encoder, MediaKind::Audio, VideoCodec::VP8, sender)) return nullptr;
  // Sets the mute from the track's present state at once, so a track disabled beforehand does not
  // send sound at the start.
  track->elementSwitch().add(mute, track->enabled());
  lentSwitches_.emplace_back(track, mute);
  // Has to come before the elements start, so that a held microphone is locked first. The
  // microphone is left out of startAll for the same reason and is started below only if its source
  // is open.
  auto microphone = std::make_unique<MicrophoneBranch>(track->source(), source);
  startAll({payloader, encoder, mute, level, resample, convert});
  if (track->source()->isOpen()) gst_element_sync_state_with_parent(source);
  microphoneBranches_.push_back(std::move(microphone));
  return sender;
}

RtpSenderPtr GstPeerConnection::addVideoBranch(const std::shared_ptr<LocalVideoTrack>& track) {
  // Read once, so that the encoder, the payloader, its payload type and the requested sink pad
  // agree even if the setting changes meanwhile.
  const auto codec = VideoCodec(settings_->preferredVideoCodec.load());
  // The camera feeds a leaky queue: its thread never waits on the connection, so stopping the
  // camera never waits on a connection that does not flow (yet).
  GstElement* inlet = gst::makeElement("queue");
  if (inlet) {
    // Zero switches off the byte and time limits, leaving two frames as the only bound. When a
    // third arrives, the oldest waiting frame is dropped.
    g_object_set(inlet, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(inlet), "leaky", "downstream");
  }
  GstElement* convert = gst::makeElement("videoconvert");
  GstElement* scale = gst::makeElement("videoscale");
  GstElement* sizeFilter = gst::makeElement("capsfilter");
  // Splits the scaled picture between sending and preview. Each side starts with its own queue and
  // so has its own thread. The valve sits behind the tee: disabling the track stops what is sent,
  // while the preview goes on.
  GstElement* tee = gst::makeElement("tee");
  GstElement* queue = gst::makeElement("queue");
  GstElement* valve = gst::makeElement("valve");
  GstElement* encoder = gst::makeElement(codec == VideoCodec::VP9 ? "vp9enc" : "vp8enc");
  GstElement* payloader = gst::makeElement(codec == VideoCodec::VP9 ? "rtpvp9pay" : "rtpvp8pay");
  GstElement* previewQueue = gst::makeElement("queue");
  GstElement* previewConvert = gst::makeElement("videoconvert");
  GstElement* preview = gst::makeElement("appsink");
  if (encoder) {
    // Real-time settings: no look-ahead, fastest deadline, a key frame at least every 3 s.
    g_object_set(encoder, "deadline", gint64(1), "lag-in-frames", 0, "keyframe-max-dist", 90, "cpu-used",
                 codec == VideoCodec::VP9 ? 8 : 4, "threads", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    // Not every encoder used here has this property, so it is looked up before being set.
    if (gst::hasProperty(encoder, "row-mt")) g_object_set(encoder, "row-mt", TRUE, nullptr);
  }
  if (payloader) {
    g_object_set(payloader, "pt", guint(codec == VideoCodec::VP9 ? peermedia::kVp9Payload : peermedia::kVp8Payload),
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(payloader), "picture-id-mode", "15-bit");
  }
  if (previewQueue) {
    // A slow preview loses old frames instead of blocking the tee, which would hold up the encoder
    // too.
    g_object_set(previewQueue, "max-size-buffers", 2u, nullptr);
    gst_util_set_object_arg(G_OBJECT(previewQueue), "leaky", "downstream");
  }
  auto weakTrack = std::weak_ptr<LocalVideoTrack>(track);
  if (preview) {
    // Shows frames as they arrive instead of by the clock and keeps only the newest. Without
    // async=FALSE the sink would hold up the pipeline's state change until a first frame came,
    // which may be long if the camera is off.
    g_object_set(preview, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "async", FALSE, nullptr);
    // These caps have to yield BGRx, the one format videoFrameOf accepts; with another format it
    // returns null images and the preview stays empty.
    GstCaps* frameCaps = gst_caps_from_string(kVideoFrameCaps);
    g_object_set(preview, "caps", frameCaps, nullptr);
    gst_caps_unref(frameCaps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onPreviewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(preview), &callbacks, new std::weak_ptr<LocalVideoTrack>(weakTrack),
                               [](gpointer d) { delete static_cast<std::weak_ptr<LocalVideoTrack>*>(d); });
  }
  if (!gst::addAndLink(pipeline_, {inlet, convert, scale, sizeFilter, tee, queue, valve, encoder, payloader}) ||
      !gst::addAndLink(pipeline_, {previewQueue, previewConvert, preview}) || !gst_element_link(tee, previewQueue))
    return nullptr;
  auto sender = std::make_shared<GstRtpSender>(track, MediaKind::Video);
  if (!sendFrom(payloader, encoder, MediaKind::Video, codec, sender)) return nullptr;
  track->elementSwitch().add(valve, track->enabled());
  lentSwitches_.emplace_back(track, valve);
  // The preview side is started before the tee as well, since the tee feeds both sides.
  startAll({payloader, encoder, valve, queue, preview, previewConvert, previewQueue, tee, sizeFilter, scale, convert,
            inlet});
  // Comes last because the constructor starts the camera at once if a capture is running, and by
  // then the rest of the branch has to be ready for frames.
  captureBranches_.push_back(std::make_unique<VideoCaptureBranch>(track->source(), pipeline_, inlet, sizeFilter));
  return sender;
}

}  // namespace rtc
