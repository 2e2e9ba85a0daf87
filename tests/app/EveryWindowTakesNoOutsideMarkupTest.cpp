// The windows of the program opened with names and texts of other people that look like markup:
// after each, every widget alive is swept (MarkupSweep.h), so a label of any window or view the
// opened one makes, now or later, that takes such a text as rich text is found. The windows
// opened here: the album and single post windows, a kanban board and a card's views, an outgoing
// call's window, and the main window as the program registers its windows, with its feature
// windows (Me, kanban, moments, cards, notifications, safe box, sticker store), a one-to-one
// chat, a group chat in the pane and in a window of its own, and the group's settings, and the
// views that show a tip per painted item: a card's assignees and a grid of stickers. The
// windows of contacts, groups, tags, search and the chat list's rows are swept by
// OutsideTextShownAsWrittenTest.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>
#include <future>

#include "ChatRoomActionsTestSupport.h"
#include "MarkupSweep.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "app/ContactsWiring.h"
#include "app/GroupWindowsWiring.h"
#include "app/MainFeatureWindows.h"
#include "app/MessageItemsWiring.h"
#include "core/calls/SignalManager.h"
#include "core/chatlist/ChatListRow.h"
#include "core/engine/IMManager.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/posts/Post.h"
#include "core/posts/PostReply.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/album/AlbumViewController.h"
#include "ui/calls/CallWindows.h"
#include "ui/calls/RTCCallView.h"
#include "ui/calls/RTCCallViewController.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/CardInListCellView.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/kanban/CardProfileView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewController.h"
#include "ui/posts/BVSinglePostViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/stickers/StickerCollectionView.h"

namespace {

using markupsweep::hostile;

class EveryWindowTakesNoOutsideMarkupTest : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    IMManager::instance();
    ChatListActionsTest::SetUp();
    MainViewController::resetHooksForTesting();
  }
  void TearDown() override {
    MainViewController::resetHooksForTesting();
    testsupport::closeAlerts();
    testsupport::drain();
    ChatListActionsTest::TearDown();
  }

  // A post of bob's in a group room, its text the hostile one.
  static posts::PostPtr postOfBob(const QString& type) {
    auto post = std::make_shared<posts::Post>();
    post->noteID = 880;
    post->roomID = QStringLiteral("77");
    post->creatorName = QStringLiteral("bob");
    post->creatorID = 7001;
    post->type = type;
    post->createTime = qint64(1700000000000);
    post->msg = hostile();
    return post;
  }

  // A board of one list of one card, every title the hostile text; bob made the card. Records of
  // kanban data are read off the GUI thread.
  static KanbanDataPtr hostileKanban() {
    return std::async(std::launch::async,
                      [] {
                        const QJsonArray lists{QJsonObject{{"boardId", 100}, {"title", hostile()}, {"position", 1000}}};
                        KanbanDataPtr kanban = KanbanData::initWithData(QJsonObject{
                            {"kanbanId", 777}, {"roomId", "11-12"}, {"title", hostile()}, {"board", lists}});
                        for (const BoardDataPtr& list : kanban->board) {
                          list->cards << CardData::initWithData(QJsonObject{
                              {"cardId", 5001}, {"boardId", 100}, {"title", hostile()}, {"creatorName", "bob"}});
                          list->searchCardCount = 1;
                          list->firstLoaded = true;
                          list->loadFinish = true;
                        }
                        kanban->displayTitle = hostile();
                        kanban->userType = 1;
                        return kanban;
                      })
        .get();
  }

  // A grid of one sticker whose keywords, as a sticker page gives them, are the hostile text.
  struct KeywordItem : StickerCollectionItem {
    void paint(QPainter&, const QRect&, qint64) override {}
  };
  struct KeywordGrid : StickerCollectionDataSource {
    StickerCollectionView view;
    KeywordGrid() {
      view.setItemFactory([] { return new KeywordItem; });
      view.setDataSource(this);
      view.setLayout(QSize(80, 80), 4, 4);
      view.resize(260, 200);
    }
    int numberOfItemsInCollectionView(StickerCollectionView*) override { return 1; }
    void configureItem(StickerCollectionView*, StickerCollectionItem* item, int) override {
      item->setToolTip(hostile());
    }
  };
};

