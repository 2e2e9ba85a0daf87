// The chat base's shared services: link previews of text rows (the switch, the first link, one
// lookup per text, kept previews, failures tried again), which messages offer read information,
// the read-information panel laid over the chat, and Esc closing the base's layers first.
#include <gtest/gtest.h>

#include <QMutex>

#include "LogCapture.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/linkpreview/LinkPreviewInfoCache.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

// Replaces the table reload with a counter, so a test can tell how many redraws the preview code
// asked for. The base's own reload does not run here.
class CountingView : public BaseMessageViewController {
 public:
  void reloadMessageTable() override { ++reloads; }
  int reloads = 0;
};

// Runs the preview code on a real view with the network fetch swapped for a stub. Settings, the
// preview cache, the fetch hook and the services outlive a single test, so SetUp and TearDown put
// them into a known state.
class PreviewTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The cache is one shared instance: a preview kept in memory by an earlier test would answer
    // here without any fetch and upset the counts.
    LinkPreviewInfoCache::instance().clearMemory();
    InAppSettingManager::setShowLinkPreview(true);
    BaseMessagePreview::setFetchForTesting([this](const QUrl& url) {
      // The lock lets a lookup run on another thread than the test body, which reads the list
      // through fetchedUrls().
      QMutexLocker lock(&mutex);
      fetched.append(url.toString());
      linkpreview::FetchResult result;
      // The address is already recorded at this point, so failed attempts count in fetchedUrls()
      // as well.
      if (failing) {
        result.error = linkpreview::FetchError::ConnectFailed;
        return result;
      }
      result.metadata.title = QStringLiteral("Title of ") + url.path();
      result.metadata.originalURL = url;
      return result;
    });
    view = std::make_unique<CountingView>();
    view->resize(600, 400);
  }
  void TearDown() override {
    // The view goes first, while the hooks and the signed-in account are still in place. The fetch
    // stub captures the fixture and a test's services capture its locals, so both are cleared
    // before the next test.
    view.reset();
    BaseMessagePreview::setFetchForTesting({});
    chatpreview::setServices({});
    InAppSettingManager::setShowLinkPreview(false);
    SignedInTest::TearDown();
  }
  // The kind and the HTML flag are set before the item is made from the model, so the item is
  // built from the finished values. The fixture's list holds on to the model, which therefore
  // outlives any lookup still running for it.
  IMMessageUIModelPtr row(const QString& text, int kind = 0, bool html = false) {
    auto model = std::make_shared<IMMessageUIModel>("alice", "Alice", 1.7e9, text);
    model->msgType = kind;
    model->isHTMLString = html;
    model->item = std::make_shared<IMMessageTextItem>(*model);
    rows.append(model);
    return model;
  }
  // The cast is unchecked. It holds because row() gives every model an IMMessageTextItem, even one
  // of another kind such as 2. The result is null while no preview is attached.
  static LinkPreviewInfoPtr previewOf(const IMMessageUIModelPtr& model) {
    return std::static_pointer_cast<IMMessageTextItem>(model->item)->linkPreviewInfo;
  }
  QStringList fetchedUrls() {
    QMutexLocker lock(&mutex);
    return fetched;
  }
  // The answer may come after this returns, so tests drain before looking at the row, except where
  // a kept preview must be there at once.
  void check(const IMMessageUIModelPtr& model) { view->preview().checkMessageLinkPreview(model); }

  QMutex mutex;
  QStringList fetched;
  // Switched only while no lookup runs: before a check or after a drain.
  bool failing = false;
  std::unique_ptr<CountingView> view;
  QList<IMMessageUIModelPtr> rows;
};

