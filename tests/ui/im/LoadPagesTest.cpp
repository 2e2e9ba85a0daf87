// The chat view's pages: the newest page and its flags, the room with an unread message, the
// hideout's welcome tip, the pages around a message, and answers that come too late.
#include <QScrollBar>
#include <QSemaphore>
#include <atomic>

#include "../chat/NewestPageCases.h"
#include "RowsTestSupport.h"
#include "ui/chat/ChatRowItems.h"

namespace {

using imtest::IMRowsTest;

class LoadPages : public IMRowsTest {};

TEST_F(LoadPages, NewestPageHoldsThe25NewestAndTellsWhetherOlderOnesExist) {
  for (const newestpagecases::Case& c : newestpagecases::cases()) {
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.stored);
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message"), {}); });
    const QList<qint64> ids = addPeerTexts(c.stored);
    IMViewController& vc = loadedView();
    EXPECT_EQ(vc.messages.size(), c.rows);
    EXPECT_EQ(vc.haveMoreOldMessage, *c.oneToOne);
    EXPECT_FALSE(vc.haveMoreNewMessage);
    EXPECT_EQ(vc.automaticallyScrollsToRow, c.rows - 1);
    EXPECT_EQ(vc.tableView()->numberOfRows(), c.rows);
    if (c.rows == 0) {
      EXPECT_FALSE(vc.firstNormalChat);
      continue;
    }
    EXPECT_EQ(rowIds(vc.messages), ids.mid(c.stored - c.rows));
    ASSERT_TRUE(vc.firstNormalChat && vc.lastNormalChat);
    EXPECT_EQ(vc.firstNormalChat->chatId(), ids[c.stored - c.rows]);
    EXPECT_EQ(vc.lastNormalChat->chatId(), ids.last());
  }
}

TEST_F(LoadPages, TheUnreadMarkerRowIsTheTarget) {
  addPeerTexts(4);
  roomtest::Msg photo;
  photo.room = roomId;
  photo.kind = Chat::kTypeImage;
  photo.text = QStringLiteral("{\"thumb_path\":\"t.jpg\"}");
  photo.time = photo.serverTime = 1700000000.0 + 60 * 4;
  photo.globalId = 7000;
  addMessage(photo);
  addPeerTexts(5, 1700001000);
  // The photo turns unread between the read of the first unread message and the page's read
  // (a message arriving then); the page's marker goes on it.
  imrowitems::Services services;
  services.photoItem = [](const imrowitems::PhotoItemValues& values) -> std::shared_ptr<IMMessageItem> {
    if (auto* chat = dynamic_cast<Chat*>(values.messageData.get())) chat->readCount = 0;
    return nullptr;
  };
  IMViewController::setRowItemServices(services);
  IMViewController& vc = loadedView();
  ASSERT_EQ(vc.messages.size(), 10);
  EXPECT_EQ(vc.automaticallyScrollsToRow, 4);
  EXPECT_TRUE(vc.messages[4]->showUnreadLabel);
}

TEST_F(LoadPages, ARoomWithAnUnreadMessageOnlyRecordsIt) {
  addPeerTexts(5);
  roomtest::Msg unread;
  unread.room = roomId;
  unread.time = 1700009000.0;
  unread.readCount = 0;
  const qint64 first = addMessage(unread);
  unread.time = 1700009100.0;
  addMessage(unread);
  IMViewController& vc = loadedView();
  ASSERT_TRUE(vc.firstUnreadChat);
  EXPECT_EQ(vc.firstUnreadChat->chatId(), first);
  EXPECT_TRUE(vc.messages.isEmpty());
  EXPECT_EQ(vc.tableView()->numberOfRows(), 0);
  EXPECT_EQ(vc.automaticallyScrollsToRow, -1);
  EXPECT_TRUE(vc.haveMoreOldMessage);  // untouched until the page around it is read
}

