// Immediate updates of one message, the room and contact changes that redraw the header, the
// message-lifetime change, and the observers' registration and release.
#include <QLabel>
#include <QScrollBar>

#include "../chat/LiveArrivalCases.h"
#include "LiveTestSupport.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/chat/IMHeadView.h"
#include "ui/foundation/ClickableTextField.h"

namespace {

using imtest::LiveTest;

// Every test here starts with the view loaded and the peer typing, so a test can also check that
// an update leaves the typing state alone.
class LiveImmediate : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the view would be loaded on a half-built fixture.
    if (HasFatalFailure()) return;
    loadedView();
    // Work queued by loading runs out first and cannot mix with the typing state or with the
    // updates a test posts.
    ASSERT_TRUE(testsupport::drain());
    peerTyping();
  }
  IMViewController& vc() { return *view; }
};

TEST_F(LiveImmediate, ObserversAreAddedOnceAndGoWithTheView) {
  // Loading registered the three; asking again adds none.
  vc().setupMessageNotification();
  vc().setupMessageMutiUpdateNotification();
  vc().setupMessageIncomingNotification();
  // One pin through each observer: each is listed once, the newest first.
  const ChatPtr pin = record(7, Chat::kTypePin, QStringLiteral("peer"), 1700000000, 1700000000);
  postImmediate(0, asPosted(pin));
  postChanges({record(8, Chat::kTypePin, QStringLiteral("peer"), 1700000010, 1700000010)});
  postArrivals({record(9, Chat::kTypePin, QStringLiteral("peer"), 1700000020, 1700000020)});
  // Pin 7 is posted a second time, now as a change. It must stay a single entry in last place:
  // posting it again neither doubles it nor moves it ahead of 9 and 8.
  postChanges({pin});
  EXPECT_EQ(pinIds(), (QList<qint64>{9, 8, 7}));

  // No expectation follows the posts below. They go out under each of the three notification
  // names, and an observer left registered would run on the destroyed view.
  view.reset();
  postImmediate(0, asPosted(pin));
  postBatch(foundation::kMessageUpdatedMultiNotification, room(), {pin});
  postBatch(foundation::kMessageIncomingMultiNotification, room(), {pin});
}

TEST_F(LiveImmediate, ObserversCanBeRemovedAndAddedAgain) {
  vc().removeMessageObservers();
  const ChatPtr pin = record(7, Chat::kTypePin, QStringLiteral("peer"), 1700000000, 1700000000);
  postImmediate(0, asPosted(pin));
  EXPECT_TRUE(pinIds().isEmpty());
  // Only the observer of immediate updates is put back, which is enough for postImmediate. The
  // same pin that was ignored above is now listed, so the registration alone makes the difference.
  vc().setupMessageNotification();
  postImmediate(0, asPosted(pin));
  EXPECT_EQ(pinIds(), (QList<qint64>{7}));
}

TEST_F(LiveImmediate, NewMessageJoinsTheRowsOnlyWhenTheNewestPageIsShown) {
  showRows(peerTexts(3));
  const ChatPtr arrived = record(10, 0, QStringLiteral("peer"), 1700000100, 1700000100);

  // While newer pages are still unloaded, message 10 must not become a row.
  vc().haveMoreNewMessage = true;
  // A row the table has not heard of yet: a message waiting for its page leaves the table alone.
  vc().messages.append(vc().createTextInfoUIModel(record(20, 0, QStringLiteral("peer"), 1700000200, 1700000200)));
  postImmediate(0, asPosted(arrived));
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3, 20}));
  EXPECT_EQ(vc().tableView()->numberOfRows(), 3);

  vc().haveMoreNewMessage = false;
  // The same notice now adds its row. Its time, 1700000100, falls between those of rows 2 and 3,
  // so it goes in the middle and not at the end.
  postImmediate(0, asPosted(arrived));
  // At its place by server time; the table that missed a row starts again from the rows.
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 10, 3, 20}));
  // Five is the three known rows, the unannounced row 20 and the new row 10. Inserting just one
  // row would have left the table at four.
  EXPECT_EQ(vc().tableView()->numberOfRows(), 5);
  // The same message again replaces its row.
  postImmediate(0, asPosted(arrived->copy()));
  // The copy is a different object with the same id, so a row is recognised by its message id and
  // not by the record's address.
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 10, 3, 20}));
}