TEST_F(EveryWindowTakesNoOutsideMarkupTest, NoLabelOfAnyWindowTakesANameAsRichText) {
  // Every name the account's database holds is hostile: contacts, a group and its members, a tag,
  // the account's own name and status.
  const QString text = hostile();
  LoginManager::instance().setLoginDisplayName(text);
  LoginManager::instance().setLoginStatusMessage(text);
  const qint64 bob = addContact(QStringLiteral("bob"), text, QString(), 7001);
  const qint64 room = addRoom(bob);
  for (int i = 0; i < 3; ++i) {
    addMessage(room, QStringLiteral("bob"), 0);
    addGroupMessage(77, QStringLiteral("bob"), 0);
  }
  addGroup(77, text,
           QJsonArray{QJsonObject{{"userName", "bob"}, {"position", 0}, {"userId", 7001}, {"displayName", text}}});
  addTag(501, text);

  // The main window as the program wires it, made once and kept for the windows opened from it.
  app::installChatViews();
  app::installMessageItems();
  app::installGroupPages();
  app::installContacts();
  app::registerFeatureWindows();
  std::unique_ptr<MainWindowController> mainWindow;
  QPointer<MainViewController> main;
  const auto mainView = [&]() -> MainViewController* {
    if (!mainWindow) {
      main = new MainViewController;
      mainWindow = std::make_unique<MainWindowController>(main);
      mainWindow->resize(1100, 760);
      mainWindow->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    }
    return main;
  };

  struct Window {
    const char* name;
    std::function<void(std::vector<std::shared_ptr<void>>& keep)> open;
  };
  const std::vector<Window> windows = {
      {"the album window",
       [&](auto& keep) {
         auto album = std::make_shared<AlbumViewController>();
         album->note = postOfBob(QString::fromLatin1(posts::Post::kAlbumType));
         album->resize(600, 640);
         album->viewDidLoad();
         album->show();
         keep.push_back(album);
       }},
      {"the single post window, replying to a comment",
       [&](auto& keep) {
         auto window = std::make_shared<BVSinglePostViewController>();
         window->post = postOfBob(QString());
         window->resize(600, 720);
         window->viewDidLoad();
         window->show();
         auto reply = std::make_shared<posts::PostReply>();
         reply->creatorName = QStringLiteral("bob");
         reply->creatorID = 7001;
         reply->displayName = text;
         window->setReferReply(reply);
         keep.push_back(window);
       }},
      {"a kanban board",
       [&](auto& keep) {
         auto board = std::make_shared<BoardHomeView>();
         board->resize(1200, 760);
         board->show();
         board->setupWithKanbanData(hostileKanban());
         EXPECT_TRUE(testsupport::spinUntil([&] { return !board->liveColumns().isEmpty(); }));
         keep.push_back(board);
       }},
      {"a card's list row and its creator",
       [&](auto& keep) {
         auto row = std::make_shared<CardInListCellView>();
         row->setupInListButtonLabelWithString(text);
         row->show();
         auto profile = std::make_shared<CardProfileView>();
         profile->setCardData(hostileKanban()->board.first()->cards.first());
         profile->show();
         EXPECT_TRUE(testsupport::spinUntil([&] {
           for (const QLabel* label : profile->findChildren<QLabel*>())
             if (label->text().contains(QLatin1String(markupsweep::kMarker))) return true;
           return false;
         })) << "the creator's name did not show";
         keep.insert(keep.end(), {row, profile});
       }},
      {"a card's assignees and a grid of stickers",
       [&](auto& keep) {
         auto card = std::make_shared<CardMainCellView>();
         card->setStackViewWidth(520);
         card->setEditMode(true);
         card->setCardData(hostileKanban()->board.first()->cards.first());
         card->setupWithCard(hostile(), QString(), 0, 0, false, {}, QString(), {});
         card->setDelegateContacts({Contact::readByAccountName(QStringLiteral("bob"))});
         card->resize(552, card->sizeHint().height());
         card->show();
         auto grid = std::make_shared<KeywordGrid>();
         grid->view.show();
         grid->view.reloadData();
         keep.insert(keep.end(), {card, grid});
       }},
      {"an outgoing call's window",
       [&](auto& keep) {
         // Hung up and let go after the sweep.
         std::shared_ptr<CallWindows> host(new CallWindows(calls::SignalManager::instance()), [](CallWindows* windows) {
           calls::SignalManager::instance().handUp();
           calls::SignalManager::instance().setCallViewHost(nullptr);
           delete windows;
         });
         calls::SignalManager::instance().setCallViewHost(host.get());
         calls::SignalManager::instance().showOutgoingRTCCallViewController(QStringLiteral("bob"), 0);
         EXPECT_TRUE(testsupport::spinUntil([&] {
           return host->controller() &&
                  host->controller()->mainView()->nameText().contains(QLatin1String(markupsweep::kMarker));
         })) << "the callee's name did not show";
         keep.push_back(host);
       }},
      {"the main window", [&](auto&) { EXPECT_TRUE(mainView()); }},
      {"the Me window", [&](auto&) { mainView()->featureWindows()->showMeWindow(); }},
      {"the kanban overview", [&](auto&) { mainView()->featureWindows()->showBoardMe(); }},
      {"the moments", [&](auto&) { mainView()->featureWindows()->showMoment(std::nullopt); }},
      {"the group's kanban window",
       [&](auto&) {
         mainView()->featureWindows()->showKanban(
             QVariantMap{{mainwindow::kShowKanbanRoomIdKey, QStringLiteral("77")}});
       }},
      {"a one-to-one chat",
       [&](auto&) {
         MainViewController* main = mainView();
         main->chatroomOrGroupDidSelect(chatlist::ChatListRow(ChatRoom::readByID(room)));
         EXPECT_TRUE(testsupport::spinUntil([&] { return main->rightViewController() != nullptr; }));
       }},
      {"a group chat, in the main window and in a window of its own",
       [&](auto&) {
         MainViewController* main = mainView();
         const chatlist::ChatListRow group(GroupInfo::readByGroupID(77));
         main->chatroomOrGroupDidSelect(group);
         EXPECT_TRUE(testsupport::spinUntil([&] { return main->rightViewController() != nullptr; }));
         main->openInNewWindow(group, false);
       }},
      {"the group's settings", [&](auto&) { mainView()->onOpenChatroomSetting(); }},
      {"a card's window",
       [&](auto&) {
         mainView()->featureWindows()->showCard(QVariantMap{{mainwindow::kShowKanbanRoomIdKey, QStringLiteral("77")},
                                                            {mainwindow::kShowKanbanCardIdKey, 5001},
                                                            {mainwindow::kShowKanbanBoardIdKey, 100}});
       }},
      {"the notification list", [&](auto&) { mainView()->onNotificationListButton(); }},
      {"the safe box", [&](auto&) { mainView()->featureWindows()->showSafeboxWindow(); }},
      {"the sticker store", [&](auto&) { mainView()->featureWindows()->showStickerStore(QVariant()); }},
  };

  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    std::vector<std::shared_ptr<void>> keep;
    window.open(keep);
    testsupport::drain();
    EXPECT_GT(markupsweep::showing(), 0) << "the window shows none of the names";
    for (const QString& finding : markupsweep::findings()) ADD_FAILURE() << finding.toStdString();
    testsupport::closeAlerts();
    keep.clear();
    testsupport::drain();
  }
  mainWindow.reset();
  testsupport::drain();
}

}  // namespace
