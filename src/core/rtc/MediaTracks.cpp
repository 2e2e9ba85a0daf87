/*
 * Holds the parts of media tracks that connect the application with the running pipelines. Capture
 * requests go from the capturer through a source to every registered target, while preview frames
 * go the other way, from a streaming thread to each sink's own thread. Switches carry a track's
 * enabled state to elements in the pipelines. Each of these objects guards its lists with its own
 * mutex, and the sources call their targets only after releasing it, so a target may call back.
 * Targets are plain pointers and have to remove themselves before they are destroyed.
 */
#include "core/rtc/MediaTracks.h"

#include "core/foundation/Log.h"

#include "core/rtc/VideoFrameSink.h"

#include <gst/video/video.h>

#include <algorithm>

namespace rtc {

// The property works the other way round, as with a mute or a valve's drop: enabled writes FALSE.
// Setting and storing happen under one lock, so an apply cannot run between them.
void ElementSwitch::add(GstElement* element, bool enabled) {
  if (!property_ || !element) return;
  std::lock_guard lock(mutex_);
  g_object_set(element, property_, gboolean(!enabled), nullptr);
  elements_.push_back(gst::refElement(element));
}

// Only gives up the reference; the element keeps the last value written to it.
void ElementSwitch::remove(GstElement* element) {
  std::lock_guard lock(mutex_);
  std::erase_if(elements_, [&](const gst::ElementRef& e) { return e.get() == element; });
}

void ElementSwitch::clear() {
  std::lock_guard lock(mutex_);
  elements_.clear();
}

void ElementSwitch::apply(bool enabled) {
  if (!property_) return;
  std::lock_guard lock(mutex_);
  for (const auto& element : elements_) g_object_set(element.get(), property_, gboolean(!enabled), nullptr);
}

// Shared, so that calls already posted and the sinks' destroyed handlers can hold it weakly and do
// nothing once the set is gone. Per sink, pending holds the newest frame and posted tells whether
// a call is already on its way to take it.
struct VideoSinkSet::State {
  struct Entry {
    VideoFrameSink* sink = nullptr;
    QImage pending;
    bool posted = false;
    QMetaObject::Connection destroyed;
    gst::OwnerBridgePtr bridge;  // to the sink's thread
  };
  std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;
};

VideoSinkSet::VideoSinkSet() : state_(std::make_shared<State>()) {}

VideoSinkSet::~VideoSinkSet() {
  std::lock_guard lock(state_->mutex);
  for (const auto& entry : state_->entries) {
    QObject::disconnect(entry->destroyed);
    entry->bridge->close();
  }
  state_->entries.clear();
}

// Null and sinks already in the set are ignored, so a sink never gets a frame twice.
void VideoSinkSet::add(VideoFrameSink* sink) {
  if (!sink) return;
  std::lock_guard lock(state_->mutex);
  for (const auto& entry : state_->entries)
    if (entry->sink == sink) return;
  auto entry = std::make_shared<State::Entry>();
  entry->sink = sink;
  entry->bridge = std::make_shared<gst::OwnerBridge>(sink);
  std::weak_ptr<State> weak = state_;
  // Direct: runs on the sink's thread while it is destroyed, before its posted events are dropped.
  entry->destroyed = QObject::connect(sink, &QObject::destroyed, [weak, sink] {
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      std::erase_if(state->entries, [&](const auto& e) {
        if (e->sink != sink) return false;
        e->bridge->close();
        return true;
      });
    }
  });
  state_->entries.push_back(std::move(entry));
}

// A call already posted for this sink finds its entry gone and does nothing.
void VideoSinkSet::remove(VideoFrameSink* sink) {
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->entries, [&](const auto& e) {
    if (e->sink != sink) return false;
    QObject::disconnect(e->destroyed);
    e->bridge->close();
    return true;
  });
}

bool VideoSinkSet::isEmpty() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries.empty();
}

// Queues at most one call per sink, however fast frames come. If A, B and C arrive before the
// sink's thread runs, A posts the call, B and C only replace the pending frame, and the sink is
// given C once.
void VideoSinkSet::deliver(const QImage& frame) {
  std::lock_guard lock(state_->mutex);
  for (const auto& entry : state_->entries) {
    entry->pending = frame;
    if (entry->posted) continue;  // the sink's thread is behind: it takes the newest frame
    entry->posted = true;
    std::weak_ptr<State> weak = state_;
    std::weak_ptr<State::Entry> weakEntry = entry;
    VideoFrameSink* sink = entry->sink;
    entry->bridge->post([weak, weakEntry, sink] {
      auto state = weak.lock();
      auto entry = weakEntry.lock();
      if (!state || !entry) return;
      QImage newest;
      {
        // The frame is taken and the flag cleared under one lock, so a frame arriving afterwards
        // posts a new call and is not left waiting. The lock is released before the sink is
        // called, so the sink may add or remove itself without a deadlock.
        std::lock_guard lock(state->mutex);
        newest = std::move(entry->pending);
        entry->pending = QImage();
        entry->posted = false;
      }
      if (!newest.isNull()) sink->setVideoFrame(newest);
    });
  }
}

