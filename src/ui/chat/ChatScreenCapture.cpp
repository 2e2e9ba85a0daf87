/*
 * Runs a screenshot from the capture button through to the editor and then to its recipients.
 * onCaptureButton leads to captureRegionWithCallBack, which keeps the callback for the edited
 * picture, takes the region, passes the picture through a file on background queues and ends in
 * finishCapture, which opens the editor on success. The editor's OK result comes back through the
 * delegate to the kept callback, while its forward result goes to chosen groups and contacts
 * instead. capturingScreen_ spans the run up to finishCapture, so a second request in that time is
 * ignored. The asynchronous steps hold QPointers and check them, since the chat view may go while
 * one is waiting.
 */
#include "ui/chat/ChatScreenCapture.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
// The editor's header reads its canvas pointer inline: the canvas type must be complete.
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatInput.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

const QString kPermissionMessageKey =
    QStringLiteral("Please grant permission to use the screen recording function first.");

// Delivers the editor window's keys to the chat view, whichever of the window's widgets has the
// focus. Lives as a child of that window.
class CaptureEditKeys : public QObject {
 public:
  // The filter sits on the application because one on the window alone would miss keys that a
  // focused child widget accepts. As a child of the window, the object is destroyed with it.
  CaptureEditKeys(QWidget* window, ChatScreenCapture* capture) : QObject(window), window_(window), capture_(capture) {
    qApp->installEventFilter(this);
  }
  ~CaptureEditKeys() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // This runs for every event the application delivers on its thread, so the cheap type test
    // comes first. Returning false lets the event continue to its receiver.
    if (event->type() != QEvent::KeyPress || !capture_ || !window_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The same key press is also delivered to the native QWindow, which is not a QWidget; the cast
    // drops that delivery. Keys of other top-level windows fail the window() comparison.
    if (!widget || widget->window() != window_) return false;
    // A key climbs the parents until taken: every key acted on is taken here, so it is seen
    // once; the others go on to the window's widgets.
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad and similar flags are masked out so that the exact comparisons below work: Ctrl plus
    // the keypad flag still equals ControlModifier.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool editorKeys = capture_->screenEditVC && capture_->screenEditVC->canSpace();
    // Tested by key code alone, because a press of Shift may itself carry the Shift modifier.
    if (key->key() == Qt::Key_Shift) {
      if (!editorKeys) return false;  // typing into a text box
      capture_->didPressedShift();
      return true;
    }
    if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
      if (!editorKeys) return false;
      capture_->didPressedSpace();
      return true;
    }
    if (modifiers == Qt::ControlModifier) {
      switch (key->key()) {
        case Qt::Key_Z:
          capture_->didPressedCmdZ();
          return true;
        case Qt::Key_C:
          capture_->didPressedCmdC();
          return true;
        case Qt::Key_S:
          capture_->didPressedCmdS();
          return true;
        default:
          return false;
      }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Z) {
      capture_->didPressedCmdShiftZ();
      return true;
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPointer<ChatScreenCapture> capture_;
};

// Passes the editor's results to the chat view's capture while it lives.
class ScreenCaptureResults : public ScreenCaptureEditViewControllerDelegate {
 public:
  // The capture is held weakly, so a result reported after it is gone is dropped.
  explicit ScreenCaptureResults(ChatScreenCapture* capture) : capture_(capture) {}
  void onScreenCaptureForwardButtonWithImage(const QImage& image) override {
    if (capture_) capture_->onScreenCaptureForwardButtonWithImage(image);
  }
  void onScreenCaptureOkButtonWithImage(const QImage& image) override {
    if (capture_) capture_->onScreenCaptureOkButtonWithImage(image);
  }

