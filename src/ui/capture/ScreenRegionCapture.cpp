/*
 * Runs one screen capture at a time and answers through a completion with a picture, a
 * cancellation or a failure text. captureRegion wraps the caller's completion so that the busy
 * flag is cleared with the answer, then passes it to the test source, the portal or the region
 * picker. The portal is asked first whether it is available, and the picker is used when it is not
 * or when there is no portal.
 */
#include "ui/capture/ScreenRegionCapture.h"

#include <QGuiApplication>
#include <QtDebug>
#include <utility>

#include "core/foundation/BundleEx.h"
#include "platform/ScreenshotPortal.h"
#include "ui/capture/ScreenRegionPicker.h"
#include "ui/foundation/OffGuiThread.h"

namespace {
// One shared slot, empty at first; an empty function tests false in captureRegion, which then
// takes the real route.
ScreenRegionCapture::Source& testSource() {
  static ScreenRegionCapture::Source source;
  return source;
}

QString failureText() {
  return foundation::localized(QLatin1String(ScreenRegionCapture::kFailedKey));
}
}  // namespace

ScreenRegionCapture::ScreenRegionCapture(platform::ScreenshotPortal* portal, QObject* parent)
    : QObject(parent), portal_(portal) {}

ScreenRegionCapture::~ScreenRegionCapture() = default;

ScreenRegionCapture& ScreenRegionCapture::shared() {
  // Neither object is deleted, so the portal outlives the capture that holds its bare pointer.
  static auto* portal = new platform::ScreenshotPortal(QDBusConnection::sessionBus());
  static auto* capture = new ScreenRegionCapture(portal);
  return *capture;
}

void ScreenRegionCapture::setRegionCaptureForTesting(Source source) {
  testSource() = std::move(source);
}

bool ScreenRegionCapture::canGrabScreen() {
  // A prefix test, so platform names such as wayland-egl count as well.
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

ScreenRegionCapture::Completion ScreenRegionCapture::finishing(Completion completion) {
  QPointer<ScreenRegionCapture> self(this);
  return [self, completion = std::move(completion)](const std::optional<QImage>& image, const QString& failure) {
    // Cleared before the completion runs, so the completion may itself start the next capture. If
    // this object is gone, the caller is still answered.
    if (self) self->capturing_ = false;
    if (completion) completion(image, failure);
  };
}

void ScreenRegionCapture::captureRegion(Completion completion) {
  if (capturing_) {
    qInfo("screen region: a capture is already running");
    if (completion) completion(std::nullopt, QString());
    return;
  }
  // Set before the test source is consulted, so the one at a time rule holds for it too. From here
  // on, each route has to call done, or later requests would be turned away as cancelled.
  capturing_ = true;
  Completion done = finishing(std::move(completion));
  if (testSource()) {
    testSource()(std::move(done));
    return;
  }
  if (!portal_) {
    withPicker(std::move(done));
    return;
  }
  QPointer<ScreenRegionCapture> self(this);
  // The lambda is mutable because it moves done out of its own capture; in a const call operator
  // the move would be a copy.
  portal_->available([self, done = std::move(done)](bool available) mutable {
    if (!self) return;
    if (available)
      self->withPortal(std::move(done));
    else
      self->withPicker(std::move(done));
  });
}

void ScreenRegionCapture::withPortal(Completion completion) {
  portal_->screenshot([completion = std::move(completion)](const platform::ScreenshotPortal::Result& result) {
    if (result.outcome == platform::ScreenshotPortal::Outcome::Cancelled) {
      completion(std::nullopt, QString());
      return;
    }
    if (result.outcome == platform::ScreenshotPortal::Outcome::Failed) {
      completion(std::nullopt, failureText());
      return;
    }
    // The path is copied because result is only a reference, while the file is read later on
    // another thread.
    const QString path = result.path;
    foundation::runOffGuiThread([path] { return QImage(path); },
                                [path, completion](const QImage& image) {
                                  if (image.isNull()) {
                                    qWarning().noquote() << "screen region: the portal's picture could not be read";
                                    completion(std::nullopt, failureText());
                                    return;
                                  }
                                  completion(image, QString());
                                });
  });
}

void ScreenRegionCapture::withPicker(Completion completion) {
  if (!canGrabScreen()) {
    qWarning("screen region: no screenshot portal, and this session's screen cannot be grabbed");
    completion(std::nullopt, failureText());
    return;
  }
  // The lambda holds a copy of completion, so the original can still be called below. A picker
  // that was cancelled passes no image, which with the empty text reads as a cancellation.
  const QPointer<ScreenRegionPicker> picker =
      ScreenRegionPicker::pick([completion](const std::optional<QImage>& image) { completion(image, QString()); });
  // A null picker means the grab failed and pick dropped its completion without calling it, so the
  // failure is reported here. Otherwise the picker gives the answer.
  if (!picker) completion(std::nullopt, failureText());
}
