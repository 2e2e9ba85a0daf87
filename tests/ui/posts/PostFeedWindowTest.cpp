// The feed window against the service emulator, signed in as alice with bob as her friend: the
// empty texts of the three lists, paging at the bottom (once, with the smallest id shown, never
// before the list was scrolled), a like counted on its row, the hover of the bar, the single post
// and likes requests, the authors' lists, the reload notices, and the main window's Moment content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "PostFeedTestSupport.h"
#include "TestSupport.h"
#include "app/MomentWindowWiring.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/posts/DNMRPostServicer.h"
#include "platform/NotificationCenter.h"
#include "ui/posts/BVPostViewController.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostFeedTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kNotes = QStringLiteral("/message/v2/note/");

class PostFeedWindowTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    aliceId = LoginManager::instance().user_id();
    bobId = emulator->control("account", {{"name", "bob"}}).toObject().value("userId").toInteger();
    ASSERT_GT(bobId, 0);
    emulator->control("contacts.setList",
                      {{"account", "alice"}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  }
  void TearDown() override {
    window.reset();
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }

  qint64 postAs(const QString& account, qint64 userId, const QString& text, const QVariantList& files = {}) {
    const QString room = QStringLiteral("0");
    const QString payload =
        text.isNull() ? QString()
                      : posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), room,
                                                          posts::PostPayload::createHashContentKey(account, room));
    const apitest::CallResult result = run(
        [&](auto c) {
          api::PostCalls::instance().createPostWithUserID(QString::number(userId), tokenOf(account), room, std::nullopt,
                                                          payload, files, std::nullopt, {}, c);
        },
        30000);
    EXPECT_FALSE(result.error);
    return result.data.object().value("data").toObject().value("noteId").toString().toLongLong();
  }
  // The window shown at a size, its first page loaded.
  void open(std::optional<qint64> target = std::nullopt, QSize size = QSize(600, 800)) {
    window = std::make_unique<BVPostViewController>();
    window->targetID = target;
    window->resize(size);
    window->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isLoading(); }, 15000));
    testsupport::drain();
  }
  int pageRequests() {
    return static_cast<int>(emulator->requests(kNotes + QString::number(aliceId) + "/all/").size());
  }
  int rowOfNote(qint64 note) {
    for (int i = 0; i < window->numberOfRowsInTableView(); ++i)
      if (window->model()->allPostList.at(i)->noteID == note) return i;
    return -1;
  }
  QPoint pointIn(int row, const std::function<QPoint(const QRect& card)>& at) {
    window->tableView()->scrollTo(window->tableView()->model()->index(row, 0));
    const QRect rect = window->tableView()->rowRect(row);
    return at(window->cellForRow(row)->cardRect(rect));
  }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  std::unique_ptr<BVPostViewController> window;
};

TEST_F(PostFeedWindowTest, EmptyListsSayWhyTheyAreEmpty) {
  open();
  EXPECT_TRUE(window->emptyViewShown());
  EXPECT_EQ(window->emptyText(), "Start publishing your first post!");
  window->reviewPersonalPost();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isLoading(); }, 15000));
  EXPECT_TRUE(window->ownPostsBarShown());
  EXPECT_EQ(window->emptyText(), "Start publishing your first moment!");
  window.reset();
  open(bobId);
  EXPECT_TRUE(window->emptyViewShown());
  EXPECT_EQ(window->emptyText(), "No moments.");
  EXPECT_EQ(window->friendName(), "");
}

TEST_F(PostFeedWindowTest, PagesOnceAtTheBottomWithTheSmallestIdShown) {
  QList<qint64> ids;
  for (int i = 0; i < 25; ++i) ids.append(postAs("bob", bobId, QStringLiteral("post %1").arg(i)));
  open();
  ASSERT_EQ(window->numberOfRowsInTableView(), 20);
  EXPECT_EQ(window->totalCount(), 20);
  emulator->control("clearRequests");
  // Never scrolled: no page, even at the bottom of a short list.
  window->myBoundsChangeNotificationHandler();
  testsupport::drain();
  EXPECT_EQ(pageRequests(), 0);

  QScrollBar* bar = window->tableView()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  EXPECT_EQ(pageRequests(), 0);
  bar->setValue(bar->maximum());
  EXPECT_TRUE(window->isLoading());
  bar->setValue(bar->maximum() - 1);
  bar->setValue(bar->maximum());  // while it runs: nothing more is asked
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isLoading(); }, 15000));
  const QJsonArray requests = emulator->requests(kNotes + QString::number(aliceId) + "/all/");
  ASSERT_EQ(requests.size(), 1);
  qint64 smallest = window->model()->allPostList.at(19)->noteID.value_or(0);
  EXPECT_EQ(requests.first().toObject().value("rawPath").toString(),
            kNotes + QString::number(aliceId) + "/all/contact/" + QString::number(ids.at(5)));
  ASSERT_EQ(window->numberOfRowsInTableView(), 25);
  EXPECT_EQ(window->totalCount(), 25);
  for (int i = 20; i < 25; ++i) EXPECT_LT(window->model()->allPostList.at(i)->noteID.value_or(0), smallest);
  EXPECT_EQ(window->model()->allPostList.at(24)->noteID, ids.first());
}

