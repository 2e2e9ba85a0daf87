#include "core/foundation/Log.h"
#include "core/rtc/GstPeerConnection.h"
#include "core/rtc/MediaTracks.h"

#include <malloc.h>

namespace rtc {

namespace {

// A call allocates its pictures and encoder buffers (a megabyte and more each) on streaming
// threads that come and go with the call. With glibc's sliding mmap threshold those blocks land
// in the threads' arenas, whose fragments stay after the call: a closed call left 10 to 20 MiB
// each time. A fixed threshold keeps such blocks mapped on their own, so they go back to the
// system when freed.
constexpr int kLargeBlockBytes = 256 * 1024;

class GstPeerConnectionFactory : public PeerConnectionFactory {
 public:
  GstPeerConnectionFactory() {
    if (gst::hasElement("vp8enc") && gst::hasElement("rtpvp8pay")) codecs_.append(VideoCodec::VP8);
    if (gst::hasElement("vp9enc") && gst::hasElement("rtpvp9pay")) codecs_.append(VideoCodec::VP9);
    if (!codecs_.isEmpty()) settings_->preferredVideoCodec.store(int(codecs_.first()));
  }

  QList<VideoCodec> supportedVideoCodecs() const override { return codecs_; }
  void setPreferredVideoCodec(VideoCodec codec) override {
    if (codecs_.contains(codec)) settings_->preferredVideoCodec.store(int(codec));
  }

  PeerConnectionPtr createPeerConnection(const Configuration& configuration, const MediaConstraints& constraints,
                                         PeerConnectionObserver* observer) override {
    auto connection = GstPeerConnection::create(configuration, constraints, observer, settings_);
    if (!connection) DLogError("RTC no peer connection could be made");
    return connection;
  }

  AudioSourcePtr audioSource(const MediaConstraints& constraints) override {
    return std::make_shared<AudioSource>(constraints);
  }
  MediaStreamTrackPtr audioTrack(const AudioSourcePtr& source, const QString& trackId) override {
    if (!source) return nullptr;
    return std::make_shared<LocalAudioTrack>(source, trackId);
  }
  VideoSourcePtr videoSource() override { return std::make_shared<VideoSource>(); }
  VideoTrackPtr videoTrack(const VideoSourcePtr& source, const QString& trackId) override {
    if (!source) return nullptr;
    return std::make_shared<LocalVideoTrack>(source, trackId);
  }
  CameraVideoCapturerPtr cameraCapturer(const VideoSourcePtr& source) override {
    if (!source) return nullptr;
    return std::make_shared<GstCameraCapturer>(source);
  }

 private:
  std::shared_ptr<FactorySettings> settings_ = std::make_shared<FactorySettings>();
  QList<VideoCodec> codecs_;
};

}  // namespace

std::shared_ptr<PeerConnectionFactory> PeerConnectionFactory::create() {
  static const bool available = [] {
    if (!gst::ensureInitialised()) return false;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    for (const char* needed :
         {"webrtcbin", "nicesrc", "opusenc", "rtpopuspay", "decodebin", "valve", "level", "volume"}) {
      if (!gst::hasElement(needed)) {
        DLogError("RTC calls are not available: the GStreamer element %@ is missing", needed);
        return false;
      }
    }
    return true;
  }();
  if (!available) return nullptr;
  return std::make_shared<GstPeerConnectionFactory>();
}

QList<CaptureDevice> CameraVideoCapturer::captureDevices() {
  return MediaDevices::captureDevices();
}

QList<CaptureFormat> CameraVideoCapturer::supportedFormats(const CaptureDevice& device) {
  return device.formats;
}

}  // namespace rtc
