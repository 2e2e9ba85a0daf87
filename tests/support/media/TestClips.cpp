/*
 * Builds a GStreamer pipeline that encodes generated video, and audio if asked for, into an MP4
 * file. The pipeline runs until end of stream and is released before the optional quarter turn is
 * patched into the finished file. A missing element, a failed link or a failed run makes the
 * result false.
 */
#include "TestClips.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <initializer_list>

#include <gst/gst.h>

namespace testclips {

namespace {

constexpr int kFrameRate = 30;
constexpr int kAudioBuffersPerSecond = 100;
constexpr int kAudioRate = 44100;

// Answers null when the plugin is not installed, which linkAll later reports as failure. The bin
// owns the element, so releasing the pipeline frees it too.
GstElement* add(GstElement* pipeline, const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element) gst_bin_add(GST_BIN(pipeline), element);
  return element;
}

void setCaps(GstElement* filter, GstCaps* caps) {
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

bool linkAll(std::initializer_list<GstElement*> chain) {
  GstElement* previous = nullptr;
  for (GstElement* element : chain) {
    if (!element) return false;
    if (previous && !gst_element_link(previous, element)) return false;
    previous = element;
  }
  return true;
}

// The muxer completes the MP4 index only at end of stream, so stopping earlier would leave an
// unplayable file. An error, or 60 seconds without either message, counts as failure.
bool run(GstElement* pipeline) {
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ended;
}

// Sets the rotation matrix (0, 1, -1, 0) in the video track's header ("tkhd"): the muxer writes
// no orientation of its own, and the demuxer reads this matrix as "rotate-90".
bool turnVideoTrack(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = file.readAll();
  bool turned = false;
  for (qsizetype at = bytes.indexOf("tkhd"); at >= 0; at = bytes.indexOf("tkhd", at + 4)) {
    const bool version1 = bytes.at(at + 4) == 1;
    // Skips the type and version/flags (8 bytes), the times, track id and duration (20 bytes, or
    // 32 with version 1's 64-bit fields), then 16 bytes up to the matrix. In version 0 the matrix
    // is thus 44 bytes after the type.
    const qsizetype matrix = at + 8 + (version1 ? 32 : 20) + 16;
    // The matrix takes 36 bytes, width and height 4 each.
    if (matrix + 44 > bytes.size()) break;
    if (qFromBigEndian<quint32>(bytes.constData() + matrix + 36) == 0) continue;  // no width: audio
    // Entries are 16.16 fixed point, so 0x10000 is 1.0; the last column is 2.30, where 0x40000000
    // is 1.0.
    const qint32 values[9] = {0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i) qToBigEndian<qint32>(values[i], bytes.data() + matrix + 4 * i);
    turned = true;
  }
  // Reading left the position at the end; the patch keeps the length, so writing from the start
  // replaces the whole file.
  return turned && file.seek(0) && file.write(bytes) == bytes.size();
}

}  // namespace

bool writeClip(const QString& path, const Clip& clip) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* video = add(pipeline, "videotestsrc");
  GstElement* videoCaps = add(pipeline, "capsfilter");
  GstElement* convert = add(pipeline, "videoconvert");
  GstElement* encoder = add(pipeline, "x264enc");
  GstElement* parser = add(pipeline, "h264parse");
  GstElement* muxer = add(pipeline, "mp4mux");
  GstElement* sink = add(pipeline, "filesink");
  bool linked = linkAll({video, videoCaps, convert, encoder, parser, muxer, sink});
  if (linked) {
    g_object_set(video, "num-buffers", static_cast<int>(std::lround(clip.seconds * kFrameRate)), nullptr);
    setCaps(videoCaps, gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, clip.width, "height", G_TYPE_INT,
                                           clip.height, "framerate", GST_TYPE_FRACTION, kFrameRate, 1, nullptr));
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
  }
  if (linked && clip.withAudio) {
    GstElement* audio = add(pipeline, "audiotestsrc");
    GstElement* audioCaps = add(pipeline, "capsfilter");
    GstElement* audioConvert = add(pipeline, "audioconvert");
    GstElement* audioEncoder = add(pipeline, "avenc_aac");
    // The second link to the muxer gives it a separate audio track beside the video.
    linked = linkAll({audio, audioCaps, audioConvert, audioEncoder, muxer});
    if (linked) {
      // Rounding matters: 0.29 * 100 is slightly below 29 in a double and would truncate to 28.
      // Each buffer holds 44100 / 100 = 441 samples, exactly 10 ms.
      g_object_set(audio, "num-buffers", static_cast<int>(std::lround(clip.seconds * kAudioBuffersPerSecond)),
                   "samplesperbuffer", kAudioRate / kAudioBuffersPerSecond, nullptr);
      setCaps(audioCaps,
              gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, kAudioRate, "channels", G_TYPE_INT, 2, nullptr));
    }
  }
  const bool written = linked && run(pipeline);
  gst_object_unref(pipeline);
  if (!written) return false;
  return !clip.quarterTurned || turnVideoTrack(path);
}

}  // namespace testclips
