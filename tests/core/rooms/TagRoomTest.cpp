/*
 * Checks a Tag as a broadcast room over stored BroadcastChat rows: paging, failed messages,
 * windows around a message, last message, photos and clearing. The fixture stores tag 5 and at()
 * adds messages at chosen seconds, so the expected order follows from the numbers passed in.
 * Results are compared as lists of chat ids. Note the differing orders: pages and windows run
 * oldest first, the failed list newest first.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "BroadcastChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/Tag.h"

using database::Connection;

namespace {
class TagRoomTest : public broadcasttest::BroadcastChatTest {
 protected:
  // The base fixture has to be set up first, because the tag row is then written through its
  // database.
  void SetUp() override {
    broadcasttest::BroadcastChatTest::SetUp();
    tag.tag_id = 5;
    tag.tag_name = QStringLiteral("Friends");
    tag.member_count = 3;
    tag.status = 1;
    inDB([&](Connection& db) { ASSERT_TRUE(tag.createWithDB(db)); });
  }

  // A row of list 5 at the given time (seconds after a fixed start), with its sender and device.
  BroadcastChatPtr at(int seconds, int kind, int status, const QString& owner, int fromDevice = 1) {
    // The seconds go into both the text and the time, so they alone decide the order of the rows.
    // The result of create() is checked with EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    BroadcastChatPtr chat = broadcasttest::message(kind, QStringLiteral("{\"msg\":\"m%1\"}").arg(seconds), status);
    chat->sender = owner;
    chat->fromDevice = fromDevice;
    chat->time = kStart + seconds;
    EXPECT_TRUE(chat->create());
    return chat;
  }
  // A row without an id shows up as -1, so a missing id fails the comparison instead of being
  // dereferenced.
  static QList<qint64> ids(const QList<BroadcastChatPtr>& list) {
    QList<qint64> result;
    for (const BroadcastChatPtr& chat : list) result.append(chat->chatId().value_or(-1));
    return result;
  }
  // Lets a test pass a braced list of messages directly.
  static QList<qint64> ids(std::initializer_list<BroadcastChatPtr> list) { return ids(QList<BroadcastChatPtr>(list)); }

  static constexpr double kStart = 1700000000;
  Tag tag;
};
}  // namespace

TEST_F(TagRoomTest, PagesAreAtLeastFifteenRowsNewestFirstAnsweredOldestFirst) {
  QList<BroadcastChatPtr> all;
  for (int i = 0; i < 25; ++i) all.append(at(i, 0, 2, QStringLiteral("someone")));
  // A limit of 10 is raised to 15: of rows 0 to 24 the newest fifteen, 10 to 24, come back in
  // ascending order.
  const QList<BroadcastChatPtr> small = tag.loadMessageswithOffsetAvoidInprogressAndExpired(0, 10, accountName);
  EXPECT_EQ(ids(small), ids(all.mid(10)));
  const QList<BroadcastChatPtr> twenty = tag.loadMessageswithOffsetAvoidInprogressAndExpired(0, 20, accountName);
  EXPECT_EQ(ids(twenty), ids(all.mid(5)));
  // Skipping the newest twenty rows, 5 to 24, leaves only rows 0 to 4, so the page is shorter than
  // its limit.
  const QList<BroadcastChatPtr> skipped = tag.loadMessageswithOffsetAvoidInprogressAndExpired(20, 16, accountName);
  EXPECT_EQ(ids(skipped), ids(all.mid(0, 5)));
}

// Device 0 matters only for the account's own rows: they stay out of the page until their status
// counts as finished for their kind. Pins and hidden rows are left out whoever sent them.
TEST_F(TagRoomTest, PageFilterLeavesOutUnfinishedDeviceZeroMessagesOfTheSender) {
  struct Case {
    const char* name;
    int kind;
    int status;
    bool ownRow;
    int fromDevice;
    bool inPage;
  };
  const QList<Case> cases = {
      {"own text, device 0, pending", 0, 1, true, 0, false},
      {"own text, device 0, sent", 0, 2, true, 0, true},
      {"own text, this client, pending", 0, 1, true, 1, true},
      {"pin of another sender", 30, 2, false, 1, false},
      {"own pin", 30, 2, true, 1, false},
      {"removed row, own device 0", 400, 0, true, 0, true},
      {"own video, device 0, upload failed", 6, 404, true, 0, false},
      {"own video, device 0, sent", 6, 4, true, 0, true},
      {"own video, this client, upload failed", 6, 404, true, 1, true},
      {"own file, device 0, upload failed", 8, 404, true, 0, false},
      {"own kind outside the table, device 0", 9, 5, true, 0, false},
      {"another sender's pending text", 0, 1, false, 0, true},
      {"hidden row", 0, 2, false, 1, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case needs an empty table, as the page size of 0 or 1 is the whole answer.
    inDB([](Connection& db) { db.executeUpdate("DELETE FROM BroadcastMessage", {}); });
    BroadcastChatPtr chat =
        at(1, test.kind, test.status, test.ownRow ? accountName : QStringLiteral("someone"), test.fromDevice);
    // The case is picked by its label, so renaming it in the table would skip the hiding and the
    // row would appear in the page.
    if (QString::fromLatin1(test.name) == QLatin1String("hidden row")) {
      chat->show = 0;
      chat->update();
    }
    const QList<BroadcastChatPtr> page = tag.loadMessageswithOffsetAvoidInprogressAndExpired(0, 15, accountName);
    EXPECT_EQ(page.size(), test.inPage ? 1 : 0);
  }
  EXPECT_TRUE(tag.loadInprogressMessages(accountName).isEmpty());
}

TEST_F(TagRoomTest, FailedMessagesOfTheSender) {
  BroadcastChatPtr video = at(1, 6, 404, accountName, 0);
  BroadcastChatPtr text = at(2, 0, 1, accountName, 0);
  at(3, 6, 404, accountName, 1);  // written by this client: never in the failed list
  at(4, 0, 1, QStringLiteral("someone"), 0);
  at(5, 0, 2, accountName, 0);  // sent
  // Both own device 0 messages are unfinished; the text at second 2 precedes the video at second
  // 1, newest first.
  EXPECT_EQ(ids(tag.loadExpiredMessages(accountName)), ids({text, video}));

  // A contact card counts for the test but is not listed.
  inDB([](Connection& db) { db.executeUpdate("DELETE FROM BroadcastMessage", {}); });
  at(6, 34, 0, accountName, 0);
  EXPECT_TRUE(tag.loadExpiredMessages(accountName).isEmpty());
  inDB([&](Connection& db) {
    // With the card as the only row, haveExpiredMessage answers true although loadExpiredMessages
    // lists nothing. The sender is matched, so another name gives false.
    EXPECT_TRUE(tag.haveExpiredMessage(accountName, db));
    EXPECT_FALSE(tag.haveExpiredMessage(QStringLiteral("someone"), db));
  });
}

TEST_F(TagRoomTest, WindowsAroundAMessage) {
  QList<BroadcastChatPtr> all;
  for (int i = 0; i < 10; ++i) all.append(at(i, 0, 2, QStringLiteral("someone")));
  BroadcastChatPtr pivot = all[4];
  // With both counts 0 there is no window, and the result is an empty optional, not an empty list.
  EXPECT_FALSE(tag.loadChatsWithSender(accountName, pivot, 0, 0));

  // The count before includes the pivot: 3 gives rows 2, 3 and 4. The 5 for the other side has no
  // effect once the count before is set.
  const auto before = tag.loadChatsWithSender(accountName, pivot, 3, 5);
  ASSERT_TRUE(before);
  EXPECT_EQ(ids(*before), ids(all.mid(2, 3)));
  // The pivot had no server time: it got its local time.
  EXPECT_EQ(pivot->server_time, pivot->time);

  // The count after includes the pivot as well: 3 gives rows 4, 5 and 6.
  const auto after = tag.loadChatsWithSender(accountName, pivot, 0, 3);
  ASSERT_TRUE(after);
  EXPECT_EQ(ids(*after), ids(all.mid(4, 3)));

  // By global id: the shown pivot, or none.
  pivot->global_id = 7001;
  // Stores the new global id, so that the lookup by id below can find the pivot's row.
  pivot->updateGlobalId();
  const auto byGlobal = tag.loadChatsWithSender(accountName, qint64(7001), 2, 0);
  ASSERT_TRUE(byGlobal);
  EXPECT_EQ(ids(*byGlobal), ids(all.mid(3, 2)));
  EXPECT_FALSE(tag.loadChatsWithSender(accountName, qint64(7002), 2, 0));
}

TEST_F(TagRoomTest, LastMessagePhotosAndTheListOfTagsWithMessages) {
  // This tag has a row but no messages, so it must be absent from listHaveMessageBroadcast.
  Tag empty;
  empty.tag_id = 6;
  empty.tag_name = QStringLiteral("Empty");
  inDB([&](Connection& db) { ASSERT_TRUE(empty.createWithDB(db)); });

  BroadcastChatPtr image = at(1, 2, 3, accountName);
  BroadcastChatPtr text = at(2, 0, 1, accountName);
  at(3, 30, 2, accountName);  // a pin is no last message
  BroadcastChatPtr hidden = at(4, 0, 2, accountName);
  hidden->hideNoNotify();
  inDB([&](Connection& db) {
    // The pin at second 3 and the hidden row at second 4 are both newer, yet the text at second 2
    // is the last message.
    BroadcastChatPtr last = tag.getLastMessageFromDBAndDataBase(db);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->chatId(), text->chatId());
  });
  EXPECT_EQ(ids(tag.loadPhotoMessages()), ids({image}));

  const QList<TagPtr> tags = Tag::listHaveMessageBroadcast();
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags.front()->tag_id, 5);
  ASSERT_TRUE(tags.front()->lastMessage);
  EXPECT_EQ(tags.front()->lastMessage->chatId(), text->chatId());
  EXPECT_EQ(tags.front()->lastUpdateTime, text->time);
  // The pending own text counts as failed.
  EXPECT_TRUE(tags.front()->haveExpiredMessages);
}

TEST_F(TagRoomTest, ClearingTheChatHidesTheListAndRaisesTheFlag) {
  const QString image = mediaFile("tag.jpg");
  BroadcastChatPtr photo = at(1, 2, 3, accountName);
  // The stored text names the media file, which is how clearing the chat can find the file to
  // remove.
  photo->setText(QStringLiteral("{\"image_path\":\"tag.jpg\"}"));
  photo->updateText();
  BroadcastChatPtr text = at(2, 0, 2, accountName);
  // Lowered first, so that the raised flag below can only come from clearChat.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  tag.clearChat();
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  // Both rows are read again from the table, as the objects held here do not show what clearing
  // wrote.
  EXPECT_EQ(reread(*photo)->show, 0);
  EXPECT_EQ(reread(*text)->messageType, 400);
  // Polls for the file's removal, which need not be finished when clearChat returns.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
  EXPECT_TRUE(Tag::listHaveMessageBroadcast().isEmpty());
}
