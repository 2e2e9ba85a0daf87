/*
 * Starts GStreamer, makes and links elements, takes them out of bins again, and carries work from
 * streaming threads to the thread of a connection's context object. OwnerBridge::post queues the
 * work and sends a bare wake-up event, and BridgeReceiver runs one queued item per event on the
 * context's thread. The bridge and its receiver share the queue by shared_ptr, so it lives as long
 * as either of them. Removals from bins go through one process-wide lock, which addAndLink does
 * not take.
 */
#include "core/rtc/GstSupport.h"

#include "core/foundation/Log.h"

#include <QCoreApplication>
#include <QEvent>

namespace rtc::gst {

bool ensureInitialised() {
  // The static's initialiser runs once, with concurrent first callers waiting for it; a failure is
  // kept too, so later calls return false without another attempt.
  static const bool ok = [] {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      DLogError("RTC GStreamer cannot be initialised: %@", QString::fromUtf8(error ? error->message : "unknown"));
      if (error) g_error_free(error);
      return false;
    }
    return true;
  }();
  return ok;
}

GstElement* makeElement(const char* factoryName, const char* name) {
  GstElement* element = gst_element_factory_make(factoryName, name);
  if (!element) DLogError("RTC GStreamer element %@ is not available", QString::fromUtf8(factoryName));
  return element;
}

bool hasElement(const char* factoryName) {
  GstElementFactory* factory = gst_element_factory_find(factoryName);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

bool hasProperty(gpointer object, const char* property) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(object), property) != nullptr;
}

namespace {

std::mutex& binEditMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool addAndLink(GstElement* bin, std::initializer_list<GstElement*> chain) {
  for (GstElement* element : chain)
    if (!element) {
      // Nothing is in the bin yet, so the references are dropped here: with {a, null, c}, a and c
      // are released.
      for (GstElement* e : chain)
        if (e) gst_object_unref(e);
      return false;
    }
  for (GstElement* element : chain) gst_bin_add(GST_BIN(bin), element);
  GstElement* previous = nullptr;
  for (GstElement* element : chain) {
    if (previous && !gst_element_link(previous, element)) {
      DLogError("RTC cannot link %@ to %@", QString::fromUtf8(GST_OBJECT_NAME(previous)),
                QString::fromUtf8(GST_OBJECT_NAME(element)));
      // By now the bin holds the whole chain, so a failed link leaves the elements there, to go
      // with the bin.
      return false;
    }
    previous = element;
  }
  return true;
}

void removeFromBin(GstElement* bin, GstElement* element) {
  std::lock_guard lock(binEditMutex());
  if (GST_OBJECT_PARENT(element) == GST_OBJECT(bin)) gst_bin_remove(GST_BIN(bin), element);
}

void emptyBin(GstElement* bin) {
  std::lock_guard lock(binEditMutex());
  while (GST_BIN_CHILDREN(bin)) gst_bin_remove(GST_BIN(bin), GST_ELEMENT(GST_BIN_CHILDREN(bin)->data));
}

namespace {

// Runs one queued piece of work per wake-up event; it never reads the event, which Qt made.
class BridgeReceiver : public QObject {
 public:
  BridgeReceiver(QObject* context, std::shared_ptr<OwnerBridge::Queue> queue)
      : QObject(context), queue_(std::move(queue)) {}

 protected:
  void customEvent(QEvent*) override {
    std::function<void()> work;
    {
      // The lock ends before the work runs, so the work may itself post to the bridge.
      std::lock_guard lock(queue_->mutex);
      if (queue_->work.empty()) return;
      work = std::move(queue_->work.front());
      queue_->work.pop_front();
    }
    if (work) work();
  }

 private:
  std::shared_ptr<OwnerBridge::Queue> queue_;
};

}  // namespace

// queue_ is declared before receiver_, so it already exists when the receiver copies it. With a
// null context there is no receiver, and post drops its work.
OwnerBridge::OwnerBridge(QObject* context) : receiver_(context ? new BridgeReceiver(context, queue_) : nullptr) {}

void OwnerBridge::post(std::function<void()> work) {
  // Held until the event is posted, so close() cannot retire the receiver between the check and
  // postEvent.
  std::lock_guard lock(mutex_);
  if (closed_ || !receiver_) return;
  {
    std::lock_guard queued(queue_->mutex);
    // Queued before the event goes out, or the receiver could wake to an empty queue and leave
    // this item behind.
    queue_->work.push_back(std::move(work));
  }
  QCoreApplication::postEvent(receiver_, new QEvent(QEvent::User));
}

void OwnerBridge::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // After what was posted before: that still runs.
  if (receiver_) receiver_->deleteLater();
  // A second close() finds null here and does nothing more.
  receiver_ = nullptr;
}

bool OwnerBridge::isClosed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
void handOver(const void* data) {
  __tsan_release(const_cast<void*>(data));
}
void takeOver(const void* data) {
  __tsan_acquire(const_cast<void*>(data));
}
#else
void handOver(const void*) {}
void takeOver(const void*) {}
#endif

}  // namespace rtc::gst
