/*
 * Reads local media through GStreamer in two ways: a discoverer run that fills a MediaInfo, and a
 * short-lived pipeline that decodes one frame into a QImage. The frame reader probes first and
 * builds its pipeline only when a moving-picture stream was found. Both block the calling thread,
 * with time limits on their waits, and report failure through empty results. Initialisation is
 * shared by the whole process and is triggered by the probe, so it has happened before any element
 * is made here.
 */
#include "core/transfer/GstMedia.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include <gst/app/gstappsink.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include "core/foundation/Log.h"

namespace gstmedia {

namespace {

constexpr GstClockTime kProbeTimeout = 10 * GST_SECOND;
// Applies to each wait separately: frameAt may wait for the preroll, again after the seek, and
// once more for the sample.
constexpr GstClockTime kFrameTimeout = 10 * GST_SECOND;

bool isLocalMediaFile(const QUrl& url) {
  return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

QString errorText(const GError* error) {
  return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
}

// The frame pipeline's decoder pads: the first raw video stream goes to the picture branch, every
// other stream to a sink that drops it, so that no stream stays unlinked.
void linkFramePad(GstElement* decoder, GstPad* pad, gpointer videoSinkElement) {
  GstElement* target = static_cast<GstElement*>(videoSinkElement);
  GstPad* sinkPad = gst_element_get_static_pad(target, "sink");
  // A second raw video stream finds the sink pad already linked and is dropped like audio.
  const bool videoFree = capsName(pad) == QLatin1String("video/x-raw") && !gst_pad_is_linked(sinkPad);
  if (videoFree) {
    gst_pad_link(pad, sinkPad);
  } else {
    GstElement* bin = GST_ELEMENT(gst_element_get_parent(decoder));
    GstElement* drop = gst_element_factory_make("fakesink", nullptr);
    if (bin && drop) {
      // Without "async" off, this late sink would have to preroll too and could hold back the
      // pipeline's change to PAUSED. With "sync" off it discards data without waiting for the
      // clock.
      g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
      gst_bin_add(GST_BIN(bin), drop);
      // An element added to a bin that is already changing state does not follow by itself; left
      // in NULL it would refuse the data.
      gst_element_sync_state_with_parent(drop);
      GstPad* dropPad = gst_element_get_static_pad(drop, "sink");
      gst_pad_link(pad, dropPad);
      gst_object_unref(dropPad);
    }
    if (bin) gst_object_unref(bin);
  }
  gst_object_unref(sinkPad);
}

QImage imageOf(GstSample* sample) {
  GstVideoInfo info;
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return {};
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return {};
  // The view only wraps the mapped frame, using its stride because rows may be padded. The deep
  // copy has to be made before the unmap, after which the view's memory is no longer valid. The
  // pixel format matches the RGBx caps that frameAt sets on the sink.
  const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                    GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGBX8888);
  QImage image = view.copy();
  gst_video_frame_unmap(&frame);
  return image;
}

// State changes and flushing seeks finish asynchronously, so this blocks until the preroll is
// done. A timeout counts as failure just like an error.
bool settled(GstElement* pipeline) {
  return gst_element_get_state(pipeline, nullptr, nullptr, kFrameTimeout) == GST_STATE_CHANGE_SUCCESS;
}

}  // namespace

QString capsName(GstPad* pad) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // A pad that has just appeared may have no negotiated caps yet; the query then tells what it can
  // deliver. Only the first structure is looked at. Either call returns a reference that is
  // released below.
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  QString name;
  if (caps && gst_caps_get_size(caps) > 0)
    name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
  if (caps) gst_caps_unref(caps);
  return name;
}

bool ensureInitialised() {
  static std::once_flag once;
  static bool initialised = false;
  // Concurrent first callers wait here until the attempt is over. A failure is remembered and not
  // tried again.
  std::call_once(once, [] {
    GError* error = nullptr;
    initialised = gst_init_check(nullptr, nullptr, &error);
    if (!initialised) DLogError("GStreamer cannot be initialised: %@", errorText(error));
    g_clear_error(&error);
  });
  return initialised;
}

// The element comes back with a floating reference: the caller must add it to a bin or sink the
// reference before releasing it.
GstElement* makeElement(const char* factoryName) {
  GstElement* element = gst_element_factory_make(factoryName, nullptr);
  if (!element) DLogError("GStreamer element %s is missing (its plugin is not installed)", factoryName);
  return element;
}

QByteArray uriOf(const QUrl& url) {
  const QByteArray path = QFile::encodeName(QFileInfo(url.toLocalFile()).absoluteFilePath());
  gchar* uri = gst_filename_to_uri(path.constData(), nullptr);
  const QByteArray result = uri ? QByteArray(uri) : QByteArray();
  g_free(uri);
  return result;
}

