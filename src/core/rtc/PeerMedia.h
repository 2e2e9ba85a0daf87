#pragma once
// The media branches of a connection's pipeline: what feeds webrtcbin and what its source pads
// feed. Handlers run on GStreamer's threads and touch only thread-safe parts (tracks' switches
// and sinks, atomic counters); events for the owner go through the bridge.
#include "core/rtc/GstPeerConnection.h"

namespace rtc::peermedia {

// Payload types the layer offers.
inline constexpr int kOpusPayload = 111;
inline constexpr int kVp8Payload = 96;
inline constexpr int kVp9Payload = 98;

// The RTP caps of a codec as webrtcbin takes them for its transceivers' codec preferences.
GstCaps* audioRtpCaps();
GstCaps* videoRtpCaps(VideoCodec codec);

// Decodes webrtcbin's source pads into the slots' tracks and posts the start of receiving.
void connectRemotePads(GstElement* webrtc, GstElement* pipeline, const gst::OwnerBridgePtr& bridge,
                       const ReceiveSlotsPtr& slots, std::weak_ptr<GstPeerConnection> connection);
// Links nothing more to the slot's track and gives back the elements it holds.
void releaseSlot(const ReceiveSlotPtr& slot);
// Stores a "level" element message's reading in the counter its element carries.
void takeLevelMessage(GstMessage* message);
// A level element that writes its readings (0..32767, the loudest channel's peak) to the counter.
GstElement* makeLevel(std::shared_ptr<std::atomic<int>> reading);
// The latency of the slot's audio output chain in ms, -1 when it does not answer (any thread).
qint64 outputLatencyMs(const ReceiveSlotPtr& slot);

}  // namespace rtc::peermedia
