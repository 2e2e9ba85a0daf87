#include <gtest/gtest.h>

#include <QFileInfo>

#include "BroadcastChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/StringUtil.h"

using broadcasttest::message;
using broadcasttest::networkNow;
using database::Connection;

using BroadcastChatQueriesTest = broadcasttest::BroadcastChatTest;

TEST_F(BroadcastChatQueriesTest, ReceiverListHasOnlyItsNamedUsers) {
  EXPECT_TRUE(BroadcastChat::checkReceiverListStr(QStringLiteral("a,b"), QStringLiteral("b")));
  EXPECT_FALSE(BroadcastChat::checkReceiverListStr(QStringLiteral("a,bb"), QStringLiteral("b")));
  EXPECT_FALSE(BroadcastChat::checkReceiverListStr(QStringLiteral("*"), QStringLiteral("b")));
  EXPECT_FALSE(BroadcastChat::checkReceiverListStr(QString(), QStringLiteral("b")));
  EXPECT_FALSE(BroadcastChat::checkReceiverListStr(QStringLiteral(""), QStringLiteral("")));
}

TEST_F(BroadcastChatQueriesTest, LookupsByIdTransferIdAndGlobalId) {
  BroadcastChatPtr chat = message(0, "{\"msg\":\"x\"}");
  chat->sender = accountName;
  chat->tr_id = 501;
  chat->tr_time = 1700000002.5;
  chat->time = 1700000003.25;
  chat->global_id = 8801;
  ASSERT_TRUE(chat->create());
  const qint64 id = *chat->chatId();

  EXPECT_TRUE(BroadcastChat::read(id));
  EXPECT_TRUE(BroadcastChat::readTrid(501, 1, accountName));
  EXPECT_FALSE(BroadcastChat::readTrid(501, 0, accountName));
  EXPECT_TRUE(BroadcastChat::readTrid(501, 1));
  EXPECT_TRUE(BroadcastChat::readTrid(501, 1, 1700000003.25));
  EXPECT_FALSE(BroadcastChat::readTrid(501, 1, 1700000003.5));
  EXPECT_TRUE(BroadcastChat::readTrid(501, 1700000002.5, accountName));
  EXPECT_TRUE(BroadcastChat::checkMsgExist(1700000002.5, 501, accountName));
  EXPECT_FALSE(BroadcastChat::checkMsgExist(1700000002.5, 501, QStringLiteral("other")));

  chat->hideNoNotify();
  EXPECT_FALSE(BroadcastChat::read(id));
  inDB([&](Connection& db) { EXPECT_FALSE(BroadcastChat::read(id, db)); });
  ASSERT_TRUE(BroadcastChat::readEvenHide(id));
  EXPECT_EQ(BroadcastChat::readEvenHide(id)->messageType, 400);
  EXPECT_FALSE(BroadcastChat::readEvenHide(std::nullopt));
  EXPECT_FALSE(BroadcastChat::readTrid(501, 1));
  // Lookups of the sender-side identity still find hidden rows.
  EXPECT_TRUE(BroadcastChat::readTrid(501, 1, accountName));

  EXPECT_TRUE(BroadcastChat::readByGlobalID(8801, std::nullopt));
  EXPECT_FALSE(BroadcastChat::readByGlobalID(8801, 1));
  EXPECT_TRUE(BroadcastChat::readByGlobalID(8801, 0));
  // The group table is never read.
  EXPECT_FALSE(GroupChat::readEvenHide(id));
}

TEST_F(BroadcastChatQueriesTest, UnreadCountsCountShownUnreadRowsOfEverySender) {
  inDB([&](Connection& db) { EXPECT_EQ(BroadcastChat::unreadMessagesWithDB(db), 0); });
  BroadcastChatPtr own = stored(0, "{}");
  own->readCount = 0;
  own->updateReadCount();
  BroadcastChatPtr other = message(0, "{}");
  other->sender = QStringLiteral("someone");
  other->readCount = 0;
  other->setGroupID(6);
  ASSERT_TRUE(other->create());
  BroadcastChatPtr hidden = stored(0, "{}");
  hidden->readCount = 0;
  hidden->updateReadCount();
  hidden->hideNoNotify();
  stored(0, "{}");  // read

  EXPECT_EQ(BroadcastChat::unreadMessagesByGroup(5), 1);
  EXPECT_EQ(BroadcastChat::unreadMessagesByGroup(6), 1);
  inDB([&](Connection& db) {
    EXPECT_EQ(BroadcastChat::unreadMessagesWithDB(db), 2);
    EXPECT_EQ(BroadcastChat::unreadMessagesByGroup(7, db), 0);
  });
}