TEST_F(LoadPages, TheHideoutShowsItsWelcomeTipAboveTheWholeHistory) {
  const qint64 hideoutId = addContact(QStringLiteral("#") + accountName);
  roomId = addRoom(hideoutId, 1);
  // Empty: the tip is the only row, dated a minute before now.
  IMViewController& empty = loadedView();
  ASSERT_EQ(empty.messages.size(), 1);
  EXPECT_EQ(empty.messages[0]->msgType, 302);
  EXPECT_EQ(empty.automaticallyScrollsToRow, 0);
  EXPECT_NEAR(*empty.messages[0]->date, QDateTime::currentMSecsSinceEpoch() / 1000.0 - 60, 5);

  const QList<qint64> ids = addPeerTexts(3);
  IMViewController& vc = loadedView();
  ASSERT_EQ(vc.messages.size(), 4);
  EXPECT_EQ(vc.messages[0]->msgType, 302);
  EXPECT_FALSE(vc.messages[0]->tag->chatId());  // made in memory, never stored
  EXPECT_DOUBLE_EQ(*vc.messages[0]->date, *vc.messages[1]->date - 60);
  EXPECT_EQ(rowIds(vc.messages).mid(1), ids);
  EXPECT_EQ(vc.automaticallyScrollsToRow, 3);

  // With older pages still to read there is no tip.
  addPeerTexts(30, 1600000000);
  IMViewController& full = loadedView();
  EXPECT_TRUE(full.haveMoreOldMessage);
  EXPECT_EQ(full.messages.size(), 25);
  EXPECT_NE(full.messages[0]->msgType, 302);
}

TEST_F(LoadPages, AViewShownBeforeItsPageArrivesScrollsToTheNewestRowThen) {
  addPeerTexts(40);
  makeView();
  showView();
  IMViewController& vc = *view;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(vc.automaticallyScrollsToRow, -1);
  IMTableView* table = vc.tableView();
  const QRectF last = table->rectOfRow(static_cast<int>(vc.messages.size()) - 1);
  EXPECT_GT(table->verticalScrollBar()->value(), 0);
  EXPECT_GE(table->verticalScrollBar()->value() + table->viewport()->height(), last.bottom() - 1);
}

TEST_F(LoadPages, OtherRoomsHaveNoWelcomeTip) {
  IMViewController& vc = loadedView();
  EXPECT_TRUE(vc.messages.isEmpty());
  EXPECT_FALSE(vc.createEndToEndTipMessageWithDate(1700000000));
}

