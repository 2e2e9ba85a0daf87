/*
 * Drives one GStreamer webrtcbin inside its own pipeline and offers it as a peer connection with
 * offers, answers, descriptions, candidates and state changes. Requests store their completion
 * under an id and pass webrtcbin a promise; the reply arrives on a GStreamer thread, is reduced to
 * plain values and is posted through the bridge to the owner's thread, where the matching finish
 * method takes the completion out and calls it. Signals take the same road to the handle methods,
 * which update the cached states and tell the observer. Work posted this way holds the connection
 * only weakly, so it can be destroyed while replies are under way. close() ends all of this and
 * leaves the slow stopping of the pipeline to a background queue.
 */
#include "core/rtc/GstPeerConnection.h"

#include "core/foundation/Log.h"
#include "core/rtc/IceServerUris.h"
#include "core/rtc/PeerMedia.h"
#include "core/rtc/StatsMapping.h"
#include "platform/DispatchQueue.h"

namespace rtc {

namespace {

using Weak = std::weak_ptr<GstPeerConnection>;

// Carried by a promise from the request to its reply. The id finds the waiting completion, and the
// type tells which field of a created description to read.
struct Reply {
  Weak connection;
  quint64 id = 0;
  SdpType type = SdpType::Offer;
};

SignalingState signalingFrom(int gstValue) {
  switch (gstValue) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE:
      return SignalingState::Stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED:
      return SignalingState::Closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER:
      return SignalingState::HaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER:
      return SignalingState::HaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER:
      return SignalingState::HaveLocalPrAnswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER:
      return SignalingState::HaveRemotePrAnswer;
    // A value this layer does not know reads as stable.
    default:
      return SignalingState::Stable;
  }
}

// webrtcbin reports "completed" once libnice has nominated a pair, which it always does right
// after "connected"; for the engines both mean a working pair, so both read as connected.
IceConnectionState iceFrom(int gstValue) {
  if (gstValue == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED) return IceConnectionState::Connected;
  // The cast below relies on IceConnectionState numbering its values as webrtcbin does. Anything
  // outside that range reads as new.
  if (gstValue < 0 || gstValue > int(IceConnectionState::Closed)) return IceConnectionState::New;
  return IceConnectionState(gstValue);
}

// An empty text means success, so an error must never come back empty: one without a message is
// reported as "failed". A promise that ended without a reply counts as an error too.
QString promiseError(GstPromise* promise) {
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return QStringLiteral("no reply");
  const GstStructure* reply = gst_promise_get_reply(promise);
  if (reply && gst_structure_has_field(reply, "error")) {
    GError* error = nullptr;
    // The structure hands out a copy of the error, which has to be freed here.
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    const QString text = QString::fromUtf8(error ? error->message : "failed");
    if (error) g_error_free(error);
    return text.isEmpty() ? QStringLiteral("failed") : text;
  }
  return {};
}

// Created descriptions name opus as the engines' SDP edits look for it.
QString normalisedSdp(QString sdp) {
  static const QRegularExpression opus(QStringLiteral("(a=rtpmap:\\d+ )OPUS/"));
  // Only the codec name changes and the payload number is kept: "a=rtpmap:96 OPUS/48000/2" becomes
  // "a=rtpmap:96 opus/48000/2".
  return sdp.replace(opus, QStringLiteral("\\1opus/"));
}

// Turns the description into text while the promise still holds its reply, so that only strings
// cross to the owner's thread.
void onDescriptionReply(GstPromise* promise, gpointer data) {
  auto* handler = &gst::HandlerData<Reply>::of(data);
  QString error = promiseError(promise);
  QString sdp;
  if (error.isEmpty()) {
    const GstStructure* reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription* description = nullptr;
    const char* field = handler->target.type == SdpType::Offer ? "offer" : "answer";
    if (reply) gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (description) {
      gchar* text = gst_sdp_message_as_text(description->sdp);
      sdp = QString::fromUtf8(text);
      g_free(text);
      gst_webrtc_session_description_free(description);
    } else {
      // A reply without the expected field becomes an error, so finishDescription never reports
      // success with an empty description.
      error = QStringLiteral("no description");
    }
  }
  Reply target = handler->target;
  handler->bridge->post([target, sdp, error] {
    if (auto self = target.connection.lock()) self->finishDescription(target.id, sdp, target.type, error);
  });
}

void onSetReply(GstPromise* promise, gpointer data) {
  auto* handler = &gst::HandlerData<Reply>::of(data);
  const QString error = promiseError(promise);
  Reply target = handler->target;
  handler->bridge->post([target, error] {
    if (auto self = target.connection.lock()) self->finishSet(target.id, error);
  });
}

// The handler data belongs to the promise, which frees it through the release function when it
// goes away itself.
GstPromise* replyPromise(GstPromiseChangeFunc func, const gst::OwnerBridgePtr& bridge, Reply reply) {
  return gst_promise_new_with_change_func(func, gst::HandlerData<Reply>::make(bridge, reply),
                                          &gst::HandlerData<Reply>::release);
}

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  auto* handler = &gst::HandlerData<Weak>::of(data);
  // The candidate string is only lent for the duration of the signal, so it is copied before
  // posting.
  const QString text = QString::fromUtf8(candidate ? candidate : "");
  Weak weak = handler->target;
  handler->bridge->post([weak, mline, text] {
    if (auto self = weak.lock()) self->handleIceCandidate(mline, text);
  });
}