TEST_F(PostFeedWindowTest, CardActionsReachTheirWindows) {
  const qint64 note = postAs("bob", bobId, "hello friends");
  open();
  ASSERT_EQ(window->numberOfRowsInTableView(), 1);
  PostFeedTableView* list = window->tableView();

  // No like yet: the like count opens nothing.
  const auto likeCount = [](const QRect& card) {
    return QPoint(card.left() + 20, card.bottom() - SocialPostTableCellView::kBarHeight - 16);
  };
  list->clickAt(pointIn(0, likeCount));
  EXPECT_FALSE(window->postLikeWindowController());

  // Like: sent, counted on the row, then the count opens the likes list with the post.
  list->clickAt(
      pointIn(0, [](const QRect& card) { return QPoint(card.left() + card.width() / 4, card.bottom() - 22); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->cellForRow(0)->likeCountText() == "1 Like"; }, 15000));
  EXPECT_TRUE(window->cellForRow(0)->bIsLiked);
  EXPECT_EQ(emulator->lastRequest(kNotes).value("method").toString(), "POST");
  list->clickAt(pointIn(0, likeCount));
  ASSERT_TRUE(window->postLikeWindowController());
  EXPECT_TRUE(window->postLikeWindowController()->isVisible());

  // The pointer over a bar button lights it; elsewhere, or away from the list, nothing is lit.
  const QPoint comment =
      pointIn(0, [](const QRect& card) { return QPoint(card.left() + card.width() * 3 / 4, card.bottom() - 22); });
  // Moves go straight to the list, whatever window the platform has on top.
  const auto moveTo = [&](const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
  };
  moveTo(comment);
  EXPECT_EQ(window->cellForRow(0)->hovered, SocialPostTableCellView::Hit::Comment);
  moveTo(pointIn(0, [](const QRect& card) { return card.topLeft() + QPoint(30, 30); }));
  EXPECT_EQ(window->cellForRow(0)->hovered, SocialPostTableCellView::Hit::None);
  moveTo(comment);
  EXPECT_EQ(window->cellForRow(0)->hovered, SocialPostTableCellView::Hit::Comment);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(list, &leave);
  EXPECT_EQ(window->cellForRow(0)->hovered, SocialPostTableCellView::Hit::None);

  // The comment count and the comment button ask the main window for the single post.
  QList<posts::PostPtr> details;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(
      foundation::kPopupPostDetailNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { details.append(n.userInfo.value("Post").value<posts::PostPtr>()); });
  list->clickAt(pointIn(0, [](const QRect& card) {
    return QPoint(card.right() - 20, card.bottom() - SocialPostTableCellView::kBarHeight - 16);
  }));
  list->clickAt(
      pointIn(0, [](const QRect& card) { return QPoint(card.left() + card.width() * 3 / 4, card.bottom() - 22); }));
  center.removeObserver(token);
  ASSERT_EQ(details.size(), 2);
  for (const posts::PostPtr& post : details) {
    ASSERT_TRUE(post);
    EXPECT_EQ(post->noteID, note);
  }
}

