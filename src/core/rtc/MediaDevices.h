#pragma once
// Cameras and microphones of this machine (GstDeviceMonitor: v4l2, PipeWire, PulseAudio), with the
// capture formats a camera offers. A setting may stand GStreamer's own test sources in for the
// devices (tests, machines without devices): they are real sources that produce frames and sound.
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

typedef struct _GstDevice GstDevice;

namespace rtc {

// A camera's position as the call engines name them; desktop cameras report Unspecified.
enum class CameraPosition { Unspecified = 0, Back = 1, Front = 2 };

struct CaptureFormat {
  QSize dimensions;             // width x height
  QString pixelFormat;          // the raw format ("I420", "YUY2", "NV12", "MJPG" for image/jpeg ...)
  QList<double> maxFrameRates;  // the maximum of each supported frame-rate range
};

class CaptureDevice {
 public:
  QString uniqueId;     // stable across a session
  QString description;  // the device's display name
  CameraPosition position = CameraPosition::Unspecified;
  QList<CaptureFormat> formats;
  // The device itself (null for a test source); the layer makes its source element from it.
  std::shared_ptr<GstDevice> device;
};

class MediaDevices {
 public:
  // The cameras in the monitor's order (test sources: one camera "videotestsrc" with 640x480,
  // 1280x720 and 1920x1080 formats).
  static QList<CaptureDevice> captureDevices();
  // Whether the test sources stand in for cameras and microphones: the deployment setting
  // "callUseTestMediaSources", or what a test set here.
  static bool useTestSources();
  static void setUseTestSourcesForTesting(bool on);
};

}  // namespace rtc
