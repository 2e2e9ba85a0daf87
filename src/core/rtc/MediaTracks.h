#pragma once
// The layer's sources and tracks. A track's enabled flag is a property of elements in the
// pipelines that carry it (a valve that drops what a disabled local video track would send, a
// volume that turns a disabled local audio track into silence that is still sent, a volume that
// mutes a disabled remote audio track); the track keeps those elements and sets them all.
#include "core/rtc/GstSupport.h"
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"

#include <QImage>

#include <atomic>
#include <mutex>
#include <vector>

namespace rtc {

// Elements whose boolean property is true while the track is disabled ("drop", "mute").
class ElementSwitch {
 public:
  explicit ElementSwitch(const char* property) : property_(property) {}
  void add(GstElement* element, bool enabled);
  void remove(GstElement* element);
  void apply(bool enabled);
  void clear();

 private:
  const char* property_;
  std::mutex mutex_;
  std::vector<gst::ElementRef> elements_;
};

// The frame sinks of a track. Frames come from a streaming thread; each sink gets the newest
// one on its own thread, and a sink that is destroyed is dropped.
class VideoSinkSet {
 public:
  VideoSinkSet();
  ~VideoSinkSet();
  void add(VideoFrameSink* sink);
  void remove(VideoFrameSink* sink);
  void deliver(const QImage& frame);
  bool isEmpty() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A part of a pipeline fed by an audio source: told once when a held source opens.
class AudioCaptureTarget {
 public:
  virtual ~AudioCaptureTarget() = default;
  virtual void captureOpened() = 0;
};

class AudioSource {
 public:
  explicit AudioSource(MediaConstraints constraints) : constraints(std::move(constraints)) {}
  const MediaConstraints constraints;
  bool isOpen() const;
  void hold();
  void open();
  // Adds the target and answers whether the source is open already.
  bool addTarget(AudioCaptureTarget* target);
  void removeTarget(AudioCaptureTarget* target);

 private:
  mutable std::mutex mutex_;
  bool open_ = true;
  std::vector<AudioCaptureTarget*> targets_;
};

// What the camera capturer asked for: device, format and frame rate.
struct CaptureRequest {
  CaptureDevice device;
  CaptureFormat format;
  int fps = 0;
};

// A part of a pipeline fed by a video source: told on the capturer's thread when the capture
// starts, restarts on another device or stops.
class CaptureTarget {
 public:
  virtual ~CaptureTarget() = default;
  virtual void captureChanged(const std::optional<CaptureRequest>& capture) = 0;
};

class VideoSource {
 public:
  std::optional<CaptureRequest> capture() const;
  void setCapture(std::optional<CaptureRequest> capture);
  void addTarget(CaptureTarget* target);
  void removeTarget(CaptureTarget* target);

 private:
  mutable std::mutex mutex_;
  std::optional<CaptureRequest> capture_;
  std::vector<CaptureTarget*> targets_;
};

class TrackBase {
 public:
  TrackBase(MediaKind kind, QString id, const char* switchProperty)
      : kind_(kind), id_(std::move(id)), switch_(switchProperty) {}
  virtual ~TrackBase() = default;
  ElementSwitch& elementSwitch() { return switch_; }
  bool enabled() const { return enabled_.load(); }
  void setTrackEnabled(bool enabled) {
    enabled_.store(enabled);
    switch_.apply(enabled);
  }

 protected:
  const MediaKind kind_;
  const QString id_;
  std::atomic<bool> enabled_{true};
  ElementSwitch switch_;
};

class LocalAudioTrack : public MediaStreamTrack, public TrackBase {
 public:
  LocalAudioTrack(AudioSourcePtr source, QString id)
      : TrackBase(MediaKind::Audio, std::move(id), "mute"), source_(std::move(source)) {}
  MediaKind kind() const override { return kind_; }
  QString trackId() const override { return id_; }
  bool isEnabled() const override { return enabled(); }
  void setEnabled(bool enabled) override { setTrackEnabled(enabled); }
  const AudioSourcePtr& source() const { return source_; }

 private:
  AudioSourcePtr source_;
};

class VideoTrackBase : public VideoTrack, public TrackBase {
 public:
  VideoTrackBase(QString id, const char* switchProperty) : TrackBase(MediaKind::Video, std::move(id), switchProperty) {}
  MediaKind kind() const override { return kind_; }
  QString trackId() const override { return id_; }
  bool isEnabled() const override { return enabled(); }
  void setEnabled(bool enabled) override { setTrackEnabled(enabled); }
  void addSink(VideoFrameSink* sink) override { sinks_.add(sink); }
  void removeSink(VideoFrameSink* sink) override { sinks_.remove(sink); }
  VideoSinkSet& sinks() { return sinks_; }
  // Frames handed to the sinks so far, and the size of the last one.
  std::atomic<qint64> frames{0};
  std::atomic<int> width{0};
  std::atomic<int> height{0};

 private:
  VideoSinkSet sinks_;
};

class LocalVideoTrack : public VideoTrackBase {
 public:
  LocalVideoTrack(VideoSourcePtr source, QString id)
      : VideoTrackBase(std::move(id), "drop"), source_(std::move(source)) {}
  const VideoSourcePtr& source() const { return source_; }

 private:
  VideoSourcePtr source_;
};

// A remote audio track: disabled, it is not played (its volume elements are muted).
class RemoteAudioTrack : public MediaStreamTrack, public TrackBase {
 public:
  explicit RemoteAudioTrack(QString id) : TrackBase(MediaKind::Audio, std::move(id), "mute") {}
  MediaKind kind() const override { return kind_; }
  QString trackId() const override { return id_; }
  bool isEnabled() const override { return enabled(); }
  void setEnabled(bool enabled) override { setTrackEnabled(enabled); }
};

// A remote video track: disabled, its frames are not shown.
class RemoteVideoTrack : public VideoTrackBase {
 public:
  explicit RemoteVideoTrack(QString id) : VideoTrackBase(std::move(id), nullptr) {}
};

class GstCameraCapturer : public CameraVideoCapturer {
 public:
  explicit GstCameraCapturer(VideoSourcePtr source) : source_(std::move(source)) {}
  QString preferredOutputPixelFormat() const override { return QStringLiteral("I420"); }
  void startCapture(const CaptureDevice& device, const CaptureFormat& format, int fps) override;
  void stopCapture() override;
  bool isCapturing() const override { return source_->capture().has_value(); }

 private:
  VideoSourcePtr source_;
};

// What the appsinks that feed frame sinks ask for: 32-bit pixels in QImage::Format_RGB32's order,
// converted by the pipeline's videoconvert on its streaming thread.
inline constexpr const char* kVideoFrameCaps = "video/x-raw,format=BGRx";

// The picture of a sample of kVideoFrameCaps, reading the sample's buffer (kept until the image
// and its copies are gone); null when it cannot be mapped or has another format.
QImage videoFrameOf(GstSample* sample);

}  // namespace rtc