bool AudioSource::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// Targets are not told: a microphone that is already running goes on, and only branches added from
// now on start out held.
void AudioSource::hold() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

void AudioSource::open() {
  std::vector<AudioCaptureTarget*> targets;
  {
    std::lock_guard lock(mutex_);
    // Opening twice notifies the targets once.
    if (open_) return;
    open_ = true;
    targets = targets_;
  }
  for (AudioCaptureTarget* target : targets) target->captureOpened();
}

// Adds the target and reads the state under one lock. False tells the caller that captureOpened
// will come with the next open().
bool AudioSource::addTarget(AudioCaptureTarget* target) {
  std::lock_guard lock(mutex_);
  targets_.push_back(target);
  return open_;
}

void AudioSource::removeTarget(AudioCaptureTarget* target) {
  std::lock_guard lock(mutex_);
  std::erase(targets_, target);
}

void holdAudioCapture(const AudioSourcePtr& source) {
  if (source) source->hold();
}

void openAudioCapture(const AudioSourcePtr& source) {
  if (source) source->open();
}

bool isAudioCaptureOpen(const AudioSourcePtr& source) {
  return source && source->isOpen();
}

std::optional<CaptureRequest> VideoSource::capture() const {
  std::lock_guard lock(mutex_);
  return capture_;
}

// Does not compare with the previous request: setting the same one again makes each target rebuild
// its camera element.
void VideoSource::setCapture(std::optional<CaptureRequest> capture) {
  std::vector<CaptureTarget*> targets;
  {
    std::lock_guard lock(mutex_);
    capture_ = capture;
    targets = targets_;
  }
  for (CaptureTarget* target : targets) target->captureChanged(capture);
}

void VideoSource::addTarget(CaptureTarget* target) {
  std::lock_guard lock(mutex_);
  targets_.push_back(target);
}

void VideoSource::removeTarget(CaptureTarget* target) {
  std::lock_guard lock(mutex_);
  std::erase(targets_, target);
}

// An unusable format or rate is refused before anything changes, so a capture already running goes
// on.
void GstCameraCapturer::startCapture(const CaptureDevice& device, const CaptureFormat& format, int fps) {
  if (format.dimensions.isEmpty() || fps <= 0) {
    DLogWarn("RTC camera %@ not started: no usable format", device.description);
    return;
  }
  DLogInfo("RTC camera %@ starts at %@x%@ %@ fps", device.description, format.dimensions.width(),
           format.dimensions.height(), fps);
  source_->setCapture(CaptureRequest{device, format, fps});
}

void GstCameraCapturer::stopCapture() {
  if (!source_->capture()) return;
  DLogInfo("RTC camera stops");
  source_->setCapture(std::nullopt);
}

// Returns a null image for a sample without caps or buffer and for any format but BGRx, whose byte
// order matches Format_RGB32 on little-endian machines.
QImage videoFrameOf(GstSample* sample) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return {};
  if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) return {};
  // On the heap because the mapping has to outlive this function. The last copy of the image
  // releases it, possibly on a sink's thread.
  auto* frame = new GstVideoFrame;
  if (!gst_video_frame_map(frame, &info, buffer, GST_MAP_READ)) {
    delete frame;
    return {};
  }
  // The image reads the pixels where the pipeline left them, without a copy: the mapping holds
  // the buffer, which goes back to its pool once the last copy of the image is dropped.
  QImage image(
      static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0)), GST_VIDEO_FRAME_WIDTH(frame),
      GST_VIDEO_FRAME_HEIGHT(frame), GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0), QImage::Format_RGB32,
      [](void* mapped) {
        auto* held = static_cast<GstVideoFrame*>(mapped);
        gst_video_frame_unmap(held);
        delete held;
      },
      frame);
  if (image.isNull()) {  // not taken over
    gst_video_frame_unmap(frame);
    delete frame;
  }
  return image;
}

}  // namespace rtc
