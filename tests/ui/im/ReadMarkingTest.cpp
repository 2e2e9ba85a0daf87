// Read marking of the chat view: the first showing, every activation of the chat's own window,
// the window check, a pending reminder for the peer, and nothing marked while the view is hidden
// or its window inactive.
#include "ReadTestSupport.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/NotificationNames.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "ui/chat/ChatReadQueue.h"

namespace {

using readtest::ReadTest;

QString kind(const char* name) {
  return QString::fromLatin1(name);
}

class ReadMarking : public ReadTest {
 protected:
  void TearDown() override {
    if (receiveServicerStarted_) {
      auto& system = DNMRIMSystem::defaultIMSystem();
      system.clearWithAccountName(accountName);
      system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer), {});
      system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer),
                                     [] { return std::make_shared<DNMRIMWebServicer>(); });
      system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer),
                                     [] { return std::make_shared<BVSocketServicer>(); });
    }
    ReadTest::TearDown();
  }
  // The account's engine with only a receive servicer (no network servicers).
  std::shared_ptr<DNMRIMMessageReceiveServicer> startReceiveServicer() {
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer),
                                   [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    system.startWithAccountName(accountName);
    receiveServicerStarted_ = true;
    return std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
        system.getMessageReceiveServicerWithAccountName(accountName));
  }
  int readStatePosts() {
    std::lock_guard lock(hub->mutex);
    return static_cast<int>(
        std::count_if(hub->posts.begin(), hub->posts.end(), [](const auto& p) { return !p.record && p.type == 3; }));
  }
  QVariant albumReadCount(qint64 id) {
    return value(QStringLiteral("SELECT read_count FROM AlbumMedia WHERE id = ?"), {id});
  }
  // A contact and its room become the fixture's peer and room.
  void usePeer(const QString& name) {
    peerId = addContact(name);
    roomId = addRoom(peerId, ChatRoom::kTypePerson);
  }

 private:
  bool receiveServicerStarted_ = false;
};

TEST_F(ReadMarking, FirstShowingWithUnreadMarksTheRoomAndItsPhotosReadAndTellsThePeer) {
  roomtest::Msg unread;
  unread.room = roomId;
  unread.readCount = 0;
  const qint64 message = addMessage(unread);
  const qint64 photo = addAlbumPhoto(roomId, QStringLiteral("album-1"), 1700000001);
  // What each badge count asked for would count of the photo: the last ask must find it read, or
  // the window's count stays one too high while the chat is open.
  QList<int> photoAtBadgeAsks;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUpdateTabbarAppIconBadgeNotification, {}, nullptr,
      [&](const platform::Notification&) { photoAtBadgeAsks << albumReadCount(photo).toInt(); });
  makeView();
  // In a host window the view is not the content: only the first-showing marking runs.
  showInHost();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().contains(QStringLiteral("read peer")); }));
  ASSERT_TRUE(testsupport::drain());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(calls(), QStringList{QStringLiteral("read peer")});
  EXPECT_EQ(column(message, "read_count").toInt(), 1);
  EXPECT_EQ(albumReadCount(photo).toInt(), 1);
  EXPECT_EQ(readStatePosts(), 1);
  ASSERT_FALSE(photoAtBadgeAsks.isEmpty());
  EXPECT_EQ(photoAtBadgeAsks.last(), 1) << "the badge count was asked for before the photo was marked read";

  // Once per view: showing it again marks nothing.
  forget();
  view->hide();
  view->show();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls().isEmpty());
}

// The first showing's marking waits for the rows around the first unread message, so they come
// in still unread and carry the unread mark; the room is marked read after them.
TEST_F(ReadMarking, TheUnreadMarkShowsOnTheFirstUnreadRowBeforeTheRoomIsMarkedRead) {
  QList<qint64> unread;
  for (int i = 0; i < 40; ++i) {
    roomtest::Msg m;
    m.room = roomId;
    m.time = m.serverTime = 1700000000.0 + 60 * i;
    m.globalId = 5000 + i;
    m.readCount = i >= 37 ? 0 : 1;
    const qint64 id = addMessage(m);
    if (i >= 37) unread << id;
  }
  makeView();
  showInHost();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().contains(QStringLiteral("read peer")); }));
  ASSERT_TRUE(testsupport::drain());
  int marked = -1;
  for (int row = 0; row < view->messages.size(); ++row)
    if (view->messages[row]->showUnreadLabel) marked = row;
  ASSERT_GE(marked, 0) << "no row carries the unread mark";
  EXPECT_EQ(recordOf(marked)->chatId().value_or(-1), unread.first());
  for (const qint64 id : unread) EXPECT_EQ(column(id, "read_count").toInt(), 1) << id;
}

TEST_F(ReadMarking, FirstShowingWithNothingUnreadTellsThePeerOnlyOfAPendingReminder) {
  // No reminder (and no receive servicer to hold one): nothing is sent, nothing posted.
  makeView();
  showInHost();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_EQ(readStatePosts(), 0);
  view.reset();

  const auto servicer = startReceiveServicer();
  ASSERT_TRUE(servicer);
  servicer->setRemindOthersArray({QStringLiteral("user/other/reminder"), QStringLiteral("user/peer/reminder")});
  makeView();
  EXPECT_EQ(view->getReminderKey(), QStringLiteral("user/peer/reminder"));
  showInHost();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().contains(QStringLiteral("read peer")); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(calls(), QStringList{QStringLiteral("read peer")});
  EXPECT_EQ(servicer->remindOthersArray(), QStringList{QStringLiteral("user/other/reminder")})
      << "the answered reminder leaves the list, the other stays";
  EXPECT_EQ(readStatePosts(), 0) << "nothing was unread";
}

