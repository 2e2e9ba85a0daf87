// Clicks on the broadcast view's cells: expired files, videos and the free space they need,
// photos and their failed downloads, the gallery, a sticker's tap handed to the sticker window,
// and the sticker button's dot on the refresh tick.
#include "../chat/StickerWindowPages.h"
#include "BroadcastActionsTestSupport.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/LayerView.h"

using namespace broadcasttest;

// Calls the view's click handlers directly on cells of the shown list, then reads the outcome from
// the recorded calls, the alerts and the stored payload. Messages must be added before show(),
// which builds the view from the store. Downloads never finish by themselves: a test ends one by
// calling the photoDone callback the fixture kept. SetUp adds the tag here, so the tests start
// with a list to fill.
class BroadcastActionsClicksTest : public BroadcastActionsTest {
 protected:
  void SetUp() override {
    BroadcastActionsTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check
    // addTag() would run on a half-built fixture.
    if (HasFatalFailure()) return;
    addTag();
  }
};

TEST_F(BroadcastActionsClicksTest, AnExpiredFileOrPhotoAnswersNoClick) {
  const BroadcastChatPtr file =
      addFile(1, {{"file_name", "a.pdf"}, {"file_key", "fk"}, {"ori_path", "/tmp/a.pdf"}, {"expired", 1}}, 2);
  const BroadcastChatPtr photo = addMessage(2, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  testsupport::PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  ASSERT_TRUE(rowOf(photo) && rowOf(file));
  // The photo's payload carries no "expired", so its mask is set by hand on the row. The file's
  // mask must already be 1, taken from the payload when the list loaded.
  rowOf(photo)->maskType = 1;
  ASSERT_EQ(rowOf(file)->maskType, 1);
  view->tableViewDidClickImageByCell(cellOf(file));
  view->tableViewDidClickImageByCell(cellOf(photo));
  // Checking that nothing happened means little until queued work has run, so the drain comes
  // before both checks.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
  EXPECT_TRUE(posted.entries.isEmpty());
}

TEST_F(BroadcastActionsClicksTest, AVideoNotStoredNeedsItsSizeAndFourKilobytesFree) {
  const BroadcastChatPtr video =
      addMessage(1, 6, {{"thumb_path", "t"}, {"video_key", "vk"}, {"video_size", 1'000'000}}, 4);
  const BroadcastChatPtr keyless = addMessage(2, 6, {{"thumb_path", "t"}, {"video_key", ""}, {"video_size", 10}}, 4);
  show();
  testsupport::PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  // One byte short: the video needs 1,000,000 + 4,096 = 1,004,096 bytes and 1,004,095 are free, so
  // the click alerts and asks for no download.
  freeSpace = 1'000'000 + 4095;
  view->tableViewDidClickImageByCell(cellOf(video));
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(posted.msgs, QStringList{foundation::localized(chatcells::kStorageAlertKey)});

  // Exactly the needed amount is enough, so the limit is inclusive.
  freeSpace = 1'000'000 + 4096;
  IMTableCellView* cell = cellOf(video);
  view->tableViewDidClickImageByCell(cell);
  EXPECT_EQ(calls, QStringList{QStringLiteral("download video %1").arg(*video->chatId())});
  EXPECT_TRUE(cell->isDownloading());
  calls.clear();
  // The fake download never reports an end, yet a click on the custom view of the same row asks
  // for the video again.
  view->tableViewDidClickCustomViewByCell(cellOf(video));
  EXPECT_EQ(calls, QStringList{QStringLiteral("download video %1").arg(*video->chatId())});

  // Without a key there is nothing to fetch.
  calls.clear();
  view->tableViewDidClickImageByCell(cellOf(keyless));
  EXPECT_TRUE(calls.isEmpty());
  // The one alert is still that of the first click. This video's 10 bytes would fit in the free
  // space, so it is the empty key that stops the download, and it does so silently.
  EXPECT_EQ(posted.msgs.size(), 1);
}

TEST_F(BroadcastActionsClicksTest, APhotoDownloadThatTimesOutIsToldAndAnExpiredOneIsMarked) {
  const BroadcastChatPtr photo = addMessage(1, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  testsupport::PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  struct Case {
    const char* name;
    qint64 state;
    QString alert;
    bool marked;
  };
  // All cases click the same photo, so the one that stores the expired mark has to stay last:
  // after it, the check that "expired" is absent would fail for any other case.
  const std::vector<Case> cases = {
      {"no network", -1009, foundation::localized(broadcastactions::kTimeoutKey), false},
      {"cancelled", -999, foundation::localized(broadcastactions::kTimeoutKey), false},
      {"timed out", -599, foundation::localized(broadcastactions::kTimeoutKey), false},
      {"server error", 500, chatcells::networkFailureText(500), false},
      {"gone from storage", 403, chatcells::expiredFileAlertText().plainText(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posted.msgs.clear();
    // Cleared so that the wait below ends on this click's own request and not on the callback left
    // by the case before.
    photoDone = nullptr;
    view->tableViewDidClickImageByCell(cellOf(photo));
    ASSERT_TRUE(testsupport::spinUntil([&] { return bool(photoDone); }));
    photoDone(QString(), c.state, QString());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.msgs.isEmpty(); }));
    EXPECT_EQ(posted.msgs, QStringList{c.alert});
    // The mark is read from the store and may arrive after the alert, so it is waited for. The
    // other failures must leave the payload without the key, so that the photo can be tried again.
    if (c.marked)
      ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(photo).value("expired").toInt() == 1; }));
    else
      EXPECT_FALSE(storedPayload(photo).contains("expired"));
  }
}

