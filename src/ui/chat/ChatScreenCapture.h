#pragma once
// A chat view's screen capture: the input bar's capture buttons, the hide-window preference, the
// capture run (asynchronous: the GUI thread never waits for the user's selection or for the
// capture file), the editor window and its keys, and the editor's two results. One per chat view,
// made on first use and kept for the view's life. GUI thread only.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class BaseMessageViewController;
class ResizableCustomTittleWindowController;
class ScreenCaptureEditViewController;
class ScreenCaptureEditViewControllerDelegate;

class ChatScreenCapture : public QObject {
 public:
  explicit ChatScreenCapture(BaseMessageViewController& view);
  ~ChatScreenCapture() override;

  QPointer<ScreenCaptureEditViewController> screenEditVC;
  QPointer<ResizableCustomTittleWindowController> screenEditWindowController;
  std::function<void(const QImage&)> captionScreenBlock;
  // Always true here: this platform has no screen-recording permission to ask about.
  bool haveScreenRecordingPermission() const;
  // The confirm that asks for the permission; nothing to open here (the portal asks by itself).
  void showPermissionWarningMessage();
  // Minimises the window (when screenShotHideWindow), deletes the capture file, keeps the
  // callback, captures a region, writes it to the capture file, restores the window, reads the
  // file back and opens the editor with it. Asynchronous: returns at once. A cancel restores the
  // window and opens nothing; a failure also says so.
  void captureRegionWithCallBack(std::function<void(const QImage&)> callback);
  // The editor window, made once and reused, with the new picture; shown on the next turn.
  void showCpatureEditVC(const QImage& image);
  // The user default (application-wide); true when absent.
  bool screenShotHideWindow() const;
  // Stores the opposite of screenShotHideWindow() as 1 or 0.
  void onScreenShotHideWindowItem();
  // The editor's two results (the editor reports them to screenCaptureDelegate(), which passes
  // them on here).
  void onScreenCaptureOkButtonWithImage(const QImage& image);
  void onScreenCaptureForwardButtonWithImage(const QImage& image);
  ScreenCaptureEditViewControllerDelegate* screenCaptureDelegate();
  // The editor window's keys (each only while it exists): Space (when the editor allows) cancels
  // and asks for a new capture; Ctrl+Z, Ctrl+Shift+Z, Ctrl+C, Ctrl+S undo, redo, copy, save;
  // Shift (when the editor allows) the rectangle tool.
  void didPressedSpace();
  void didPressedCmdZ();
  void didPressedCmdShiftZ();
  void didPressedCmdC();
  void didPressedCmdS();
  void didPressedShift();
  bool isCapturingScreen() const { return capturingScreen_; }
  // The capture button (once the kind lets the user send; the kind sends the kept picture).
  void onCaptureButton();
  void startCaptureScreen();
  void onCaptureMoreButton();  // the hide-window choice
  // The editor window closes (the view's windows close together).
  void closeEditor();
  // Forgets the editor window when it is `closed`; false for any other window.
  bool forgetClosedEditor(const QWidget* closed);

 private:
  void finishCapture(bool minimised, const std::optional<QImage>& image, const QString& failure);

  BaseMessageViewController& view_;
  bool capturingScreen_ = false;
  std::shared_ptr<ScreenCaptureEditViewControllerDelegate> screenCaptureDelegate_;
};
