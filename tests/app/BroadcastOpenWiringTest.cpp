// A broadcast list opened the way a user opens it, in the main window as the application wires it:
// the contact tab, its tag page and the list's broadcast button bring the list's chat view into the
// right pane, also for a list that has no message yet, and the first message typed there goes out.
// The main window then goes with the tag page on screen, as at quitting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <mutex>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "app/ContactsWiring.h"
#include "app/StickersWiring.h"
#include "app/TagsSearchWiring.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerSuggestModel.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerSuggestStrip.h"
#include "ui/tags/TagListViewController.h"

namespace {

// Ties the stored row to the screen: SetUp() writes a list with this id, listHeader() looks for
// it, and the opened chat must carry it.
constexpr int kListId = 61;

// Each test starts with one stored list without messages and an active main window. Sends are
// caught in the sent vector instead of going out, and openList() takes the user's path from the
// tab bar to the list's chat view.
class BroadcastOpenWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // Reset before the wiring is installed, so hooks left by an earlier test cannot mix with it.
    // Both come before the view controller is constructed.
    MainViewController::resetHooksForTesting();
    app::installContacts();
    app::installTagsAndSearch();
    app::installChatViews();
    BroadcastIMViewController::SendCalls calls;
    // Stands in for the real send and keeps the record. It takes the same lock as sentCount(), so
    // the call may come from another thread than the test's.
    calls.sendMessageWithChat = [this](const BroadcastChatPtr& record, const TagPtr&) {
      std::lock_guard lock(mutex);
      sent.push_back(record);
    };
    BroadcastIMViewController::setSendCallsForTesting(calls);
    // The send cache of a started account: a send handed over counts as on its way.
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(DNMRIMSystem::BroadcastCache());
    // Only the list's row is stored, before the window exists. No message is written, which gives
    // the first test its empty list.
    inDB([](database::Connection& db) {
      Tag list;
      list.tag_id = kListId;
      list.tag_name = QStringLiteral("Neighbours");
      list.member_count = 2;
      list.status = Tag::kStatusSynced;
      ASSERT_TRUE(list.createWithDB(db));
    });
    content = new MainViewController;
    window = new MainWindowController(content);
    window->resize(1100, 720);
    window->show();
    window->activateWindow();
    // Keyboard focus takes effect only in an active window, and the tests set the focus on the
    // text input.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    // The empty block waits its turn behind the work already queued, so that work is done before
    // the widgets go. content is null here when the test has deleted the window itself.
    if (content) content->workQueue()->sync([] {});
    // Deleting the null pointer does nothing, so this also holds after a test that deleted the
    // window.
    delete window;
    ASSERT_TRUE(testsupport::drain());
    // These settings are static and outlive the test, so empty values replace whatever the test or
    // the wiring put in.
    BroadcastIMViewController::setSendCallsForTesting({});
    BroadcastIMViewController::setLater({});
    StickerSetPageViewController::setSuggestSearch({});
    ChatStickerWindow::setHooks({});
    if (stickerServicer) {
      // Only the sticker test starts the account and sets stickerServicer. The drain comes after
      // clear(), so it covers everything queued up to then, before the base fixture ends the
      // session.
      DNMRIMSystem::defaultIMSystem().clear();
      stickerServicer->drainQueue();
    }
    // No cache and an empty cache are different states: SetUp() put in an empty one, and this
    // takes it away again.
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(std::nullopt);
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }
  size_t sentCount() {
    std::lock_guard lock(mutex);
    return sent.size();
  }

  // The header of the list on the tag page, once the page has loaded.
  grouprows::GroupTableHeadView* listHeader() const {
    auto* tags = qobject_cast<TagListViewController*>(content->tagListViewController());
    if (!tags || !tags->isVisible()) return nullptr;
    QListWidget* table = tags->tableView();
    for (int i = 0; i < table->count(); ++i) {
      // A row without a widget, or with a widget of another type, gives null here and is passed
      // over.
      auto* header = qobject_cast<grouprows::GroupTableHeadView*>(table->itemWidget(table->item(i)));
      // roomInfo can hold something other than a tag; value() then gives a null pointer and the
      // row is skipped.
      const TagPtr tag = header ? header->roomInfo.value<TagPtr>() : nullptr;
      if (tag && tag->tag_id == kListId) return header;
    }
    // Null also means that the rows have not loaded yet, so callers repeat the search until a
    // header turns up.
    return nullptr;
  }
  BroadcastIMViewController* shownList() const {
    return content ? qobject_cast<BroadcastIMViewController*>(content->rightViewController()) : nullptr;
  }

  // The typed list opened from the tag page's broadcast button.
  BroadcastIMViewController* openList() {
    // Each click needs the page the previous one brought up. The tag rows and the chat load later,
    // so those two steps are waited for, and a step that fails gives null.
    QTest::mouseClick(content->tabbarView()->fullContactButton(), Qt::LeftButton);
    auto* contacts = qobject_cast<ContactListViewController*>(content->contactListViewController());
    if (!contacts) return nullptr;
    QTest::mouseClick(contacts->tagButton(), Qt::LeftButton);
    if (!testsupport::spinUntil([&] { return listHeader() != nullptr; })) return nullptr;
    // The header is looked up again instead of being kept from the wait, because the tag page can
    // rebuild its rows and replace their widgets.
    QTest::mouseClick(listHeader()->broadcastBtn, Qt::LeftButton);
    if (!testsupport::spinUntil([&] { return shownList() && !shownList()->loadPending(); })) return nullptr;
    return shownList();
  }

  std::mutex mutex;
  std::vector<BroadcastChatPtr> sent;
  DNMRStickerServicer::Ptr stickerServicer;
  // Guarded pointers turn null when their object is deleted. TearDown() and the check at the end
  // of the first test depend on that.
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(BroadcastOpenWiringTest, AListWithoutMessagesOpensFromItsBroadcastButtonAndSendsItsFirstMessage) {
  // The same path as openList(), with each step asserted by itself so that a failure shows where
  // it stopped.
  QTest::mouseClick(content->tabbarView()->fullContactButton(), Qt::LeftButton);
  auto* contacts = qobject_cast<ContactListViewController*>(content->contactListViewController());
  ASSERT_TRUE(contacts);
  QTest::mouseClick(contacts->tagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return listHeader() != nullptr; }));
  grouprows::GroupTableHeadView* header = listHeader();
  ASSERT_TRUE(header->broadcastBtn->isVisible());
  QTest::mouseClick(header->broadcastBtn, Qt::LeftButton);

  // Waiting for the load matters: before it ends, an empty message list would prove nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownList() && !shownList()->loadPending(); }));
  BroadcastIMViewController* list = shownList();
  ASSERT_TRUE(list->roomInfo_);
  EXPECT_EQ(list->roomInfo_->tag_id, kListId);
  EXPECT_TRUE(list->messages.isEmpty());
  ASSERT_TRUE(list->isVisible());
  ASSERT_TRUE(list->textView->isVisible());
  testsupport::saveSnapshot(window, QStringLiteral("broadcast-open-empty-list"));

  list->textView->setFocus();
  QTest::keyClicks(list->textView, QStringLiteral("Hello neighbours"));
  QTest::keyClick(list->textView, Qt::Key_Return);
  // The record handed to the send and the row in the view are separate results, so both are waited
  // for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return sentCount() == 1 && list->messages.size() == 1; }));
  EXPECT_EQ(list->messages.first()->text, QStringLiteral("Hello neighbours"));
  EXPECT_FALSE(list->messages.first()->tag->checkChatIsExpired());
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(window, QStringLiteral("broadcast-open-first-message"));

  // The tag page rebuilt its rows while the closing window took its widgets down, and crashed.
  content->workQueue()->sync([] {});
  // The tag page is still on screen here. Deleting the window must take the view controller along,
  // which the null check on content confirms after the drain.
  delete window;
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(content);
}

