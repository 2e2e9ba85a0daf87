#include "core/rtc/GstSupport.h"

#include "core/foundation/Log.h"

namespace rtc::gst {

bool ensureInitialised() {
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

void OwnerBridge::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (closed_ || !context_) return;
  QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void OwnerBridge::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  context_ = nullptr;
}

bool OwnerBridge::isClosed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace rtc::gst