TEST_F(BroadcastActionsClicksTest, ADownloadedPhotoOpensAndAClickOnTheBubbleOpensTheGallery) {
  const BroadcastChatPtr photo = addMessage(1, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  const QString picture = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("full.jpg"));
  {
    // The inner scope closes the file, which flushes the bytes to disk before the path is handed
    // over as the finished download.
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
  }
  view->tableViewDidClickImageByCell(cellOf(photo));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(photoDone); }));
  photoDone(picture, 1, QString());
  // The list also holds the "download photo" line from the click, so this looks for the open line
  // instead of comparing the whole list.
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls.contains("open " + picture); }));

  testsupport::PostedNotifications posted(
      {foundation::kShowGalleryNotification, foundation::kSelectGalleryItemNotification});
  view->tableViewDidClickCustomViewByCell(cellOf(photo));
  // The order counts: the gallery is shown first, with the tag and the view as its object, and
  // only then told which message to select.
  ASSERT_EQ(posted.entries,
            (QStringList{foundation::kShowGalleryNotification, foundation::kSelectGalleryItemNotification}));
  const QVariantList shown = posted.objects.first().toList();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown.at(0).value<TagPtr>()->tag_id, kTagId);
  EXPECT_EQ(shown.at(1).value<QObject*>(), view.get());
  EXPECT_EQ(posted.objects.last().value<std::shared_ptr<MessageProtocol>>()->chatId(), photo->chatId());
}

TEST_F(BroadcastActionsClicksTest, TappingAStickerAsksTheStickerWindow) {
  const BroadcastChatPtr shop = addMessage(1, 33, {{"productId", 12}, {"stickerId", "s-12-1"}}, 1);
  show();
  testsupport::PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  stickerwindowtest::FakePages pages;
  // With 4 the tap ends on the store page's detail of product 12. With -1, set further down, the
  // same tap ends in the not-found alert.
  pages.inStore = 4;
  // The sticker's body and the row's custom view both tap it.
  view->tableViewDidClickCustomViewByCell(cellOf(shop));
  // The log fixes the order of the search: the sticker itself, then the downloaded packages, then
  // the store, and the detail page opens only after the store was asked.
  EXPECT_EQ(pages.log,
            (QStringList{"sticker 12 s-12-1?", "downloaded 12?", "storePage has 12?", "storePage detail 12"}));
  EXPECT_EQ(stickerwindowtest::shownPage(view->composeBar()->stickerWindow()), QStringLiteral("storePage"));
  // Closed so that the second tap does not start with the store page of the first one still
  // showing.
  view->composeBar()->closeStickerWindow();
  pages.inStore = -1;
  view->tableViewDidClickImageByCell(cellOf(shop));
  EXPECT_EQ(posted.msgs, QStringList{foundation::localized(chatstickers::kStickerNotFoundKey)});
}

TEST_F(BroadcastActionsClicksTest, TheStickerButtonsDotFollowsTheServicerWithinHalfASecond) {
  bool fresh = false;
  chatstickers::Hooks stickers;
  // Captured by reference, so changing the local flag changes the answer that the next tick gets.
  stickers.haveNewSticker = [&fresh] { return fresh; };
  ChatStickerWindow::setHooks(stickers);
  show();
  ASSERT_TRUE(view->stickerRedDotView);
  ASSERT_TRUE(view->refreshTimerForTesting());
  EXPECT_EQ(view->refreshTimerForTesting()->interval(), 500);
  // A list's tick is a coarse one, and its toolbar has no timed tools.
  EXPECT_EQ(view->refreshTimerForTesting()->timerType(), Qt::CoarseTimer);
  // A 6 by 6 dot, 3 below the button's top and flush with its right edge: on a button 30 wide it
  // would start at x = 24.
  EXPECT_EQ(view->stickerRedDotView->geometry(), QRect(view->stickerButton->width() - 6, 3, 6, 6));
  EXPECT_EQ(view->captureMoreButton->unHoverImage().size(), QSize(12, 12));
  testsupport::PostedNotifications ticks({foundation::kRefreshTimerNotification});
  fresh = true;
  // One interval of 500 ms plus 200 ms of slack, so the dot has to change on the first tick after
  // the flag does.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->stickerRedDotView->isVisible(); }, 700));
  fresh = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->stickerRedDotView->isVisible(); }, 700));
  // Showing the dot took one tick and hiding it another, hence at least two.
  EXPECT_GE(ticks.entries.size(), 2) << "each tick redraws the cells' send states";
  ChatStickerWindow::setHooks({});
}
