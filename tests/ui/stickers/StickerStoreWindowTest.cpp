// The sticker store against the real sticker servicer and the service emulator: the shop list,
// downloading a set from its row (it heads My Stickers and its pictures reach the sticker
// folder), removing one (a row acts on the set it shows until a change is announced), reordering My Stickers by a real
// drag with the order kept by the servicer across a restart, a set whose picture fails (its progress, the failure on
// its row and in the detail, and the second download), and renderings of the store in English and Japanese.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "EngineTestSupport.h"
#include "FileWorkWatch.h"
#include "StickerStoreDisplay.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/CursorButton.h"
#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerStorePreview.h"
#include "ui/stickers/StickerStoreTableView.h"
#include "ui/stickers/StickerStoreViewController.h"

namespace {

const QString kAlice = QStringLiteral("alice");

QList<qint64> idsOf(const StickerSetList& sets) {
  QList<qint64> ids;
  for (const StickerSetPtr& set : sets) ids << set->stickerSetID;
  return ids;
}

class StickerStoreWindowTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    runHere = stickerstoretest::onRealDisplay();
    if (!runHere) return;
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    for (const char* key : {stickers::kStickerInfoUpdateTimeKey, stickers::kDefaultStickerSetsFilledKey}) {
      platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(key));
    }
    servicer = startServicer();
    ASSERT_TRUE(servicer);
    servicer->onQueue([](DNMRStickerServicer& self) { self.getStickershopProductInfo(); });
    ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->stickerSets().size() == 3; }, 15000));
    // The shop's default set fills the empty list once.
    ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == QList<qint64>{1}; }));

    window = std::make_unique<QWidget>();
    window->resize(StickerStoreViewController::kWidth, StickerStoreViewController::kHeight);
    store = new StickerStoreViewController(window.get());
    store->setGeometry(window->rect());
    store->setStickerServicer(servicer);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override {
    if (!runHere) return;
    window.reset();
    for (const auto& made : made_) {
      made->terminateSchedule();
      made->drainQueue();
    }
    made_.clear();
    servicer.reset();
    BundleEx::setLanguage(QStringLiteral("en"));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
    EngineTest::TearDown();
  }

  DNMRStickerServicer::Ptr startServicer() {
    auto made = std::make_shared<DNMRStickerServicer>();
    made->setUserName(kAlice);
    made->setToken(tokenOf(kAlice));
    made->setUser_id(AccountPreferenceManager::instance().getAccountID(kAlice));
    made->preProcess();
    // The start reads the files on the servicer's queue.
    made->drainQueue();
    made_.push_back(made);
    return made;
  }

  QPoint inWindow(StickerStoreTableView* list, const QPoint& point) const {
    return list->viewport()->mapTo(window.get(), point);
  }

  void click(StickerStoreTableView* list, const QPoint& point) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(list, point));
  }

  // The row's title as the list paints it.
  QString titleOf(StickerStoreTableView* list, int row) const {
    StickerTableCellView cell;
    list->bindCell(cell, row);
    return cell.title();
  }

  bool allPicturesShown(StickerStoreTableView* list) const {
    for (int row = 0; row < list->numberOfRowsShown(); ++row) {
      StickerTableCellView cell;
      list->bindCell(cell, row);
      if (cell.avatar().isNull()) return false;
    }
    return true;
  }

  // Every shown grid item has its picture or animation.
  static bool gridFilled(StickerInfoView* info) {
    const QList<StickerCollectionItem*> items = info->stickerCollectionView()->visibleItems();
    if (items.isEmpty()) return false;
    for (StickerCollectionItem* item : items) {
      auto* content = qobject_cast<StickerContentItem*>(item);
      if (!content || (content->imageView.isEmpty() && !content->animateView)) return false;
    }
    return true;
  }

  void snapshot(const QString& name) {
    window->repaint();
    const QString path = testsupport::saveSnapshot(window.get(), name);
    EXPECT_FALSE(path.isEmpty()) << name.toStdString();
  }

  bool runHere = false;
  DNMRStickerServicer::Ptr servicer;
  std::unique_ptr<QWidget> window;
  StickerStoreViewController* store = nullptr;

 private:
  std::vector<DNMRStickerServicer::Ptr> made_;
};

