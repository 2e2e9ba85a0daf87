// The editor's result: rendering the picture with its items, and copy, save, OK, forward, cancel.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>

#include "core/foundation/BundleEx.h"
#include "ui/capture/BorderedTextView.h"
#include "ui/capture/CaptureEditorTexts.h"
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptorImageView.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/foundation/OffGuiThread.h"

namespace {

// Flattens the edited picture and its items into one image and hands it to the clipboard, a file
// or the delegate, after which the editor's window closes. Copy, save, OK and forward all start
// from renderImage and do nothing more when it returns a null image. Saving is the asynchronous
// path: the dialog gives a path to saveToPath, writeImage encodes on another thread, and the
// answer either closes the window or opens a warning over the editor. Cancel closes without
// rendering.
const QString kProposedFileName = QStringLiteral("captor.jpg");

// Formats that keep no alpha: a transparent pixel would turn black.
bool formatHasNoAlpha(const QByteArray& format) {
  // The comparison is exact and the entries are lower case; writeImage lowers the suffix first, so
  // Shot.JPG is found as jpg.
  static const QList<QByteArray> opaque = {"jpg", "jpeg", "bmp", "ppm", "pgm", "pbm", "xbm"};
  return opaque.contains(format);
}

}  // namespace

// Paints the image view and its children into a new image of the picture's pixel size. This can
// change the editor: typed text becomes an item with its own undo step, and placeItem then empties
// the redo list.
QImage ScreenCaptureEditViewController::renderImage() {
  const QImage picture = imageView_->image();
  if (picture.isNull() || imageView_->width() <= 0 || imageView_->height() <= 0) return QImage();

  // What the user typed is part of the picture; an empty box with its red outline is not.
  QPointer<BorderedTextView> hiddenBox;
  if (paintableView_) {
    BorderedTextView* box = paintableView_->textView();
    if (!box->toPlainText().isEmpty()) {
      onTextEditEnd();
      // The text now lives in an item of its own, so the box must go before rendering or the same
      // words would be painted twice.
      paintableView_->discardTextView();
    } else if (!box->isHidden()) {
      box->hide();
      hiddenBox = box;
    }
  }

  QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in the view's logical units: a picture of 800 by 600
  // pixels at ratio 2 is filled by a view of 400 by 300.
  result.setDevicePixelRatio(picture.devicePixelRatio());
  result.fill(Qt::transparent);
  {
    QPainter painter(&result);
    // Without DrawWindowBackground the widget background is left out, so pixels that nothing
    // covers stay transparent.
    imageView_->render(&painter, QPoint(), QRegion(imageView_->rect()), QWidget::DrawChildren);
  }
  if (hiddenBox) hiddenBox->show();
  return result;
}

// Returns the path really written, which can differ from the one given, or a null string on
// failure. It works on its arguments alone, which lets saveToPath run it off the GUI thread.
QString ScreenCaptureEditViewController::writeImage(const QImage& image, const QString& path) {
  if (image.isNull() || path.isEmpty()) return QString();
  QString target = path;
  QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  // The suffix is added, not replaced: shot becomes shot.png, and shot.xyz becomes shot.xyz.png
  // when no writer knows xyz.
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
    target += QStringLiteral(".png");
    format = "png";
  }
  QImage out = image;
  if (formatHasNoAlpha(format)) {
    QImage flat(image.size(), QImage::Format_RGB32);
    // Both images need the same ratio to be drawn pixel for pixel: a 400 by 200 image at ratio 2
    // would fill only 200 by 100 pixels of a canvas at ratio 1.
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(QPoint(0, 0), image);
    painter.end();
    out = flat;
  }
  // Written beside the target and moved over it in one step: a failed write leaves no half file.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  QImageWriter writer(&file, format);
  if (!writer.write(out)) {
    file.cancelWriting();
    return QString();
  }
  return file.commit() ? target : QString();
}

void ScreenCaptureEditViewController::onCopyButton() {
  const QImage image = renderImage();
  if (image.isNull()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setImage(image);
  closeWindow();
}

void ScreenCaptureEditViewController::onDownloadButton() {
  if (saveDialog_ || saving_) return;
  // Rendered before the dialog opens, so the file shows the picture as it was at the click, and no
  // dialog appears when there is nothing to save.
  const QImage image = renderImage();
  if (image.isNull()) return;
  auto* dialog = new QFileDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(kProposedFileName);
  saveDialog_ = dialog;
  QPointer<ScreenCaptureEditViewController> self = this;
  connect(dialog, &QFileDialog::fileSelected, this, [self, image](const QString& path) {
    if (self && !path.isEmpty()) self->saveToPath(path, image);
  });
  dialog->open();
}

void ScreenCaptureEditViewController::saveToPath(const QString& path, const QImage& image) {
  // Stays set until the answer arrives, which keeps onDownloadButton from starting a second save
  // meanwhile.
  saving_ = true;
  QPointer<ScreenCaptureEditViewController> self = this;
  // Encoding and writing a large picture is slow: off the GUI thread, the answer back on it.
  foundation::runOffGuiThread([path, image] { return writeImage(image, path); },
                              [self, path](const QString& written) {
                                // The editor may be gone by now; the write does not depend on it
                                // and has already finished.
                                if (!self) return;
                                self->saving_ = false;
                                if (!written.isNull()) {
                                  self->closeWindow();
                                  return;
                                }
                                // The editor stays open, picture and all, so the user can choose another place.
                                auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                                            foundation::localized(capture_editor::kSaveFailedKey),
                                                            QMessageBox::Ok, self);
                                box->setInformativeText(QDir::toNativeSeparators(path));
                                box->setAttribute(Qt::WA_DeleteOnClose);
                                self->saveFailure_ = box;
                                box->open();
                              });
}

QFileDialog* ScreenCaptureEditViewController::saveDialogForTesting() const {
  return saveDialog_;
}

QMessageBox* ScreenCaptureEditViewController::saveFailureForTesting() const {
  return saveFailure_;
}

void ScreenCaptureEditViewController::onOkButton() {
  sendImageToDelegate(false);
}

void ScreenCaptureEditViewController::onForwardButton() {
  sendImageToDelegate(true);
}

// The delegate gets the image before the window closes. Without a delegate the window still
// closes, but with a null image it stays open.
void ScreenCaptureEditViewController::sendImageToDelegate(bool forward) {
  const QImage image = renderImage();
  if (image.isNull()) return;
  if (delegate_) {
    if (forward)
      delegate_->onScreenCaptureForwardButtonWithImage(image);
    else
      delegate_->onScreenCaptureOkButtonWithImage(image);
  }
  closeWindow();
}

void ScreenCaptureEditViewController::onCancelButton() {
  closeWindow();
}

void ScreenCaptureEditViewController::closeWindow() {
  if (QWidget* holder = window()) holder->close();
}
