/*
 * Lists cameras and microphones, either by probing a GstDeviceMonitor anew on each call or as
 * fixed test entries. For a camera, the device's caps are turned into capture formats, one per
 * size and pixel format, with the highest frame rates collected from them. Each result is a
 * snapshot that holds its own reference to the device, so a source element can be made from it
 * later. The only state kept between calls is an atomic override that decides whether test devices
 * are used.
 */
#include "core/rtc/MediaDevices.h"

#include "core/foundation/Log.h"
#include "core/rtc/GstSupport.h"
#include "platform/Deployment.h"

#include <atomic>
#include <cmath>

namespace rtc {

namespace {

// -1: follow the deployment setting; 0 / 1: what a test set.
std::atomic<int> testSourcesOverride{-1};

// For example 30000/1001 gives about 29.97. A zero denominator gives 0 instead of a division by
// zero.
double fractionValue(const GValue* value) {
  const int d = gst_value_get_fraction_denominator(value);
  return d == 0 ? 0.0 : double(gst_value_get_fraction_numerator(value)) / d;
}

// The maxima of a structure's frame rates: one per range or listed rate.
QList<double> maxFrameRates(const GstStructure* structure) {
  QList<double> rates;
  const GValue* rate = gst_structure_get_value(structure, "framerate");
  // A structure without rates gives an empty list; formatsOf still keeps its size and pixel
  // format.
  if (!rate) return rates;
  auto add = [&](const GValue* v) {
    if (GST_VALUE_HOLDS_FRACTION(v)) {
      rates.append(fractionValue(v));
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
      rates.append(fractionValue(gst_value_get_fraction_range_max(v)));
    }
  };
  // A list of 15/1 and 30/1 gives 15 and 30, while a single range from 1/1 to 60/1 gives just 60.
  // Values of other types are skipped.
  if (GST_VALUE_HOLDS_LIST(rate)) {
    for (guint i = 0; i < gst_value_list_get_size(rate); ++i) add(gst_value_list_get_value(rate, i));
  } else {
    add(rate);
  }
  return rates;
}

// Takes the upper end of a range, so a width from 16 to 1920 counts as 1920. A missing field or
// another type, such as a list, gives 0, which makes formatsOf drop the structure as having an
// empty size.
int intField(const GstStructure* structure, const char* name) {
  const GValue* value = gst_structure_get_value(structure, name);
  if (!value) return 0;
  if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
  if (GST_VALUE_HOLDS_INT_RANGE(value)) return gst_value_get_int_range_max(value);
  return 0;
}

QList<CaptureFormat> formatsOf(GstCaps* caps) {
  QList<CaptureFormat> formats;
  if (!caps) return formats;
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps, i);
    QString pixelFormat;
    if (gst_structure_has_name(s, "image/jpeg")) {
      pixelFormat = QStringLiteral("MJPG");
    } else if (gst_structure_has_name(s, "video/x-raw")) {
      const char* format = gst_structure_get_string(s, "format");
      if (!format) continue;  // a list of formats: the capturer converts, nothing to prefer
      pixelFormat = QString::fromUtf8(format);
    } else {
      continue;
    }
    const QSize size(intField(s, "width"), intField(s, "height"));
    if (size.isEmpty()) continue;
    const QList<double> rates = maxFrameRates(s);
    auto same = std::find_if(formats.begin(), formats.end(), [&](const CaptureFormat& f) {
      return f.dimensions == size && f.pixelFormat == pixelFormat;
    });
    // Devices may list one size several times with different rates. Two YUY2 structures of
    // 640x480, one at 30 and one at 15 fps, become one format with the rates 30 and 15.
    if (same != formats.end()) {
      same->maxFrameRates += rates;
    } else {
      formats.append(CaptureFormat{size, pixelFormat, rates});
    }
  }
  return formats;
}

// The monitor is never started, so asking it for devices probes once for this call. An empty list
// can mean that GStreamer did not initialise or that nothing was found.
QList<CaptureDevice> monitorDevices(const char* deviceClass, bool withFormats) {
  QList<CaptureDevice> devices;
  if (!gst::ensureInitialised()) return devices;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
  GList* list = gst_device_monitor_get_devices(monitor);
  for (GList* item = list; item; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    CaptureDevice entry;
    gchar* name = gst_device_get_display_name(device);
    entry.description = QString::fromUtf8(name);
    g_free(name);
    GstStructure* properties = gst_device_get_properties(device);
    // The identifier is the first of three properties that exists, or else the display name. The
    // string belongs to the properties structure, so it is copied into uniqueId before the
    // structure is freed.
    const char* path = properties ? gst_structure_get_string(properties, "device.path") : nullptr;
    if (!path && properties) path = gst_structure_get_string(properties, "object.path");
    if (!path && properties) path = gst_structure_get_string(properties, "node.name");
    entry.uniqueId = path ? QString::fromUtf8(path) : entry.description;
    if (properties) gst_structure_free(properties);
    if (withFormats) {
      GstCaps* caps = gst_device_get_caps(device);
      entry.formats = formatsOf(caps);
      if (caps) gst_caps_unref(caps);
    }
    // Takes a reference of its own, because the list's references are all released at the end of
    // this function.
    entry.device =
        std::shared_ptr<GstDevice>(GST_DEVICE(gst_object_ref(device)), [](GstDevice* d) { gst_object_unref(d); });
    devices.append(entry);
  }
  g_list_free_full(list, gst_object_unref);
  gst_object_unref(monitor);
  return devices;
}

}  // namespace

// A value set by a test wins over the deployment setting, in both directions.
bool MediaDevices::useTestSources() {
  const int forced = testSourcesOverride.load();
  if (forced >= 0) return forced == 1;
  return platform::Deployment::objectForKey(QStringLiteral("callUseTestMediaSources")).toBool();
}

// Once called, the deployment setting is no longer consulted in this process: only 0 or 1 is
// stored, never the initial -1.
void MediaDevices::setUseTestSourcesForTesting(bool on) {
  testSourcesOverride.store(on ? 1 : 0);
}

QList<CaptureDevice> MediaDevices::captureDevices() {
  if (useTestSources()) {
    CaptureDevice camera;
    camera.uniqueId = QString::fromLatin1(kTestCameraId);
    camera.description = QStringLiteral("Test camera");
    for (const QSize size : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)})
      camera.formats.append(CaptureFormat{size, QStringLiteral("I420"), {30.0, 60.0}});
    return {camera};
  }
  return monitorDevices("Video/Source", true);
}

// Formats are not queried for microphones, so their format lists stay empty. The test entry has no
// device, and makeMicrophone checks for test sources before it looks at one.
QList<CaptureDevice> MediaDevices::microphones() {
  if (useTestSources()) {
    CaptureDevice microphone;
    microphone.uniqueId = QString::fromLatin1(kTestMicrophoneId);
    microphone.description = QStringLiteral("Test microphone");
    return {microphone};
  }
  return monitorDevices("Audio/Source", false);
}

}  // namespace rtc
