// The crop sheet: the first square, moving and resizing inside the drawn picture, the cut at
// full resolution, handing back (type 1) and uploading the account photo (type 0) against the
// service emulator, a refused upload and Cancel.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "../SettingsServiceTest.h"
#include "../SettingsUiTestSupport.h"
#include "ServiceEmulator.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/settings/crop/CropImageViewController.h"
#include "ui/settings/crop/CropImageWindow.h"
#include "ui/settings/crop/CropMaskView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// Quarters: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage quarters(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
  painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
  painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
  painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
  return image;
}

// A sheet with a 400 x 300 image view showing the picture, frame reset.
struct Sheet {
  explicit Sheet(const QImage& image) {
    vc.imageView->setFixedSize(400, 300);
    vc.resize(440, 380);
    vc.show();
    vc.imageView->setImage(image);
    vc.resetMaskFrame();
  }
  CropImageViewController vc;
};

class CropSheetTest : public settingsuitest::SettingsServiceTest {};

}  // namespace

TEST_F(CropSheetTest, FirstSquareIsTheLargestThatFitsCentred) {
  Sheet landscape(quarters(800, 400));  // drawn 400 x 200
  EXPECT_EQ(landscape.vc.maskView->imageScaledFrame(), QRectF(0, 50, 400, 200));
  EXPECT_EQ(landscape.vc.maskView->maskFrame(), QRectF(100, 50, 200, 200));
  Sheet portrait(quarters(300, 600));  // drawn 150 x 300
  EXPECT_EQ(portrait.vc.maskView->maskFrame(), QRectF(125, 75, 150, 150));
}