void onNegotiationNeeded(GstElement*, gpointer data) {
  auto* handler = &gst::HandlerData<Weak>::of(data);
  Weak weak = handler->target;
  handler->bridge->post([weak] {
    if (auto self = weak.lock()) self->handleNegotiationNeeded();
  });
}

// Serves all four state properties. The value is read when the notification arrives, so two quick
// changes may both deliver the later one; handleStateNotify drops the repeat.
void onStateNotify(GstElement* webrtc, GParamSpec* spec, gpointer data) {
  auto* handler = &gst::HandlerData<Weak>::of(data);
  int value = 0;
  g_object_get(webrtc, spec->name, &value, nullptr);
  // The posted work runs after this call has returned, and an interned name stays valid for the
  // life of the process.
  const char* property = g_intern_string(spec->name);
  Weak weak = handler->target;
  handler->bridge->post([weak, property, value] {
    if (auto self = weak.lock()) self->handleStateNotify(property, value);
  });
}

GstWebRTCBundlePolicy bundleOf(BundlePolicy policy) {
  switch (policy) {
    case BundlePolicy::Balanced:
      return GST_WEBRTC_BUNDLE_POLICY_BALANCED;
    case BundlePolicy::MaxBundle:
      return GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE;
    case BundlePolicy::MaxCompat:
      return GST_WEBRTC_BUNDLE_POLICY_MAX_COMPAT;
  }
  return GST_WEBRTC_BUNDLE_POLICY_BALANCED;
}

// Bus messages arrive on the posting thread: level readings go to their counters, errors to the log.
// A dropped message is the handler's to release: each one holds its source element.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
      peermedia::takeLevelMessage(message);
      break;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      DLogError("RTC pipeline error from %@: %@", QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                QString::fromUtf8(error ? error->message : ""));
      if (error) g_error_free(error);
      break;
    }
    case GST_MESSAGE_WARNING: {
      GError* error = nullptr;
      gst_message_parse_warning(message, &error, nullptr);
      DLogWarn("RTC pipeline warning from %@: %@", QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
               QString::fromUtf8(error ? error->message : ""));
      if (error) g_error_free(error);
      break;
    }
    default:
      break;
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

}  // namespace

// The context object belongs to the thread that constructs the connection, and that makes it the
// owner's thread: the bridge and failLater both deliver there.
GstPeerConnection::GstPeerConnection(std::shared_ptr<FactorySettings> settings, PeerConnectionObserver* observer)
    : settings_(std::move(settings)),
      observer_(observer),
      context_(std::make_unique<QObject>()),
      bridge_(std::make_shared<gst::OwnerBridge>(context_.get())) {
  slots_->audioToFakeSink = MediaDevices::useTestSources();
}

// Construction and building are separate steps because build() hands out weak_from_this(), which
// yields an empty pointer until a shared_ptr owns the object.
std::shared_ptr<GstPeerConnection> GstPeerConnection::create(const Configuration& configuration,
                                                             const MediaConstraints&, PeerConnectionObserver* observer,
                                                             std::shared_ptr<FactorySettings> settings) {
  std::shared_ptr<GstPeerConnection> connection(new GstPeerConnection(std::move(settings), observer));
  if (!connection->build(configuration)) return nullptr;
  return connection;
}