TEST_F(BroadcastChatQueriesTest, MarkingAListReadCoversItsKindsAndRaisesTheFlag) {
  struct Row {
    int kind;
    int status;
    bool markedRead;
  };
  const QList<Row> rowsToMark = {{0, 2, true},   {2, 3, true},   {33, 1, true},   {34, 1, true},  {301, 0, true},
                                 {402, 0, true}, {101, 0, true}, {101, 1, false}, {700, 0, false}};
  QList<BroadcastChatPtr> chats;
  for (const Row& row : rowsToMark) {
    BroadcastChatPtr chat = stored(row.kind, "{}", row.status);
    chat->readCount = 0;
    chat->updateReadCount();
    chats.append(chat);
  }
  BroadcastChatPtr otherList = message(0, "{}");
  otherList->setGroupID(6);
  otherList->readCount = 0;
  ASSERT_TRUE(otherList->create());

  DataBaseManager::instance().setChatRoomDataUpdate(false);
  BroadcastChat::readBroadcastChatByGroupID(5);
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  for (int i = 0; i < rowsToMark.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "kind " << rowsToMark[i].kind << " status " << rowsToMark[i].status);
    EXPECT_EQ(reread(*chats[i])->readCount, rowsToMark[i].markedRead ? 1 : 0);
  }
  EXPECT_EQ(reread(*otherList)->readCount, 0);
}

TEST_F(BroadcastChatQueriesTest, ReadMarksUpToATimeStartCountdownsUnlessAvoided) {
  const double t = networkNow();
  auto readToDelete = [&](double time, qint64 seconds) {
    BroadcastChatPtr chat = message(0, "{\"msg\":\"secret\"}");
    chat->sender = QStringLiteral("someone");
    chat->readCount = 0;
    chat->time = time;
    chat->readToDeleteTime = seconds;
    EXPECT_TRUE(chat->create());
    return chat;
  };
  BroadcastChatPtr pending = readToDelete(t - 10, 600);

  inDB([&](Connection& db) { BroadcastChat::updateMsgReadCountByTime(t, 5, accountName, true, db); });
  BroadcastChatPtr row = reread(*pending);
  EXPECT_FALSE(row->burnTime);
  EXPECT_EQ(row->readCount, 0);
  EXPECT_TRUE(hub->duedated.empty());

  DataBaseManager::instance().setChatRoomDataUpdate(false);
  inDB([&](Connection& db) { BroadcastChat::updateMsgReadCountByTime(t, 5, accountName, false, db); });
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  row = reread(*pending);
  ASSERT_TRUE(row->burnTime);
  EXPECT_DOUBLE_EQ(*row->burnTime, t + 600);
  EXPECT_EQ(row->dueDate, row->burnTime);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->show, 1);
  // Its due date puts it on the automatic deletion list.
  ASSERT_EQ(hub->duedated.size(), 1u);
  EXPECT_EQ(hub->duedated.front()->chatId(), pending->chatId());

  // A countdown that already lies in the past hides the row, its text scrubbed.
  BroadcastChatPtr late = readToDelete(t - 100, 5);
  inDB([&](Connection& db) { BroadcastChat::updateMsgReadCountByTime(t - 50, 5, accountName, false, db); });
  row = reread(*late);
  EXPECT_EQ(row->show, 0);
  EXPECT_EQ(row->messageType, 400);
  EXPECT_EQ(row->text(), foundation::maxRandomString().left(QStringLiteral("{\"msg\":\"secret\"}").size()));
}