TEST_F(StickerStoreWindowTest, ShopListDownloadAndRemove) {
  if (!runHere) return;
  const stickerstest::FileWorkWatch files;
  StickerStoreTableView* all = store->allTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return all->numberOfRowsShown() == 3; }));
  EXPECT_EQ(titleOf(all, 0), "Cats");
  EXPECT_EQ(titleOf(all, 1), "Dogs");
  EXPECT_EQ(titleOf(all, 2), "Waves");
  // The shown counts come from the shop's details, fetched when the store appears.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    StickerTableCellView cell;
    all->bindCell(cell, 1);
    return cell.countText().endsWith(QStringLiteral(" Times")) && !cell.countText().startsWith(QStringLiteral("10 "));
  }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(all); }, 15000));

  // Download Dogs from its row's button.
  {
    StickerTableCellView cell;
    all->bindCell(cell, 1);
    EXPECT_EQ(cell.stateIconName(), "icon_me_download_gradient");
    click(all, cell.downloadButtonRect(all->rowRect(1)).center());
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == (QList<qint64>{2, 1}); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return store->myTableView()->numberOfRowsShown() == 2; }));
  // Checked once its pictures are in.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        StickerTableCellView cell;
        all->bindCell(cell, 1);
        return cell.stateIconName() == QStringLiteral("icon_navigation_check_gradient");
      },
      15000));
  // The set's pictures reach the sticker folder.
  const StickerSetPtr dogs = servicer->findStickerSetByID(2);
  ASSERT_TRUE(dogs);
  ASSERT_FALSE(dogs->stickers.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const StickerPtr& sticker : dogs->stickers) {
          if (!QFileInfo::exists(sticker->filePath())) return false;
        }
        return true;
      },
      15000));
  snapshot(QStringLiteral("sticker_store_all_en"));
  // The rows' pictures and the set's were written and read off the GUI thread only.
  EXPECT_GT(files.offGui(), 0);
  EXPECT_EQ(files.onGui(), 0);

  // My Stickers: the new set on top; removing Cats from its row.
  store->onMyButton();
  StickerStoreTableView* mine = store->myTableView();
  ASSERT_TRUE(mine->isVisible());
  EXPECT_EQ(titleOf(mine, 0), "Dogs");
  EXPECT_EQ(titleOf(mine, 1), "Cats");
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(mine); }, 15000));
  snapshot(QStringLiteral("sticker_store_mine_en"));
  {
    StickerTableCellView cell;
    mine->bindCell(cell, 1);
    click(mine, cell.deleteButtonRect(mine->rowRect(1)).center());
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == QList<qint64>{2}; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return mine->numberOfRowsShown() == 1; }));
  store->onAllButton();
  StickerTableCellView cats;
  all->bindCell(cats, 0);
  EXPECT_EQ(cats.stateIconName(), "icon_me_download_gradient");
}

// The servicer's list changes before its announcement reaches the window: a row's delete button
// removes the set that row shows, not the one now at its place in the servicer's list.
TEST_F(StickerStoreWindowTest, ARowActsOnTheSetItShowsUntilTheChangeIsAnnounced) {
  if (!runHere) return;
  servicer->downloadSticker(2);
  store->onMyButton();
  StickerStoreTableView* mine = store->myTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return mine->numberOfRowsShown() == 2; }));
  ASSERT_EQ(titleOf(mine, 1), "Cats");

  // No events run from here to the click, so the window has not heard of the move.
  servicer->moveStickerSetFrom(0, 2);
  servicer->drainQueue();
  ASSERT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{1, 2}));
  EXPECT_EQ(titleOf(mine, 1), "Cats");
  {
    StickerTableCellView cell;
    mine->bindCell(cell, 1);
    click(mine, cell.deleteButtonRect(mine->rowRect(1)).center());
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->downloadedStickers().size() == 1; }));
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), QList<qint64>{2});
  ASSERT_TRUE(testsupport::spinUntil([&] { return mine->numberOfRowsShown() == 1; }));
  EXPECT_EQ(titleOf(mine, 0), "Dogs");
}

TEST_F(StickerStoreWindowTest, AFailedPictureShowsOnTheRowAndInTheDetailUntilASecondDownloadFetchesIt) {
  if (!runHere) return;
  // One picture of Dogs waits until released, another answers 500 until the store is fixed.
  emulator->respond({{"path", "/StickerProduct/2/p-2-1.png"}, {"hold", "dogs1"}});
  emulator->control("stickers.failPicture", {{"setId", 2}, {"file", "p-2-2.png"}});
  StickerStoreTableView* all = store->allTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return all->numberOfRowsShown() == 3; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(all); }, 15000));
  auto dogsRow = [&] {
    auto cell = std::make_unique<StickerTableCellView>();
    all->bindCell(*cell, 1);
    return cell;
  };
  click(all, dogsRow()->downloadButtonRect(all->rowRect(1)).center());

  // Under way: the cover is on disk already (the row showed it), the tab is in, one picture is
  // held and one failed.
  ASSERT_TRUE(testsupport::spinUntil([&] { return dogsRow()->progressText() == QStringLiteral("1/3"); }, 15000));
  EXPECT_EQ(dogsRow()->fetch(), StickerTableCellView::Fetch::Fetching);
  EXPECT_TRUE(dogsRow()->stateIconName().isEmpty());
  EXPECT_TRUE(dogsRow()->downloadButtonRect(all->rowRect(1)).isEmpty());
  snapshot(QStringLiteral("sticker_store_fetching_en"));
  click(all, all->rowRect(1).center());
  StickerInfoView* info = store->stickerInfoView();
  ASSERT_TRUE(info->isVisible());
  EXPECT_FALSE(info->downloadButton()->isEnabled());
  EXPECT_EQ(info->downloadButton()->attributedTitle()->text, QStringLiteral("1/3"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !info->stickerImage().isNull(); }, 15000));
  snapshot(QStringLiteral("sticker_store_detail_fetching_en"));

  // Every picture answered, one missing: the failure shows, and the button offers a second try.
  emulator->control("release", {{"name", "dogs1"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return info->fetch().fetch == stickerstore::SetFetch::Failed; }, 15000));
  EXPECT_TRUE(info->downloadButton()->isEnabled());
  EXPECT_EQ(info->downloadButton()->attributedTitle()->text, QStringLiteral("Download Again"));
  EXPECT_TRUE(info->fetchFailedLabel()->isVisible());
  EXPECT_EQ(info->fetchFailedLabel()->text(), QStringLiteral("Some stickers could not be downloaded."));
  snapshot(QStringLiteral("sticker_store_detail_failed_en"));
  QTest::mouseClick(store->maskViewButton(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dogsRow()->fetch(), StickerTableCellView::Fetch::Failed);
  EXPECT_EQ(dogsRow()->secondLine(), QStringLiteral("Some stickers could not be downloaded."));
  EXPECT_EQ(dogsRow()->stateIconName(), "icon_me_download_gradient");
  snapshot(QStringLiteral("sticker_store_failed_en"));
  store->onMyButton();
  {
    StickerTableCellView mine;
    store->myTableView()->bindCell(mine, 0);
    EXPECT_EQ(mine.title(), "Dogs");
    EXPECT_EQ(mine.fetch(), StickerTableCellView::Fetch::Failed);
  }
  store->onAllButton();
  const QString missing = DNMRMediaFileManager::getStickerRootPath() + QStringLiteral("/2/p-2-2.png");
  EXPECT_FALSE(QFileInfo::exists(missing));

  // The store is fixed; the row's button fetches what is missing, and the set stays where it is.
  emulator->control("stickers.failPicture", {{"setId", 2}, {"file", "p-2-2.png"}, {"failing", false}});
  servicer->downloadSticker(3);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return idsOf(servicer->downloadedStickers()) == (QList<qint64>{3, 2, 1});
  }));
  click(all, dogsRow()->downloadButtonRect(all->rowRect(1)).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFileInfo::exists(missing); }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return dogsRow()->fetch() == StickerTableCellView::Fetch::None; }, 15000));
  const auto whole = servicer->downloadStateOf(2);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->done, whole->total);
  EXPECT_FALSE(whole->failed);
  EXPECT_EQ(dogsRow()->stateIconName(), "icon_navigation_check_gradient");
  EXPECT_EQ(dogsRow()->secondLine(), dogsRow()->countText());
  EXPECT_EQ(idsOf(servicer->downloadedStickers()), (QList<qint64>{3, 2, 1}));
  store->showStickerInfoViewBySetID(2);
  EXPECT_EQ(info->downloadButton()->attributedTitle()->text, QStringLiteral("Delete"));
  EXPECT_FALSE(info->fetchFailedLabel()->isVisible());
}

TEST_F(StickerStoreWindowTest, NewMarksOnRowsAndThePickersDotFollowTheServicer) {
  if (!runHere) return;
  // A later refresh brings two sets the shop did not have: both carry their new mark.
  emulator->control("stickers.putProduct", {{"productId", 4}, {"title", "Birds"}});
  emulator->control("stickers.putProduct", {{"productId", 5}, {"title", "Fish"}});
  servicer->onQueue([](DNMRStickerServicer& self) { self.getStickershopProductInfo(); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->stickerSets().size() == 5; }, 15000));
  ASSERT_TRUE(servicer->haveNewSticker());

  // The picker's add button shows the dot each time the page appears while a set is new.
  StickerSetPageViewController::setServicerLookup([this] { return servicer; });
  auto page = std::make_unique<StickerSetPageViewController>();
  page->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->stickerRedDotView()->isVisible(); }));
  page->hide();

  // A store opened now marks exactly the two rows; opening one clears its mark at the servicer.
  auto fresh = std::make_unique<QWidget>();
  fresh->resize(StickerStoreViewController::kWidth, StickerStoreViewController::kHeight);
  auto* newStore = new StickerStoreViewController(fresh.get());
  newStore->setGeometry(fresh->rect());
  newStore->setStickerServicer(servicer);
  window.swap(fresh);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  StickerStoreTableView* all = newStore->allTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return all->numberOfRowsShown() == 5; }));
  auto markedTitles = [&] {
    QStringList marked;
    for (int row = 0; row < all->numberOfRowsShown(); ++row) {
      StickerTableCellView cell;
      all->bindCell(cell, row);
      if (!cell.newMarkHidden()) marked << cell.title();
    }
    return marked;
  };
  EXPECT_EQ(markedTitles(), (QStringList{"Birds", "Fish"}));
  int birds = -1;
  for (int row = 0; row < all->numberOfRowsShown(); ++row) {
    if (titleOf(all, row) == QStringLiteral("Birds")) birds = row;
  }
  ASSERT_GE(birds, 0);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    all->viewport()->mapTo(window.get(), all->rowRect(birds).center()));
  ASSERT_TRUE(newStore->stickerInfoView()->isVisible());
  EXPECT_FALSE(servicer->findStickerSetByID(4)->isNew);
  EXPECT_TRUE(servicer->findStickerSetByID(5)->isNew);
  EXPECT_EQ(markedTitles(), QStringList{"Fish"});
  EXPECT_TRUE(servicer->haveNewSticker());

  // Leaving the store clears every mark; the picker's next appearance has no dot.
  window->hide();
  EXPECT_FALSE(servicer->haveNewSticker());
  page->show();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(page->stickerRedDotView()->isVisible());
  page.reset();
  StickerSetPageViewController::setServicerLookup({});
  fresh.reset();
}

TEST_F(StickerStoreWindowTest, ReorderByDragIsKeptByTheServicer) {
  if (!runHere) return;
  for (qint64 id : {2, 3}) servicer->downloadSticker(id);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return idsOf(servicer->downloadedStickers()) == (QList<qint64>{3, 2, 1});
  }));
  store->onMyButton();
  StickerStoreTableView* mine = store->myTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return mine->numberOfRowsShown() == 3; }));
  // The drag starts from a window that has settled: every picture and count in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(mine); }, 15000));
  ASSERT_TRUE(testsupport::drain());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Drag the first row below the last one.
  QWindow* handle = window->windowHandle();
  const QPoint from = inWindow(mine, mine->rowRect(0).center());
  const QRect last = mine->rowRect(2);
  const QPoint to = inWindow(mine, QPoint(last.center().x(), last.bottom() - 3));
  QTest::mousePress(handle, Qt::LeftButton, {}, from);
  QTimer::singleShot(0, handle, [mine, handle, to] {
    // The pointer moves on until the list has the drag over it (the display server may not
    // have placed the window for the drag yet); it is released there.
    int step = 0;
    testsupport::spinUntil([&] {
      QTest::mouseMove(handle, to + QPoint(step++ % 2, 0));
      return mine->dropIndicatorRow() >= 0;
    });
    QTest::mouseMove(handle, to + QPoint(1, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to + QPoint(1, 0));
  });
  QTest::mouseMove(handle, from + QPoint(0, 12));
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return idsOf(servicer->downloadedStickers()) == (QList<qint64>{2, 1, 3});
  }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return titleOf(mine, 2) == QStringLiteral("Waves"); }));
  EXPECT_EQ(titleOf(mine, 0), "Dogs");

  // A download made right after the move is not lost to it, and both are in the stored list.
  servicer->moveStickerSetFrom(0, 2);
  servicer->deleteSticker(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == (QList<qint64>{2, 3}); }));

  // A new servicer for the account reads the same order back.
  servicer->drainQueue();
  const DNMRStickerServicer::Ptr again = startServicer();
  EXPECT_EQ(idsOf(again->downloadedStickers()), (QList<qint64>{2, 3}));
}

