/*
 * Drives the capture editor's OK, forward, copy, save and cancel handlers and checks what leaves
 * the editor: images given to a delegate, the clipboard, or a file read back from disk. Most tests
 * draw a red line through the canvas first and then look for its colour in the delivered pixels.
 * They also check whether the window closes, which it does after a delivery or a cancel but not
 * after a failed write or a dismissed save dialog. Saving runs through the event loop, so those
 * tests wait with spinUntil before they look at the result.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>

#include "CaptureTestSupport.h"
#include "ui/capture/BorderedTextView.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using capturetest::drag;
using capturetest::hasColorNear;
using capturetest::Host;

namespace {

// The colour a new editor draws with. The tests search the output for it, so it has to change
// together with the editor's default.
const QColor kRed(0xd6, 0x28, 0x28);

// Keeps the images of the two callbacks in separate lists, so a test can tell which one ran, how
// often, and that the other stayed silent.
class RecordingDelegate : public ScreenCaptureEditViewControllerDelegate {
 public:
  void onScreenCaptureForwardButtonWithImage(const QImage& image) override { forwarded.append(image); }
  void onScreenCaptureOkButtonWithImage(const QImage& image) override { sent.append(image); }
  QList<QImage> forwarded;
  QList<QImage> sent;
};

// A red line across the band of the picture, from (60, 160) to (300, 160).
void drawRedLine(Host& host) {
  drag(host.canvas(), {{60, 160}, {180, 160}, {300, 160}});
}

TEST(ScreenCaptureEditDeliveryTest, OkAndForwardHandTheDelegateThePictureWithTheDrawnLineAndClose) {
  for (bool forward : {false, true}) {
    Host host;
    RecordingDelegate delegate;
    host.editor->setDelegate(&delegate);
    drawRedLine(host);
    host.editor->onEraceButton();  // the line stays in the picture under any tool
    if (forward)
      host.editor->onForwardButton();
    else
      host.editor->onOkButton();
    const QList<QImage>& got = forward ? delegate.forwarded : delegate.sent;
    // An assert and not an expect, because first() below must not be called on an empty list.
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE((forward ? delegate.sent : delegate.forwarded).isEmpty());
    const QImage& image = got.first();
    EXPECT_EQ(image.size(), QSize(480, 320));
    // The line is 4 wide and centred on y 160, so it covers about 158 to 162, the five rows
    // searched here. The columns 170 to 189 lie well inside its run from 60 to 300. The next check
    // looks at y 100, away from the line, to show that the red comes from the stroke.
    EXPECT_TRUE(hasColorNear(image, QRect(170, 158, 20, 5), kRed, 30));
    EXPECT_FALSE(hasColorNear(image, QRect(170, 100, 20, 5), kRed, 60));
    EXPECT_FALSE(host.window->isVisible());
  }
}

TEST(ScreenCaptureEditDeliveryTest, NoPictureMeansNothingIsDeliveredAndTheWindowStaysOpen) {
  QWidget window;
  // Built by hand because Host always sets a picture, and this test needs an editor that has none.
  auto* editor = new ScreenCaptureEditViewController(&window);
  RecordingDelegate delegate;
  editor->setDelegate(&delegate);
  window.show();
  editor->onOkButton();
  editor->onForwardButton();
  editor->onCopyButton();
  editor->onDownloadButton();
  EXPECT_TRUE(delegate.sent.isEmpty());
  EXPECT_TRUE(delegate.forwarded.isEmpty());
  EXPECT_EQ(editor->saveDialogForTesting(), nullptr);
  EXPECT_TRUE(window.isVisible());
  // Without a delegate OK only closes.
  Host host;
  host.editor->onOkButton();
  EXPECT_FALSE(host.window->isVisible());
}

TEST(ScreenCaptureEditDeliveryTest, AnOpenBoxWithTextIsCommittedAndAnEmptyOneLeftOutOfThePicture) {
  Host host;
  host.editor->onAddTextButton();
  // A single point makes this a click, which opens a text box at (40, 40).
  drag(host.canvas(), {{40, 40}});
  const QImage emptyBox = host.editor->renderImage();
  // The box's red outline is not in the picture, and the box is still there to type into.
  EXPECT_FALSE(hasColorNear(emptyBox, QRect(38, 38, 30, 26), QColor(255, 0, 0), 60));
  EXPECT_TRUE(host.canvas()->textView()->isVisible());

  host.canvas()->textView()->insertPlainText(QStringLiteral("WWW"));
  // Rendering is not a pure read: it commits an open box that holds text, which adds an undo entry
  // and empties the canvas's own text view. The empty box rendered above added nothing.
  const QImage withText = host.editor->renderImage();
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  EXPECT_EQ(qobject_cast<BorderedTextView*>(host.editor->undoActions().last()->view.data())->toPlainText(),
            QStringLiteral("WWW"));
  EXPECT_TRUE(host.canvas()->textView()->toPlainText().isEmpty());
  EXPECT_TRUE(hasColorNear(withText, QRect(40, 40, 60, 26), kRed, 50));               // the text, in the chosen red
  EXPECT_FALSE(hasColorNear(withText, QRect(40, 40, 1, 26), QColor(255, 0, 0), 30));  // no outline
}

TEST(ScreenCaptureEditDeliveryTest, CopyLeavesOnlyTheRenderedPictureOnTheClipboard) {
  // Puts text there first, so that hasText() being false below proves the old content was replaced
  // and not merely added to.
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  Host host;
  drawRedLine(host);
  host.editor->onCopyButton();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  EXPECT_FALSE(data->hasText());
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(480, 320));
  EXPECT_TRUE(hasColorNear(copied, QRect(170, 158, 20, 5), kRed, 30));
  EXPECT_FALSE(host.window->isVisible());
}

// The suffix picks the format whatever its case, and the name is kept as typed. With no suffix, or
// one that names no format, .png is appended: "captor.xyz" becomes "captor.xyz.png". The returned
// path is the one really written, so callers must use it and not the path they passed in.
TEST(ScreenCaptureEditDeliveryTest, WritingUsesTheFormatTheSuffixNames) {
  struct Case {
    QString name;
    QString written;
    QByteArray format;
  };
  QList<Case> cases = {
      {"captor.jpg", "captor.jpg", "jpeg"}, {"shot.JPEG", "shot.JPEG", "jpeg"}, {"captor.png", "captor.png", "png"},
      {"captor.bmp", "captor.bmp", "bmp"},  {"captor", "captor.png", "png"},    {"captor.xyz", "captor.xyz.png", "png"},
  };
  // These two formats depend on the image plugins installed, so they are tested only where Qt can
  // write them.
  const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
  if (supported.contains("webp")) cases.append({"captor.webp", "captor.webp", "webp"});
  if (supported.contains("tiff")) cases.append({"captor.tiff", "captor.tiff", "tiff"});
  const QString dir = testsupport::freshDir(QStringLiteral("writes"));
  const QImage image = capturetest::picture(64, 48);
  for (const Case& c : cases) {
    const QString written = ScreenCaptureEditViewController::writeImage(image, dir + "/" + c.name);
    EXPECT_EQ(written, dir + "/" + c.written) << c.name.toStdString();
    QImageReader reader(written);
    // Makes the reader go by the bytes and not by the file name; otherwise the suffix could
    // influence the very answer being checked.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format) << c.name.toStdString();
    EXPECT_EQ(reader.read().size(), QSize(64, 48)) << c.name.toStdString();
  }
}

// JPEG has no alpha channel, and Qt::transparent has black colour parts, so without a white ground
// the clear pixels would come out black.
TEST(ScreenCaptureEditDeliveryTest, JpegGetsAWhiteGroundWherethePictureIsTransparent) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixelColor(5, 5, Qt::blue);
  const QString path = testsupport::freshDir(QStringLiteral("jpeg")) + "/clear.jpg";
  ASSERT_EQ(ScreenCaptureEditViewController::writeImage(image, path), path);
  const QColor corner = QImage(path).pixelColor(30, 30);
  // The sample at (30, 30) is far from the blue pixel at (5, 5), so compression doesn't carry blue
  // into it. The limit is below 255 to leave room for JPEG loss.
  EXPECT_GT(corner.lightness(), 240);
}

TEST(ScreenCaptureEditDeliveryTest, SaveProposesCaptorJpgWritesThePictureAndCloses) {
  Host host;
  drawRedLine(host);
  host.editor->onDownloadButton();
  QFileDialog* dialog = host.editor->saveDialogForTesting();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  ASSERT_TRUE(testsupport::spinUntil([&] { return dialog->isVisible(); }));
  const QString dir = testsupport::freshDir(QStringLiteral("save"));
  dialog->setDirectory(dir);
  testsupport::spinFor(0);
  EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("captor.jpg"));
  // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
  // virtual, so the file dialog's own version still runs.
  static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its Save button
  ASSERT_TRUE(testsupport::spinUntil([&] { return !host.window->isVisible(); }));
  QImageReader reader(dir + "/captor.jpg");
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), QByteArray("jpeg"));
  const QImage saved = reader.read();
  EXPECT_EQ(saved.size(), QSize(480, 320));
  // Taller area and wider tolerance than in the clipboard test, since JPEG blurs the line's edges
  // and shifts its colour.
  EXPECT_TRUE(hasColorNear(saved, QRect(170, 156, 20, 8), kRed, 50));
}

TEST(ScreenCaptureEditDeliveryTest, AFailedWriteIsReportedAndKeepsTheEditorOpen) {
  Host host;
  drawRedLine(host);
  // A plain file where the folder should be: no user, not even root, can write below it.
  const QString blocker = testsupport::writeFreshFile(QStringLiteral("blocked"), QStringLiteral("folder"), "x");
  ASSERT_FALSE(blocker.isNull());
  // A null string is how writeImage reports failure.
  EXPECT_TRUE(ScreenCaptureEditViewController::writeImage(capturetest::picture(), blocker + "/captor.png").isNull());

  host.editor->onDownloadButton();
  QFileDialog* dialog = host.editor->saveDialogForTesting();
  ASSERT_NE(dialog, nullptr);
  // Sends the signal by hand, so the editor gets the bad path without the dialog checking it
  // first. The reject that follows only puts the dialog away.
  Q_EMIT dialog->fileSelected(blocker + "/captor.png");
  dialog->reject();
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.editor->saveFailureForTesting() != nullptr; }));
  QMessageBox* failure = host.editor->saveFailureForTesting();
  EXPECT_TRUE(failure->isVisible());
  EXPECT_FALSE(failure->text().isEmpty());
  // The text must differ from its lookup key, so a message that was never resolved to words fails
  // here.
  EXPECT_NE(failure->text(), QStringLiteral("screenshot_save_failed"));
  EXPECT_TRUE(host.window->isVisible());
  // The drawing is still there for another try.
  EXPECT_EQ(host.editor->undoActions().size(), 1);
  failure->close();
}

TEST(ScreenCaptureEditDeliveryTest, ClosingClosesTheOwnersTitledWindow) {
  ResizableCustomTittleWindowController window(QString{});
  auto* editor = new ScreenCaptureEditViewController();
  window.setContentViewController(editor);
  RecordingDelegate delegate;
  editor->setDelegate(&delegate);
  editor->setupImageWithImage(capturetest::picture());
  window.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return window.isVisible(); }));
  // The editor is a widget inside the titled window, so closing has to reach that outer window and
  // not just the editor.
  EXPECT_EQ(editor->window(), &window);
  editor->onOkButton();
  EXPECT_EQ(delegate.sent.size(), 1);
  EXPECT_FALSE(window.isVisible());
  // Reused for the next picture.
  editor->setupImageWithImage(capturetest::picture(100, 80));
  window.show();
  // Same editor and window as before: closing only hid them, and a new picture makes them usable
  // again.
  editor->onCancelButton();
  EXPECT_FALSE(window.isVisible());
}

TEST(ScreenCaptureEditDeliveryTest, CancellingTheSaveDialogKeepsTheEditorOpenAndCancelCloses) {
  Host host;
  host.editor->onDownloadButton();
  QFileDialog* dialog = host.editor->saveDialogForTesting();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  // Lets anything the dismissed dialog queued run first; otherwise a late close of the window
  // would go unnoticed.
  testsupport::spinFor(0);
  EXPECT_TRUE(host.window->isVisible());
  host.editor->onCancelButton();
  EXPECT_FALSE(host.window->isVisible());
}

}  // namespace
