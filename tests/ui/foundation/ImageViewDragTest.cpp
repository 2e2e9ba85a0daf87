// Drags into image views: a URL drag that leaves the operation open is taken as a copy and
// remembered as fileURL; anything else is refused and changes nothing. DisableDropDragImageView
// refuses every drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include "TestSupport.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/ImageView.h"

using foundation::ImageView;

namespace {

// Every operation is on offer here, which is what an accepted drag needs: the table below refuses
// the same files under copy and move, or under copy alone. A test that needs its drag taken has to
// pass this full set.
constexpr Qt::DropActions kFileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

QImage solid(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

// Sends a drag entering the widget; answers whether it was accepted, and the operation answered.
std::pair<bool, Qt::DropAction> enter(QWidget* widget, const QMimeData& data, Qt::DropActions actions) {
  // The event only points at the data and starts out ignored, so acceptance has to come from the
  // receiver. sendEvent delivers it before returning, which is why the answer can be read on the
  // next line.
  QDragEnterEvent event(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  return {event.isAccepted(), event.dropAction()};
}

// Works only after enter() was accepted on the same widget, because QApplication hands a drop to
// the current drag target and not simply to the widget named here.
bool drop(QWidget* widget, const QMimeData& data, Qt::DropActions actions) {
  QDropEvent event(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

// The caller owns the result. QMimeData is a QObject and cannot be copied, so it comes back as a
// pointer, which the tests put in a unique_ptr that outlives the events using it.
QMimeData* urlData(const QList<QUrl>& urls) {
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

TEST(ImageViewDragTest, EnteringDragsByKindAndOperation) {
  const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/first.png"));
  const QUrl second = QUrl::fromLocalFile(QStringLiteral("/tmp/second.pdf"));
  std::unique_ptr<QMimeData> files(urlData({first, second}));
  std::unique_ptr<QMimeData> web(urlData({QUrl(QStringLiteral("https://example.com/pic.png"))}));
  QMimeData text;
  text.setText(QStringLiteral("/tmp/first.png"));
  QMimeData picture;
  picture.setImageData(solid(4, 4, Qt::red));

  struct Case {
    const char* what;
    const QMimeData* data;
    Qt::DropActions actions;
    bool accepted;
    QUrl fileURL;  // after the drag
  };
  // The first row offers first.png and second.pdf and expects first.png, so the first URL wins.
  // Copy with move is refused although copy is among the operations: offering copy is not enough.
  const Case cases[] = {
      {"files, every operation", files.get(), kFileManagerActions, true, first},
      {"web link", web.get(), kFileManagerActions, true, QUrl(QStringLiteral("https://example.com/pic.png"))},
      {"files, copy and move only", files.get(), Qt::CopyAction | Qt::MoveAction, false, QUrl()},
      {"files, copy only", files.get(), Qt::CopyAction, false, QUrl()},
      {"plain text", &text, kFileManagerActions, false, QUrl()},
      {"image data without a URL", &picture, kFileManagerActions, false, QUrl()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh view for each row, since a refused drag keeps the earlier fileURL and an accepted
    // row would otherwise leak its URL into the rows expecting none.
    ImageView view;
    view.setEditable(true);
    const auto [accepted, action] = enter(&view, *c.data, c.actions);
    EXPECT_EQ(accepted, c.accepted);
    // Refusal has to show in the operation too: an unaccepted event that still named a copy or
    // move would fail here.
    EXPECT_EQ(action, c.accepted ? Qt::CopyAction : Qt::IgnoreAction);
    EXPECT_EQ(view.fileURL(), c.fileURL);
  }
}

TEST(ImageViewDragTest, RefusedDragKeepsThePreviousFile) {
  const QUrl kept = QUrl::fromLocalFile(QStringLiteral("/tmp/kept.png"));
  std::unique_ptr<QMimeData> keptData(urlData({kept}));
  std::unique_ptr<QMimeData> other(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/other.png"))}));
  ImageView view;
  view.setEditable(true);
  // An assertion, because without a first accepted drag there would be no remembered file for the
  // refused one to leave alone.
  ASSERT_TRUE(enter(&view, *keptData, kFileManagerActions).first);
  EXPECT_FALSE(enter(&view, *other, Qt::CopyAction | Qt::MoveAction).first);
  EXPECT_EQ(view.fileURL(), kept);
}

TEST(ImageViewDragTest, ViewThatIsNotEditableTakesNoDrags) {
  std::unique_ptr<QMimeData> files(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
  QWidget window;
  // The window owns the view and deletes it. Qt offers an entry that a child does not take to its
  // parents, and a plain QWidget takes no drops either, so the event ends unaccepted.
  auto* view = new ImageView(&window);
  EXPECT_FALSE(view->acceptDrops());
  EXPECT_FALSE(enter(view, *files, kFileManagerActions).first);
  EXPECT_TRUE(view->fileURL().isEmpty());
}

TEST(ImageViewDragTest, DisableDropDragImageViewRefusesEverything) {
  std::unique_ptr<QMimeData> files(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
  DisableDropDragImageView view;
  view.setEditable(true);  // even when made to take drops
  const auto [accepted, action] = enter(&view, *files, kFileManagerActions);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(action, Qt::IgnoreAction);

  // Moves and drops reach only a widget that took the drag's entry, so they are handed to the
  // view directly: it refuses them too.
  QDragMoveEvent move(QPoint(6, 6), kFileManagerActions, files.get(), Qt::LeftButton, Qt::NoModifier);
  // Accepted beforehand so that the check below proves the view itself ignored the event; a new
  // event is unaccepted anyway.
  move.accept();
  // QWidget narrows event() to protected, while QObject declares it public and virtual. The cast
  // makes the call legal and it still reaches the view's own override.
  static_cast<QObject&>(view).event(&move);
  EXPECT_FALSE(move.isAccepted());
  EXPECT_EQ(move.dropAction(), Qt::IgnoreAction);

  QDropEvent dropped(QPointF(6, 6), kFileManagerActions, files.get(), Qt::LeftButton, Qt::NoModifier);
  dropped.accept();
  static_cast<QObject&>(view).event(&dropped);
  EXPECT_FALSE(dropped.isAccepted());
  EXPECT_TRUE(view.fileURL().isEmpty());
  // A dropped picture arrives later from another thread, so a null image straight after the drop
  // would prove nothing.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view.image().isNull());
}

TEST(ImageViewDragTest, DroppedPictureIsReadAndShown) {
  const QString dir = testsupport::freshDir(QStringLiteral("drop"));
  const QString path = dir + QStringLiteral("/dropped.png");
  ASSERT_TRUE(solid(12, 8, QColor(0, 128, 255)).save(path));
  std::unique_ptr<QMimeData> files(urlData({QUrl::fromLocalFile(path)}));

  ImageView view;
  view.setEditable(true);
  QList<QUrl> dropped;
  QObject::connect(&view, &ImageView::imageDropped, [&](const QUrl& url) { dropped.append(url); });
  ASSERT_TRUE(enter(&view, *files, kFileManagerActions).first);
  EXPECT_TRUE(drop(&view, *files, kFileManagerActions));
  EXPECT_TRUE(view.image().isNull());  // read off the GUI thread, shown later
  // The signal marks the end of the read: once it has been seen, the picture and fileURL must
  // already be in place for the checks below. The colour can be compared exactly because PNG is
  // lossless.
  ASSERT_TRUE(testsupport::spinUntil([&] { return dropped.size() == 1; }));
  EXPECT_EQ(dropped.first(), QUrl::fromLocalFile(path));
  EXPECT_EQ(view.image().size(), QSize(12, 8));
  EXPECT_EQ(view.image().pixelColor(3, 3), QColor(0, 128, 255));
  EXPECT_EQ(view.fileURL(), QUrl::fromLocalFile(path));
}

TEST(ImageViewDragTest, DroppedFileThatIsNoPictureChangesNothing) {
  const QString dir = testsupport::freshDir(QStringLiteral("drop-bad"));
  const QString path = dir + QStringLiteral("/notes.png");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture at all");
  // Closing flushes the buffered text to disk before the view may read it.
  file.close();
  std::unique_ptr<QMimeData> files(urlData({QUrl::fromLocalFile(path)}));

  ImageView view;
  view.setEditable(true);
  // Gives the view something to lose, so a failed read that cleared or replaced the picture would
  // be noticed.
  view.setImage(solid(5, 5, Qt::green));
  int dropped = 0;
  QObject::connect(&view, &ImageView::imageDropped, [&] { ++dropped; });
  // The entry is accepted even for this file, since the contents play no part until the drop is
  // read.
  ASSERT_TRUE(enter(&view, *files, kFileManagerActions).first);
  drop(&view, *files, kFileManagerActions);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(view.image().pixelColor(2, 2), QColor(Qt::green));
}

}  // namespace
