// The chat list following the message hub. In one process: the hub's notifications refresh the
// top row in place or reload the list, and stop while the list is hidden. With two accounts on
// the emulator, each in a process of its own: a text from the peer moves the peer's room to the
// top of the shown list with its unread badge.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <random>

#include "ApiTestSupport.h"
#include "ChatListViewTestSupport.h"
#include "ConversationTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Deployment.h"
#include "support/account/AccountTestSupport.h"

namespace {

using chatlistviewtest::ChatListViewTest;
using conversationtest::Identity;

ChatRoomPtr roomOf(const chatlist::ChatListRow& row) {
  return chatlist::rowRoom(row);
}

// --- The hub's notifications in one process ------------------------------------------------

class ChatListHubTest : public ChatListViewTest {
 protected:
  void postRoom(const QString& name, qint64 roomId) {
    platform::NotificationCenter::defaultCenter().post(
        name, {}, {{engine::hub::kRoomKey, QVariant::fromValue(ChatRoom::readByID(roomId))}});
  }
  // One more unread text of the peer in the room, written behind the list's back.
  void addUnread(qint64 roomId, const QString& peer, double time) {
    roomtest::Msg m;
    m.room = roomId;
    m.time = time;
    m.serverTime = time;
    m.owner = peer;
    m.readCount = 0;
    const qint64 id = addMessage(m);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                           {id, time, roomId}));
    });
  }
  // One more unread text of a member in the group.
  void addGroupUnread(qint64 groupId, double time) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupMessage (group_id, show, time, server_time, msg_type, tr_id, read_count, "
                         "owner, msg, status) VALUES (?, 1, ?, ?, 0, 5, 0, 'peer', '{\"msg\":\"hi\"}', 2)"),
          {groupId, time, time}));
      const qint64 last = db.lastInsertRowId();
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                           {last, time, groupId}));
    });
  }
  // What a whole load of "All" lists now.
  QList<chatlist::ChatListRow> wholeLoad() const {
    chatlist::ChatListFilterSnapshot all;
    all.accountName = accountName;
    all.options = controller->options();
    return chatlist::getChatRoomData(all);
  }
  // Each row's name, badge, last update time and last message, compared row by row.
  static QStringList facts(const QList<chatlist::ChatListRow>& rows) {
    QStringList out;
    for (const chatlist::ChatListRow& row : rows) {
      if (const auto room = chatlist::rowRoom(row))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(nameOf(row))
                   .arg(room->badge)
                   .arg(room->lastUpdateTime.value_or(-1), 0, 'f', 0)
                   .arg(room->lastMessage ? room->lastMessage->chatId().value_or(0) : -1);
      else if (const auto group = chatlist::rowGroup(row))
        out << QStringLiteral("%1 %2 %3")
                   .arg(nameOf(row))
                   .arg(group->badge)
                   .arg(group->lastUpdateTime.value_or(-1), 0, 'f', 0);
      else
        out << nameOf(row);
    }
    return out;
  }
};

TEST_F(ChatListHubTest, TheTopChatIsRefreshedInPlaceAnyOtherReloadsTheList) {
  const qint64 amy = addChat(QStringLiteral("amy"), 1700000300);
  const qint64 ben = addChat(QStringLiteral("ben"), 1700000200);
  makeController();
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("amy"), QStringLiteral("ben")}));
  const quint64 loads = controller->loader().loadGeneration();

  // New texts in the chat at the top: its row is re-read and redrawn, the list is not reloaded.
  for (int round = 1; round <= 2; ++round) {
    addUnread(amy, QStringLiteral("amy"), 1700000300 + round);
    postRoom(foundation::kMessageIncomingMultiNotification, amy);
    settle();
    EXPECT_EQ(controller->loader().loadGeneration(), loads) << "round " << round;
    ASSERT_TRUE(roomOf(controller->dataSource().at(0)));
    EXPECT_EQ(roomOf(controller->dataSource().at(0))->badge, round);
    EXPECT_EQ(roomOf(controller->model()->rows().at(0))->badge, round) << "the table shows the fresh row";
    EXPECT_EQ(controller->liveUpdate().lastUpdateRoomid(), amy);
  }

  // A text in another chat moves its row to the top, as the whole load would place it, with no
  // load of the whole list.
  addUnread(ben, QStringLiteral("ben"), 1700000400);
  postRoom(foundation::kMessageIncomingMultiNotification, ben);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return shownNames() == QStringList{QStringLiteral("ben"), QStringLiteral("amy")};
  }));
  settle();
  EXPECT_EQ(controller->loader().loadGeneration(), loads);
  EXPECT_FALSE(controller->liveUpdate().lastUpdateRoomid()) << "a reload forgets the remembered chat";

  // Hidden, the list no longer follows new texts; changed texts still re-sort it.
  controller->hide();
  const quint64 hiddenLoads = controller->loader().loadGeneration();
  addUnread(amy, QStringLiteral("amy"), 1700000500);
  postRoom(foundation::kMessageIncomingMultiNotification, amy);
  platform::NotificationCenter::defaultCenter().post(foundation::kMessageUpdatedImmediateNotification, {},
                                                     {{engine::hub::kTypeKey, 3}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(controller->loader().loadGeneration(), hiddenLoads);
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("ben"), QStringLiteral("amy")}));
  DataBaseManager::instance().setChatRoomDataUpdate(true);
  postRoom(foundation::kMessageUpdatedMultiNotification, amy);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return shownNames() == QStringList{QStringLiteral("amy"), QStringLiteral("ben")};
  }));
  EXPECT_EQ(controller->loader().loadGeneration(), hiddenLoads) << "re-sorted in memory, not reloaded";
  EXPECT_FALSE(DataBaseManager::instance().chatRoomDataUpdate());

  // Server drafts applied to the rooms reload the list, shown or not.
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateDraftSyncNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->loader().loadGeneration() > hiddenLoads; }));
  settle();
}