// Creates the pipeline, configures webrtcbin, connects the signals and only then starts. On
// failure it leaves nothing running and create() returns nullptr.
bool GstPeerConnection::build(const Configuration& configuration) {
  pipeline_ = gst_pipeline_new(nullptr);
  webrtc_ = gst::makeElement("webrtcbin");
  if (!pipeline_ || !webrtc_) {
    // Neither element has been put into the other yet, so each reference is given back separately.
    if (webrtc_) gst_object_unref(webrtc_);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = webrtc_ = nullptr;
    return false;
  }
  // From here the pipeline owns webrtcbin, and webrtc_ is a borrowed pointer that close() simply
  // clears.
  gst_bin_add(GST_BIN(pipeline_), webrtc_);
  // The starting point for rates until rateOf has samples of its own.
  createdMs_ = QDateTime::currentMSecsSinceEpoch();
  peermedia::countTransportBytes(pipeline_, transport_);
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
  // A sync handler receives messages directly from the posting threads, so no main loop has to
  // watch the bus.
  gst_bus_set_sync_handler(bus, onBusMessage, nullptr, nullptr);
  gst_object_unref(bus);

  g_object_set(webrtc_, "bundle-policy", bundleOf(configuration.bundlePolicy), "ice-transport-policy",
               configuration.iceTransportPolicy == IceTransportPolicy::Relay ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                                                             : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
               nullptr);
  // webrtcbin takes a single STUN server as a property, while TURN servers are added one by one
  // through a signal.
  const WebrtcbinIceServers servers = webrtcbinIceServers(configuration.iceServers);
  if (!servers.stunServer.isEmpty())
    g_object_set(webrtc_, "stun-server", servers.stunServer.toUtf8().constData(), nullptr);
  for (const QString& turn : servers.turnServers) {
    gboolean added = FALSE;
    g_signal_emit_by_name(webrtc_, "add-turn-server", turn.toUtf8().constData(), &added);
    // A refused server is only logged; the connection goes on with the others.
    if (!added) DLogWarn("RTC a TURN server was refused by webrtcbin");
  }
  for (const IceServer& server : configuration.iceServers)
    for (const QString& url : server.urls) DLogInfo("RTC ICE server %@", iceUrlForLog(url));
  GstObject* agent = nullptr;
  g_object_get(webrtc_, "ice-agent", &agent, nullptr);
  if (agent) {
    // The properties are looked up first because setting one that the agent lacks would only raise
    // a GLib warning.
    if (!configuration.tcpCandidates && gst::hasProperty(agent, "ice-tcp"))
      g_object_set(agent, "ice-tcp", FALSE, nullptr);
    // No port mappings on the user's router: calls reach peers through host, reflexive and relay
    // candidates, as browsers do, and two programs on one machine do not fight over UPnP's port.
    if (gst::hasProperty(agent, "agent")) {
      GObject* nice = nullptr;
      g_object_get(agent, "agent", &nice, nullptr);
      if (nice && gst::hasProperty(nice, "upnp")) g_object_set(nice, "upnp", FALSE, nullptr);
      if (nice) g_object_unref(nice);
    }
    gst_object_unref(agent);
  }
  // The handlers must be in place before the pipeline starts, or the first state changes and the
  // first request to negotiate could be missed.
  connectSignals();
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    DLogError("RTC the connection's pipeline does not start");
    // The pipeline may be partly running by now, so the full shutdown is used instead of a plain
    // unref.
    close();
    return false;
  }
  return true;
}

void GstPeerConnection::connectSignals() {
  const Weak weak = weak_from_this();
  gst::connectSignal(webrtc_, "on-ice-candidate", G_CALLBACK(onIceCandidate), bridge_, weak);
  gst::connectSignal(webrtc_, "on-negotiation-needed", G_CALLBACK(onNegotiationNeeded), bridge_, weak);
  for (const char* property : {"notify::signaling-state", "notify::ice-connection-state", "notify::ice-gathering-state",
                               "notify::connection-state"})
    gst::connectSignal(webrtc_, property, G_CALLBACK(onStateNotify), bridge_, weak);
  // Incoming media is handled outside this class; the shared slot table is where it meets the
  // transceivers kept here.
  peermedia::connectRemotePads(webrtc_, pipeline_, bridge_, slots_, weak);
}

GstPeerConnection::~GstPeerConnection() {
  close();
}