// A text's "sent" can reach the view in a batch before the notice of its new row, which holds the
// record as it was made: the row shows the change. A change kept for an id is taken once, and one
// of another message on the same id (an id given again) is not used.
TEST_F(LiveImmediate, AChangeThatCameBeforeItsNewRowIsWhatTheRowShows) {
  showRows(peerTexts(3));
  // Both a missing row and a row without a status answer -9, which cannot be mistaken for the 1
  // and 2 used below.
  const auto statusOf = [&](qint64 id) {
    for (const auto& row : vc().messages)
      if (row->tag && row->tag->chatId() == id) return row->tag->sendStatus.value_or(-9);
    return -9;
  };
  const ChatPtr made = sending(10, 1);
  // The copy keeps `made` at status 1, so the change and the later notice of the new row differ in
  // status alone.
  const ChatPtr sent = made->copy();
  sent->sendStatus = 2;
  postChanges({sent});
  // A change for an id without a row adds no row. It is only kept until the notice for that id
  // comes.
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3}));
  postImmediate(0, asPosted(made));
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3, 10}));
  EXPECT_EQ(statusOf(10), 2) << "the row was made from the record as it was when made";
  // Taken once: the same notice again makes its row from its own record.
  postImmediate(0, asPosted(made));
  EXPECT_EQ(statusOf(10), 1);

  const ChatPtr next = sending(11, 1);
  // This record shares id 11 with `next` but has the time of an older message, 1690000000. The id
  // alone must therefore not decide whether a kept change belongs to a new row.
  ChatPtr earlierOnTheId = record(11, 0, accountName, 1690000000, 1690000000);
  postChanges({earlierOnTheId});
  postImmediate(0, asPosted(next));
  EXPECT_EQ(statusOf(11), 1) << "another message's change on the same id was used";
}

TEST_F(LiveImmediate, APinAddsNoRowButRefreshesThePinnedList) {
  showRows(peerTexts(2));
  // With the newest page shown a text would get a row, so the pin's type is the only reason that
  // none appears.
  vc().haveMoreNewMessage = false;
  postImmediate(0, asPosted(record(9, Chat::kTypePin, QStringLiteral("peer"), 1700000500, 1700000500)));
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2}));
  EXPECT_EQ(pinIds(), (QList<qint64>{9}));
  // The pinned list shows it.
  ASSERT_FALSE(vc().pins().visibleCellsForTesting().isEmpty());
  EXPECT_EQ(vc().pins().visibleCellsForTesting().first()->pinMsgView()->titleLabel()->text(), QStringLiteral("hi"));
}

TEST_F(LiveImmediate, OtherRoomsOtherTypesAndOtherObjectsChangeNothing) {
  showRows(peerTexts(2));
  vc().haveMoreNewMessage = false;
  const QList<IMMessageUIModelPtr> before = vc().messages;
  ChatPtr elsewhere = record(5, 0, QStringLiteral("peer"), 1700000500, 1700000500);
  elsewhere->chatroomId = static_cast<int>(roomId + 1);
  postImmediate(0, asPosted(elsewhere));
  // These two carry a well-formed text of this room, so only the update types 3 and 2 can be the
  // reason that nothing happens.
  postImmediate(3, asPosted(record(6, 0, QStringLiteral("peer"), 1700000600, 1700000600)));
  postImmediate(2, asPosted(record(6, 0, QStringLiteral("peer"), 1700000600, 1700000600)));
  // Type 0 is meant for a message; a room or a plain string in its place must be passed over.
  postImmediate(0, QVariant::fromValue(room()));
  postImmediate(0, QVariant(QStringLiteral("chat")));
  postImmediate(1, asPosted(record(1, Chat::kTypeSticker, QStringLiteral("peer"), 1700000000, 1700000000)));
  // The lists hold shared pointers, so this also fails if a row was replaced by another one with
  // equal content.
  EXPECT_EQ(vc().messages, before);
  EXPECT_FALSE(typingEnded());

  // A view without a room takes nothing.
  vc().roomInfo.reset();
  postImmediate(0, asPosted(record(8, 0, QStringLiteral("peer"), 1700000700, 1700000700)));
  EXPECT_EQ(vc().messages, before);
}

TEST_F(LiveImmediate, ChangedTextOnlyRedrawsItsRow) {
  showRows(peerTexts(2));
  const IMMessageUIModelPtr shown = vc().messages[1];
  vc().messages.append(vc().createTextInfoUIModel(record(20, 0, QStringLiteral("peer"), 1700000200, 1700000200)));
  ChatPtr changed = record(2, 0, QStringLiteral("peer"), 1700000060, 1700000060, imtest::textPayload("changed"));
  postImmediate(1, asPosted(changed));
  EXPECT_EQ(vc().messages[1], shown);
  // A text row keeps its own record, unlike image and file rows, whose tag becomes the posted
  // record.
  EXPECT_NE(vc().messages[1]->tag, changed);
  EXPECT_EQ(vc().tableView()->numberOfRows(), 2) << "redrawn in place: the row the table was not told of stays unknown";
}

TEST_F(LiveImmediate, RoomChangeReadsTheRoomAgainThenRedrawsTheHeader) {
  const ChatRoomPtr shownRoom = vc().roomInfo;
  // The mute is set through a second room object, so the view's own room learns of it only by
  // reading again.
  ChatRoomPtr stored = room();
  ASSERT_TRUE(stored->ownContact);
  stored->ownContact->mute = true;
  stored->ownContact->updateMute();
  // isHidden tells the widget's own state even when its window is not shown, which isVisible would
  // not.
  QWidget* muted = vc().headView->muteImageView();
  ASSERT_TRUE(muted->isHidden());

  ChatRoomPtr other = room();
  other->setID(roomId + 1);
  postImmediate(4, QVariant::fromValue(other));
  // The mute is already set at this point, so this shows both that another room's id is ignored
  // and that the header does not change by itself.
  EXPECT_TRUE(muted->isHidden());

  postImmediate(4, QVariant::fromValue(room()));
  EXPECT_FALSE(muted->isHidden());
  // The room is refreshed in place: the view still holds the same object.
  EXPECT_EQ(vc().roomInfo, shownRoom);
}

TEST_F(LiveImmediate, ContactChangeOfThisPeerOrOfEveryoneRefreshesTheHeader) {
  struct Case {
    const char* name;
    QVariantMap userInfo;
    bool refreshes;
  };
  const Case cases[] = {
      {"no id", {}, true},
      {"every contact", {{QStringLiteral("updateID"), -1}}, true},
      {"this peer", {{QStringLiteral("updateID"), peerId}}, true},
      {"this peer as text", {{QStringLiteral("updateID"), QString::number(peerId)}}, true},
      {"another contact", {{QStringLiteral("updateID"), peerId + 40}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because the cases before it have renamed the contact.
    const QString shownName = vc().headView->nameLabel()->text();
    const QString newName = QStringLiteral("Renamed %1").arg(QString::fromLatin1(c.name));
    ChatRoomPtr stored = room();
    ASSERT_TRUE(stored->ownContact);
    stored->ownContact->editDisplayName = newName;
    stored->ownContact->updateEditDisplayName();
    // A row the table is not told of: the row counts agree again only if the refresh reloads the
    // table.
    vc().messages.append(vc().createTextInfoUIModel(record(30, 0, QStringLiteral("peer"), 1700000200, 1700000200)));
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, QVariant(),
                                                       c.userInfo);
    ASSERT_TRUE(testsupport::drain());
    if (c.refreshes) {
      EXPECT_EQ(vc().headView->nameLabel()->text(), newName);
      EXPECT_EQ(vc().tableView()->numberOfRows(), vc().messages.size());
    } else {
      // The contact has a new name by now, but the header still shows the one from the case
      // before, "Renamed this peer as text".
      EXPECT_EQ(vc().headView->nameLabel()->text(), shownName);
      EXPECT_NE(vc().tableView()->numberOfRows(), vc().messages.size());
    }
    // Empties the rows and restarts the table, so that row 30 is again the only unannounced row in
    // the next case.
    vc().messages.clear();
    vc().tableView()->setDataSource(view.get());
  }
}

TEST_F(LiveImmediate, ContactChangeReadsTheRoomsContactAgain) {
  ChatRoomPtr stored = room();
  ASSERT_TRUE(stored->ownContact);
  stored->ownContact->editDisplayName = QStringLiteral("Renamed");
  stored->ownContact->updateEditDisplayName();
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, QVariant(),
                                                     {{QStringLiteral("updateID"), -1}});
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(vc().peerContact());
  EXPECT_EQ(vc().peerContact()->editDisplayName, QStringLiteral("Renamed"));
}

