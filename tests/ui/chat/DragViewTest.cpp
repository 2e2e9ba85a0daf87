// The drop overlay and the wallpaper view: the overlay keeps its dashed frame until it shows at a
// new size, reads one object per dragged thing, always takes the drop and reports only what it
// could read; the wallpaper fills the view keeping its proportions and is cut at the edges.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMDragView.h"

namespace {

TEST(DragView, TheFrameIsKeptUntilTheOverlayShowsAtANewSize) {
  QWidget parent;
  parent.resize(600, 400);
  auto* overlay = new IMDragView(&parent);
  overlay->hide();
  overlay->setGeometry(0, 0, 600, 400);
  parent.show();
  overlay->show();
  EXPECT_EQ(overlay->frameBuildCountForTesting(), 1);
  EXPECT_EQ(overlay->frameRectForTesting(), QRectF(10, 10, 580, 380));

  overlay->hide();
  overlay->show();
  EXPECT_EQ(overlay->frameBuildCountForTesting(), 1) << "same size: the frame is kept";

  overlay->hide();
  overlay->setGeometry(0, 0, 500, 300);
  overlay->show();
  EXPECT_EQ(overlay->frameBuildCountForTesting(), 2);
  EXPECT_EQ(overlay->frameRectForTesting(), QRectF(10, 10, 480, 280));

  // Icon and title centred together, 10 pt apart, the icon 30 x 30.
  const QRect icon = overlay->iconRect();
  const QRect title = overlay->titleRect();
  EXPECT_EQ(icon.size(), QSize(30, 30));
  EXPECT_EQ(title.left() - icon.right() - 1, 10);
  EXPECT_NEAR((icon.left() + title.right()) / 2.0, 250, 1);
  EXPECT_NEAR(icon.center().y(), title.center().y(), 1);
  testsupport::saveSnapshot(overlay, QStringLiteral("chat_drag_view"));
}

TEST(DragView, TitleAndTheKanbanWording) {
  IMDragView overlay;
  EXPECT_EQ(overlay.title(), foundation::localized(QStringLiteral("Drag files here to send")));
  overlay.setupTitle(QString());
  EXPECT_EQ(overlay.title(), foundation::localized(QStringLiteral("Drag files here to send")));
  overlay.setupTitle(IMDragView::addFilesTitle());
  EXPECT_EQ(overlay.title(), foundation::localized(QStringLiteral("Drag files here to add")));
}

TEST(DragView, ADropReportsOneObjectPerThingAndIsAlwaysTaken) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"));
  const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"));
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    QVariantList expected;
  };
  const Case cases[] = {
      {"two files",
       [&](QMimeData& m) {
         m.setUrls({a, b});
       },
       {QVariant(a), QVariant(b)}},
      {"files win over the picture that comes with them",
       [&](QMimeData& m) {
         m.setUrls({a});
         m.setImageData(picture);
       },
       {QVariant(a)}},
      {"a picture", [&](QMimeData& m) { m.setImageData(picture); }, {QVariant::fromValue(picture)}},
      {"text", [](QMimeData& m) { m.setText(QStringLiteral("hello")); }, {QVariant(QStringLiteral("hello"))}},
      {"a web link",
       [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/x"))}); },
       {QVariant(QStringLiteral("https://example.org/x"))}},
      {"nothing readable", [](QMimeData& m) { m.setData(QStringLiteral("application/x-thing"), "x"); }, {}},
  };
  IMDragView overlay;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData mime;
    c.fill(mime);
    QSignalSpy spy(&overlay, &IMDragView::dragView);
    EXPECT_TRUE(overlay.performDragOperation(&mime));
    if (c.expected.isEmpty()) {
      EXPECT_EQ(spy.count(), 0);
      continue;
    }
    ASSERT_EQ(spy.count(), 1);
    const QVariantList got = spy.first().at(1).toList();
    ASSERT_EQ(got.size(), c.expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].metaType(), c.expected[i].metaType());
      if (got[i].metaType() == QMetaType::fromType<QImage>())
        EXPECT_EQ(qvariant_cast<QImage>(got[i]).size(), picture.size());
      else
        EXPECT_EQ(got[i], c.expected[i]);
    }
  }
}

TEST(BackgroundView, AWidePictureFillsATallViewAndIsCutAtTheSides) {
  // Left third red, middle green, right third blue.
  QImage wide(300, 100, QImage::Format_RGB32);
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 100; ++y)
      wide.setPixel(x, y, x < 100 ? qRgb(255, 0, 0) : x < 200 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
  EXPECT_EQ(IMBackgroundView::aspectFillRect(wide.size(), QRectF(0, 0, 200, 400)), QRectF(-500, 0, 1200, 400));
  EXPECT_EQ(IMBackgroundView::aspectFillRect(QSizeF(), QRectF(0, 0, 200, 400)), QRectF());

  IMBackgroundView view;
  view.resize(200, 400);
  view.setImage(wide);
  const QImage shown = view.grab().toImage();
  // The middle third covers the whole view: both edges are green, top to bottom.
  for (const QPoint p : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 398), QPoint(198, 398), QPoint(100, 200)})
    EXPECT_EQ(QColor(shown.pixel(p)), QColor(0, 255, 0)) << p.x() << "," << p.y();

  // A new size fills again: wide enough for all three thirds, edge to edge.
  view.resize(400, 100);
  const QImage widened = view.grab().toImage();
  EXPECT_EQ(QColor(widened.pixel(2, 50)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(widened.pixel(397, 50)), QColor(0, 0, 255));
  // A new picture replaces the old one at the same size.
  QImage grey(10, 10, QImage::Format_RGB32);
  grey.fill(qRgb(90, 90, 90));
  view.setImage(grey);
  EXPECT_EQ(QColor(view.grab().toImage().pixel(200, 50)), QColor(90, 90, 90));
}

TEST(BackgroundView, TheSizeBeforeIsKeptSoAnInputGrowingAndShrinkingScalesNothingAgain) {
  QImage wide(300, 100, QImage::Format_RGB32);
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 100; ++y) wide.setPixel(x, y, qRgb(x % 256, y * 2, 128));
  IMBackgroundView view;
  view.resize(400, 300);
  view.setImage(wide);
  const QImage tall = view.grab().toImage();
  ASSERT_EQ(view.scalings(), 1);
  // The table shrinks as a long text is typed and grows back when it is sent, again and again.
  view.resize(400, 240);
  const QImage shorter = view.grab().toImage();
  for (int round = 0; round < 3; ++round) {
    view.resize(400, 300);
    EXPECT_EQ(view.grab().toImage(), tall) << round;
    view.resize(400, 240);
    EXPECT_EQ(view.grab().toImage(), shorter) << round;
  }
  EXPECT_EQ(view.scalings(), 2);
  EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));

  // Only one size is kept besides the shown one; a new picture is scaled anew.
  view.resize(400, 200);
  view.grab();
  view.resize(400, 300);
  EXPECT_EQ(view.grab().toImage(), tall);
  EXPECT_EQ(view.scalings(), 4);
  QImage seeThrough(10, 10, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  view.setImage(seeThrough);
  view.grab();
  EXPECT_EQ(view.scalings(), 5);
  EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent));
  // Back to the former picture at the size it was last scaled to: its opaque mark comes with it.
  view.setImage(wide);
  EXPECT_EQ(view.grab().toImage(), tall);
  EXPECT_EQ(view.scalings(), 5);
  EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace
