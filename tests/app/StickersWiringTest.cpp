// The sticker window as the application wires it, with the real picker, the real store and the
// signed-in account's sticker servicer against the service emulator: a sticker chosen on the
// picker reaches the chat view with its set, id and checked places; in a one-to-one chat the
// picker's + shows the store in the same window, a set added there is the picker's newest tab once
// the store's back button brings the picker back; and a tapped sticker of a set only in the
// store opens that set's detail.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/StickersWiring.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/Sticker.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/UserDefaults.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/foundation/CursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/StickerContentItem.h"
#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerStoreViewController.h"

namespace {

const QString kAlice = QStringLiteral("alice");

QList<qint64> idsOf(const StickerSetList& sets) {
  QList<qint64> ids;
  for (const StickerSetPtr& set : sets) ids << set->stickerSetID;
  return ids;
}

class StickersWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    for (const char* key : {stickers::kStickerInfoUpdateTimeKey, stickers::kDefaultStickerSetsFilledKey,
                            stickers::kStickerKeywordUpdateTimeKey}) {
      platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(key));
    }
    app::installStickerPicker();
  }
  void TearDown() override {
    if (const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current()) {
      servicer->terminateSchedule();
      servicer->drainQueue();
    }
    ChatStickerWindow::setHooks({});
    StickerSetPageViewController::setSuggestSearch({});
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
    BundleEx::setLanguage(QStringLiteral("en"));
    IMViewController::setInputServices({});
    GroupIMViewController::setLater({});
    EngineTest::TearDown();
  }

  // Alice's sticker servicer started as at sign-in, with the shop's three sets and its default one.
  DNMRStickerServicer::Ptr startServicer() {
    DNMRIMSystem::defaultIMSystem().startWithAccountName(kAlice);
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    if (!servicer) return nullptr;
    servicer->onQueue([](DNMRStickerServicer& self) { self.getStickershopProductInfo(); });
    const bool ready = testsupport::spinUntil(
        [&] {
          return servicer->stickerSets().size() == 3 && idsOf(servicer->downloadedStickers()) == QList<qint64>{1};
        },
        15000);
    return ready ? servicer : nullptr;
  }
};

TEST_F(StickersWiringTest, ThePickersStickerReachesTheViewWithItsPlaces) {
  std::vector<imrowitems::RowSticker> chosen;
  chatstickers::PickerCalls calls;
  calls.onSelectSticker = [&chosen](const imrowitems::RowSticker& sticker) { chosen.push_back(sticker); };
  ASSERT_TRUE(ChatStickerWindow::hooks().makeStickerSetPage);
  std::unique_ptr<QWidget> made(ChatStickerWindow::hooks().makeStickerSetPage(std::move(calls)));
  auto* page = qobject_cast<StickerSetPageViewController*>(made.get());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->onSelectSticker);
  page->onSelectSticker(page, Sticker::initWithName(QStringLiteral("dance"), 13, QStringLiteral("st2_dance")));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].name, QStringLiteral("dance"));
  EXPECT_EQ(chosen[0].stickerSetID, 13);
  EXPECT_EQ(chosen[0].stickerID, QStringLiteral("st2_dance"));
  EXPECT_TRUE(chosen[0].URL.path().endsWith(QStringLiteral("/StickerProduct/13/st2_dance.png")));
  EXPECT_TRUE(chosen[0].fileURL.toLocalFile().endsWith(QStringLiteral("/13/st2_dance.png")));

  // A view without its conversation sends nothing.
  IMViewController oneToOne;
  GroupIMViewController group;
  ASSERT_TRUE(IMViewController::inputServices().sendSticker);
  ASSERT_TRUE(GroupIMViewController::later().sendSticker);
  IMViewController::inputServices().sendSticker(oneToOne, chosen[0], false);
  GroupIMViewController::later().sendSticker(group, chosen[0], false);
}

TEST_F(StickersWiringTest, TheAddButtonsStoreAddsASetThatThePickerShowsAfterBack) {
  const DNMRStickerServicer::Ptr servicer = startServicer();
  ASSERT_TRUE(servicer);
  IMViewController view;
  view.resize(700, 600);
  ChatStickerWindow& window = view.composeBar()->stickerWindow();
  ASSERT_TRUE(window.onStickerButton());
  CustomTittleWindowController* shown = window.stickerGIFWindowController();
  auto* picker = qobject_cast<StickerSetPageViewController*>(window.stickerSetPageViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(picker->stickerSets()).contains(1); }));
  EXPECT_FALSE(idsOf(picker->stickerSets()).contains(2));

  QTest::mouseClick(picker->addButton(), Qt::LeftButton);
  auto* store = qobject_cast<StickerStoreViewController*>(shown->contentViewController());
  ASSERT_TRUE(store) << "the store in the picker's window";
  EXPECT_EQ(window.stickerGIFWindowController(), shown);
  const int row = static_cast<int>(DNMRStickerServicer::getIndexInStickerSetsArray(store->stickerArray(), 2));
  ASSERT_GE(row, 0);
  store->onDownloadButton(row);
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == (QList<qint64>{2, 1}); }));

  QTest::mouseClick(store->backPageButton(), Qt::LeftButton);
  EXPECT_EQ(shown->contentViewController(), picker);
  EXPECT_TRUE(testsupport::spinUntil([&] { return idsOf(picker->stickerSets()).contains(2); }))
      << "the new set has its tab";

  // Closed and opened again: the same store.
  shown->closeWindow();
  ASSERT_TRUE(window.onStickerButton());
  QTest::mouseClick(qobject_cast<StickerSetPageViewController*>(window.stickerSetPageViewController())->addButton(),
                    Qt::LeftButton);
  EXPECT_EQ(window.stickerGIFWindowController()->contentViewController(), store);
}

TEST_F(StickersWiringTest, ATappedStickerOfAShopSetOpensItsDetailInTheStore) {
  const DNMRStickerServicer::Ptr servicer = startServicer();
  ASSERT_TRUE(servicer);
  IMViewController view;
  auto message = std::make_shared<Chat>();
  message->setText(QStringLiteral(R"({"productId":3,"stickerId":"s1"})"));
  view.composeBar()->stickerWindow().tapStickerMessage(message);
  CustomTittleWindowController* shown = view.composeBar()->stickerWindow().stickerGIFWindowController();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  auto* store = qobject_cast<StickerStoreViewController*>(shown->contentViewController());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->stickerInfoView()->isVisible()) << "the set's detail is open";

  // A sticker of the downloaded set opens the picker at its tab.
  message->setText(QStringLiteral(R"({"productId":1,"stickerId":"s1"})"));
  shown->closeWindow();
  view.composeBar()->stickerWindow().tapStickerMessage(message);
  auto* picker =
      qobject_cast<StickerSetPageViewController*>(view.composeBar()->stickerWindow().stickerSetPageViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(view.composeBar()->stickerWindow().stickerGIFWindowController()->contentViewController(), picker);
  EXPECT_EQ(picker->tabSelectIndex(), 1);
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const StickerSetList& tabs = picker->stickerSets();
    return picker->tabSelectIndex() < tabs.size() && tabs.at(picker->tabSelectIndex())->stickerSetID == 1;
  })) << "the tab is the tapped sticker's set";
}

TEST_F(StickersWiringTest, AStickerRowNamesTheUsersOwnStickerOfADownloadedSet) {
  const DNMRStickerServicer::Ptr servicer = startServicer();
  ASSERT_TRUE(servicer);
  const StickerSetPtr set = servicer->getStickerSetByStickerSetID(1);
  ASSERT_TRUE(set && !set->stickers.isEmpty());
  const StickerPtr own = set->stickers.last();
  const auto& lookUp = imrowitems::services().getStickerByStickerSetID;
  ASSERT_TRUE(lookUp);
  const std::optional<imrowitems::RowSticker> row = lookUp(QStringLiteral("1"), own->stickerID());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, own->name());
  EXPECT_EQ(row->stickerSetID, 1);
  EXPECT_FALSE(row->URL.isEmpty());
  // A sticker the set lacks, and a set id that is no number, fall back to the row's own sticker.
  EXPECT_FALSE(lookUp(QStringLiteral("1"), QStringLiteral("p-1-999")));
  EXPECT_FALSE(lookUp(QStringLiteral("1x"), own->stickerID()));
}

// A still sticker's local picture: a round face of the colour.
void saveFace(qint64 set, const QString& id, const QColor& color) {
  QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(color.darker(140), 6));
  p.drawEllipse(QRectF(20, 20, 200, 200));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(72, 76, 28, 38));
  p.drawEllipse(QRectF(140, 76, 28, 38));
  p.end();
  const QString path = Sticker::initWithName({}, set, id)->filePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(image.save(path, "PNG"));
}

// The picker's search as the application wires it: the keyword packages the servicer fetched at
// sign-in answer the typed text in the grid, in English and in Simplified Chinese (whose package
// the Chinese interface adds).
TEST_F(StickersWiringTest, ThePickersSearchShowsTheStickersOfItsKeyword) {
  const QStringList hello{"p-1-1", "p-1-2", "p-1-3", "p-2-1", "p-2-2"};
  for (const char* language : {"en", "zhs"}) {
    QJsonArray keywords;
    const QString word = QString::fromUtf8(language == QByteArray("en") ? "hello" : "你好");
    for (const QString& id : hello)
      keywords.append(QJsonObject{{"productId", id.section('-', 1, 1).toInt()},
                                  {"stickerId", id},
                                  {"name", word},
                                  {"keyword", word},
                                  {"version", 1}});
    emulator->control("stickers.setKeywords", {{"language", QString::fromLatin1(language)}, {"keywords", keywords}});
  }
  const QList<QColor> colours{QColor("#F5A623"), QColor("#4A90E2"), QColor("#7ED321"), QColor("#D0021B"),
                              QColor("#9013FE")};
  for (int i = 0; i < hello.size(); ++i) saveFace(hello.at(i).section('-', 1, 1).toInt(), hello.at(i), colours.at(i));

  for (const char* language : {"en", "zh-Hans"}) {
    SCOPED_TRACE(language);
    const bool chinese = QByteArray(language) != "en";
    const QString code = QString::fromLatin1(language);
    platform::UserDefaults::standard().setObject(QVariantList{code}, QStringLiteral("AppleLanguages"));
    BundleEx::setLanguage(code);
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
    const DNMRStickerServicer::Ptr servicer = startServicer();
    ASSERT_TRUE(servicer);
    const QString package = chinese ? QStringLiteral("zhs") : QStringLiteral("en");
    ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->keywordPackages().contains(package); }, 15000));

    std::unique_ptr<QWidget> made(ChatStickerWindow::hooks().makeStickerSetPage({}));
    auto* page = qobject_cast<StickerSetPageViewController*>(made.get());
    ASSERT_TRUE(page);
    page->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->stickerSets().size() > 1; }));
    page->setTabSelectIndex(1);

    // A word no keyword equals finds nothing.
    QTest::keyClicks(page->searchTextField(), QStringLiteral("hel"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->notfoundLabel()->isVisible(); }));
    EXPECT_EQ(page->contentCollectionView()->numberOfItems(), 0);

    page->searchTextField()->clear();
    // Typed as an input method hands it over: the whole word at once.
    if (chinese)
      page->searchTextField()->insert(QString::fromUtf8("你好"));
    else
      QTest::keyClicks(page->searchTextField(), QStringLiteral("Hello"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->contentCollectionView()->numberOfItems() == 5; }));
    EXPECT_FALSE(page->notfoundLabel()->isVisible());
    auto* first = qobject_cast<StickerContentItem*>(page->contentCollectionView()->itemAt(0));
    ASSERT_TRUE(first && first->sticker);
    EXPECT_EQ(first->sticker->stickerID(), QStringLiteral("p-1-1"));
    ASSERT_TRUE(testsupport::spinUntil([&] {
      for (StickerCollectionItem* item : page->contentCollectionView()->visibleItems())
        if (qobject_cast<StickerContentItem*>(item)->imageView.image.isNull()) return false;
      return true;
    }));
    testsupport::saveSnapshot(page, QStringLiteral("StickerPicker-search-") + code);

    // Emptied, the field shows the set again.
    page->searchTextField()->clear();
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->contentCollectionView()->numberOfItems() == 3; }))
        << "set 1 holds three stickers";
    made.reset();
    DNMRIMSystem::defaultIMSystem().clear();
    servicer->drainQueue();
  }
}

}  // namespace