TEST_F(CropSheetTest, MoveStopsAtTheEdgesAndResizeStaysBetween60AndTheShorterSide) {
  Sheet sheet(quarters(800, 400));
  CropMaskView* mask = sheet.vc.maskView;
  // Grab the middle and drag far right and up: flush right, y clamped to the picture's top.
  QTest::mousePress(mask, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(mask->selectorAction(), 2);
  QTest::mouseMove(mask, QPoint(390, 100));
  QMouseEvent drag(QEvent::MouseMove, QPointF(390, 100), QPointF(390, 100), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(mask, &drag);
  QTest::mouseRelease(mask, Qt::LeftButton, {}, QPoint(390, 100));
  EXPECT_EQ(mask->maskFrame(), QRectF(200, 50, 200, 200));

  // Resize from the top-left handle past the opposite corner: 60, never flipped.
  mask->setMaskFrame(QRectF(100, 50, 200, 200));
  QTest::mousePress(mask, Qt::LeftButton, {}, QPoint(100, 50));
  EXPECT_EQ(mask->selectorAction(), 1);
  EXPECT_EQ(mask->selectorHandlerType(), CropMaskView::TopLeft);
  EXPECT_TRUE(mask->handleImageName(CropMaskView::TopLeft).endsWith(QStringLiteral("_3_down")));
  mask->resizeToPoint(QPointF(380, 290));
  EXPECT_EQ(mask->maskFrame(), QRectF(240, 190, 60, 60)) << "bottom-right corner kept";
  // Far outside: only up to the shorter side, 200.
  mask->resizeToPoint(QPointF(-500, -500));
  EXPECT_EQ(mask->maskFrame().size(), QSizeF(200, 200));
  EXPECT_EQ(mask->maskFrame(), QRectF(100, 50, 200, 200));
  QTest::mouseRelease(mask, Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_TRUE(mask->handleImageName(CropMaskView::TopLeft).endsWith(QStringLiteral("_1_normal")));
  // Handles sit centred on the corners.
  EXPECT_EQ(mask->handleFrame(CropMaskView::BottomRight), QRectF(300 - 11, 250 - 11, 23, 23));
}

// Every handle shows its named artwork, at rest and while pressed: none falls back to a drawn mark.
TEST_F(CropSheetTest, HandlesShowTheirArtworkAtRestAndWhilePressed) {
  Sheet sheet(quarters(800, 400));
  CropMaskView* mask = sheet.vc.maskView;
  mask->setMaskFrame(QRectF(100, 50, 200, 200));
  const auto showsItsArtwork = [&](int handle) {
    const QString name = mask->handleImageName(handle);
    const QImage artwork = StyleUtil::getImageByName(name);
    EXPECT_FALSE(artwork.isNull()) << name.toStdString();
    EXPECT_EQ(mask->handleView(handle)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              artwork.convertToFormat(QImage::Format_ARGB32))
        << name.toStdString();
  };
  for (const int handle :
       {CropMaskView::TopLeft, CropMaskView::TopRight, CropMaskView::BottomLeft, CropMaskView::BottomRight}) {
    showsItsArtwork(handle);
    const QPoint corner = mask->handleFrame(handle).center().toPoint();
    QTest::mousePress(mask, Qt::LeftButton, {}, corner);
    ASSERT_EQ(mask->selectorHandlerType(), handle);
    showsItsArtwork(handle);
    QTest::mouseRelease(mask, Qt::LeftButton, {}, corner);
  }
}

TEST_F(CropSheetTest, PictureShorterThan60GrowsTo60OnTheFirstResize) {
  Sheet sheet(quarters(800, 80));  // drawn 400 x 40
  CropMaskView* mask = sheet.vc.maskView;
  EXPECT_EQ(mask->maskFrame().size(), QSizeF(40, 40));
  QTest::mousePress(mask, Qt::LeftButton, {}, mask->handleFrame(CropMaskView::BottomRight).center().toPoint());
  mask->resizeToPoint(mask->maskFrame().bottomRight());
  EXPECT_EQ(mask->maskFrame().size(), QSizeF(60, 60));
  // Flush with the picture's bottom (y down), overhanging its top.
  EXPECT_DOUBLE_EQ(mask->maskFrame().bottom(), mask->imageScaledFrame().bottom());
}

TEST_F(CropSheetTest, CutIsAtFullResolutionAndTypeOneHandsItBack) {
  Sheet sheet(quarters(800, 400));
  sheet.vc.type = 1;
  // The right half of the drawn square: green over yellow at 2x.
  sheet.vc.maskView->setMaskFrame(QRectF(200, 50, 200, 200));
  QList<QImage> handed;
  sheet.vc.uploadImageSuccess = [&](const QImage& image) { handed.append(image); };
  QTest::mouseClick(sheet.vc.okButton, Qt::LeftButton);
  ASSERT_EQ(handed.size(), 1);
  const QImage& cut = handed.first();
  EXPECT_EQ(cut.size(), QSize(400, 400));
  EXPECT_EQ(cut.pixelColor(200, 100), QColor(Qt::green));
  EXPECT_EQ(cut.pixelColor(200, 300), QColor(Qt::yellow));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/")).isEmpty() ||
              emulator->lastRequest().value("path").toString().indexOf(QStringLiteral("photo")) < 0)
      << "type 1 uploads nothing";

  CropImageViewController empty;
  empty.uploadImageSuccess = [&](const QImage& image) { handed.append(image); };
  empty.okBtnAction();
  EXPECT_EQ(handed.size(), 1) << "no picture, nothing cut";
}

TEST_F(CropSheetTest, AccountPhotoIsUploadedAndItsKeyRecorded) {
  QList<QImage> handed;
  CropImageViewController* sheet =
      cropimagewindow::open(nullptr, quarters(640, 640), 0, [&](const QImage& image) { handed.append(image); });
  QPointer<CustomTittleWindowController> window = qobject_cast<CustomTittleWindowController*>(sheet->window());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->titleStr(), foundation::localized(QStringLiteral("setting_crop_image_tittle")));
  const QString keyBefore = LoginManager::instance().loginPhotoKey();
  emulator->clearRequests();
  sheet->okBtnAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return handed.size() == 1; }, 15000));
  EXPECT_NE(LoginManager::instance().loginPhotoKey(), keyBefore);
  EXPECT_FALSE(LoginManager::instance().loginPhotoKey().isEmpty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull() || !window->isVisible()) << "closed after the upload";
}

TEST_F(CropSheetTest, RefusedUploadAlertsAndStaysOpenThenCancelHandsBackNothing) {
  QList<QImage> handed;
  CropImageViewController* sheet =
      cropimagewindow::open(nullptr, quarters(640, 640), 0, [&](const QImage& image) { handed.append(image); });
  QPointer<CustomTittleWindowController> window = qobject_cast<CustomTittleWindowController*>(sheet->window());
  const QString keyBefore = LoginManager::instance().loginPhotoKey();
  emulator->respond({{"prefix", "/"}, {"method", "POST"}, {"status", 500}, {"times", 1}});
  sheet->okBtnAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return sheet->alertWindowController() != nullptr; }, 15000));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(LoginManager::instance().loginPhotoKey(), keyBefore);
  QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(CropSheetTest, RenderedInTwoLanguages) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my")}) {
    const settingsuitest::LanguageScope language(code);
    CropImageViewController* sheet = cropimagewindow::open(nullptr, quarters(800, 500), 1, {});
    testsupport::saveSnapshot(sheet->window(), QStringLiteral("settings-crop-") + code);
    sheet->cancelBtnAction();
  }
}