class LoadAround : public IMRowsTest {
 protected:
  // Loads the pages around the stored message `id` in a loaded view and waits for them.
  void loadAround(IMViewController& vc, const ChatPtr& target) {
    bool done = false;
    vc.loadDataFromChat(target, [&] { done = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
  }
  ChatPtr stored(qint64 id) {
    for (const ChatPtr& c : ChatRoom::readByID(roomId)->loadMessageswithOffset(0, 1000))
      if (c->chatId() == id) return c;
    return nullptr;
  }
};

TEST_F(LoadAround, TheTargetsPagesSetBothFlagsAndTheRowToScrollTo) {
  const QList<qint64> ids = addPeerTexts(70);
  IMViewController& vc = loadedView();
  const ChatPtr target = stored(ids[30]);
  ASSERT_TRUE(target);
  loadAround(vc, target);
  EXPECT_TRUE(vc.haveMoreOldMessage);
  EXPECT_TRUE(vc.haveMoreNewMessage);
  ASSERT_GE(vc.automaticallyScrollsToRow, 0);
  EXPECT_EQ(vc.messages[vc.automaticallyScrollsToRow]->tag->chatId(), ids[30]);
  // Both reads include the target itself; it is shown once.
  const QList<qint64> rows = rowIds(vc.messages);
  EXPECT_EQ(rows, ids.mid(6, 49));
  EXPECT_EQ(vc.firstNormalChat->chatId(), ids[6]);
  EXPECT_EQ(vc.lastNormalChat->chatId(), ids[54]);
}

TEST_F(LoadAround, NearTheNewestTheOwnUnfinishedMessagesAreAppended) {
  const QList<qint64> ids = addPeerTexts(40);
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  roomtest::Msg own;
  own.room = roomId;
  own.owner = accountName;
  own.status = 1;
  own.fromDevice = 1;
  own.time = now - 1000;  // its sending gave up: shown as failed, after every other row
  own.text = imtest::textPayload(QStringLiteral("failed"));
  const qint64 expired = addMessage(own);
  own.time = now - 10;  // still being sent
  own.text = imtest::textPayload(QStringLiteral("sending"));
  const qint64 inProgress = addMessage(own);

  IMViewController& vc = loadedView();
  loadAround(vc, stored(ids[35]));
  EXPECT_TRUE(vc.haveMoreOldMessage);
  EXPECT_FALSE(vc.haveMoreNewMessage);
  const QList<qint64> rows = rowIds(vc.messages);
  EXPECT_EQ(rows.mid(rows.size() - 2), (QList<qint64>{inProgress, expired}));
  EXPECT_EQ(rows.count(inProgress), 1);
  EXPECT_EQ(rows.count(expired), 1);
  EXPECT_EQ(vc.messages[vc.automaticallyScrollsToRow]->tag->chatId(), ids[35]);
}

TEST_F(LoadAround, AnOwnUnsentTargetIsAddedAndSortedIntoPlace) {
  const QList<qint64> ids = addPeerTexts(10);
  IMViewController& vc = loadedView();
  // Written between the 4th and 5th stored message, never accepted by the server, not stored.
  ChatPtr target = record(900, 0, accountName, 1700000000 + 60 * 3 + 30);
  target->global_id.reset();
  loadAround(vc, target);
  const QList<qint64> rows = rowIds(vc.messages);
  ASSERT_EQ(rows.count(900), 1);
  EXPECT_EQ(rows.indexOf(900), rows.indexOf(ids[3]) + 1);
  EXPECT_EQ(vc.automaticallyScrollsToRow, rows.indexOf(900));
}

TEST_F(LoadAround, TheAnswerOfAnOlderReadIsDropped) {
  const QList<qint64> ids = addPeerTexts(70);
  IMViewController& vc = loadedView();

  // A slow read overtaken by a quick one: only the quick one's answer is applied.
  QSemaphore gate;
  std::atomic<bool> slowRead{false};
  int slowApplied = 0;
  int quickApplied = 0;
  IMViewRowsTestAccess::read(
      vc,
      [&](const conversation::RecordReader&) {
        gate.acquire();
        slowRead = true;
        return conversation::PageRecords{};
      },
      [&](conversation::PageRecords&) { ++slowApplied; });
  IMViewRowsTestAccess::read(
      vc, [](const conversation::RecordReader&) { return conversation::PageRecords{}; },
      [&](conversation::PageRecords&) { ++quickApplied; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return quickApplied == 1; }));
  gate.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return slowRead.load(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(slowApplied, 0);

  // The newest page asked for first, then the page around a message: the latter stays.
  vc.loadData();
  bool around = false;
  vc.loadDataFromChat(stored(ids[30]), [&] { around = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return around; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(vc.messages.size(), 49);
  EXPECT_TRUE(vc.haveMoreNewMessage);
  EXPECT_EQ(vc.messages[vc.automaticallyScrollsToRow]->tag->chatId(), ids[30]);
}

TEST_F(LoadAround, AnAnswerForAViewThatIsGoneIsDropped) {
  roomtest::Msg photo;
  photo.room = roomId;
  photo.kind = Chat::kTypeImage;
  photo.text = QStringLiteral("{\"thumb_path\":\"t.jpg\"}");
  addMessage(photo);
  // Applying the page would build the photo's row.
  int built = 0;
  imrowitems::Services services;
  services.photoItem = [&](const imrowitems::PhotoItemValues&) -> std::shared_ptr<IMMessageItem> {
    ++built;
    return nullptr;
  };
  IMViewController::setRowItemServices(services);
  makeView().loadViewIfNeeded();
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(built, 0);
  // The same view kept alive builds it.
  loadedView();
  EXPECT_EQ(built, 1);
}

}  // namespace
