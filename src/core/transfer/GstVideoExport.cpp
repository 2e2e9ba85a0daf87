/*
 * Transcodes one local video into an H.264 and AAC MP4 file on a background queue. The task probes
 * the source, builds and links the encoder chain, and leaves the decoder's pads to be connected by
 * callbacks once the streams are known. GStreamer's own threads then move the data, while the task
 * polls the bus for the end, an error, a cancel request or a stall. The two sides share an atomic
 * output position and the bus messages. The pipeline is torn down before the result is reported,
 * and a failed export's output file is deleted.
 */
#include "core/transfer/GstVideoExport.h"

#include <QFile>
#include <algorithm>
#include <chrono>

#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "core/transfer/GstMedia.h"
#include "platform/DispatchQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

// Also bounds how long a cancel request can go unnoticed while the pipeline plays.
constexpr GstClockTime kBusPoll = 100 * GST_MSECOND;
// Progress is reported at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// A pipeline whose output has not moved for this long is given up, so no export waits forever.
constexpr auto kStallLimit = std::chrono::seconds(30);
constexpr const char* kUnlinkedMessage = "dnmr-export-unlinked";

// What the decoder's pad-added and the probes share with the export task; lives on its stack
// until the pipeline is torn down.
struct Branches {
  // None of these pointers holds a reference; the pipeline owns the elements.
  GstElement* pipeline = nullptr;
  GstElement* videoIn = nullptr;
  GstElement* audioIn = nullptr;  // null when the source has no audio
  // Highest timestamp that has left the H.264 parser, in nanoseconds, or -1 before the first
  // frame. Atomic because a streaming thread writes it while the export task reads it.
  std::atomic<qint64> position{-1};
};

// False covers three cases: no such branch, a branch already in use, and a link that was refused.
// onPadAdded then sends the pad to a fakesink.
bool linkToFree(GstPad* pad, GstElement* branch) {
  if (!branch) return false;
  GstPad* sinkPad = gst_element_get_static_pad(branch, "sink");
  const bool linked = !gst_pad_is_linked(sinkPad) && gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
  gst_object_unref(sinkPad);
  return linked;
}

bool branchLinked(GstElement* branch) {
  // A missing audio branch counts as linked, so a silent source does not trip onNoMorePads.
  if (!branch) return true;
  GstPad* sinkPad = gst_element_get_static_pad(branch, "sink");
  const bool linked = gst_pad_is_linked(sinkPad);
  gst_object_unref(sinkPad);
  return linked;
}

// The first raw video and audio streams feed the encoders; any further stream is dropped, so that
// no decoder pad stays unlinked.
void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* branches = static_cast<Branches*>(data);
  const QString type = gstmedia::capsName(pad);
  if (type == QLatin1String("video/x-raw") && linkToFree(pad, branches->videoIn)) return;
  if (type == QLatin1String("audio/x-raw") && linkToFree(pad, branches->audioIn)) return;
  GstElement* drop = gst_element_factory_make("fakesink", nullptr);
  if (!drop) return;
  // This sink joins a running pipeline, so it must not take part in the preroll or wait for the
  // clock. Otherwise a dropped stream could hold up the streams that are exported.
  g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(branches->pipeline), drop);
  gst_element_sync_state_with_parent(drop);
  GstPad* dropPad = gst_element_get_static_pad(drop, "sink");
  gst_pad_link(pad, dropPad);
  gst_object_unref(dropPad);
}

// A stream the probe promised that the decoder never delivered would leave the muxer waiting.
void onNoMorePads(GstElement*, gpointer data) {
  auto* branches = static_cast<Branches*>(data);
  if (branchLinked(branches->videoIn) && branchLinked(branches->audioIn)) return;
  // The handler may run on a streaming thread, which must not tear down its own pipeline. The
  // message hands the decision to awaitCompletion, which ends the export.
  gst_element_post_message(branches->pipeline, gst_message_new_application(GST_OBJECT(branches->pipeline),
                                                                           gst_structure_new_empty(kUnlinkedMessage)));
}