TEST_F(PreviewTest, TheFirstLinkIsFetchedOnceForRowsOfTheSameTextAndKeptForLaterRows) {
  const QString text = QStringLiteral("see https://one.example/lake and https://two.example/sea");
  const auto first = row(text);
  const auto second = row(text);
  check(first);
  check(second);  // built while the lookup runs: it waits for the same answer
  ASSERT_TRUE(testsupport::drain());
  // Two rows with two links each still give a single fetch, of the first link.
  EXPECT_EQ(fetchedUrls(), QStringList{QStringLiteral("https://one.example/lake")});
  ASSERT_TRUE(previewOf(first));
  // Both rows share one preview object, not equal copies.
  EXPECT_EQ(previewOf(first), previewOf(second));
  EXPECT_EQ(previewOf(first)->title, QStringLiteral("Title of /lake"));
  // The stub gave no description, so the link itself stands there.
  EXPECT_EQ(previewOf(first)->webDescription, QStringLiteral("https://one.example/lake"));
  // One answer serves both waiting rows with one reload.
  EXPECT_EQ(view->reloads, 1);

  // A later row of the text takes the kept preview at once, without a reload.
  const auto later = row(text);
  check(later);
  // Checked without a drain in between: the preview has to be attached within the call.
  EXPECT_EQ(previewOf(later), previewOf(first));
  // A text differing by a character is looked up itself, but its link's preview is not fetched again.
  const auto other = row(text + QStringLiteral("!"));
  check(other);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(previewOf(other)->title, QStringLiteral("Title of /lake"));
  EXPECT_EQ(fetchedUrls().size(), 1);
  // One reload for the first two rows, none for the later row and one for the changed text make
  // two.
  EXPECT_EQ(view->reloads, 2);

  // Another view after a restart: the account's database answers, without the picture.
  LinkPreviewInfoCache::instance().clearMemory();
  CountingView fresh;
  const auto again = row(text);
  fresh.preview().checkMessageLinkPreview(again);
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(previewOf(again));
  EXPECT_EQ(previewOf(again)->title, QStringLiteral("Title of /lake"));
  EXPECT_FALSE(previewOf(again)->haveImage());
  EXPECT_EQ(fetchedUrls().size(), 1);
}

TEST_F(PreviewTest, NothingIsLookedUpWithTheSwitchOffForHtmlOtherKindsOrTextsWithoutALink) {
  const QString text = QStringLiteral("https://one.example/kept");
  // A kept preview is not attached either while the switch is off.
  const auto kept = std::make_shared<LinkPreviewInfo>();
  kept->title = QStringLiteral("Kept");
  // Stored under the link's key for this account, so the row below would find it if the switch
  // were ignored.
  ASSERT_TRUE(LinkPreviewInfoCache::instance().setLinkPreviewInfoToCache(accountName, kept,
                                                                         LinkPreviewInfoCache::keyForUrl(QUrl(text))));
  InAppSettingManager::setShowLinkPreview(false);
  const auto off = row(text);
  check(off);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(previewOf(off));

  InAppSettingManager::setShowLinkPreview(true);
  const auto html = row(QStringLiteral("<b>https://one.example/bot</b>"), 0, true);
  const auto picture = row(QStringLiteral("https://one.example/caption"), 2);
  const auto plain = row(QStringLiteral("no link here, just www"));
  const auto ftp = row(QStringLiteral("ftp://one.example/file"));
  // The plain row is checked twice, so a text already found to have no link is covered too.
  for (const auto& model : {html, picture, plain, ftp, plain}) check(model);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(fetchedUrls().isEmpty());
  for (const auto& model : {html, picture, plain, ftp}) EXPECT_FALSE(previewOf(model));
  EXPECT_EQ(view->reloads, 0);
}

TEST_F(PreviewTest, AFailedFetchLeavesNoMarkSoTheNextBuildTriesAgain) {
  failing = true;
  const auto model = row(QStringLiteral("https://one.example/down"));
  check(model);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(previewOf(model));
  // Nothing was attached, so there is nothing to redraw.
  EXPECT_EQ(view->reloads, 0);
  failing = false;
  check(model);
  ASSERT_TRUE(testsupport::drain());
  // One failed and one successful attempt: the same text is fetched again instead of being
  // remembered as answered or still pending.
  EXPECT_EQ(fetchedUrls().size(), 2);
  ASSERT_TRUE(previewOf(model));
  EXPECT_EQ(view->reloads, 1);
}

TEST_F(PreviewTest, ReadInformationIsOfferedForDecryptedMessagesOfItsKinds) {
  struct Case {
    int kind;
    bool offered;
  };
  const Case cases[] = {{0, true},    {2, true},    {3, true},    {6, true},    {7, true},    {8, true},
                        {33, true},   {34, true},   {700, true},  {702, true},  {900, true},  {902, true},
                        {907, true},  {908, true},  {1, false},   {4, false},   {9, false},   {30, false},
                        {703, false}, {903, false}, {906, false}, {909, false}, {400, false}, {402, false}};
  for (const Case& c : cases) {
    // The kind is set on both the row and its record, so the two agree whichever is consulted.
    IMMessageUIModel model("alice", "Alice", 1.7e9, QStringLiteral("x"));
    model.msgType = c.kind;
    model.tag = std::make_shared<Chat>();
    model.tag->messageType = c.kind;
    model.tag->sendStatus = 2;
    EXPECT_EQ(BaseMessagePreview::canInfoMessage(model), c.offered) << c.kind;
  }
  IMMessageUIModel locked("alice", "Alice", 1.7e9, QStringLiteral("x"));
  locked.tag = std::make_shared<Chat>();
  locked.tag->sendStatus = -2;  // not decrypted yet
  EXPECT_FALSE(BaseMessagePreview::canInfoMessage(locked));

  // The same question asked of a bare record, without a row: kind 2 is offered, kind 9 is not, and
  // a record whose kind was never set is refused.
  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  EXPECT_TRUE(BaseMessagePreview::canInfoMessage(photo));
  photo->messageType = 9;
  EXPECT_FALSE(BaseMessagePreview::canInfoMessage(photo));
  EXPECT_FALSE(BaseMessagePreview::canInfoMessage(std::shared_ptr<MessageProtocol>(std::make_shared<Chat>())));
}