TEST_F(ReadMarking, BotsAndTheHideoutHaveNoReminderKey) {
  const auto servicer = startReceiveServicer();
  ASSERT_TRUE(servicer);
  for (const QString& name : {QStringLiteral("@newsbot"), QStringLiteral("#secretbase_abc")}) {
    SCOPED_TRACE(name.toStdString());
    usePeer(name);
    const QStringList pending{QStringLiteral("user/%1/reminder").arg(name)};
    servicer->setRemindOthersArray(pending);
    forget();
    makeView();
    EXPECT_TRUE(view->getReminderKey().isNull());
    showInHost();
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(servicer->remindOthersArray(), pending);
    view.reset();
    host.reset();
  }
}

TEST_F(ReadMarking, EveryActivationOfTheChatsOwnWindowMarksAndTellsThePeer) {
  makeView();
  showInOwnWindow();
  const QStringList oneRound{QStringLiteral("read peer"), QStringLiteral("check peer"), QStringLiteral("profile peer")};
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().size() >= 3; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(calls(), oneRound) << "nothing unread: only the activation tells the peer";

  // Each time, unread or not.
  forget();
  view->selectedToRead();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().size() >= 3; }));
  EXPECT_EQ(calls(), oneRound);

  roomtest::Msg unread;
  unread.room = roomId;
  unread.readCount = 0;
  const qint64 message = addMessage(unread);
  forget();
  activateOther();
  activate(view.get());
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().size() >= 3; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(calls(), oneRound);
  EXPECT_EQ(column(message, "read_count").toInt(), 1);
  EXPECT_EQ(readStatePosts(), 1);
}

// An activation while a page is being read marks the rows read only once they are in: marked
// before the page's read, they would come without their unread mark.
TEST_F(ReadMarking, AnActivationWhileAPageIsBeingReadMarksOnceTheRowsAreIn) {
  makeView();
  showInOwnWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().size() >= 3; }));
  ASSERT_TRUE(testsupport::drain());
  roomtest::Msg unread;
  unread.room = roomId;
  unread.readCount = 0;
  const qint64 message = addMessage(unread);
  view->loadData();
  ASSERT_TRUE(view->pageReadPending());
  view->selectedToRead();
  // What the activation queued has run; the page's answer waits for this thread.
  ASSERT_TRUE(chatread::queue()->sync([] {}));
  EXPECT_EQ(column(message, "read_count").toInt(), 0) << "marked read while its page was being read";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
  ASSERT_FALSE(view->messages.isEmpty());
  EXPECT_TRUE(view->messages.back()->showUnreadLabel) << "the unread row is marked";
  EXPECT_EQ(recordOf(int(view->messages.size()) - 1)->chatId().value_or(-1), message);
  EXPECT_TRUE(testsupport::spinUntil([&] { return column(message, "read_count").toInt() == 1; }))
      << "marked read once the rows were in";
}

TEST_F(ReadMarking, ActivationMarksOnlyWhenTheWindowsContentIsTheView) {
  // The titled window shows the view as its content: its activation marks.
  makeView();
  titled = std::make_unique<CustomTittleWindowController>(QString());
  titled->setContentViewController(view.get());
  titled->show();
  activate(titled.get());
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().contains(QStringLiteral("check peer")); }));
  ASSERT_TRUE(testsupport::drain());
  view.reset();
  titled.reset();

  // A host window holding the view among its children leaves marking to its owner.
  forget();
  makeView();
  showInHost();
  ASSERT_TRUE(testsupport::drain());
  activateOther();
  activate(host.get());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(calls().contains(QStringLiteral("check peer")));

  // Another window becoming active is not this view's window.
  view->becomeMainWindow(other.get());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(calls().contains(QStringLiteral("check peer")));
}

TEST_F(ReadMarking, NothingIsMarkedWhileTheViewIsHiddenOrItsWindowInactive) {
  roomtest::Msg unread;
  unread.room = roomId;
  unread.readCount = 0;
  const qint64 message = addMessage(unread);
  makeView();
  // The host is shown but another window is active when the view first appears.
  host = std::make_unique<QWidget>();
  host->resize(view->size());
  view->setParent(host.get());
  view->hide();
  host->show();
  activateOther();
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting(); }));
  view->selectedToRead();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_EQ(column(message, "read_count").toInt(), 0) << "not seen yet";

  // The owner marks once the window is active: the first showing's marking runs then.
  activate(host.get());
  view->selectedToRead();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls().contains(QStringLiteral("profile peer")); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(calls().count(QStringLiteral("read peer")), 2) << "the first showing's and the activation's";
  EXPECT_EQ(column(message, "read_count").toInt(), 1);

  // Hidden: nothing.
  forget();
  view->hide();
  view->selectedToRead();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls().isEmpty());
}

}  // namespace