// Favourites on top: a text in a room below them moves the room to its sorted place under them,
// and the shown list equals a whole load's in order and content; a chat the list does not show
// (a group not joined is listed by the whole load alone) still reloads.
TEST_F(ChatListHubTest, ATextBelowTheFavouritesMovesItsRowToTheWholeLoadsPlace) {
  const qint64 fav = addChat(QStringLiteral("fav"), 1700000100, 0, /*favorite=*/true);
  const qint64 amy = addChat(QStringLiteral("amy"), 1700000300);
  const qint64 ben = addChat(QStringLiteral("ben"), 1700000200);
  addGroup(801, QStringLiteral("team"), 1700000250);
  makeController();
  ASSERT_EQ(shownNames(),
            (QStringList{QStringLiteral("fav"), QStringLiteral("amy"), QStringLiteral("#801"), QStringLiteral("ben")}));
  const quint64 loads = controller->loader().loadGeneration();

  addUnread(ben, QStringLiteral("ben"), 1700000400);
  postRoom(foundation::kMessageIncomingMultiNotification, ben);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return shownNames().value(1) == QStringLiteral("ben");
  }));
  settle();
  EXPECT_EQ(controller->loader().loadGeneration(), loads) << "moved in place, not reloaded";
  EXPECT_EQ(facts(controller->model()->rows()), facts(wholeLoad()));
  EXPECT_EQ(roomOf(controller->model()->rows().at(1))->badge, 1);
  EXPECT_EQ(roomOf(controller->model()->rows().at(0))->chatRoomId(), fav);

  // Another room moves the same way, above ben and under the favourite.
  addUnread(amy, QStringLiteral("amy"), 1700000500);
  postRoom(foundation::kMessageIncomingMultiNotification, amy);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return shownNames().value(1) == QStringLiteral("amy");
  }));
  settle();
  EXPECT_EQ(controller->loader().loadGeneration(), loads);
  EXPECT_EQ(facts(controller->model()->rows()), facts(wholeLoad()));

  // A group not joined is placed by the whole load.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET relation = 0 WHERE id = 801")));
  });
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageIncomingMultiNotification, {},
      {{engine::hub::kRoomKey, QVariant::fromValue(GroupInfo::readByGroupID(801))}});
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return controller->loader().loadGeneration() > loads;
  }));
  settle();
  EXPECT_EQ(facts(controller->model()->rows()), facts(wholeLoad()));
}

// A send that empties a saved draft: the stored row's notification and the draft's, which names
// the room, come together; the list answers both with the room's row moved in place, never a
// whole load, and shows what a whole load shows.
TEST_F(ChatListHubTest, ASendThatEmptiesADraftMovesTheRoomWithoutAWholeLoad) {
  addChat(QStringLiteral("fav"), 1700000100, 0, /*favorite=*/true);
  addChat(QStringLiteral("amy"), 1700000300);
  const qint64 ben = addChat(QStringLiteral("ben"), 1700000200);
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("UPDATE ChatRoom SET input_text = ?, draft_server_time = ? WHERE id = ?"),
        {QStringLiteral("{\"type\":0,\"text\":\"a draft longer than twenty characters\"}"), 1700000900.0, ben}));
  });
  // An edition whose drafts order the list.
  chatlist::ChatListOptions drafts;
  drafts.disableDraftSync = false;
  makeController(&drafts);
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("fav"), QStringLiteral("ben"), QStringLiteral("amy")}))
      << "the draft puts ben first below the favourite";
  const quint64 loads = controller->loader().loadGeneration();

  // The send: the text stored, then the draft emptied.
  addUnread(ben, QStringLiteral("me"), 1700000250);
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET input_text = '', draft_server_time = ? WHERE id = ?"),
                         {1700000950.0, ben}));
  });
  auto sent = std::make_shared<Chat>();
  sent->chatroomId = static_cast<int>(ben);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kMessageUpdatedImmediateNotification, {},
              {{engine::hub::kTypeKey, 0}, {engine::hub::kChatKey, QVariant::fromValue(sent)}});
  center.post(foundation::kChatlistDataUpdateNotification, {},
              {{engine::hub::kRoomKey, QVariant::fromValue(ChatRoom::readByID(ben))}});
  ASSERT_TRUE(testsupport::spinUntil([&] {
    controller->loader().queue()->sync([] {});
    return shownNames() == QStringList{QStringLiteral("fav"), QStringLiteral("amy"), QStringLiteral("ben")};
  }));
  settle();
  EXPECT_EQ(controller->loader().loadGeneration(), loads) << "no whole load";
  chatlist::ChatListFilterSnapshot all;
  all.accountName = accountName;
  all.options = drafts;
  QStringList shown, whole;
  for (const chatlist::ChatListRow& row : controller->model()->rows())
    shown << QStringLiteral("%1 %2").arg(nameOf(row), roomOf(row)->inputText);
  for (const chatlist::ChatListRow& row : chatlist::getChatRoomData(all))
    whole << QStringLiteral("%1 %2").arg(nameOf(row), roomOf(row)->inputText);
  EXPECT_EQ(shown, whole);
  EXPECT_FALSE(roomOf(controller->model()->rows().at(2))->draftServerTime) << "no draft left to order by";

  // A notification that names no chat still loads the whole list.
  center.post(foundation::kChatlistDataUpdateNotification);
  settle();
  EXPECT_GT(controller->loader().loadGeneration(), loads);
}

// One receive batch: a text to the chat second from the top, then one to the top chat. The
// second chat is moved above the top one before the top one's re-read comes back; the top chat,
// now newest, goes back to the top, still without a whole load.
TEST_F(ChatListHubTest, TwoTextsInOneBatchLeaveTheNewestChatOnTop) {
  const qint64 amy = addChat(QStringLiteral("amy"), 1700000300);
  const qint64 ben = addChat(QStringLiteral("ben"), 1700000200);
  addChat(QStringLiteral("cat"), 1700000100);
  makeController();
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("amy"), QStringLiteral("ben"), QStringLiteral("cat")}));
  const quint64 loads = controller->loader().loadGeneration();

  addUnread(ben, QStringLiteral("ben"), 1700000400);
  addUnread(amy, QStringLiteral("amy"), 1700000500);
  postRoom(foundation::kMessageIncomingMultiNotification, ben);
  postRoom(foundation::kMessageIncomingMultiNotification, amy);
  settle();
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("amy"), QStringLiteral("ben"), QStringLiteral("cat")}));
  EXPECT_EQ(facts(controller->model()->rows()), facts(wholeLoad()));
  EXPECT_EQ(facts(controller->dataSource()), facts(controller->model()->rows()));
  EXPECT_EQ(controller->loader().loadGeneration(), loads) << "both rows placed without a whole load";
}

