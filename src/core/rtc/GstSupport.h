#pragma once
// GStreamer basics of the peer-connection layer: one-time initialisation, element making, and
// the bridge that carries streaming-thread events to a connection's owner thread.
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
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
// what was posted before still runs, unless the owner's context object goes first. Made and
// closed on the context's thread, before the context goes. The work waits in a
// queue under our own lock and a bare event wakes the owner: the owner takes it under that lock,
// so the hand-off is one that checkers of our code (ThreadSanitizer) see, where Qt's own queue
// lock is not.
class OwnerBridge {
 public:
  explicit OwnerBridge(QObject* context);
  void post(std::function<void()> work);
  void close();
  bool isClosed();

  struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
  };

 private:
  std::mutex mutex_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  QObject* receiver_;  // a child of the context; null once closed
  bool closed_ = false;
};
using OwnerBridgePtr = std::shared_ptr<OwnerBridge>;

// Marks data one thread made before GLib hands it to another (signal and promise data): GLib's
// locks are invisible to ThreadSanitizer, which would take the hand-over for a race. Nothing in
// other builds.
void handOver(const void* data);
void takeOver(const void* data);

// Signal handler data that keeps the bridge alive for as long as the handler is connected.
template <typename Target>
struct HandlerData {
  OwnerBridgePtr bridge;
  Target target;
  static HandlerData* make(OwnerBridgePtr bridge, Target target) {
    auto* data = new HandlerData{std::move(bridge), std::move(target)};
    handOver(data);
    return data;
  }
  // The handler's view of its data, on whichever thread GStreamer calls it.
  static HandlerData& of(gpointer data) {
    takeOver(data);
    return *static_cast<HandlerData*>(data);
  }
  static void destroy(gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }
  static void release(gpointer data) { delete static_cast<HandlerData*>(data); }
};

template <typename Target>
gulong connectSignal(gpointer instance, const char* signal, GCallback callback, OwnerBridgePtr bridge, Target target) {
  auto* data = HandlerData<Target>::make(std::move(bridge), std::move(target));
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

// Taking elements out of a stopping pipeline, from the threads that stop it: a camera source
// that goes and the whole pipeline of a closing connection may stop at once, and each removal
// checks, under one lock, that the element is still the bin's child.
void removeFromBin(GstElement* bin, GstElement* element);
void emptyBin(GstElement* bin);

// Adds the elements to the bin and links them in order; when one is missing, every element given
// is dropped and none is added.
bool addAndLink(GstElement* bin, std::initializer_list<GstElement*> chain);

}  // namespace rtc::gst