GstPadProbeReturn trackPosition(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* branches = static_cast<Branches*>(data);
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer && GST_BUFFER_PTS_IS_VALID(buffer)) {
    const auto pts = static_cast<qint64>(GST_BUFFER_PTS(buffer));
    qint64 seen = branches->position.load();
    // Encoded frames can arrive out of display order, so only a larger timestamp is stored.
    // Timestamps of 0, 120, 40 and 80 ms leave the position at 120. When the exchange fails, seen
    // is reloaded and compared again.
    while (pts > seen && !branches->position.compare_exchange_weak(seen, pts)) {
    }
  }
  return GST_PAD_PROBE_OK;
}

// The frames leave the rotation stage already turned; a muxer that honours the tag must not turn
// them again.
GstPadProbeReturn dropOrientationTag(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (!event || GST_EVENT_TYPE(event) != GST_EVENT_TAG) return GST_PAD_PROBE_OK;
  GstTagList* tags = nullptr;
  gst_event_parse_tag(event, &tags);
  if (!tags || gst_tag_list_get_tag_size(tags, GST_TAG_IMAGE_ORIENTATION) == 0) return GST_PAD_PROBE_OK;
  // The parsed list belongs to the event and cannot be edited in place, so the tag is removed from
  // a copy. Other tags travel on unchanged.
  GstTagList* kept = gst_tag_list_copy(tags);
  gst_tag_list_remove_tag(kept, GST_TAG_IMAGE_ORIENTATION);
  // The probe replaces the event in the info, so it has to release the old one itself. This comes
  // after the copy because the tags die with the event. The new event takes ownership of the
  // copied list.
  gst_event_unref(event);
  GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_tag(kept);
  return GST_PAD_PROBE_OK;
}

// Works for elements whose "src" pad exists from the start. The pad keeps the probe after the
// local reference is released. No destroy callback is given, so data must outlive the pipeline's
// activity.
void addProbe(GstElement* element, GstPadProbeType type, GstPadProbeCallback callback, gpointer data) {
  GstPad* pad = gst_element_get_static_pad(element, "src");
  gst_pad_add_probe(pad, type, callback, data, nullptr);
  gst_object_unref(pad);
}

// Elements made for one pipeline; those not yet handed to the pipeline are released here.
class Elements {
 public:
  ~Elements() {
    // Does nothing after addTo, which empties the list. It matters when run returns early because
    // a plugin is missing.
    for (GstElement* element : made_) gst_object_unref(element);
  }
  GstElement* make(const char* factory) {
    GstElement* element = gstmedia::makeElement(factory);
    if (element) {
      // Sinking the floating reference makes this list a real owner. The pointer returned to the
      // caller is only borrowed.
      made_.push_back(GST_ELEMENT(gst_object_ref_sink(element)));
    } else {
      // A failure is only noted, so makeChain carries on and the log names every missing element
      // instead of just the first.
      missing_ = true;
    }
    return element;
  }
  bool complete() const { return !missing_; }
  // Adds every element to the bin, which then owns them.
  void addTo(GstElement* bin) {
    for (GstElement* element : made_) {
      gst_bin_add(GST_BIN(bin), element);
      // The reference was sunk in make, so the bin takes one of its own and ours must be released.
      // Clearing the list afterwards keeps the destructor from releasing it a second time.
      gst_object_unref(element);
    }
    made_.clear();
  }

 private:
  std::vector<GstElement*> made_;
  bool missing_ = false;
};

// Fixed sides make videoscale produce exactly this size, and the 1/1 ratio pins square pixels, so
// the stored size is also the shown size. I420 halves the colour planes in both directions and
// relies on the even sides from boundedVideoSize.
GstCaps* rawVideoCaps(const QSize& size) {
  return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width(),
                             "height", G_TYPE_INT, size.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
                             nullptr);
}

