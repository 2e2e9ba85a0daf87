#pragma once
// Fixture of the post editor tests: the post edit model's fixture (alice signed in against the
// emulator, with bob and carol), an editor shown offscreen in a window of its own as the main
// window gives it, the open panel replaced by one that records what it offered and answers the
// chosen files, and picked pictures written as real files.
#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "OpenAlerts.h"
#include "PostEditFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/ChatRoom.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/postedit/BVEditFileListViewController.h"
#include "ui/postedit/BVPostEditPhotoGridView.h"
#include "ui/postedit/BVPostEditViewController.h"
#include "ui/posts/BVPostFilesContentView.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace posteditortest {

using posts::PostFile;
using posts::PostFilePtr;
using posts::PostPtr;

class PostEditorTest : public postedittest::PostEditTest {
 protected:
  void SetUp() override {
    PostEditTest::SetUp();
    if (HasFatalFailure()) return;
    BVPostEditViewController::setOpenPanelForTesting(
        [this](QWidget*, const QStringList& extensions, std::function<void(const QList<QUrl>&)> chosen) {
          offered << extensions;
          if (!pickAnswer.isEmpty()) chosen(pickAnswer);
        });
  }
  void TearDown() override {
    testsupport::closeAlerts();
    if (window) window->deleteLater();
    testsupport::drainWithNetwork();
    BVPostEditViewController::setOpenPanelForTesting({});
    PostEditTest::TearDown();
  }

  struct Open {
    int usage = posts::PostUsageTypeFeed;
    PostBaseViewController::RoomInfo room{};
    ContactPtr contact{};
    PostPtr editPost{};
    QString text{};
    QVariantList medias{};
    QVariantList files{};
  };
  // A new editor in its window, loaded and shown, as the main window opens one.
  BVPostEditViewController* open(const Open& o) {
    if (window) {
      window->deleteLater();
      testsupport::drain();
    }
    window = new ResizableCustomTittleWindowController(QStringLiteral("editor"));
    window->setMinimumSize(416, 200);
    window->resize(416, 760);
    auto* e = new BVPostEditViewController;
    e->usageType = o.usage;
    e->roomInfo = o.room;
    e->contact = o.contact;
    e->editPost = o.editPost;
    e->isMoment = std::holds_alternative<std::monostate>(o.room) && !o.contact;
    e->preSetText = o.text;
    e->presetMedias = o.medias;
    e->preSetFiles = o.files;
    e->viewDidLoad();
    window->setContentViewController(e);
    window->show();
    editor = e;
    testsupport::drain();
    return e;
  }

  // Picks the files through the file button and waits until they are sorted in.
  void pick(const QList<QUrl>& urls) {
    pickAnswer = urls;
    const quint64 before = editor->picksApplied();
    editor->fileButton()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return editor->picksApplied() > before; }, 10000));
    pickAnswer.clear();
  }
  // A picture file of the size and format, written fresh.
  static QUrl pictureFile(const QString& name, int w, int h, QColor colour = Qt::darkGreen,
                          const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(picture(w, h, colour));
    return QUrl::fromLocalFile(testsupport::writeFreshFile(QStringLiteral("pickedpictures"), name, bytes));
  }
  static QUrl plainFile(const QString& name, const QByteArray& content) {
    return QUrl::fromLocalFile(testsupport::writeFreshFile(QStringLiteral("pickedfiles"), name, content));
  }
  // A video as the chat views hand one over: its file with its thumbnail made.
  static PostFilePtr presetVideo(const QString& name) {
    PostFilePtr file = video(name, QByteArray("fake mp4 bytes"), 64, 36);
    return file;
  }

  void type(const QString& text) {
    editor->payloadTextView()->setFocus();
    editor->payloadTextView()->moveCursor(QTextCursor::End);
    editor->payloadTextView()->insertPlainText(text);
  }
  // Presses Done and waits for the save's end; nullopt when it never ended.
  std::optional<bool> save(int timeoutMs = 30000) {
    auto got = std::make_shared<std::optional<bool>>();
    QObject::connect(editor, &BVPostEditViewController::saveFinished, editor, [got](bool ok) { *got = ok; });
    QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    testsupport::spinUntil([&] { return got->has_value(); }, timeoutMs);
    return *got;
  }
  bool windowOpen() const { return window && window->isVisible(); }

  QPointer<ResizableCustomTittleWindowController> window;
  QPointer<BVPostEditViewController> editor;
  QList<QStringList> offered;
  QList<QUrl> pickAnswer;
};

}  // namespace posteditortest
