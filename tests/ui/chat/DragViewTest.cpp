// The drop overlay and the wallpaper view: the overlay keeps its dashed frame until it shows at a
// new size, reads one object per dragged thing, always takes the drop and reports only what it
// could read; the wallpaper fills the view keeping its proportions and is cut at the edges.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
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

// A new chat view opens at the size of the one before and shows the same picture: what the one
// before scaled is shown again, however the views come and go.
TEST(BackgroundView, AViewAtTheSizeOfTheOneBeforeScalesNothing) {
  QImage wide(300, 100, QImage::Format_RGB32);
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 100; ++y) wide.setPixel(x, y, qRgb(x % 256, y * 2, 64));
  QImage first;
  {
    IMBackgroundView view;
    view.resize(400, 300);
    view.setImage(wide);
    first = view.grab().toImage();
    EXPECT_EQ(view.scalings(), 1);
  }
  IMBackgroundView next;
  next.resize(400, 300);
  next.setImage(wide);
  EXPECT_EQ(next.grab().toImage(), first);
  EXPECT_EQ(next.scalings(), 0);
  EXPECT_TRUE(next.testAttribute(Qt::WA_OpaquePaintEvent));
  // Another size, or another picture of the same pixels, is scaled for itself.
  next.resize(400, 280);
  next.grab();
  EXPECT_EQ(next.scalings(), 1);
  IMBackgroundView other;
  other.resize(400, 300);
  other.setImage(wide.copy());
  EXPECT_EQ(other.grab().toImage(), first);
  EXPECT_EQ(other.scalings(), 1);
}

// An opaque picture is kept in the format of an opaque window's raster backing store, so that each
// paint is a plain copy, with the pixels it had when it was drawn over transparency; a see-through
// one stays premultiplied with its transparency.
TEST(BackgroundView, AnOpaquePictureIsKeptAsTheScreensFormatWithTheSamePixels) {
  QImage photo(320, 200, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y) photo.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
  QImage hole = photo.copy();
  hole.setPixel(160, 100, qRgba(0, 0, 0, 0));
  for (const QSize size : {QSize(400, 300), QSize(333, 517)}) {
    SCOPED_TRACE(size.width());
    // The picture as it was drawn before: over transparency, then made opaque.
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
      QPainter painter(&reference);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(IMBackgroundView::aspectFillRect(photo.size(), QRectF(QPointF(), size)), photo);
    }
    IMBackgroundView view;
    view.resize(size);
    view.setImage(photo);
    view.grab();
    EXPECT_EQ(view.shownForTesting().format(), QImage::Format_RGB32);
    EXPECT_EQ(view.shownForTesting(), reference.convertToFormat(QImage::Format_RGB32));

    view.setImage(hole);
    view.grab();
    EXPECT_EQ(view.shownForTesting().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent));
  }
}

// A paint engine that notes where pictures are drawn.
class DrawnRects : public QPaintDevice {
 public:
  class Engine : public QPaintEngine {
   public:
    std::vector<QRectF> drawn;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { drawn.push_back(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
      drawn.push_back(r);
    }
    Type type() const override { return QPaintEngine::User; }
  };
  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<QRectF> drawn() const { return engine_.drawn; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return 400;
      case PdmHeight:
        return 300;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return 1 * QPaintDevice::devicePixelRatioFScale();
      case PdmDepth:
        return 32;
      default:
        return 0;
    }
  }

 private:
  mutable Engine engine_;
};

// Rows moving over the wallpaper expose parts of it: only those are copied, not the rectangle
// around them.
TEST(BackgroundView, APaintCopiesOnlyTheExposedRectangles) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(10, 20, 30));
  IMBackgroundView view;
  view.resize(400, 300);
  view.setImage(picture);
  view.grab();
  DrawnRects device;
  const QRegion exposed = QRegion(10, 10, 50, 20) + QRegion(300, 250, 60, 30);
  view.render(&device, QPoint(), exposed, QWidget::RenderFlags());
  const std::vector<QRectF> drawn = device.drawn();
  // render() puts the region's top left corner at the device's origin.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], QRectF(0, 0, 50, 20));
  EXPECT_EQ(drawn[1], QRectF(290, 240, 60, 30));
}

}  // namespace
