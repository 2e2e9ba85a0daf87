// A track's pictures as the call windows get them: converted by the pipeline into the frame
// sinks' pixel order and copied out of GStreamer's buffer in their own colours.
#include "core/rtc/GstSupport.h"
#include "core/rtc/MediaTracks.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

namespace {

// One picture of a camera's I420 in a solid colour (0xAARRGGBB) through videoconvert into an
// appsink of `sinkCaps`; null when none came.
GstSample* onePicture(quint32 argb, const char* sinkCaps) {
  const QByteArray description =
      QByteArrayLiteral("videotestsrc num-buffers=1 pattern=solid-color foreground-color=") + QByteArray::number(argb) +
      " ! video/x-raw,format=I420,width=64,height=48 ! videoconvert ! appsink name=out caps=" + sinkCaps;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.constData(), &error);
  if (error) g_error_free(error);
  if (!pipeline) return nullptr;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 60 * GST_SECOND);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return sample;
}

}  // namespace

TEST(VideoFrame, APictureKeepsItsSizeAndColoursAndAnotherFormatGivesNone) {
  ASSERT_TRUE(rtc::gst::ensureInitialised());
  // Channels apart, so that a swapped order shows.
  for (const quint32 argb : {0xff2060c0u, 0xffc06020u, 0xff20c060u}) {
    SCOPED_TRACE(QByteArray::number(argb, 16).constData());
    GstSample* sample = onePicture(argb, rtc::kVideoFrameCaps);
    ASSERT_NE(sample, nullptr);
    const QImage image = rtc::videoFrameOf(sample);
    gst_sample_unref(sample);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    // I420 keeps colour at a quarter of the resolution and in fewer levels: near, not equal.
    for (const QPoint at : {QPoint(0, 0), QPoint(63, 47), QPoint(31, 20)}) {
      const QRgb pixel = image.pixel(at);
      EXPECT_NEAR(qRed(pixel), qRed(argb), 6) << at.x() << "," << at.y();
      EXPECT_NEAR(qGreen(pixel), qGreen(argb), 6) << at.x() << "," << at.y();
      EXPECT_NEAR(qBlue(pixel), qBlue(argb), 6) << at.x() << "," << at.y();
    }
  }
  GstSample* planar = onePicture(0xff2060c0u, "video/x-raw,format=I420");
  ASSERT_NE(planar, nullptr);
  EXPECT_TRUE(rtc::videoFrameOf(planar).isNull());
  gst_sample_unref(planar);
}