TEST_F(BroadcastChatQueriesTest, HidingAListHidesEveryShownRowAndRemovesTheFiles) {
  BroadcastChat::hideByGroupid(5);  // nothing to hide
  const QString voice = mediaFile("l.m4a");
  const QString file = mediaFile("l.pdf");
  const QString image = mediaFile("l.jpg");
  BroadcastChatPtr a = stored(3, "{\"voice_path\":\"l.m4a\"}");
  BroadcastChatPtr b = stored(8, "{\"file_path\":\"l.pdf\"}");
  BroadcastChatPtr c = stored(2, "{\"image_path\":\"l.jpg\"}", 3);
  c->setGroupID(6);
  c->update();
  BroadcastChat::hideByGroupid(5);
  for (const BroadcastChatPtr& chat : {a, b}) {
    BroadcastChatPtr row = reread(*chat);
    EXPECT_EQ(row->show, 0);
    EXPECT_EQ(row->messageType, 400);
    EXPECT_EQ(row->text(), foundation::maxRandomString().left(chat->text().size()));
  }
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(voice) && !QFileInfo::exists(file); }));
  EXPECT_EQ(reread(*c)->show, 1);

  inDB([&](Connection& db) { BroadcastChat::hideByGroupid(6, db); });
  EXPECT_EQ(reread(*c)->show, 0);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
  EXPECT_TRUE(hub->posts.empty());
}

TEST_F(BroadcastChatQueriesTest, SearchFindsShownTextRowsByDisplayText) {
  BroadcastChatPtr match = stored(0, "{\"msg\":\"xABCx\"}");
  stored(0, "{\"msg\":\"nothing\"}");
  stored(8, "{\"file_name\":\"abc.pdf\"}");
  BroadcastChatPtr hidden = stored(0, "{\"msg\":\"abc hidden\"}");
  hidden->hideNoNotify();
  const QList<BroadcastChatPtr> found = BroadcastChat::searchTextMessage(QStringLiteral("abc"));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.front()->chatId(), match->chatId());
  // The payload's own key matches every row in the statement, but not the display text.
  EXPECT_TRUE(BroadcastChat::searchTextMessage(QStringLiteral("msg")).isEmpty());
}

TEST_F(BroadcastChatQueriesTest, CreateModelsKeepsTheOthersWhenOneFails) {
  BroadcastChatPtr taken = stored(0, "{}");
  BroadcastChatPtr first = message(0, "{\"msg\":\"1\"}");
  BroadcastChatPtr clash = message(0, "{\"msg\":\"2\"}");
  clash->setID(taken->chatId());
  BroadcastChatPtr third = message(0, "{\"msg\":\"3\"}");
  recordtest::LogCapture log;
  BroadcastChat::createModels({first, clash, third});
  ASSERT_TRUE(first->chatId());
  ASSERT_TRUE(third->chatId());
  EXPECT_EQ(reread(*first)->text(), QStringLiteral("{\"msg\":\"1\"}"));
  EXPECT_EQ(reread(*third)->text(), QStringLiteral("{\"msg\":\"3\"}"));
  EXPECT_EQ(reread(*taken)->text(), QStringLiteral("{}"));
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create groupChat fail -- 5")));
  EXPECT_EQ(BroadcastChat::listAll().size(), 3);
  EXPECT_EQ(BroadcastChat::allConvertToDictionary().size(), 3);
}

TEST_F(BroadcastChatQueriesTest, ListsOfPinsVoiceAndStickers) {
  BroadcastChatPtr pin = stored(30, "{\"global_id\":1}");
  stored(0, "{}");
  const QList<BroadcastChatPtr> pins = BroadcastChat::listPinMessageWithGroupID(5);
  ASSERT_EQ(pins.size(), 1);
  EXPECT_EQ(pins.front()->chatId(), pin->chatId());

  BroadcastChatPtr voice = message(3, "{}");
  voice->sender = QStringLiteral("someone");
  voice->playStatus = 0;
  voice->server_time = networkNow() - 60;
  ASSERT_TRUE(voice->create());
  BroadcastChatPtr oldVoice = message(3, "{}");
  oldVoice->sender = QStringLiteral("someone");
  oldVoice->playStatus = 0;
  oldVoice->server_time = networkNow() - 90000;
  ASSERT_TRUE(oldVoice->create());
  const QList<BroadcastChatPtr> unplayed = BroadcastChat::listUnplayVoiceMessage(5);
  ASSERT_EQ(unplayed.size(), 1);
  EXPECT_EQ(unplayed.front()->chatId(), voice->chatId());

  BroadcastChatPtr sticker = stored(33, "{}", 0);
  stored(33, "{}", 1);
  const QList<BroadcastChatPtr> stickers = BroadcastChat::unPublishToServerStickerMessages();
  ASSERT_EQ(stickers.size(), 1);
  EXPECT_EQ(stickers.front()->chatId(), sticker->chatId());
}