MediaInfo probe(const QUrl& url) {
  MediaInfo result;
  if (!isLocalMediaFile(url) || !ensureInitialised()) return result;
  GError* error = nullptr;
  GstDiscoverer* discoverer = gst_discoverer_new(kProbeTimeout, &error);
  if (!discoverer) {
    DLogError("media probe cannot start: %@", errorText(error));
    g_clear_error(&error);
    return result;
  }
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uriOf(url).constData(), &error);
  // The error is dropped because the result code in the info decides below; without an info, the
  // result simply stays unreadable.
  g_clear_error(&error);
  if (info) {
    const GstDiscovererResult outcome = gst_discoverer_info_get_result(info);
    // Missing decoders still leave the container's description (streams, duration).
    result.readable = outcome == GST_DISCOVERER_OK || outcome == GST_DISCOVERER_MISSING_PLUGINS;
    if (outcome == GST_DISCOVERER_MISSING_PLUGINS) DLogWarn("media probe: a plugin to decode the file is missing");
  }
  if (result.readable) {
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    // With no valid duration the field keeps its -1, which callers read as unknown.
    if (GST_CLOCK_TIME_IS_VALID(duration)) result.durationNs = static_cast<qint64>(duration);
    GList* videos = gst_discoverer_info_get_video_streams(info);
    for (GList* item = videos; item; item = item->next) {
      auto* video = static_cast<GstDiscovererVideoInfo*>(item->data);
      // Cover art in an audio file is listed as a video stream. Skipping it keeps hasVideo false
      // for such files.
      if (gst_discoverer_video_info_is_image(video)) continue;
      result.hasVideo = true;
      result.videoSize = QSize(static_cast<int>(gst_discoverer_video_info_get_width(video)),
                               static_cast<int>(gst_discoverer_video_info_get_height(video)));
      const GstTagList* tags = gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(video));
      gchar* orientation = nullptr;
      // The getter hands out a new string, hence the g_free, which accepts null. The tag list
      // still belongs to the stream info and is not released here.
      if (tags && gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation)) {
        result.orientation = QString::fromUtf8(orientation);
      }
      g_free(orientation);
      break;
    }
    gst_discoverer_stream_info_list_free(videos);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    result.hasAudio = audios != nullptr;
    gst_discoverer_stream_info_list_free(audios);
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
  return result;
}

// The suffix match also covers the mirrored forms: "flip-rotate-90" is true here but false in
// isQuarterTurn. Use this one for computing sizes.
bool swapsSides(const QString& orientation) {
  return orientation.endsWith(QLatin1String("rotate-90")) || orientation.endsWith(QLatin1String("rotate-270"));
}

bool isQuarterTurn(const QString& orientation) {
  return orientation == QLatin1String("rotate-90") || orientation == QLatin1String("rotate-270");
}

QImage frameAt(const QUrl& url, qint64 positionNs) {
  const MediaInfo info = probe(url);
  if (!info.hasVideo) return {};
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* decoder = makeElement("uridecodebin");
  GstElement* convert = makeElement("videoconvert");
  GstElement* flip = makeElement("videoflip");
  GstElement* sink = makeElement("appsink");
  if (!decoder || !convert || !flip || !sink) {
    for (GstElement* element : {decoder, convert, flip, sink}) {
      // No bin owns these elements yet. Sinking the floating reference first turns it into a
      // normal one, so that the unref frees the element.
      if (element) gst_object_unref(gst_object_ref_sink(element));
    }
    gst_object_unref(pipeline);
    return {};
  }
  g_object_set(decoder, "uri", uriOf(url).constData(), nullptr);
  // The stream's orientation tag turns the picture the way it is shown.
  gst_util_set_object_arg(G_OBJECT(flip), "video-direction", "auto");
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", nullptr);
  // With "sync" off the frame is delivered without waiting for its presentation time. The caps
  // make videoconvert produce the single layout that imageOf can wrap.
  g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 1u, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(pipeline), decoder, convert, flip, sink, nullptr);
  gst_element_link_many(convert, flip, sink, nullptr);
  // The decoder creates its pads only once it has seen the stream, so the handler must be
  // connected before the state change. The videoconvert element is passed as the picture branch's
  // entry.
  g_signal_connect(decoder, "pad-added", G_CALLBACK(linkFramePad), convert);

  QImage image;
  // PAUSED is enough: the sink prerolls one frame without playing. The flushing seek throws that
  // frame away and starts a new preroll, which is why the pipeline must settle a second time
  // before the pull.
  if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE && settled(pipeline)) {
    const bool positioned =
        positionNs <= 0 ||
        (gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), positionNs) &&
         settled(pipeline));
    if (positioned) {
      if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), kFrameTimeout)) {
        image = imageOf(sample);
        gst_sample_unref(sample);
      }
    }
  }
  // A pipeline must be back in NULL before its last reference goes. This also ends the streaming
  // threads that call linkFramePad.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return image;
}

}  // namespace gstmedia
