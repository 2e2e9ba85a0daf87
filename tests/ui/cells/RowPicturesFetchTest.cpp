// The rows' picture fetch over the real URL session against the service emulator: a 200 body is
// handed over, any other status gives nothing, and a sticker's animation arrives from the
// sticker host at the deployment's port.
#include <QDir>
#include <QFileInfo>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "TestPictures.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"

namespace {

class RowPicturesFetchTest : public apitest::EmulatorTest {
 protected:
  void TearDown() override {
    cells::AnimatedPictureCache::shared().clear();
    testsupport::drainWithNetwork();
    apitest::EmulatorTest::TearDown();
  }
  std::optional<QByteArray> fetch(const QUrl& url) {
    std::optional<QByteArray> got;
    cells::rowpictures::fetchBytes(url, nullptr, [&got](const QByteArray& bytes) { got = bytes; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000)) << url.toString().toStdString();
    return got;
  }
};

TEST_F(RowPicturesFetchTest, BodiesOfStatus200OnlyAndTheStickersAnimation) {
  const QByteArray lottie = testpictures::makeLottie(100, 100, 20, 20);
  emulator->respond({{"path", "/StickerProduct/12/st2_dance.json"},
                     {"status", 200},
                     {"contentType", "application/json"},
                     {"body", QString::fromUtf8(lottie)},
                     {"times", -1}});
  emulator->respond({{"path", "/pictures/missing.gif"}, {"status", 404}, {"body", "gone"}});

  const QUrl base(emulator->baseUrl());
  EXPECT_EQ(fetch(base.resolved(QUrl(QStringLiteral("/StickerProduct/12/st2_dance.json")))).value_or(QByteArray()),
            lottie);
  const std::optional<QByteArray> missing = fetch(base.resolved(QUrl(QStringLiteral("/pictures/missing.gif"))));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->isNull());

  // The sticker's own addresses name the sticker host at the deployment's port.
  const auto location = cells::StickerLocation::make(12, QStringLiteral("st2_dance"));
  ASSERT_TRUE(location);
  EXPECT_EQ(location->lottieURL.port(), base.port());
  auto item = std::make_shared<IMMessageStickerItem>();
  item->setSticker(12, QStringLiteral("st2_dance"));
  ASSERT_TRUE(item->mediaView());
  ASSERT_TRUE(testsupport::spinUntil([&] { return item->mediaView()->isAnimating(); }, 15000));
  EXPECT_TRUE(item->cachedMediaView()->lottieImageView.animation->isLottie());
  // Its still is not on the service: nothing is saved.
  testsupport::drainWithNetwork();
  EXPECT_FALSE(QFileInfo::exists(location->fileURL.toLocalFile()));
  EXPECT_TRUE(emulator->waitForRequests(QStringLiteral("/StickerProduct/12/st2_dance.png"), 1));
}

}  // namespace
