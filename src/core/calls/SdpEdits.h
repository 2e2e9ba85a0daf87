#pragma once
// Edits of session descriptions before they are set: cap opus's average bit rate and list opus
// first in the audio media line. Both call generations apply the same two edits; they differ
// only in how many copies of a payload type leave the media line (`SdpEdits` for the older
// engine, `PeerSdpEdits` for the peer connection controller). Pure and thread-safe.
#include "core/rtc/RtcTypes.h"

namespace calls {

// The opus average bit-rate cap both generations use, bits per second.
inline constexpr int kOpusMaxAverageBitrate = 16 * 1000;
inline constexpr const char* kPreferredAudioCodec = "opus";

// The older engine's class operations on descriptions.
struct SdpEdits {
  // setSDPMaxBitRate with 16000, then moveISACToTop with "opus". Applying it twice gives the
  // same text as applying it once.
  static rtc::SessionDescription changeLocalSDP(const rtc::SessionDescription& description);
  // The first "a=fmtp:<opus>" line after opus's rtpmap line gets "; maxaveragebitrate=<bps>"
  // unless it already carries one.
  static rtc::SessionDescription setSDPMaxBitRate(const rtc::SessionDescription& description, int maxBitrate);
  // The payload types of every "a=rtpmap:" line naming the codec (case-sensitive) lead the first
  // audio media line's formats, in rtpmap order; every copy of each is moved.
  static rtc::SessionDescription moveISACToTop(const rtc::SessionDescription& description, const QString& codec);
};

// The peer connection controller's class operations: the same edits, but a payload type listed
// twice in the media line moves only its first copy.
struct PeerSdpEdits {
  static rtc::SessionDescription changeLocalSDP(const rtc::SessionDescription& description);
  static rtc::SessionDescription setSDPMaxBitRate(const rtc::SessionDescription& description, int maxBitrate);
  static rtc::SessionDescription moveISACToTop(const rtc::SessionDescription& description, const QString& codec);
};

}  // namespace calls