 private:
  QPointer<ChatScreenCapture> capture_;
};

// The window the chat view lives in: the one minimised during a capture.
QWidget* hostWindow(BaseMessageViewController& view) {
  return view.window();
}

void restoreWindow(QWidget* window) {
  if (!window) return;
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

ChatScreenCapture::ChatScreenCapture(BaseMessageViewController& view) : view_(view) {}

ChatScreenCapture::~ChatScreenCapture() = default;

// Made on first use and owned here; the returned raw pointer is valid only while this object
// lives.
ScreenCaptureEditViewControllerDelegate* ChatScreenCapture::screenCaptureDelegate() {
  if (!screenCaptureDelegate_) screenCaptureDelegate_ = std::make_shared<ScreenCaptureResults>(this);
  return screenCaptureDelegate_.get();
}

void ChatScreenCapture::onCaptureButton() {
  ConversationSource* conversation = view_.source();
  if (!conversation || !conversation->composeMaySend()) return;
  if (haveScreenRecordingPermission())
    startCaptureScreen();
  else
    showPermissionWarningMessage();
}

void ChatScreenCapture::startCaptureScreen() {
  // The callback is kept until the user presses OK in the editor, long after this call returns, so
  // the view is held weakly and its conversation is looked up only then.
  QPointer<BaseMessageViewController> view(&view_);
  captureRegionWithCallBack([view](const QImage& image) {
    if (!view || image.isNull()) return;
    if (ConversationSource* conversation = view->source()) conversation->composeSendPicture(image);
  });
}

void ChatScreenCapture::onCaptureMoreButton() {
  chatinput::showCaptureMoreMenu(view_);
}

bool ChatScreenCapture::haveScreenRecordingPermission() const {
  // Linux has no per-application screen-recording permission to test: the desktop portal asks
  // the user itself when it is used, and X11 needs none.
  return true;
}

void ChatScreenCapture::showPermissionWarningMessage() {
  view_.showConfirm(foundation::localized(kPermissionMessageKey), foundation::localized(foundation::textkey::kOk),
                    foundation::localized(foundation::textkey::kCancel), [](PopupAlertViewController*, qint32 index) {
                      // There are no privacy settings to open here; the portal asks on its own.
                      if (index == 0) qInfo("screen capture: no system privacy settings to open on this platform");
                    });
}

bool ChatScreenCapture::screenShotHideWindow() const {
  const QString key = QLatin1String(ChatViewStatics::kScreenShotHideWindowKey);
  const QVariant value = platform::UserDefaults::standard().objectForKey(key);
  // A missing value has to be told apart from a stored 0: the first counts as true, the second as
  // false.
  if (!value.isValid()) return true;
  return platform::UserDefaults::standard().boolForKey(key);
}

void ChatScreenCapture::onScreenShotHideWindowItem() {
  // With nothing stored the preference reads as true, so the first toggle stores 0 and the next
  // one 1.
  platform::UserDefaults::standard().setInteger(screenShotHideWindow() ? 0 : 1,
                                                QLatin1String(ChatViewStatics::kScreenShotHideWindowKey));
}

void ChatScreenCapture::captureRegionWithCallBack(std::function<void(const QImage&)> callback) {
  // A refused request leaves the running capture's callback in place; its own callback is dropped
  // and never called.
  if (capturingScreen_) {
    qInfo("screen capture: already capturing");
    return;
  }
  capturingScreen_ = true;
  QWidget* window = hostWindow(view_);
  // Only a window on screen is minimised (and later restored).
  const bool hide = screenShotHideWindow() && window && window->isVisible() && !window->isMinimized();
  if (hide) window->showMinimized();
  // A file from an earlier capture must never reach the editor.
  const QString path =
      DNMRMediaFileManager::getFilePathByFileName(QLatin1String(ChatViewStatics::kCaptureRegionFileName));
  if (!path.isNull()) QFile::remove(path);
  // Replaced only after the guard above, and not cleared when the run ends: the editor's OK uses
  // it later.
  captionScreenBlock = std::move(callback);

  QPointer<ChatScreenCapture> self(this);
  // Restores what was minimised, whatever the preference says by then.
  const auto capture = [self, hide, path] {
    if (!self) return;
    ScreenRegionCapture::shared().captureRegion([self, hide, path](const std::optional<QImage>& image,
                                                                   const QString& failure) {
      if (!self) return;
      // Ends the run before any file work. A missing picture with an empty failure text restores
      // the window silently; a picture without a path to store it gets the general failure text.
      if (!image || path.isNull()) {
        if (image) qWarning("screen capture: no media folder for the capture file");
        self->finishCapture(hide, std::nullopt,
                            image ? foundation::localized(QLatin1String(ScreenRegionCapture::kFailedKey)) : failure);
        return;
      }
      // The reference is good only during this callback, while the background task runs later;
      // copying a QImage shares its pixels, so it is cheap.
      const QImage picture = *image;
      platform::DispatchQueue::global()->async([self, hide, path, picture] {
        // Lossless: the text of a screenshot stays sharp; readers go by the content.
        const bool written = picture.save(path, "PNG");
        // A failed write does not end the run here: the old file was removed earlier, so the read
        // below normally yields a null image and the failure is reported there.
        if (!written) qWarning("screen capture: the capture file could not be written");
        platform::DispatchQueue::main()->async([self, hide, path] {
          if (!self) return;
          // Window calls belong on the GUI thread, hence the hop back. The window returns before
          // the file is read, which is why both finishCapture calls below pass false.
          restoreWindow(hide ? hostWindow(self->view_) : nullptr);
          platform::DispatchQueue::global()->async([self, path] {
            const QImage read(path);
            platform::DispatchQueue::main()->async([self, read] {
              if (!self) return;
              if (read.isNull()) {
                self->finishCapture(false, std::nullopt,
                                    foundation::localized(QLatin1String(ScreenRegionCapture::kFailedKey)));
                return;
              }
              self->finishCapture(false, read, QString());
            });
          });
        });
      });
    });
  };
  // The delay gives the minimised window time to leave the screen before the region is taken. With
  // this object as the timer's context, the pending call is dropped if the object is destroyed.
  if (hide)
    QTimer::singleShot(ChatViewStatics::kCaptureHideDelayMs, this, capture);
  else
    capture();
}

void ChatScreenCapture::finishCapture(bool minimised, const std::optional<QImage>& image, const QString& failure) {
  // Cleared before the alert and the editor, so that either may lead to a new capture.
  capturingScreen_ = false;
  if (minimised) restoreWindow(hostWindow(view_));
  if (!failure.isEmpty()) view_.showAlert(failure);
  if (image) showCpatureEditVC(*image);
}

void ChatScreenCapture::showCpatureEditVC(const QImage& image) {
  // The window pointer is null before the first capture, after forgetClosedEditor and once the
  // window is deleted; a new pair is then built.
  if (!screenEditWindowController) {
    auto* window = new ResizableCustomTittleWindowController(QString(), &view_);
    window->setTitleStr(QString());
    auto* editor = new ScreenCaptureEditViewController;
    window->setContentViewController(editor);
    connect(window, &CustomTittleWindowController::didCloseWindow, &view_, &BaseMessageViewController::didCloseWindow);
    // Deferred deletion lets the view's handler, connected just before, still work with the window
    // while it closes.
    connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    // Installed only when a window is made; another one for each picture would handle every key
    // twice on a reused window.
    new CaptureEditKeys(window, this);
    screenEditWindowController = window;
    screenEditVC = editor;
  }
  if (screenEditVC) {
    screenEditVC->setDelegate(screenCaptureDelegate());
    screenEditVC->setupImageWithImage(image);
    // Each picture gets a window of its size (within the screen), centred where the chat is.
    const QSize editorSize = screenEditVC->sizeHint();
    // The editor's hint leaves out the title bar: a hint of 800 by 600 gives a window 800 wide and
    // 600 plus kTitleBarHeight high.
    screenEditWindowController->resize(editorSize.width(), editorSize.height() + shell::kTitleBarHeight);
    if (const QScreen* screen = view_.screen()) {
      QRect frame = screenEditWindowController->geometry();
      frame.moveCenter(screen->availableGeometry().center());
      screenEditWindowController->move(frame.topLeft());
    }
  }
  QPointer<ChatScreenCapture> self(this);
  platform::DispatchQueue::main()->async([self] {
    // Checked again because the window may have been closed and forgotten before this turn runs.
    if (!self || !self->screenEditWindowController) return;
    self->screenEditWindowController->show();
    self->screenEditWindowController->raise();
    self->screenEditWindowController->activateWindow();
  });
}

void ChatScreenCapture::onScreenCaptureOkButtonWithImage(const QImage& image) {
  // Calling an empty std::function would throw, hence the test.
  if (captionScreenBlock) captionScreenBlock(image);
}

void ChatScreenCapture::onScreenCaptureForwardButtonWithImage(const QImage& image) {
  if (image.isNull()) return;
  // The picture is captured by value because the choice is made after this call returns. Each
  // target is sent to as a group if it is one, otherwise as a contact; an entry that is neither is
  // skipped.
  view_.showForwardChooseViewControllerWithSBContact(true, false, [image](const QList<choose::Entry>& targets, bool) {
    for (const choose::Entry& target : targets) {
      if (const choose::GroupEntry group = choose::groupOf(target)) {
        GroupIMManager::instance().sendPhoto(image, group->groupId, QString());
      } else if (const choose::ContactEntry contact = choose::contactOf(target)) {
        PersistentIMManager::instance().sendPhoto(image, contact->accountName, QString());
      }
    }
  });
}

void ChatScreenCapture::closeEditor() {
  if (screenEditWindowController) screenEditWindowController->closeWindow();
}

bool ChatScreenCapture::forgetClosedEditor(const QWidget* closed) {
  // The null test comes first, so a null `closed` cannot match when there is no editor window.
  if (!screenEditWindowController || closed != static_cast<QWidget*>(screenEditWindowController.data())) return false;
  // Cleared at once rather than when the deferred deletion runs, so a capture in between builds a
  // new window instead of reusing one about to be deleted.
  screenEditWindowController = nullptr;
  return true;
}

void ChatScreenCapture::didPressedSpace() {
  if (!screenEditWindowController || !screenEditVC || !screenEditVC->canSpace()) return;
  // The notification follows the cancel, so whatever it starts finds the old picture already
  // cancelled.
  screenEditVC->onCancelButton();
  platform::NotificationCenter::defaultCenter().post(foundation::kOpenScreenshotBySpaceNotification);
}

void ChatScreenCapture::didPressedCmdZ() {
  if (screenEditWindowController && screenEditVC) screenEditVC->onUndoButton();
}

void ChatScreenCapture::didPressedCmdShiftZ() {
  if (screenEditWindowController && screenEditVC) screenEditVC->onRedoButton();
}

void ChatScreenCapture::didPressedCmdC() {
  if (screenEditWindowController && screenEditVC) screenEditVC->onCopyButton();
}

void ChatScreenCapture::didPressedCmdS() {
  if (screenEditWindowController && screenEditVC) screenEditVC->onDownloadButton();
}

void ChatScreenCapture::didPressedShift() {
  // canSpace is checked here as well as in the key filter, so a direct call obeys the same rule.
  if (screenEditWindowController && screenEditVC && screenEditVC->canSpace()) screenEditVC->onRectangleButton();
}

ChatScreenCapture& BaseMessageViewController::screenCapture() {
  // No QObject parent is given, which leaves the unique_ptr as sole owner; the reference stays
  // valid as long as the view keeps it.
  if (!screenCapture_) screenCapture_ = std::make_unique<ChatScreenCapture>(*this);
  return *screenCapture_;
}
