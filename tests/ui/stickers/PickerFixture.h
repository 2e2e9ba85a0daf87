#pragma once
// The picker page tests: alice's sticker servicer read from its files, with a still set (its
// pictures in the sticker folder), an animated set and a custom GIF on the service emulator's
// sticker host, and the page finding that servicer.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace pickertest {

inline constexpr qint64 kStillSet = 12;
inline constexpr qint64 kLottieSet = 13;
inline constexpr qint64 kCustomSet = 9999;
inline constexpr int kStillCount = 30;

// A sticker-like picture: a round face of the colour.
inline QImage face(const QColor& color, int side = 240) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(color.darker(140), side / 40));
  p.drawEllipse(QRectF(side * 0.08, side * 0.08, side * 0.84, side * 0.84));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(side * 0.3, side * 0.32, side * 0.12, side * 0.16));
  p.drawEllipse(QRectF(side * 0.58, side * 0.32, side * 0.12, side * 0.16));
  p.setPen(QPen(Qt::white, side / 30, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(side * 0.3, side * 0.4, side * 0.4, side * 0.3), -20 * 16, -140 * 16);
  return image;
}

inline QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The sticker's local still, where the picker reads it.
inline void saveLocal(const QImage& image, qint64 set, const QString& id) {
  const std::optional<cells::StickerLocation> location = cells::StickerLocation::make(set, id);
  ASSERT_TRUE(location);
  const QString path = location->fileURL.toLocalFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(image.save(path, "PNG"));
}

inline QJsonObject setDictionary(qint64 id, const QStringList& stickerIds, const QString& title) {
  QJsonArray stickers;
  for (const QString& sticker : stickerIds) stickers.append(QJsonObject{{"name", sticker}, {"stickerId", sticker}});
  stickers.append(QJsonObject{{"name", "tab"}, {"stickerId", QStringLiteral("tab%1").arg(id)}});
  stickers.append(QJsonObject{{"name", "main"}, {"stickerId", QStringLiteral("main%1").arg(id)}});
  return {{"productId", static_cast<double>(id)},
          {"version", 1},
          {"status", 1},
          {"local", QJsonObject{{"eng", QJsonObject{{"title", title}, {"description", title}}}}},
          {"stickers", stickers}};
}

inline QStringList stillIds() {
  QStringList ids;
  for (int i = 0; i < kStillCount; ++i) ids.append(QStringLiteral("s%1").arg(i));
  return ids;
}

class PickerTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    DNMRMediaFileManager::instance().clearCache();
    cells::AnimatedPictureCache::shared().clear();
    servicer = std::make_shared<DNMRStickerServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(QStringLiteral("alice-login-token"));
    servicer->setUser_id(7);
    StickerSetPageViewController::setServicerLookup([this] { return servicer; });
  }
  void TearDown() override {
    StickerSetPageViewController::setServicerLookup({});
    if (servicer) {
      servicer->terminateSchedule();
      servicer->drainQueue();
    }
    testsupport::drainWithNetwork();
    servicer.reset();
    cells::AnimatedPictureCache::shared().clear();
    EmulatorTest::TearDown();
  }

  // The servicer's files: both sets in the shop and downloaded, the history and the custom
  // stickers as given; then read as at sign-in. The still set's pictures are local files, the
  // animated set's and the custom GIF on the sticker host.
  // `moreSets`: that many further still sets of one sticker each, after the two.
  void startServicer(const QList<std::pair<qint64, QString>>& history, bool customStickers = true, int moreSets = 0) {
    const StickerSetPtr still = StickerSet::initWithDictionary(setDictionary(kStillSet, stillIds(), "Faces"));
    const StickerSetPtr lottie = StickerSet::initWithDictionary(
        setDictionary(kLottieSet, {QStringLiteral("st2_dance"), QStringLiteral("st2_wave")}, "Moves"));
    StickerSetList sets{still, lottie};
    for (int i = 0; i < moreSets; ++i)
      sets.append(StickerSet::initWithDictionary(setDictionary(100 + i, {QStringLiteral("one")}, "More")));
    auto historySet = std::make_shared<StickerSet>();
    historySet->type = stickers::kHistoryType;
    for (const auto& [set, id] : history) historySet->stickers.append(Sticker::initWithName({}, set, id));
    servicer->onQueue([sets, historySet](DNMRStickerServicer& s) {
      s.writeStickerSets(sets);
      s.writeDownloadedStickers(sets);
      s.writeHistory(historySet);
    });
    servicer->drainQueue();
    // The still set's pictures and both tab icons as local files.
    const QList<QColor> colours{QColor("#F5A623"), QColor("#4A90E2"), QColor("#7ED321"),
                                QColor("#D0021B"), QColor("#9013FE"), QColor("#50E3C2")};
    for (int i = 0; i < kStillCount; ++i) saveLocal(face(colours.at(i % colours.size())), kStillSet, stillIds().at(i));
    saveLocal(face(QColor("#F5A623"), 64), kStillSet, QStringLiteral("tab12"));
    saveLocal(face(QColor("#9013FE"), 64), kLottieSet, QStringLiteral("tab13"));
    for (const char* id : {"st2_dance", "st2_wave"}) {
      emulator->respond({{"path", QStringLiteral("/StickerProduct/13/%1.json").arg(QLatin1String(id))},
                         {"status", 200},
                         {"contentType", "application/json"},
                         {"body", QString::fromUtf8(testpictures::makeLottie(120, 120, 30, 30, QColor("#FF6F61")))},
                         {"times", -1}});
      emulator->respond({{"path", QStringLiteral("/StickerProduct/13/%1.png").arg(QLatin1String(id))},
                         {"status", 200},
                         {"contentType", "image/png"},
                         {"bodyBase64", QString::fromLatin1(png(face(QColor("#FF6F61"))).toBase64())},
                         {"times", -1}});
    }
    emulator->respond(
        {{"path", "/StickerProduct/9999/st3_party.gif"},
         {"status", 200},
         {"contentType", "image/gif"},
         {"bodyBase64",
          QString::fromLatin1(
              testpictures::makeGif(96, 96, {QColor("#F8E71C"), QColor("#50E3C2"), QColor("#BD10E0")}, 10).toBase64())},
         {"times", -1}});
    servicer->preProcess();
    if (!customStickers) return;
    // The custom stickers come from the service, as after a save.
    emulator->respond({{"prefix", "/stickershop/v3/custom"},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1},
                                            {"productId", static_cast<double>(kCustomSet)},
                                            {"stickers", QJsonArray{QJsonObject{{"stickerId", "st3_party"}}}}}}});
    servicer->loadSelfCustomStickersFromServer();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->selfCustomStickerSets().isEmpty(); }, 15000));
  }

  // A page shown as the picker window shows it, loaded with the servicer's lists.
  std::unique_ptr<StickerSetPageViewController> shownPage() {
    auto page = std::make_unique<StickerSetPageViewController>();
    page->show();
    // The history tab and every downloaded set, once the servicer's lists have reached the page.
    EXPECT_TRUE(testsupport::spinUntil([&] {
      const StickerSetList downloaded = servicer->downloadedStickers();
      return !downloaded.isEmpty() && page->stickerSets().size() == downloaded.size() + 1;
    }));
    return page;
  }

  static StickerContentItem* cell(StickerSetPageViewController& page, int index) {
    return qobject_cast<StickerContentItem*>(page.contentCollectionView()->itemAt(index));
  }

  DNMRStickerServicer::Ptr servicer;
};

}  // namespace pickertest