// Takes over the caller's reference: the filter keeps its own, so freshly made caps can be passed
// straight in and must not be used afterwards.
void setCaps(GstElement* filter, GstCaps* caps) {
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

void logBusError(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  // A message may have no source object, in which case the element name stays empty in the log.
  const QString element = message->src ? QString::fromUtf8(GST_OBJECT_NAME(message->src)) : QString();
  DLogError("video export failed: %@ (code %ld, %@)", error ? QString::fromUtf8(error->message) : QString(),
            static_cast<long>(error ? error->code : 0), element);
  g_clear_error(&error);
}

// The export's elements: the video chain always, the audio chain only for a source with audio.
struct ExportChain {
  GstElement* decoder = nullptr;
  GstElement* videoQueue = nullptr;
  GstElement* videoConvert = nullptr;
  GstElement* flip = nullptr;
  GstElement* scale = nullptr;
  GstElement* videoCaps = nullptr;
  GstElement* videoEncoder = nullptr;
  GstElement* profileCaps = nullptr;
  GstElement* parser = nullptr;
  GstElement* muxer = nullptr;
  GstElement* fileSink = nullptr;
  GstElement* audioQueue = nullptr;
  GstElement* audioConvert = nullptr;
  GstElement* resample = nullptr;
  GstElement* audioCaps = nullptr;
  GstElement* audioEncoder = nullptr;
};

// Without audio the last five pointers stay null. run passes the null audioQueue on to Branches,
// which turns off the audio side of the pad callbacks. The result may contain nulls, so check
// complete() before configuring it.
ExportChain makeChain(Elements& elements, bool hasAudio) {
  ExportChain chain;
  chain.decoder = elements.make("uridecodebin");
  chain.videoQueue = elements.make("queue");
  chain.videoConvert = elements.make("videoconvert");
  chain.flip = elements.make("videoflip");
  chain.scale = elements.make("videoscale");
  chain.videoCaps = elements.make("capsfilter");
  chain.videoEncoder = elements.make("x264enc");
  chain.profileCaps = elements.make("capsfilter");
  chain.parser = elements.make("h264parse");
  chain.muxer = elements.make("mp4mux");
  chain.fileSink = elements.make("filesink");
  if (hasAudio) {
    chain.audioQueue = elements.make("queue");
    chain.audioConvert = elements.make("audioconvert");
    chain.resample = elements.make("audioresample");
    chain.audioCaps = elements.make("capsfilter");
    chain.audioEncoder = elements.make("avenc_aac");
  }
  return chain;
}

void configureChain(const ExportChain& chain, const QUrl& source, const QString& outputPath, const QSize& size,
                    bool hasAudio) {
  g_object_set(chain.decoder, "uri", gstmedia::uriOf(source).constData(), nullptr);
  gst_util_set_object_arg(G_OBJECT(chain.flip), "video-direction", "auto");
  // The filter sits after videoflip, so the size must already be the turned one.
  setCaps(chain.videoCaps, rawVideoCaps(size));
  // x264enc takes its rate in kilobits per second, hence the division. The AAC encoder below takes
  // bits per second and gets its constant undivided.
  g_object_set(chain.videoEncoder, "bitrate", static_cast<guint>(GstVideoExport::kVideoBitRate / 1000), nullptr);
  gst_util_set_object_arg(G_OBJECT(chain.videoEncoder), "speed-preset", "faster");
  // The encoder has no part in this choice by property: the caps behind it make it negotiate the
  // main profile.
  setCaps(chain.profileCaps, gst_caps_new_simple("video/x-h264", "profile", G_TYPE_STRING, "main", nullptr));
  g_object_set(chain.fileSink, "location", QFile::encodeName(outputPath).constData(), nullptr);
  if (hasAudio) {
    // Audio runs ahead of the encoder's look-ahead; its queue holds it by time, not by count.
    g_object_set(chain.audioQueue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 static_cast<guint64>(10 * GST_SECOND), nullptr);
    setCaps(chain.audioCaps, gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, GstVideoExport::kAudioSampleRate,
                                                 "channels", G_TYPE_INT, GstVideoExport::kAudioChannels, nullptr));
    g_object_set(chain.audioEncoder, "bitrate", GstVideoExport::kAudioBitRate, nullptr);
  }
}

