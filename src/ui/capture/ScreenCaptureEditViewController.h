#pragma once
// The capture editor: the content of the window in which the user annotates a picture (lines,
// rectangles, text boxes, erasing, undo and redo) and then sends, forwards, copies or saves the
// result. It is given an image and hands back the rendered image; it knows nothing of capturing,
// chats or sending. GUI thread only.
#include <QImage>
#include <QWidget>

// Receives the rendered picture of the OK (send) and forward buttons.
class ScreenCaptureEditViewControllerDelegate {
 public:
  virtual ~ScreenCaptureEditViewControllerDelegate() = default;
  virtual void onScreenCaptureForwardButtonWithImage(const QImage& image) = 0;
  virtual void onScreenCaptureOkButtonWithImage(const QImage& image) = 0;
};

class ScreenCaptureEditViewController : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenCaptureEditViewController(QWidget* parent = nullptr);
  ~ScreenCaptureEditViewController() override;

  // Not owned; the owner outlives its uses of the editor or clears it.
  void setDelegate(ScreenCaptureEditViewControllerDelegate* delegate);
  ScreenCaptureEditViewControllerDelegate* delegate() const;

  // A new picture: no items, empty history, the line tool, a fresh canvas. Colour and width stay.
  void setupImageWithImage(const QImage& image);

  // False while the text tool is active (keys then go to the text box), true otherwise.
  bool canSpace() const;

  // Toolbar commands (also reached by the owner's keys).
  void onUndoButton();
  void onRedoButton();
  void onRectangleButton();
  void onCopyButton();
  void onDownloadButton();
  void onOkButton();
  void onForwardButton();
  void onCancelButton();
};