// Here the id travels in the notification's object and must be a number with a timer beside it,
// whereas a contact change has it in the user info and also takes it as text.
TEST_F(LiveImmediate, LifetimeChangeOfThisPeerRedrawsTheHeader) {
  struct Case {
    const char* name;
    QVariant object;
    bool redraws;
  };
  const Case cases[] = {
      {"this peer", QVariantMap{{QStringLiteral("id"), peerId}, {QStringLiteral("timer"), 30}}, true},
      {"another id", QVariantMap{{QStringLiteral("id"), peerId + 1}, {QStringLiteral("timer"), 30}}, false},
      {"no timer", QVariantMap{{QStringLiteral("id"), peerId}}, false},
      {"id as text", QVariantMap{{QStringLiteral("id"), QString::number(peerId)}, {QStringLiteral("timer"), 30}},
       false},
      {"not a dictionary", QVariant(peerId), false},
  };
  // The peer's lifetime changed in memory (the engine writes it); the header shows it once redrawn.
  qint64 lifetime = 3600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = vc().headView->historyLabel()->text();
    // A new value for each case, 7200, 10800 and so on up to 21600, keeps the expected text
    // different from the shown one. Only the first case redraws, so the header keeps the text for
    // 7200 to the end.
    lifetime += 3600;
    vc().peerContact()->msgDeleteTime = lifetime;
    const QString expected =
        IMViewController::historyNoticeText(lifetime, InAppSettingManager::getDefaultDeleteMsgCountTime());
    // If both texts were equal, the check below could not tell a redraw from none.
    ASSERT_NE(expected, shown);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME"), c.object);
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(vc().headView->historyLabel()->text(), c.redraws ? expected : shown);
  }
}

// A shown view with more rows than fit, scrolled to the top or the bottom.
class LiveScroll : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    if (HasFatalFailure()) return;
    loadedView();
    showView();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::drain());
    view->haveMoreNewMessage = false;
    showRows(peerTexts(40));
    // Without a scroll range the top would also be the bottom, and isAtBottom could not tell the
    // two starting positions apart.
    ASSERT_GT(view->tableView()->verticalScrollBar()->maximum(), 0);
  }
  void postNew(const QString& sender, bool fromTop) {
    if (fromTop)
      view->tableView()->scrollToBeginningOfDocument();
    else
      view->tableView()->scrollToEndOfDocument();
    ASSERT_EQ(view->tableView()->isAtBottom(), !fromTop);
    const double now = platform::NetworkClock::sharedNetworkClock().now();
    // Ids count up from 100, clear of the 40 rows from SetUp, because a known id would replace its
    // row and not add one.
    postImmediate(0, asPosted(record(100 + serial++, 0, sender, now, now, imtest::textPayload("new"))));
  }
  int serial = 0;
};

TEST_F(LiveScroll, OwnMessagesAlwaysScrollDownThePeersOnlyFromTheBottom) {
  for (const livearrivalcases::Case& c : livearrivalcases::cases()) {
    // The case table also holds cases that are not one-to-one, which do not apply to this view.
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.name);
    view->haveMoreNewMessage = c.newerUnloaded;
    // Counted before each post, since rows added by earlier cases stay in the table.
    const int rows = view->tableView()->numberOfRows();
    postNew(c.own ? accountName : QStringLiteral("peer"), c.scrolledUp);
    EXPECT_EQ(view->tableView()->numberOfRows(), rows + (c.inserted ? 1 : 0));
    EXPECT_EQ(view->tableView()->isAtBottom(), c.atBottomAfter);
    if (!c.atBottomAfter) {
      // Not being at the bottom is not enough: the view must still be at the very top, where
      // postNew left it.
      EXPECT_EQ(view->tableView()->verticalScrollBar()->value(), view->tableView()->verticalScrollBar()->minimum());
    }
    if (c.own && c.scrolledUp) testsupport::saveSnapshot(view.get(), QStringLiteral("live-own-message-scrolled-down"));
  }
}

}  // namespace