// Elements can only be linked inside a common bin, so addTo has to run first. Both chains end at
// the muxer, which provides a separate input pad for each link. The decoder is absent because its
// pads do not exist yet; onPadAdded connects it to the two queues.
bool linkChain(const ExportChain& chain, bool hasAudio) {
  bool linked =
      gst_element_link_many(chain.videoQueue, chain.videoConvert, chain.flip, chain.scale, chain.videoCaps,
                            chain.videoEncoder, chain.profileCaps, chain.parser, chain.muxer, chain.fileSink, nullptr);
  if (hasAudio) {
    linked = linked && gst_element_link_many(chain.audioQueue, chain.audioConvert, chain.resample, chain.audioCaps,
                                             chain.audioEncoder, chain.muxer, nullptr);
  }
  return linked;
}

// Waits on the playing pipeline's bus until end of stream, an error, cancel or a stall, reporting
// progress on the way. True when the output file is complete.
bool awaitCompletion(GstBus* bus, const Branches& branches, const std::atomic<bool>& cancelled,
                     const VideoExportSession::Progress& progress, qint64 durationNs) {
  bool completed = false;
  // The stall clock starts now, so a pipeline that never delivers a frame is given up after the
  // same 30 seconds as one that stops midway.
  auto lastAdvance = Clock::now();
  auto lastReport = Clock::time_point();
  qint64 lastPosition = -1;
  double reported = 0;
  const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION);
  for (;;) {
    // Blocks for up to one poll interval. The cancel, stall and progress checks below run only
    // when no message arrived in that time.
    if (GstMessage* message = gst_bus_timed_pop_filtered(bus, kBusPoll, types)) {
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        completed = true;
      } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        logBusError(message);
      } else if (gst_message_has_name(message, kUnlinkedMessage)) {
        DLogError("video export failed: a stream of the source cannot be decoded");
      } else {
        // An application message with another name does not end the export.
        gst_message_unref(message);
        continue;
      }
      gst_message_unref(message);
      break;
    }
    if (cancelled.load()) {
      DLogInfo("video export cancelled");
      break;
    }
    const auto now = Clock::now();
    const qint64 position = branches.position.load();
    if (position > lastPosition) {
      lastPosition = position;
      // Only a growing position counts as life, whatever else the pipeline is doing.
      lastAdvance = now;
    } else if (now - lastAdvance > kStallLimit) {
      DLogError("video export stalled: no output for %ld s", static_cast<long>(kStallLimit.count()));
      break;
    }
    // With an unknown duration there are no intermediate reports, and the caller sees only the
    // final 1.0.
    if (progress && durationNs > 0 && position > 0 && now - lastReport >= kProgressInterval) {
      // 1 is kept for the completed file.
      const double fraction = std::min(0.99, static_cast<double>(position) / static_cast<double>(durationNs));
      // Reported values only rise. At 5 s of a 20 s source the fraction is 0.25; a position beyond
      // the stated duration is capped at 0.99 and reported once.
      if (fraction > reported) {
        reported = fraction;
        lastReport = now;
        progress(fraction);
      }
    }
  }
  // A cancel asked before the end was seen wins, even when the file came complete meanwhile.
  if (completed && cancelled.load()) {
    DLogInfo("video export cancelled");
    completed = false;
  }
  return completed;
}

}  // namespace

