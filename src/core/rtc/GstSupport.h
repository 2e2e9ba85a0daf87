#pragma once
// GStreamer basics of the peer-connection layer: one-time initialisation, element making, and
// the bridge that carries streaming-thread events to a connection's owner thread.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

#include <gst/gst.h>

namespace rtc::gst {

// Initialises GStreamer once per process (any thread); false, logged once, when it cannot be.
bool ensureInitialised();
// A new element of the factory; null, with the factory's name logged, when its plugin is missing.
GstElement* makeElement(const char* factoryName, const char* name = nullptr);
bool hasElement(const char* factoryName);

// Posts work from GStreamer's threads to the owner thread. After close() nothing more is posted;
// what was posted before is dropped when the owner's context object goes.
class OwnerBridge {
 public:
  explicit OwnerBridge(QObject* context) : context_(context) {}
  void post(std::function<void()> work);
  void close();
  bool isClosed();

 private:
  std::mutex mutex_;
  QObject* context_;
  bool closed_ = false;
};
using OwnerBridgePtr = std::shared_ptr<OwnerBridge>;

// Signal handler data that keeps the bridge alive for as long as the handler is connected.
template <typename Target>
struct HandlerData {
  OwnerBridgePtr bridge;
  Target target;
  static void destroy(gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }
};

template <typename Target>
gulong connectSignal(gpointer instance, const char* signal, GCallback callback, OwnerBridgePtr bridge, Target target) {
  auto* data = new HandlerData<Target>{std::move(bridge), std::move(target)};
  return g_signal_connect_data(instance, signal, callback, data, &HandlerData<Target>::destroy, GConnectFlags(0));
}

// Owning references to GStreamer objects.
struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object) gst_object_unref(object);
  }
};
using ElementRef = std::unique_ptr<GstElement, ObjectUnref>;
inline ElementRef refElement(GstElement* element) {
  return ElementRef(element ? GST_ELEMENT(gst_object_ref(element)) : nullptr);
}

// Sets a property only when the element has it (plugin versions differ).
bool hasProperty(gpointer object, const char* property);

}  // namespace rtc::gst
