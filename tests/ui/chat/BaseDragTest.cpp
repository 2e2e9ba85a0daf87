// Drags over a chat view: a drag carrying files or a picture that enters the view or a view inside
// it starts once, moving between the views inside keeps it, leaving the view ends it; other drags
// and a hidden view are left alone. (Qt delivers a drop only during a real drag: the overlay's drop
// is tested through its own operation in the chat view tests.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "TestSupport.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

// A view inside that takes drops of its own, as the drop overlay and the input do.
class Inner : public QWidget {
 public:
  explicit Inner(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
};

class DragView : public BaseMessageViewController {
 public:
  void onGlobalDragStart() override { log << QStringLiteral("start"); }
  void onGlobalDragEnd() override { log << QStringLiteral("end"); }
  QStringList log;
};

std::unique_ptr<QMimeData> files() {
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
  return mime;
}

void enter(QWidget* widget, const QMimeData* mime) {
  QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
  QDragLeaveEvent event;
  QApplication::sendEvent(widget, &event);
}

class BaseDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(400, 300);
    first = new Inner(&view);
    second = new Inner(&view);
    view.show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.isVisible(); }));
  }
  DragView view;
  QWidget* first = nullptr;
  QWidget* second = nullptr;
};

TEST_F(BaseDrag, AFileDragStartsOnceAndEndsWhenItLeavesTheView) {
  const auto mime = files();
  enter(first, mime.get());
  EXPECT_TRUE(view.globalDragging);
  // From one inner view to the next: left, then entered, in one move.
  leave(first);
  enter(second, mime.get());
  testsupport::spinFor(20);
  EXPECT_EQ(view.log, QStringList{QStringLiteral("start")});
  leave(second);
  EXPECT_TRUE(testsupport::spinUntil([&] { return view.log.size() == 2; }));
  EXPECT_EQ(view.log, (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
  EXPECT_FALSE(view.globalDragging);
}

TEST_F(BaseDrag, APictureCountsLikeFilesAndTheViewTakesNoDropItself) {
  QMimeData picture;
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  picture.setImageData(image);
  // The view takes the drag's entry (so that Qt tells it when the drag leaves), never a move.
  QDragEnterEvent entered(QPoint(5, 5), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &entered);
  EXPECT_TRUE(entered.isAccepted());
  EXPECT_EQ(view.log, QStringList{QStringLiteral("start")});
  QDragMoveEvent moved(QPoint(6, 6), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &moved);
  EXPECT_FALSE(moved.isAccepted());
  leave(&view);
  EXPECT_TRUE(testsupport::spinUntil([&] { return view.log.size() == 2; }));

  QMimeData text;
  text.setText(QStringLiteral("hello"));
  QDragEnterEvent words(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &words);
  EXPECT_FALSE(words.isAccepted());
}

TEST_F(BaseDrag, TextDragsOtherWindowsAndHiddenViewsAreNotWatched) {
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  text.setUrls({QUrl(QStringLiteral("https://example.org/"))});
  enter(first, &text);
  EXPECT_TRUE(view.log.isEmpty());

  const auto mime = files();
  QWidget elsewhere;
  enter(&elsewhere, mime.get());
  EXPECT_TRUE(view.log.isEmpty());

  // Hiding during a drag ends it; a hidden view watches nothing.
  enter(first, mime.get());
  view.hide();
  EXPECT_EQ(view.log, (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
  enter(first, mime.get());
  EXPECT_EQ(view.log.size(), 2);
}

}  // namespace
