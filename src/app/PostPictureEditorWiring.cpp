// The post editor's picture editing: the file list's photo row hands its picture to the capture
// editor in a window of its own, modal over the application; the editor's OK gives the edited
// picture back and closes the window. Its forward button does nothing here.
#include <QPointer>
#include <QScreen>

#include "app/PostEditWindowWiring.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/postedit/PostEditorHooks.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace app {

namespace {

// Lives as long as its window; hands the OK's picture to the row that asked.
class PictureEditDelegate : public QObject, public ScreenCaptureEditViewControllerDelegate {
 public:
  PictureEditDelegate(QObject* owner, std::function<void(const QImage&)> done)
      : QObject(owner), done_(std::move(done)) {}
  void onScreenCaptureOkButtonWithImage(const QImage& image) override {
    if (!image.isNull() && done_) done_(image);
  }
  void onScreenCaptureForwardButtonWithImage(const QImage&) override {}

 private:
  std::function<void(const QImage&)> done_;
};

}  // namespace

void installPostPictureEditor() {
  posteditor::hooks().editPicture = [](QWidget* parent, const QImage& image,
                                       std::function<void(const QImage& edited)> done) {
    if (image.isNull()) return;
    auto* window = new ResizableCustomTittleWindowController(QString(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setTitleStr(QString());
    auto* editor = new ScreenCaptureEditViewController;
    auto* delegate = new PictureEditDelegate(window, std::move(done));
    editor->setDelegate(delegate);
    window->setContentViewController(editor);
    editor->setupImageWithImage(image);
    const QSize size = editor->sizeHint();
    window->resize(size.width(), size.height() + shell::kTitleBarHeight);
    if (const QScreen* screen = parent ? parent->screen() : nullptr) {
      QRect frame = window->geometry();
      frame.moveCenter(screen->availableGeometry().center());
      window->move(frame.topLeft());
    }
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
  };
}

}  // namespace app