// A seeded sequence of receive batches over rooms and groups: each batch stores a text in one to
// three chats, then posts their notices together (a new text, or the own send's immediate
// notice). After every batch the shown list equals a whole load's, row by row. (No favourite: it
// would hold the top row, where the chats of one batch overtake each other.)
TEST_F(ChatListHubTest, TheShownListEqualsAWholeLoadAfterEveryBatch) {
  struct ChatRef {
    bool group;
    qint64 id;
    QString peer;
  };
  QList<ChatRef> chats;
  const QStringList peers{QStringLiteral("amy"), QStringLiteral("ben"), QStringLiteral("cat"), QStringLiteral("dan"),
                          QStringLiteral("eve")};
  for (int i = 0; i < peers.size(); ++i) chats << ChatRef{false, addChat(peers[i], 1700000100 + 10 * i), peers[i]};
  addGroup(801, QStringLiteral("team"), 1700000125);
  addGroup(802, QStringLiteral("club"), 1700000135);
  chats << ChatRef{true, 801, {}} << ChatRef{true, 802, {}};
  makeController();
  ASSERT_EQ(facts(controller->model()->rows()), facts(wholeLoad()));

  std::mt19937 random(20270103);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  double time = 1700001000;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (int batch = 0; batch < 40; ++batch) {
    QList<int> picked;
    const int size = 1 + below(3);
    while (picked.size() < size) {
      const int at = below(static_cast<int>(chats.size()));
      if (!picked.contains(at)) picked << at;
    }
    QList<QVariantMap> notices;
    for (int at : picked) {
      const ChatRef& chat = chats[at];
      time += 1 + below(20);
      const bool ownSend = below(3) == 0;
      if (chat.group) {
        addGroupUnread(chat.id, time);
      } else {
        addUnread(chat.id, ownSend ? accountName : chat.peer, time);
      }
      if (ownSend) {
        std::shared_ptr<MessageProtocol> sent;
        if (chat.group) {
          sent = std::make_shared<GroupChat>();
        } else {
          sent = std::make_shared<Chat>();
        }
        sent->chatroomId = static_cast<int>(chat.id);
        notices << QVariantMap{{engine::hub::kTypeKey, 0}, {engine::hub::kChatKey, QVariant::fromValue(sent)}};
      } else {
        const QVariant room = chat.group ? QVariant::fromValue(GroupInfo::readByGroupID(chat.id))
                                         : QVariant::fromValue(ChatRoom::readByID(chat.id));
        notices << QVariantMap{{engine::hub::kRoomKey, room}};
      }
    }
    for (const QVariantMap& notice : notices)
      center.post(notice.contains(engine::hub::kTypeKey) ? foundation::kMessageUpdatedImmediateNotification
                                                         : foundation::kMessageIncomingMultiNotification,
                  {}, notice);
    settle();
    ASSERT_EQ(facts(controller->model()->rows()), facts(wholeLoad())) << "batch " << batch;
    ASSERT_EQ(facts(controller->dataSource()), facts(controller->model()->rows())) << "batch " << batch;
  }
}

TEST_F(ChatListHubTest, AppearingAsksForTheDraftListOfTheRunningWebServicer) {
  int asked = 0;
  ChatListViewController::setDraftListRequest([&](const std::shared_ptr<DNMRIMWebServicer>& servicer) {
    EXPECT_TRUE(servicer);
    ++asked;
  });
  // No engine runs for the account: there is nobody to ask.
  makeController();
  EXPECT_EQ(asked, 0);
  controller->hide();

  DNMRIMSystem::defaultIMSystem().startWithAccountName(accountName);
  ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(accountName));
  controller->show();
  EXPECT_EQ(asked, 1);
  controller->hide();
  controller->show();
  EXPECT_EQ(asked, 2) << "asked on every appearance";
  ChatListViewController::setDraftListRequest({});
  DNMRIMSystem::defaultIMSystem().clear();
}

// --- Two accounts --------------------------------------------------------------------------

const char kShareVariable[] = "DNMR_CHATLIST_LIVE_SHARE";
const char* const kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
const QString kPeerText = QStringLiteral("hello alice, bob here");

// What the peer's process needs: the emulator's deployment, bob's identity and folders.
struct Share {
  QString deployment;
  QJsonObject bob;
  QJsonObject folders;

  static Share read() {
    QFile file(qEnvironmentVariable(kShareVariable));
    Share share;
    if (!file.open(QIODevice::ReadOnly)) return share;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    share.deployment = o.value("deployment").toString();
    share.bob = o.value("bob").toObject();
    share.folders = o.value("folders").toObject();
    return share;
  }
};

class ChatListLiveTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 731, 1);
    bob = Identity::make(QStringLiteral("bob"), 732, 2);
    conversationtest::seedOnService(*emulator, alice);
    conversationtest::seedOnService(*emulator, bob);
    QJsonObject folders;
    for (const char* variable : kFolderVariables)
      folders.insert(QLatin1String(variable), testsupport::freshDir(QStringLiteral("bob-") + variable));
    folders.insert("keychain",
                   testsupport::freshDir(QStringLiteral("bob-keychain")) + QStringLiteral("/keychain.json"));
    const QJsonObject share{{"deployment", emulator->deploymentFile()}, {"bob", bob.toJson()}, {"folders", folders}};
    sharePath = testsupport::writeFreshFile(QStringLiteral("share"), QStringLiteral("share.json"),
                                            QJsonDocument(share).toJson());
    ASSERT_FALSE(sharePath.isEmpty());
    accounttest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(
        alice, testsupport::freshDir(QStringLiteral("alice-keychain")) + QStringLiteral("/keychain.json")));
  }
  void TearDown() override {
    controller.reset();
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // A room of alice with a peer and one read text of the peer at the time.
  static void addChat(const QString& peer, double time) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    queue->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES (?, ?, 1)"), {peer, peer}));
      const qint64 contact = db.lastInsertRowId();
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, "
                                                  "last_update_time) VALUES (?, 0, -1, ?)"),
                                   {contact, time}));
      const qint64 room = db.lastInsertRowId();
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, "
                                                  "time, read_count, status, owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, "
                                                  "?, '{\"msg\":\"earlier\"}')"),
                                   {room, time, time, peer}));
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"),
                                   {db.lastInsertRowId(), room}));
    });
  }
  static QString peerOf(const chatlist::ChatListRow& row) {
    const auto room = chatlist::rowRoom(row);
    return room && room->ownContact ? room->ownContact->accountName : QString();
  }
  QStringList shownPeers() const {
    QStringList peers;
    for (const auto& row : controller->model()->rows()) peers << peerOf(row);
    return peers;
  }

  Identity alice, bob;
  QString sharePath;
  std::unique_ptr<ChatListViewController> controller;
};

TEST_F(ChatListLiveTest, ATextFromThePeerMovesItsRoomToTheTopWithItsBadge) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  addChat(QStringLiteral("bob"), now - 3000);
  addChat(QStringLiteral("carol"), now - 200);
  addChat(QStringLiteral("dave"), now - 100);
  controller = std::make_unique<ChatListViewController>();
  controller->resize(360, 480);
  controller->show();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return shownPeers() == QStringList{QStringLiteral("dave"), QStringLiteral("carol"), QStringLiteral("bob")};
      },
      15000))
      << shownPeers().join(QLatin1Char(',')).toStdString();

  QProcess peer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kShareVariable), sharePath);
  peer.setProcessEnvironment(env);
  peer.setProcessChannelMode(QProcess::MergedChannels);
  peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChatListLivePeer.Bob")});
  ASSERT_TRUE(peer.waitForStarted());

  // Nothing but the hub's notifications brings the text into the shown list.
  const bool moved = testsupport::spinUntil(
      [&] {
        const auto rows = controller->model()->rows();
        const auto top = rows.isEmpty() ? ChatRoomPtr() : chatlist::rowRoom(rows.first());
        return top && peerOf(top) == QStringLiteral("bob") && top->badge >= 1 && top->lastMessage &&
               top->lastMessage->getMessageString() == kPeerText;
      },
      60000);
  EXPECT_TRUE(moved) << shownPeers().join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(shownPeers(), (QStringList{QStringLiteral("bob"), QStringLiteral("dave"), QStringLiteral("carol")}));
  EXPECT_EQ(chatlist::rowRoom(controller->model()->rows().first())->badge, 1);
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_live_text_from_peer"));

  const bool ended = testsupport::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 90000);
  if (!ended) {
    peer.kill();
    peer.waitForFinished();
  }
  const QString output = QString::fromUtf8(peer.readAll());
  EXPECT_TRUE(ended);
  EXPECT_EQ(peer.exitCode(), 0) << qPrintable(output);
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);
}

// Bob's side, run by the test above in a process of its own.
TEST(ChatListLivePeer, Bob) {
  const Share share = Share::read();
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the live chat-list test";
  for (const char* variable : kFolderVariables)
    qputenv(variable, share.folders.value(QLatin1String(variable)).toString().toUtf8());
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(share.deployment));
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  ASSERT_TRUE(conversationtest::bringUp(Identity::fromJson(share.bob), share.folders.value("keychain").toString()));
  PersistentIMManager::instance().sendMessage(kPeerText, QStringLiteral("alice"));
  EXPECT_TRUE(testsupport::spinUntil(
      [] {
        const auto sent = conversationtest::waitForText(QStringLiteral("bob"), kPeerText, 1);
        return sent && sent->sendStatus.value_or(0) >= 2;
      },
      30000))
      << "the service took bob's text";
  conversationtest::bringDown();
}

}  // namespace
