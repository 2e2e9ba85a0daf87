// Every chat kind's sticker button, on the application's real chat views in the main window,
// opens the compose bar's one sticker window, and a sticker and a GIF chosen there are stored by
// that kind's own send: the peer's messages, the group's (an anonymous group's too) or the
// broadcast list's.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "../ui/chat/StickerWindowPages.h"
#include "ChatWindowTestSupport.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "app/StickersWiring.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

using chatlist::ChatListRow;

// Runs one scenario over four chat rows: a one-to-one room, a group, an anonymous group and a
// broadcast list. For each it selects the row in the main window, waits for that chat's view,
// clicks the sticker button, and picks a sticker and a GIF through the callbacks set on the fake
// pages. It then polls the message table of that kind until both payloads appear. The window, its
// content and the fake pages are shared by the four rounds, so each round closes its sticker
// window before the next begins.
constexpr qint64 kGroupId = 51;
constexpr qint64 kAnonymousId = 52;
constexpr qint64 kListId = 9;
const QString kPeer = QStringLiteral("dave");

// The chat view in the pane, of any kind; null for another page.
BaseMessageViewController* shownChat(QWidget* pane) {
  if (auto* im = qobject_cast<IMViewController*>(pane)) return im;
  if (auto* group = qobject_cast<GroupIMViewController*>(pane)) return group;
  return qobject_cast<BroadcastIMViewController*>(pane);
}

class ComposeStickerWindowTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // The reset comes before the installs, so nothing left by an earlier test remains and the
    // application's own hooks are not wiped.
    MainViewController::resetHooksForTesting();
    app::installChatViews();
    app::installStickerPicker();
    // The pages stand in for the sticker work's; the sends stay the application's.
    pages = std::make_unique<stickerwindowtest::FakePages>(true);
    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kGroupId, 0, QStringLiteral("Builders")));
    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kAnonymousId, 1, QStringLiteral("Quiet corner")));
    // The room is checked right after this call, so the block has to have run by the time inDB
    // returns.
    inDB([&](database::Connection& db) { peerRoom = chatwindowtest::peerRoomIn(db, kPeer); });
    ASSERT_TRUE(peerRoom);
    content = new MainViewController;
    window = new MainWindowController(content);
    ASSERT_TRUE(chatwindowtest::showActive(window, {1100, 720}));
  }
  void TearDown() override {
    // The window goes first, while the fake pages and the hooks its views may use still exist;
    // only then are they taken down.
    ASSERT_TRUE(chatwindowtest::close(content, window));
    pages.reset();
    MainViewController::resetHooksForTesting();
    // The chat kinds keep their hooks separately, so clearing one kind's leaves the others set.
    IMViewController::setInputServices({});
    IMViewController::setLater({});
    GroupIMViewController::setLater({});
    BroadcastIMViewController::setLater({});
    StickerSetPageViewController::setSuggestSearch({});
    recordtest::SignedInTest::TearDown();
  }

  // The payloads of the stored messages `query` selects.
  QList<QJsonObject> stored(const QString& query, const QVariantList& values) {
    // Filled by reference inside the block and returned after it. Each call reads the table anew,
    // which is what lets callers poll it.
    QList<QJsonObject> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(query, values);
      while (rs.next()) out << QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object();
      // Closed inside the block, while the connection is still this block's to use.
      rs.close();
    });
    return out;
  }

  std::unique_ptr<stickerwindowtest::FakePages> pages;
  // These pointers turn null when the window or its content is deleted, so TearDown never passes
  // on a dangling one.
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
  ChatRoomPtr peerRoom;
};