// May be called more than once, and the destructor calls it as well. The order matters: first the
// roads back into the object are shut, then the branches and transceivers are let go, and the
// pipeline is stopped last.
void GstPeerConnection::close() {
  if (closed_) return;
  closed_ = true;
  bridge_->close();
  observer_ = nullptr;
  signaling_ = SignalingState::Closed;
  ice_ = IceConnectionState::Closed;
  connection_ = PeerConnectionState::Closed;
  // Completions still waiting are dropped without being called, so a caller must not count on an
  // answer after closing.
  descriptionDone_.clear();
  setDone_.clear();
  statsDone_.clear();
  captureBranches_.clear();
  microphoneBranches_.clear();
  // These elements were lent to switches that belong to the tracks, and a track can outlive the
  // connection. They are taken back before the pipeline goes, so that no track keeps feeding a
  // stopped branch.
  for (auto& [track, element] : lentSwitches_) track->elementSwitch().remove(element);
  lentSwitches_.clear();
  for (const auto& transceiver : transceivers_) {
    transceiver->gstSender()->detach();
    peermedia::releaseSlot(transceiver->gstReceiver()->slot());
  }
  {
    // Other threads read this table, as the statistics reply does, so it is emptied under its
    // lock.
    std::lock_guard lock(slots_->mutex);
    slots_->byTransceiver.clear();
  }
  transceivers_.clear();
  // The pointer is null when building failed before there was a pipeline. Otherwise the reference
  // moves into the queued work, which no longer needs this object.
  GstElement* pipeline = std::exchange(pipeline_, nullptr);
  webrtc_ = nullptr;
  if (!pipeline) return;
  DLogInfo("RTC connection closed");
  // Stopping joins the streaming threads and the ICE agent: not on the owner's thread.
  platform::DispatchQueue::global()->async([pipeline] {
    // GStreamer requires an element to be in the NULL state before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // webrtcbin keeps references to its parent while it runs; taking the children out of the
    // pipeline lets each of them go even so.
    gst::emptyBin(pipeline);
    gst_object_unref(pipeline);
  });
}

