#pragma once
// "Capture a region of the screen", the one asynchronous operation the chat views use: through
// the desktop portal where one answers (its own dialog lets the user pick), else with our own
// region picker over a grab of the screen (X11 without a portal). Wayland without a portal
// cannot be grabbed and reports a failure.
//
// The completion runs once, on the GUI thread, with the picture and an empty failure; with no
// picture and an empty failure when the user cancelled (nothing to tell); with no picture and the
// localized failure text when the screenshot could not be taken. Files of unknown size (the
// portal's picture) are read off the GUI thread. GUI thread only.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace platform {
class ScreenshotPortal;
}

class ScreenRegionCapture : public QObject {
  Q_OBJECT

 public:
  using Completion = std::function<void(const std::optional<QImage>& image, const QString& failure)>;
  using Source = std::function<void(Completion completion)>;

  // The interface-text key of the failure.
  static constexpr char kFailedKey[] = "The screenshot could not be taken.";

  // Uses `portal` (not owned; it must outlive this object).
  explicit ScreenRegionCapture(platform::ScreenshotPortal* portal, QObject* parent = nullptr);
  ~ScreenRegionCapture() override;

  // The capture the program uses, with the portal on the session bus; made on first use.
  static ScreenRegionCapture& shared();

  // One capture at a time: a request while one runs is answered at once as cancelled.
  void captureRegion(Completion completion);
  bool isCapturing() const { return capturing_; }

  // Tests only: every capture is answered by `source` instead (unset with an empty source).
  static void setRegionCaptureForTesting(Source source);

  // Whether the picker can grab the screen of this session (false on Wayland).
  static bool canGrabScreen();

 private:
  void withPortal(Completion completion);
  void withPicker(Completion completion);
  Completion finishing(Completion completion);

  platform::ScreenshotPortal* portal_ = nullptr;
  bool capturing_ = false;
};