TEST_F(ComposeStickerWindowTest, EveryKindsStickerButtonOpensTheOneWindowAndAPickReachesTheKindsSend) {
  auto list = std::make_shared<Tag>();
  list->tag_id = kListId;
  list->tag_name = QStringLiteral("Neighbours");
  list->member_count = 1;
  const QString inRoom = QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? ORDER BY id");
  const QString inGroup = QStringLiteral("SELECT msg FROM GroupMessage WHERE group_id = ? ORDER BY id");
  // Has no bound value and so reads every broadcast message; that is enough because only one case
  // sends to a list.
  const QString inList = QStringLiteral("SELECT msg FROM BroadcastMessage ORDER BY id");
  struct Case {
    const char* name;
    ChatListRow room;
    QString query;
    QVariantList values;
  };
  // Pairs each row with the query for the table its send must reach. The two groups share a table
  // and differ by the bound id. Dereferencing the room id relies on SetUp having asserted the
  // room.
  const Case cases[] = {
      {"one-to-one", ChatListRow(peerRoom), inRoom, {*peerRoom->chatRoomId()}},
      {"group", ChatListRow(GroupInfo::readByGroupID(kGroupId)), inGroup, {kGroupId}},
      {"anonymous group", ChatListRow(GroupInfo::readByGroupID(kAnonymousId)), inGroup, {kAnonymousId}},
      {"broadcast list", ChatListRow(list), inList, {}},
  };
  // Raised before use, so the rounds work with 31, 32, 33 and 34, giving stickers s31 to s34 and
  // GIF keys EmuGif31 to EmuGif34. No payload of an earlier round can satisfy a later one.
  qint64 set = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content->chatroomOrGroupDidSelect(c.room);
    BaseMessageViewController* view = nullptr;
    ASSERT_TRUE(testsupport::spinUntil([&] {
      const std::optional<ChatListRow> shown = content->roomOfChatView(content->rightViewController());
      // The previous round's view may still fill the pane, so the wait goes on until the pane
      // names this round's chat.
      if (!shown || !chatlist::sameChat(*shown, c.room)) return false;
      view = shownChat(content->rightViewController());
      ChatComposeBar* shownBar = view ? view->composeBar() : nullptr;
      const QWidget* button = shownBar ? shownBar->state().stickerButton : nullptr;
      // The click below needs a visible button, so a view whose bar is not yet showing one does
      // not end the wait.
      return button && button->isVisible();
    }));
    ASSERT_TRUE(testsupport::drain());
    ChatComposeBar& bar = *view->composeBar();

    // The button opens the bar's window, built from one picker page.
    const int made = pages->pickersMade;
    QTest::mouseClick(bar.state().stickerButton, Qt::LeftButton);
    // Read without waiting: the click itself has to open the window.
    CustomTittleWindowController* shown = bar.stickerWindow().stickerGIFWindowController();
    ASSERT_TRUE(shown) << "the sticker button opened no window of the compose bar";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(stickerwindowtest::shownPage(bar.stickerWindow()), QStringLiteral("stickerPage"));
    // Compared with the count taken before the click, because the fake pages outlive the round and
    // keep counting.
    EXPECT_EQ(pages->pickersMade, made + 1);
    EXPECT_TRUE(testsupport::spinUntil([&] { return bar.state().stickerButton->selected(); }));

    // A chosen sticker and a chosen GIF are stored by the kind's own send.
    ++set;
    const QString sticker = QStringLiteral("s%1").arg(set);
    ASSERT_TRUE(pages->picker.onSelectSticker);
    // Calls the handler the window set on the fake picker, as a real page would on a pick; the
    // view's own send takes over from there.
    pages->picker.onSelectSticker({QStringLiteral("wave"), set, sticker, {}, {}});
    // Switches the open window to its GIF page; the GIF handler is checked and called only after
    // this.
    pages->picker.switchGIFVCUsingDelegate();
    EXPECT_EQ(stickerwindowtest::shownPage(bar.stickerWindow()), QStringLiteral("gifPage"));
    ASSERT_TRUE(pages->gif.didTapGiphyKey);
    const QString gif = QStringLiteral("EmuGif%1").arg(set);
    pages->gif.didTapGiphyKey(gif);
    // Runs the query again on each call. A payload without the key yields an empty string, which
    // never equals the non-empty values searched for, so the sticker's row cannot pass for the
    // GIF's.
    const auto has = [&](const QString& key, const QString& value) {
      for (const QJsonObject& payload : stored(c.query, c.values))
        if (payload.value(key).toString() == value) return true;
      return false;
    };
    // The row may be stored after the handler has returned, so both payloads are polled for.
    EXPECT_TRUE(testsupport::spinUntil([&] { return has(QStringLiteral("stickerId"), sticker); }, 10000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return has(QStringLiteral("gif_key"), gif); }, 10000));

    // Closing drops the window at once, while the button's selected state may follow later and is
    // waited for.
    bar.closeStickerWindow();
    EXPECT_FALSE(bar.stickerWindow().stickerGIFWindowController());
    EXPECT_TRUE(testsupport::spinUntil([&] { return !bar.state().stickerButton->selected(); }));
  }
}

}  // namespace