// Queues the work even on the owner's thread, so that a completion never runs inside the call that
// was given it. Work still queued when the context object is destroyed is discarded by Qt.
void GstPeerConnection::failLater(std::function<void()> work) {
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

QList<RtpTransceiverPtr> GstPeerConnection::transceivers() const {
  QList<RtpTransceiverPtr> list;
  for (const auto& transceiver : transceivers_) list.append(transceiver);
  return list;
}

QList<RtpSenderPtr> GstPeerConnection::senders() const {
  QList<RtpSenderPtr> list;
  for (const auto& transceiver : transceivers_)
    if (transceiver->gstSender()) list.append(transceiver->gstSender());
  return list;
}

void GstPeerConnection::createOffer(const MediaConstraints& constraints, DescriptionCompletion done) {
  create(true, constraints, std::move(done));
}

void GstPeerConnection::createAnswer(const MediaConstraints& constraints, DescriptionCompletion done) {
  create(false, constraints, std::move(done));
}

// Shared path of offers and answers. The constraints count only for an offer; for an answer they
// are ignored.
void GstPeerConnection::create(bool offer, const MediaConstraints& constraints, DescriptionCompletion done) {
  if (closed_) {
    if (done) failLater([done] { done(std::nullopt, RtcError{QStringLiteral("The connection is closed")}); });
    return;
  }
  if (offer) {
    // A constraint is on when either group holds exactly the text "true"; an absent key or any
    // other text counts as off.
    auto wants = [&](const char* key) {
      return constraints.mandatory.value(QString::fromLatin1(key)) == QLatin1String("true") ||
             constraints.optional.value(QString::fromLatin1(key)) == QLatin1String("true");
    };
    // The receiving transceivers must exist before the offer is asked for, or it would carry no
    // media line for them.
    if (wants(kOfferToReceiveAudio)) addReceiveOnly(MediaKind::Audio);
    if (wants(kOfferToReceiveVideo)) addReceiveOnly(MediaKind::Video);
    if (wants(kIceRestart)) DLogWarn("RTC an ICE restart was asked for: webrtcbin cannot restart ICE");
  }
  // One counter serves descriptions, set requests and statistics, so an id is never shared between
  // their maps.
  const quint64 id = nextId_++;
  // Stored before the signal is sent, so the entry is there when the reply comes. An empty
  // completion is stored as well, and finishDescription then ends quietly.
  descriptionDone_[id] = std::move(done);
  const SdpType type = offer ? SdpType::Offer : SdpType::Answer;
  GstPromise* promise = replyPromise(onDescriptionReply, bridge_, Reply{weak_from_this(), id, type});
  g_signal_emit_by_name(webrtc_, offer ? "create-offer" : "create-answer", nullptr, promise);
  // Gives up only this function's reference; webrtcbin holds its own until it has answered.
  gst_promise_unref(promise);
}

// Runs on the owner's thread. An id without an entry means that the connection was closed in the
// meantime, and the reply is ignored.
void GstPeerConnection::finishDescription(quint64 id, const QString& sdp, SdpType type, const QString& error) {
  auto it = descriptionDone_.find(id);
  if (it == descriptionDone_.end()) return;
  DescriptionCompletion done = std::move(it->second);
  // Taken out before the call, so the completion can safely start another request or close the
  // connection.
  descriptionDone_.erase(it);
  if (!done) return;
  if (!error.isEmpty()) {
    DLogWarn("RTC %@ failed: %@", type == SdpType::Offer ? "offer" : "answer", error);
    done(std::nullopt, RtcError{error});
    return;
  }
  const QString text = normalisedSdp(sdp);
  DLogDebug("RTC created %@: %@", type == SdpType::Offer ? "offer" : "answer", sdpForLog(text));
  // The completion gets either a description or an error, with std::nullopt in the other place.
  done(SessionDescription{type, text}, std::nullopt);
}

void GstPeerConnection::setLocalDescription(const SessionDescription& description, ErrorCompletion done) {
  setDescription(true, description, std::move(done));
}

void GstPeerConnection::setRemoteDescription(const SessionDescription& description, ErrorCompletion done) {
  setDescription(false, description, std::move(done));
}

// Parses the text before webrtcbin sees it, so an unreadable description fails here with an error
// of its own. Both early failures go through failLater and reach the completion after this call
// has returned.
void GstPeerConnection::setDescription(bool local, const SessionDescription& description, ErrorCompletion done) {
  if (closed_) {
    if (done) failLater([done] { done(RtcError{QStringLiteral("The connection is closed")}); });
    return;
  }
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(description.sdp.toUtf8().constData()),
                                   guint(description.sdp.toUtf8().size()), sdp) != GST_SDP_OK) {
    gst_sdp_message_free(sdp);
    DLogWarn("RTC unreadable %@ description: %@", local ? "local" : "remote", sdpForLog(description.sdp));
    if (done) failLater([done] { done(RtcError{QStringLiteral("The session description cannot be read")}); });
    return;
  }
  // Whatever is neither an offer nor an answer is passed on as a provisional answer.
  const GstWebRTCSDPType type = description.type == SdpType::Offer    ? GST_WEBRTC_SDP_TYPE_OFFER
                                : description.type == SdpType::Answer ? GST_WEBRTC_SDP_TYPE_ANSWER
                                                                      : GST_WEBRTC_SDP_TYPE_PRANSWER;
  // The new description takes over the parsed message, so from here on only the description is
  // freed.
  GstWebRTCSessionDescription* native = gst_webrtc_session_description_new(type, sdp);
  const quint64 id = nextId_++;
  setDone_[id] = std::move(done);
  GstPromise* promise = replyPromise(onSetReply, bridge_, Reply{weak_from_this(), id, description.type});
  g_signal_emit_by_name(webrtc_, local ? "set-local-description" : "set-remote-description", native, promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(native);
}

// Wraps new transceivers before calling the completion, so that the caller already finds them in
// transceivers(). This happens after a failed request as well.
void GstPeerConnection::finishSet(quint64 id, const QString& error) {
  auto it = setDone_.find(id);
  if (it == setDone_.end()) return;
  ErrorCompletion done = std::move(it->second);
  setDone_.erase(it);
  // A remote offer may have brought transceivers of its own.
  GArray* natives = nullptr;
  g_signal_emit_by_name(webrtc_, "get-transceivers", &natives);
  if (natives) {
    for (guint i = 0; i < natives->len; ++i)
      wrapUnknownTransceiver(g_array_index(natives, GstWebRTCRTPTransceiver*, i));
    g_array_unref(natives);
  }
  if (!error.isEmpty()) DLogWarn("RTC setting a description failed: %@", error);
  if (done) done(error.isEmpty() ? std::nullopt : std::optional<RtcError>(RtcError{error}));
}

void GstPeerConnection::addIceCandidate(const IceCandidate& candidate) {
  // An empty candidate, often used to mark the end of candidates, is not passed on.
  if (closed_ || candidate.candidate.isEmpty()) return;
  // webrtcbin finds the media line by its index alone, so sdpMid plays no part here. A negative
  // index is raised to 0: -1 ends up at the first line.
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(std::max(0, candidate.sdpMLineIndex)),
                        candidate.candidate.toUtf8().constData());
}

