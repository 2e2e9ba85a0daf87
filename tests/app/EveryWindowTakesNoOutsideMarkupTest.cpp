// The windows of the program opened with names and texts of other people that look like markup:
// after each, every widget alive is swept (MarkupSweep.h), so a label of any window or view the
// opened one makes, now or later, that takes such a text as rich text is found. The windows
// opened here are those of the features that came last (albums, posts, kanban) and the main
// window with each of its feature windows; the windows of contacts, groups, tags, search and the
// chat list are swept by OutsideTextShownAsWrittenTest.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>
#include <future>

#include "ChatRoomActionsTestSupport.h"
#include "MarkupSweep.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "app/FeatureWindowsWiring.h"
#include "core/engine/IMManager.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/posts/Post.h"
#include "core/posts/PostReply.h"
#include "core/session/LoginManager.h"
#include "ui/album/AlbumViewController.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/CardInListCellView.h"
#include "ui/kanban/CardProfileView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewController.h"
#include "ui/posts/BVSinglePostViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"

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
};

TEST_F(EveryWindowTakesNoOutsideMarkupTest, NoLabelOfAnyWindowTakesANameAsRichText) {
  // Every name the account's database holds is hostile: contacts, a group and its members, a tag,
  // the account's own name and status.
  const QString text = hostile();
  LoginManager::instance().setLoginDisplayName(text);
  LoginManager::instance().setLoginStatusMessage(text);
  const qint64 bob = addContact(QStringLiteral("bob"), text, QString(), 7001);
  addRoom(bob);
  addGroup(77, text,
           QJsonArray{QJsonObject{{"userName", "bob"}, {"position", 0}, {"userId", 7001}, {"displayName", text}}});
  addTag(501, text);

  struct Window {
    const char* name;
    std::function<void(std::vector<std::shared_ptr<QWidget>>& keep)> open;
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
      {"the main window and each of its feature windows",
       [&](auto& keep) {
         MainViewController::FeatureWindows features;
         app::featureWindowContents(features);
         MainViewController::setFeatureWindows(features);
         auto* main = new MainViewController;
         auto window = std::make_shared<MainWindowController>(main);
         window->resize(1100, 760);
         window->show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
         MainFeatureWindows* feature = main->featureWindows();
         feature->showMeWindow();
         feature->showBoardMe();
         feature->showMoment(std::nullopt);
         feature->showKanban(QVariantMap{{mainwindow::kShowKanbanRoomIdKey, QStringLiteral("77")}});
         testsupport::drain();
         keep.push_back(window);
       }},
  };

  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    std::vector<std::shared_ptr<QWidget>> keep;
    window.open(keep);
    testsupport::drain();
    EXPECT_GT(markupsweep::showing(), 0) << "the window shows none of the names";
    for (const QString& finding : markupsweep::findings()) ADD_FAILURE() << finding.toStdString();
    testsupport::closeAlerts();
    keep.clear();
    testsupport::drain();
  }
}

}  // namespace