TEST_F(PostFeedWindowTest, AuthorsPostsAndReloadNotices) {
  const qint64 own = postAs("alice", aliceId, "mine");
  const qint64 bobs = postAs("bob", bobId, "his");
  open();
  ASSERT_EQ(window->numberOfRowsInTableView(), 2);
  const auto avatar = [](const QRect& card) { return card.topLeft() + QPoint(30, 30); };

  // The own author: the own-posts bar, not a name.
  window->tableView()->clickAt(pointIn(rowOfNote(own), avatar));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !window->isLoading() && window->numberOfRowsInTableView() == 1; }, 15000));
  EXPECT_TRUE(window->ownPostsBarShown());
  EXPECT_FALSE(window->targetID.has_value());
  // An author clicked in a personal list: nothing.
  emulator->control("clearRequests");
  window->tableView()->clickAt(pointIn(0, avatar));
  testsupport::drain();
  EXPECT_EQ(pageRequests(), 0);

  window->backAction();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !window->isLoading() && window->numberOfRowsInTableView() == 2; }, 15000));
  window->tableView()->clickAt(pointIn(rowOfNote(bobs), avatar));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !window->isLoading() && window->numberOfRowsInTableView() == 1; }, 15000));
  EXPECT_EQ(window->targetID, bobId);
  EXPECT_EQ(window->friendName(), window->model()->allPostList.first()->displayName());
  EXPECT_FALSE(window->friendName().isEmpty());
  EXPECT_FALSE(window->ownPostsBarShown());

  // Deletion notices: one for a post not listed changes nothing; the only post's empties the list,
  // and the first page loads again.
  window->backAction();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !window->isLoading() && window->numberOfRowsInTableView() == 2; }, 15000));
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kPostViewReloadTableNotification, QVariant(), {{"noteId", 999999}, {"delete", true}});
  testsupport::drain();
  EXPECT_EQ(window->numberOfRowsInTableView(), 2);
  center.post(foundation::kPostViewReloadTableNotification, QVariant(), {{"noteId", own}, {"delete", true}});
  testsupport::drain();
  ASSERT_EQ(window->numberOfRowsInTableView(), 1);
  EXPECT_EQ(window->model()->allPostList.first()->noteID, bobs);

  // An edit notice re-reads the post and reloads its row.
  ASSERT_FALSE(run([&](auto c) {
                 api::PostCalls::instance().createPostReplyWithUserID(QString::number(aliceId), tokenOf("alice"),
                                                                      QString::number(bobs), "nice", QUrl(), QString(),
                                                                      {}, c);
               }).error);
  center.post(foundation::kPostViewReloadTableNotification, QVariant(), {{"noteId", bobs}, {"delete", false}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->cellForRow(0)->commentCountText() == "1 Comment"; }, 15000));

  // Closing the window empties the list and stops listening.
  window->hide();
  EXPECT_EQ(window->numberOfRowsInTableView(), 0);
  emulator->control("clearRequests");
  center.post(foundation::kPostViewReloadTableNotification);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(window->isLoading());
  EXPECT_EQ(pageRequests(), 0);
}

// A friend's post made while the feed is open shows at its top at the next check, on an empty
// list too (a person's list then takes his name), and the posts already shown stay, once each,
// below it; a closed window asks no more.
TEST_F(PostFeedWindowTest, PostsMadeWhileOpenShowOnTop) {
  open(bobId);
  ASSERT_TRUE(window->emptyViewShown());
  EXPECT_EQ(window->friendName(), "");
  window->setNewPostCheckInterval(50);
  const qint64 first = postAs("bob", bobId, "first");
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->numberOfRowsInTableView() == 1; }, 15000));
  EXPECT_FALSE(window->emptyViewShown());
  EXPECT_EQ(window->model()->allPostList.first()->noteID, first);
  EXPECT_FALSE(window->friendName().isEmpty());
  EXPECT_EQ(window->friendName(), window->model()->allPostList.first()->displayName());

  window.reset();
  open();
  ASSERT_EQ(window->numberOfRowsInTableView(), 1);
  window->setNewPostCheckInterval(50);
  const qint64 second = postAs("bob", bobId, "second");
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->numberOfRowsInTableView() == 2; }, 15000));
  EXPECT_EQ(window->model()->allPostList.at(0)->noteID, second);
  EXPECT_EQ(window->model()->allPostList.at(1)->noteID, first);
  EXPECT_EQ(window->totalCount(), 2);
  EXPECT_EQ(window->cellForRow(0)->strNoteID, second);

  // Later checks find nothing new and add nothing.
  const int before = pageRequests();
  ASSERT_TRUE(testsupport::spinUntil([&] { return pageRequests() >= before + 2; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(window->numberOfRowsInTableView(), 2);

  window->hide();
  const int closed = pageRequests();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  postAs("bob", bobId, "third");
  EXPECT_EQ(pageRequests(), closed);
}

}  // namespace

namespace {

// The main window's Moment content: one feed window for every opening; a person asked for while
// it is open shows at once, and an opening without one goes back to the feed.
TEST_F(PostFeedWindowTest, MomentWindowServesEveryOpening) {
  const qint64 own = postAs("alice", aliceId, "mine");
  postAs("bob", bobId, "his");
  MainViewController::FeatureWindows features;
  app::momentWindowContent(features);
  ASSERT_TRUE(features.momentContent);
  mainview::FeatureRequest feed;
  std::unique_ptr<QWidget> content(features.momentContent(nullptr, nullptr, feed));
  auto* shown = qobject_cast<BVPostViewController*>(content.get());
  ASSERT_TRUE(shown);
  shown->resize(600, 800);
  shown->show();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !shown->isLoading() && shown->numberOfRowsInTableView() == 2; }, 15000));

  mainview::FeatureRequest person;
  person.targetID = aliceId;
  EXPECT_EQ(features.momentContent(nullptr, shown, person), shown);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !shown->isLoading() && shown->numberOfRowsInTableView() == 1; }, 15000));
  EXPECT_TRUE(shown->isPersonalList());
  EXPECT_EQ(shown->model()->allPostList.first()->noteID, own);

  EXPECT_EQ(features.momentContent(nullptr, shown, feed), shown);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !shown->isLoading() && shown->numberOfRowsInTableView() == 2; }, 15000));
  EXPECT_FALSE(shown->isPersonalList());
  EXPECT_FALSE(shown->targetID.has_value());
}

}  // namespace