// The call leaves the connection as it was; candidates already added stay in use.
void GstPeerConnection::removeIceCandidates(const QList<IceCandidate>& candidates) {
  DLogInfo("RTC removing %@ remote candidates is not offered by webrtcbin: ignored", int(candidates.size()));
}

// Completes a local candidate for the observer, which needs both the line index and the mid to
// pass it on.
void GstPeerConnection::handleIceCandidate(guint mline, const QString& candidate) {
  if (closed_ || candidate.isEmpty()) return;
  IceCandidate local;
  // Drops the attribute prefix when there is one: "a=candidate:1 ..." becomes "candidate:1 ...".
  local.candidate = candidate.startsWith(QLatin1String("a=")) ? candidate.mid(2) : candidate;
  // Kept for the statistics, where finishStats passes the addresses to the report.
  localCandidateAddresses_.append(candidateAddress(local.candidate));
  local.sdpMLineIndex = int(mline);
  for (const auto& transceiver : transceivers_)
    if (transceiver->mlineIndex() == int(mline)) local.sdpMid = transceiver->mid();
  // Before negotiation ends the transceiver may know no mid yet: the local description's m-line
  // holds it. A made-up mid would be refused by the peer ("0" where the line says "audio0").
  if (local.sdpMid.isEmpty()) {
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(webrtc_, "local-description", &description, nullptr);
    // The index is checked against the number of media lines first. A line without a mid attribute
    // leaves sdpMid empty, and the candidate is still reported.
    if (description && mline < gst_sdp_message_medias_len(description->sdp))
      local.sdpMid =
          QString::fromUtf8(gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(description->sdp, mline), "mid"));
    if (description) gst_webrtc_session_description_free(description);
  }
  if (observer_) observer_->onIceCandidate(this, local);
}

void GstPeerConnection::handleNegotiationNeeded() {
  if (!closed_ && observer_) observer_->onNegotiationNeeded(this);
}

// Each branch stores the new state before telling the observer, so an observer that asks for the
// state sees the new one. A repeated state ends early and is not reported.
void GstPeerConnection::handleStateNotify(const char* property, int value) {
  if (closed_) return;
  const QByteArray name(property);
  if (name == "signaling-state") {
    const SignalingState state = signalingFrom(value);
    if (state == signaling_) return;
    signaling_ = state;
    if (observer_) observer_->onSignalingStateChanged(this, state);
  } else if (name == "ice-connection-state") {
    const IceConnectionState state = iceFrom(value);
    if (value == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED) DLogInfo("RTC ICE completed");
    // Connected followed by completed maps to the same state twice, so the observer hears of it
    // once; the completed step only shows in the log.
    if (state == ice_) return;
    ice_ = state;
    DLogInfo("RTC ICE connection state %@", toString(state));
    if (state == IceConnectionState::Connected)
      DLogInfo("RTC webrtcbin reports no change of the selected candidate pair: none will follow");
    if (observer_) observer_->onIceConnectionStateChanged(this, state);
  } else if (name == "ice-gathering-state") {
    // The value is clamped so that the cast stays within the three gathering states: a 7 would
    // read as 2.
    const auto state = IceGatheringState(std::clamp(value, 0, 2));
    if (state == gathering_) return;
    gathering_ = state;
    if (observer_) observer_->onIceGatheringStateChanged(this, state);
  } else if (name == "connection-state") {
    // As above, with six connection states numbered 0 to 5.
    const auto state = PeerConnectionState(std::clamp(value, 0, 5));
    if (state == connection_) return;
    connection_ = state;
    DLogInfo("RTC connection state %@", toString(state));
    if (observer_) observer_->onConnectionStateChanged(this, state);
  }
}

// Finds the wrapper that belongs to webrtcbin's transceiver by comparing pointers. One that has
// not been wrapped is passed over without a call.
void GstPeerConnection::handleStartReceiving(GstWebRTCRTPTransceiver* native) {
  if (closed_) return;
  for (const auto& transceiver : transceivers_) {
    if (transceiver->native() != native) continue;
    if (observer_) observer_->onStartReceiving(this, transceiver);
    // Leaving right after the callback keeps the loop from going on over a list that the observer
    // may have changed, for example by closing the connection.
    return;
  }
}

}  // namespace rtc