// A still's local picture: a round face of the colour.
void saveFace(const StickerPtr& sticker, const QColor& color) {
  QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(color.darker(140), 4));
  // The circle runs from 12 to 148 and the 4 wide pen adds 2 on each side, so the drawing spans 10
  // to 150 and stays inside the 160 picture.
  p.drawEllipse(QRectF(12, 12, 136, 136));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(50, 52, 18, 26));
  p.drawEllipse(QRectF(92, 52, 18, 26));
  // The painter has to let go of the image before it is saved.
  p.end();
  const QString path = sticker->filePath();
  // QImage::save() does not create missing folders.
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(image.save(path, "PNG"));
}

// Typing a keyword in the list's input shows its stickers in the strip above the input; a click
// sends the sticker to the list, puts it first in the history and hides the strip.
TEST_F(BroadcastOpenWiringTest, TheSuggestionStripOverTheInputSendsAClickedSticker) {
  app::installStickerPicker();
  // Clears sticker files left by earlier runs, and so must come before the pictures and packages
  // written below.
  QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
  QJsonArray stickers;
  const QStringList ids{"w1", "w2", "w3"};
  for (const QString& id : ids) stickers.append(QJsonObject{{"name", id}, {"stickerId", id}});
  const StickerSetPtr set = StickerSet::initWithDictionary(
      {{"productId", 21},
       {"version", 1},
       {"status", 1},
       {"local", QJsonObject{{"eng", QJsonObject{{"title", "Waves"}, {"description", "Waves"}}}}},
       {"stickers", stickers}});
  auto keywords = std::make_shared<StickerKeywordPackage>();
  keywords->language = QStringLiteral("en");
  const QList<QColor> colours{QColor("#F5A623"), QColor("#4A90E2"), QColor("#7ED321")};
  // One index pairs the id, the colour and the set's sticker, so the set must keep the order of
  // the array. All three share the keyword "hi", so one word suggests them all.
  for (int i = 0; i < ids.size(); ++i) {
    auto keyword = std::make_shared<StickerKeyword>();
    keyword->productId = 21;
    keyword->stickerId = ids.at(i);
    keyword->keyword = QStringLiteral("hi");
    keywords->stickerKeywords.append(keyword);
    saveFace(set->stickers.at(i), colours.at(i));
  }
  ASSERT_TRUE(DNMRStickerServicer::writeStickerKeywordPackage(keywords));
  {
    // The account's sticker files, as a servicer of an earlier sign-in left them.
    auto earlier = std::make_shared<DNMRStickerServicer>();
    earlier->setUserName(accountName);
    // The lambda holds its own reference to the set, since it runs on the servicer's queue. The
    // drain below makes sure both files are written before the account starts.
    earlier->onQueue([set](DNMRStickerServicer& s) {
      s.writeStickerSets({set});
      s.writeDownloadedStickers({set});
    });
    earlier->drainQueue();
  }
  DNMRIMSystem::defaultIMSystem().startWithAccountName(accountName);
  stickerServicer = DNMRStickerServicer::current();
  ASSERT_TRUE(stickerServicer);
  // The keywords load in the background; text typed before they are there would find no sticker.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stickerServicer->keywordPackages().isEmpty(); }));

  BroadcastIMViewController* list = openList();
  ASSERT_TRUE(list);
  list->textView->setFocus();
  // Typed with a capital while the stored keyword is "hi", so the match has to ignore case.
  QTest::keyClicks(list->textView, QStringLiteral("Hi"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->stickerRecommendCollectionHeight > 0; }));
  EXPECT_EQ(list->stickerRecommendCollectionHeight, 84) << "three stickers fit one row";
  auto* strip = list->findChild<StickerSuggestStrip*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->stickers().size(), 3);
  // Pictures arrive after the strip is shown. With no items the loop finds nothing wrong, so the
  // count of three is needed as well.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    for (StickerCollectionItem* item : strip->collectionView()->visibleItems())
      if (qobject_cast<StickerRecommendItem*>(item)->image.isNull()) return false;
    return strip->collectionView()->visibleItems().size() == 3;
  }));
  // The arrow keys choose in the strip.
  QTest::keyClick(list->textView, Qt::Key_Up);
  // The first Up from the input lands on the first sticker, index 0.
  EXPECT_EQ(strip->highlightedIndex(), 0);
  testsupport::saveSnapshot(window, QStringLiteral("broadcast-sticker-suggestions"));

  // Index 1 is the second sticker, "w2". The highlight still stands on index 0, so finding "w2" in
  // the history shows that the click decided, not the highlight.
  QTest::mouseClick(strip->collectionView()->viewport(), Qt::LeftButton, {},
                    strip->collectionView()->itemRect(1).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return sentCount() == 1; }));
  // The strip's height and the input are checked without waiting, so both must already be reset
  // once the send has been recorded.
  EXPECT_EQ(list->stickerRecommendCollectionHeight, 0);
  EXPECT_TRUE(list->textView->toPlainText().isEmpty());
  // The history is updated on its own time and may still be null or empty, so both are checked
  // before its first sticker is read.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const StickerSetPtr history = stickerServicer->history();
    return history && !history->stickers.isEmpty() && history->stickers.first()->stickerID() == QStringLiteral("w2");
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(sent.front()->messageType, 33);
  }
  content->workQueue()->sync([] {});
  ASSERT_TRUE(testsupport::drain());
}

}  // namespace