TEST_F(StickerStoreWindowTest, DetailPanelAndJapaneseRenderings) {
  if (!runHere) return;
  StickerStoreTableView* all = store->allTableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return all->numberOfRowsShown() == 3; }));
  // Unknown or missing ids open nothing.
  store->showStickerInfoViewBySetID(std::nullopt);
  store->showStickerInfoViewBySetID(99);
  EXPECT_FALSE(store->stickerInfoView()->isVisible());

  click(all, all->rowRect(2).center());
  StickerInfoView* info = store->stickerInfoView();
  ASSERT_TRUE(info->isVisible());
  EXPECT_TRUE(store->maskViewButton()->isVisible());
  EXPECT_EQ(info->stickerTitleLabel()->text(), "Waves");
  EXPECT_FALSE(info->isDownloaded());
  EXPECT_EQ(info->stickerCollectionView()->numberOfItems(), 4);
  EXPECT_EQ(info->stickerCollectionView()->selectedIndex(), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !info->stickerImage().isNull(); }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return gridFilled(info); }, 15000));
  snapshot(QStringLiteral("sticker_store_detail_en"));

  // The detail's button downloads; the panel stays open showing "Delete".
  QTest::mouseClick(info->downloadButton(), Qt::LeftButton);
  EXPECT_TRUE(info->isDownloaded());
  ASSERT_TRUE(testsupport::spinUntil([&] { return idsOf(servicer->downloadedStickers()) == (QList<qint64>{3, 1}); }));
  EXPECT_TRUE(info->isVisible());
  QTest::mouseClick(store->maskViewButton(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(info->isVisible());

  // Japanese: the rows and the detail show the English texts of the set, the store's own texts
  // are Japanese.
  BundleEx::setLanguage(QStringLiteral("ja"));
  platform::UserDefaults::standard().setObject(QVariantList{QStringLiteral("ja")}, QStringLiteral("AppleLanguages"));
  auto japanese = std::make_unique<QWidget>();
  japanese->resize(StickerStoreViewController::kWidth, StickerStoreViewController::kHeight);
  auto* jaStore = new StickerStoreViewController(japanese.get());
  jaStore->setGeometry(japanese->rect());
  jaStore->setStickerServicer(servicer);
  window.swap(japanese);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(jaStore->myStickerButton()->title(), QStringLiteral("マイスタンプ"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(jaStore->allTableView()); }, 15000));
  snapshot(QStringLiteral("sticker_store_all_ja"));
  jaStore->onMyButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return allPicturesShown(jaStore->myTableView()); }, 15000));
  snapshot(QStringLiteral("sticker_store_mine_ja"));
  jaStore->showStickerInfoViewBySetID(1);
  ASSERT_TRUE(jaStore->stickerInfoView()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !jaStore->stickerInfoView()->stickerImage().isNull(); }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return gridFilled(jaStore->stickerInfoView()); }, 15000));
  snapshot(QStringLiteral("sticker_store_detail_ja"));
  japanese.reset();
}

}  // namespace

namespace {

TEST_F(StickerStoreWindowTest, PreviewFollowsThePointerAndScrollingHidesIt) {
  if (!runHere) return;
  emulator->control(QStringLiteral("stickers.putProduct"), {{"productId", 4}, {"title", "Many"}, {"count", 16}});
  servicer->onQueue([](DNMRStickerServicer& self) { self.getStickershopProductInfo(); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->findStickerSetByID(4) != nullptr; }, 15000));
  store->showStickerInfoViewBySet(servicer->findStickerSetByID(4));
  StickerInfoView* info = store->stickerInfoView();
  StickerCollectionView* grid = info->stickerCollectionView();
  ASSERT_EQ(grid->numberOfItems(), 16);
  ASSERT_TRUE(testsupport::spinUntil([&] { return gridFilled(info); }, 15000));
  ASSERT_TRUE(testsupport::drain());

  StickerStorePreview* preview = store->previewStickerButton();
  EXPECT_FALSE(preview->isVisible());
  const QPoint over = grid->viewport()->mapTo(window.get(), grid->itemRect(1).center());
  QTest::mouseMove(window->windowHandle(), over);
  ASSERT_TRUE(testsupport::spinUntil([&] { return preview->isVisible(); }));
  EXPECT_EQ(preview->tag(), 1);
  EXPECT_FALSE(preview->picture().isNull());
  EXPECT_TRUE(grid->geometry().contains(preview->geometry())) << "the preview stays over the grid";

  // Leaving the item keeps it; scrolling the grid hides it.
  QTest::mouseMove(window->windowHandle(), info->mapTo(window.get(), QPoint(info->width() - 30, 100)));
  EXPECT_TRUE(preview->isVisible());
  snapshot(QStringLiteral("sticker_store_preview_en"));
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !preview->isVisible(); }));
}

}  // namespace