GstVideoExport::GstVideoExport(QUrl source, QString outputPath, Progress progress)
    : source_(std::move(source)), outputPath_(std::move(outputPath)), progress_(std::move(progress)) {}

// Only raises a flag, so it can be called from another thread and returns at once. run looks at it
// on entry and awaitCompletion between polls; the finished callback still comes, with false.
void GstVideoExport::cancel() {
  cancelled_.store(true);
}

void GstVideoExport::start(Finished finished) {
  // The object must already be held by a shared_ptr, as make_shared in newExport ensures. The
  // captured reference keeps it alive until the callback has returned, even if the caller drops
  // the session.
  auto self = shared_from_this();
  platform::DispatchQueue::global()->async([self, finished = std::move(finished)] {
    const bool completed = self->run();
    // The partial file goes before the callback runs, which also frees the reserved name. The
    // callback is called on the queue's thread, not the caller's.
    if (!completed && !self->outputPath_.isEmpty()) QFile::remove(self->outputPath_);
    if (finished) finished(completed);
  });
}

bool GstVideoExport::run() {
  // Covers a cancel that came while the task was still waiting in the queue; no pipeline is built
  // then.
  if (cancelled_.load()) return false;
  if (outputPath_.isEmpty()) {
    DLogError("video export has no output file");
    return false;
  }
  if (!gstmedia::ensureInitialised()) return false;
  const gstmedia::MediaInfo info = gstmedia::probe(source_);
  if (!info.hasVideo) {
    DLogError("video export: the source has no readable video stream");
    return false;
  }
  const QSize size = DNMRMediaFileManager::boundedVideoSize(info.videoSize, gstmedia::swapsSides(info.orientation));

  // Owns the new elements until addTo, so the early return below leaks nothing.
  Elements elements;
  const ExportChain chain = makeChain(elements, info.hasAudio);
  if (!elements.complete()) {
    DLogError("video export cannot start: a GStreamer plugin is missing");
    return false;
  }
  configureChain(chain, source_, outputPath_, size, info.hasAudio);

  GstElement* pipeline = gst_pipeline_new(nullptr);
  // From here the pipeline owns the elements, and the raw pointers in chain and branches are valid
  // only as long as it lives.
  elements.addTo(pipeline);
  Branches branches;
  branches.pipeline = pipeline;
  branches.videoIn = chain.videoQueue;
  branches.audioIn = chain.audioQueue;
  const bool linked = linkChain(chain, info.hasAudio);
  // The tag is removed behind videoflip, not before it, because the "auto" direction reads that
  // same tag to turn the frames.
  addProbe(chain.flip, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropOrientationTag, nullptr);
  // Measured behind the encoder and parser, so progress and stall detection follow finished output
  // rather than decoded input.
  addProbe(chain.parser, GST_PAD_PROBE_TYPE_BUFFER, trackPosition, &branches);
  // Both handlers must be in place before PLAYING, since the decoder may announce its pads during
  // the state change.
  g_signal_connect(chain.decoder, "pad-added", G_CALLBACK(onPadAdded), &branches);
  g_signal_connect(chain.decoder, "no-more-pads", G_CALLBACK(onNoMorePads), &branches);

  GstBus* bus = gst_element_get_bus(pipeline);
  bool completed = false;
  if (!linked) {
    DLogError("video export cannot start: the pipeline does not link");
  } else if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // A failed start usually leaves its reason on the bus, and that is logged in preference to the
    // general message.
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      logBusError(message);
      gst_message_unref(message);
    } else {
      DLogError("video export cannot start the pipeline");
    }
  } else {
    completed = awaitCompletion(bus, branches, cancelled_, progress_, info.durationNs);
  }
  // Going to NULL stops the streaming threads, so no callback can touch branches after this
  // function returns. It is needed on the failure paths too, because a pipeline must not be
  // released in a higher state.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  // Sent after the teardown, when the file sink has closed the file.
  if (completed && progress_) progress_(1.0);
  return completed;
}