TEST_F(PreviewTest, ThePanelCoversTheChatAndEscClosesEveryBaseLayerInOnePress) {
  struct Call {
    std::shared_ptr<MessageProtocol> record;
    std::optional<qint64> globalId;
    bool isGroup;
    std::shared_ptr<ChatRoom> room;
  };
  QList<Call> calls;
  // The panel is a child of the view and goes with it; the guarded pointer then turns null instead
  // of dangling.
  QPointer<QWidget> panel;
  int searchPresses = 0;
  bool searchShowing = true;
  chatpreview::Services services;
  services.showMessageInfo = [&](BaseMessageViewController& base, const std::shared_ptr<MessageProtocol>& record,
                                 std::optional<qint64> globalId, bool isGroup,
                                 const chatpreview::MessageInfoRoom& room) {
    EXPECT_EQ(&base, view.get());
    calls.append({record, globalId, isGroup, room.chatRoom});
    if (!panel) panel = new QWidget(&base);  // made once, reused
    return panel.data();
  };
  // Reports an open search on the first press only. Later presses get false, which lets the second
  // Esc below find nothing open.
  services.closeChatroomSearchByESC = [&](BaseMessageViewController&) {
    ++searchPresses;
    const bool was = searchShowing;
    searchShowing = false;
    return was;
  };
  chatpreview::setServices(services);
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->isViewLoaded(); }));

  auto record = std::make_shared<Chat>();
  auto room = std::make_shared<ChatRoom>();
  view->preview().showMessageInfo(record, 77, false, {room, nullptr});
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].record, record);
  EXPECT_EQ(calls[0].globalId, 77);
  EXPECT_FALSE(calls[0].isGroup);
  EXPECT_EQ(calls[0].room, room);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(view->preview().messageInfoShowing());
  EXPECT_EQ(panel->geometry(), view->rect());
  // The panel has to follow the chat's size while it is showing, not just take it when opened.
  view->resize(640, 480);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 640, 480));
  // Showing another message replaces the content of the same panel.
  view->preview().showMessageInfo(record, 78, true, {room, nullptr});
  EXPECT_EQ(calls.size(), 2);
  EXPECT_TRUE(calls[1].isGroup);
  EXPECT_TRUE(view->preview().messageInfoShowing());

  // One press: the panel, the selection bar and the search all step back; the chat stays.
  bool cancelled = false;
  view->showSelectConfirmView(
      {}, [&] { cancelled = true; }, BaseMessageViewController::kSelectDelete);
  // Added after select mode began, so the check below proves that Esc empties a selection that
  // really held something.
  view->selectObjects.append(record);
  // False means the press was used up by an open layer and the chat stays; true means nothing was
  // open and the chat itself may close.
  EXPECT_FALSE(view->preview().checkShouldCloseChatRoomByESC());
  EXPECT_FALSE(view->preview().messageInfoShowing());
  // Hidden, not destroyed: the same panel is shown again further down.
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_TRUE(view->selectObjects.isEmpty());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(searchPresses, 1);
  // The next press finds nothing open.
  EXPECT_TRUE(view->preview().checkShouldCloseChatRoomByESC());

  // The close button hides the panel too.
  view->preview().showMessageInfo(record, 79, false, {room, nullptr});
  EXPECT_TRUE(view->preview().messageInfoShowing());
  view->preview().messageInfoDidPressCloseButton();
  EXPECT_FALSE(view->preview().messageInfoShowing());
}

// No services are set here, so there is no panel to ask for. The request must leave no showing
// state behind, or the next Esc would be spent on a layer nobody can see.
TEST_F(PreviewTest, WithoutThePanelTheRequestIsLoggedAndNothingShows) {
  testlog::LogCapture log;
  view->preview().showMessageInfo(std::make_shared<Chat>(), 1, false, {});
  EXPECT_TRUE(log.waitFor(QStringLiteral("showMessageInfo is not available")));
  EXPECT_FALSE(view->preview().messageInfoShowing());
  EXPECT_TRUE(view->preview().checkShouldCloseChatRoomByESC());
}

}  // namespace
