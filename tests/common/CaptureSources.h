#pragma once
// What of a call's connection captures: the source elements of its pipeline (microphone, camera,
// or their test stand-ins) that run, webrtcbin's own network sources left out. Tests of the
// call layers read it to see which devices a call holds open.
#include "core/rtc/GstPeerConnection.h"

#include <QStringList>

namespace testsupport {

inline QStringList runningCaptureSources(const rtc::PeerConnectionPtr& connection) {
  QStringList running;
  auto* native = dynamic_cast<rtc::GstPeerConnection*>(connection.get());
  GstElement* pipeline = native ? native->pipelineForTesting() : nullptr;
  if (!pipeline) return running;
  GstIterator* it = gst_bin_iterate_sources(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  bool done = false;
  while (!done) {
    switch (gst_iterator_next(it, &item)) {
      case GST_ITERATOR_OK: {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        const QString kind = factory ? QString::fromUtf8(gst_plugin_feature_get_name(factory)) : QStringLiteral("bin");
        GstState state = GST_STATE_NULL;
        gst_element_get_state(element, &state, nullptr, 0);
        if (kind != QLatin1String("webrtcbin") && state >= GST_STATE_PAUSED) running << kind;
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        running.clear();
        gst_iterator_resync(it);
        break;
      default:
        done = true;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return running;
}

}  // namespace testsupport
