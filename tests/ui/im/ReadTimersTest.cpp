// Read-to-delete countdowns of the chat view: which rows start burning and when, what is stored
// and reported, rows leaving the list once burnt, a restart, the refresh tick, the burn-time
// menu, the notice row of a changed burn time and the input's placeholder.
#include <QAction>
#include <QMenu>

#include "ReadTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/LayerView.h"

namespace {

using readtest::ReadTest;

class ReadTimers : public ReadTest {
 protected:
  QList<qint64> dueListIds() {
    std::lock_guard lock(hub->mutex);
    QList<qint64> ids;
    for (const auto& record : hub->duedated) ids << record->chatId().value_or(0);
    return ids;
  }
};

TEST_F(ReadTimers, ShownReceivedRowsStartBurningOnceAndAreReportedInOneBatch) {
  const double start = now();
  const qint64 ten = addRow(QStringLiteral("peer"), 10);
  const qint64 own = addRow(accountName, 30);
  const qint64 sixty = addRow(QStringLiteral("peer"), 60);
  const qint64 plain = addRow(QStringLiteral("peer"), 0);
  const qint64 started = addRow(QStringLiteral("peer"), 30, start + 100, start + 50);
  const qint64 earlyDue = addRow(QStringLiteral("peer"), 60, std::nullopt, start + 5);
  const qint64 lateDue = addRow(QStringLiteral("peer"), 10, std::nullopt, start + 1000);
  makeView().resize(700, 900);
  putRows({ten, own, sixty, plain, started, earlyDue, lateDue});
  showInOwnWindow();
  expectAllRowsOnScreen();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !batches().isEmpty(); }));
  testsupport::drain();
  const double end = now();

  ASSERT_EQ(batches().size(), 1);
  const auto batch = batches().first();
  EXPECT_EQ(batch.topic, QStringLiteral("user/%1/MessageBox").arg(accountName));
  EXPECT_EQ(batch.ids, (QList<qint64>{ten, sixty, earlyDue, lateDue})) << "row order, started and own rows left out";

  // Stored: the burn moment is the marking moment plus the row's time; an earlier due date stays.
  struct Expect {
    qint64 id;
    double seconds;
    bool dueIsBurn;
  };
  for (const Expect& e :
       {Expect{ten, 10, true}, Expect{sixty, 60, true}, Expect{earlyDue, 60, false}, Expect{lateDue, 10, true}}) {
    SCOPED_TRACE(e.id);
    const double burn = column(e.id, "burn_time").toDouble();
    EXPECT_GE(burn, start + e.seconds - 1);
    EXPECT_LE(burn, end + e.seconds + 1);
    const double due = column(e.id, "duedate").toDouble();
    EXPECT_DOUBLE_EQ(due, e.dueIsBurn ? burn : start + 5);
  }
  EXPECT_DOUBLE_EQ(column(started, "burn_time").toDouble(), start + 100);
  EXPECT_DOUBLE_EQ(column(started, "duedate").toDouble(), start + 50);
  EXPECT_TRUE(column(own, "burn_time").isNull());
  EXPECT_TRUE(column(plain, "burn_time").isNull());
  EXPECT_EQ(dueListIds(), (QList<qint64>{ten, sixty, earlyDue, lateDue})) << "handed to the auto-delete list";
  for (int row = 0; row < view->messages.size(); ++row) EXPECT_EQ(recordOf(row)->readCount, 1) << row;

  // Marked again: nothing more starts, nothing is reported.
  forget();
  view->setUIModelToRead();
  testsupport::drain();
  EXPECT_TRUE(batches().isEmpty());
}

TEST_F(ReadTimers, NoRowsOrOnlyOwnRowsReportNothing) {
  for (const bool ownRows : {false, true}) {
    SCOPED_TRACE(ownRows);
    makeView();
    if (ownRows) putRows({addRow(accountName, 10), addRow(accountName, 60)});
    showInOwnWindow();
    testsupport::spinFor(50);
    testsupport::drain();
    EXPECT_TRUE(batches().isEmpty());
    if (ownRows) {
      EXPECT_FALSE(recordOf(0)->burnTime);
    }
    view.reset();
  }
}

TEST_F(ReadTimers, ARowOffScreenStartsBurningWhenScrolledIntoView) {
  const qint64 top = addRow(QStringLiteral("peer"), 30);
  QList<qint64> ids{top};
  for (int i = 0; i < 60; ++i) ids << addRow(QStringLiteral("peer"), 0);
  makeView();
  putRows(ids);
  view->tableView()->scrollToEndOfDocument();
  showInOwnWindow();
  const IMTableRowRange range = view->tableView()->rowsInRect(view->tableView()->visibleRect());
  ASSERT_GT(range.location, 0) << "the first row must be off screen for this test";
  testsupport::spinFor(50);
  testsupport::drain();
  EXPECT_TRUE(batches().isEmpty());
  EXPECT_FALSE(recordOf(0)->burnTime) << "not seen, not burning";
  EXPECT_TRUE(column(top, "burn_time").isNull());

  view->tableView()->scrollToBeginningOfDocument();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !batches().isEmpty(); }));
  EXPECT_EQ(batches().first().ids, QList<qint64>{top});
  EXPECT_TRUE(recordOf(0)->burnTime);
}

TEST_F(ReadTimers, TheBatchTopicFollowsThePeer) {
  struct Case {
    QString peer;
    QString topic;
  };
  for (const Case& c : {Case{QStringLiteral("@newsbot"), QStringLiteral("bot/%1/MessageBox").arg(accountName)},
                        Case{QStringLiteral("#secretbase_abc"), QStringLiteral("user/abc/SecretBase")}}) {
    SCOPED_TRACE(c.peer.toStdString());
    peerId = addContact(c.peer);
    roomId = addRoom(peerId, ChatRoom::kTypePerson);
    forget();
    makeView();
    putRows({addRow(c.peer, 10)});
    showInOwnWindow();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !batches().isEmpty(); }));
    EXPECT_EQ(batches().first().topic, c.topic);
    view.reset();
  }
}

TEST_F(ReadTimers, BurntRowsLeaveTheList) {
  const qint64 burning = addRow(QStringLiteral("peer"), 1);
  const qint64 plain = addRow(QStringLiteral("peer"), 0);
  const qint64 ownBurnt = addRow(accountName, 5, now() - 1, now() - 1);
  makeView();
  putRows({burning, plain, ownBurnt});
  showInOwnWindow();
  // The own row whose peer's countdown ran out goes at the first tick, the received one once its
  // second is over.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages.size() == 2; }, 2000));
  EXPECT_TRUE(recordOf(0)->burnTime) << "burning, not gone yet";
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages.size() == 1; }, 4000));
  EXPECT_EQ(recordOf(0)->chatId(), plain);
  EXPECT_EQ(view->tableView()->numberOfRows(), 1);
}

TEST_F(ReadTimers, AStartedCountdownSurvivesARestart) {
  const qint64 id = addRow(QStringLiteral("peer"), 60);
  makeView();
  putRows({id});
  showInOwnWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !batches().isEmpty(); }));
  testsupport::drain();
  const double burn = column(id, "burn_time").toDouble();
  ASSERT_GT(burn, 0);

  // A new client over the same room: the stored countdown goes on, it does not start again.
  view.reset();
  forget();
  makeView();
  putRows({id});
  ASSERT_TRUE(recordOf(0)->burnTime);
  EXPECT_DOUBLE_EQ(*recordOf(0)->burnTime, burn);
  showInOwnWindow();
  testsupport::spinFor(50);
  testsupport::drain();
  EXPECT_TRUE(batches().isEmpty());
  EXPECT_DOUBLE_EQ(column(id, "burn_time").toDouble(), burn);
  EXPECT_DOUBLE_EQ(column(id, "duedate").toDouble(), burn);
  // And the due-date list a started receive servicer reads holds it at that moment.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(ids(Chat::listDuedateOverTimeMessages(burn - 1, db)).isEmpty());
    EXPECT_EQ(ids(Chat::listDuedateOverTimeMessages(burn + 1, db)), QList<qint64>{id});
  });
}

TEST_F(ReadTimers, EachTickPostsTheRefreshAndRunsTheLaterClocksInOrder) {
  QStringList log;
  // The sticker button's dot asks the sticker servicer; none new, it goes.
  chatstickers::Hooks stickers;
  stickers.haveNewSticker = [&] {
    log << QStringLiteral("sticker");
    return false;
  };
  ChatStickerWindow::setHooks(stickers);
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kRefreshTimerNotification, {}, nullptr, [&](const platform::Notification& n) {
        EXPECT_FALSE(n.object.isValid());
        log << QStringLiteral("refresh");
      });
  makeView();
  // The typing indicator counts down with each tick.
  view->isTypingShowSecCount = 5;
  view->refreshTimerFired();
  EXPECT_EQ(log, (QStringList{"refresh"})) << "no sticker button yet";
  EXPECT_EQ(view->isTypingShowSecCount, 4);

  // Shown, the tick runs every half second; hidden, it stops.
  log.clear();
  showInOwnWindow();
  ASSERT_TRUE(view->stickerRedDotView);
  view->stickerRedDotView->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.count(QStringLiteral("refresh")) >= 2; }, 3000));
  EXPECT_EQ(log.mid(0, 2), (QStringList{"refresh", "sticker"}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->stickerRedDotView->isHidden(); }, 3000))
      << "no new sticker: the next tick takes the dot away";
  ChatStickerWindow::setHooks({});
  view->hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->refreshTimerForTesting() == nullptr; }));
  log.clear();
  testsupport::spinFor(700);
  EXPECT_TRUE(log.isEmpty());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ReadTimers, TheBurnTimeMenuOffersTheFourteenChoicesAndSwitchesBurnMode) {
  QList<bool> modes;
  IMViewController::Later l;
  l.setBurnMode = [&](IMViewController&, bool on) { modes << on; };
  IMViewController::setLater(l);
  makeView();
  showInOwnWindow();
  // Building the input set the burn button for the peer's stored time (none: off).
  EXPECT_EQ(modes, (QList<bool>{false}));
  modes.clear();
  view->onBurnTimeSetButton(nullptr);
  auto* menu = view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu"));
  ASSERT_TRUE(menu);
  ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 14);
  const QList<qint64> seconds{0, 5, 10, 30, 60, 300, 600, 1800, 3600, 21600, 86400, 604800, 1296000, 2592000};
  for (int i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->data().toLongLong(), seconds[i]) << i;
    EXPECT_FALSE(items[i]->isChecked()) << i;
    EXPECT_TRUE(items[i]->shortcut().isEmpty()) << i;
    const QString title = i == 0 ? foundation::localized(QStringLiteral("msg_off"))
                                 : BaseMessageViewController::convertTimerStringByTimeInterval(seconds[i]);
    EXPECT_EQ(items[i]->text(), title) << i;
  }
  EXPECT_NE(items[0]->text(), QStringLiteral("msg_off")) << "the key has a text";
  testsupport::saveSnapshot(menu, QStringLiteral("im_burn_time_menu"));

  items[3]->trigger();
  EXPECT_EQ(view->selectedBurnTime, 30);
  items[0]->trigger();
  EXPECT_EQ(view->selectedBurnTime, 0);
  EXPECT_EQ(modes, (QList<bool>{true, false}));
  menu->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu")); }))
      << "a closed menu goes";

  // The longest titles of the menu's languages fit it.
  BundleEx::setLanguage(QStringLiteral("my"));
  view->createBurnTimeSetMenu();
  menu = view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().first()->text(), foundation::localized(QStringLiteral("msg_off")));
  testsupport::saveSnapshot(menu, QStringLiteral("im_burn_time_menu_my"));
  menu->close();
  BundleEx::setLanguage(QStringLiteral("en"));

  // Built: the contact's stored time, shown as burn mode.
  modes.clear();
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Contact SET read_to_delete_second = 60 WHERE id = ?"), {peerId}));
  });
  makeView();
  view->setupBurnTime();
  EXPECT_EQ(view->selectedBurnTime, 60);
  EXPECT_EQ(modes, QList<bool>{true});
}

TEST_F(ReadTimers, TheNoticeRowOfANewBurnTimeIsStoredQueuedAndDueInTenSeconds) {
  QList<QVariantMap> incoming;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageIncomingMultiNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) { incoming << n.userInfo; });
  makeView();
  view->createAnnounceChat(std::nullopt);
  testsupport::drain();
  const QString noticeSql = QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? AND msg_type = 4");
  EXPECT_FALSE(value(noticeSql, {roomId}).isValid()) << "nothing for no time";

  const double before = now();
  view->createAnnounceChat(30);
  ASSERT_TRUE(testsupport::spinUntil([&] { return value(noticeSql, {roomId}).isValid(); }));
  testsupport::drain();
  const double after = now();
  const qint64 id = value(noticeSql, {roomId}).toLongLong();
  EXPECT_EQ(column(id, "msg").toString(), QStringLiteral("{\"value\":30}"));
  EXPECT_EQ(column(id, "owner").toString(), accountName);
  EXPECT_EQ(column(id, "status").toInt(), 500);
  EXPECT_EQ(column(id, "read_count").toInt(), 1);
  EXPECT_EQ(column(id, "show").toInt(), 1);
  EXPECT_EQ(column(id, "tr_id").toInt(), 1);
  EXPECT_DOUBLE_EQ(column(id, "tr_time").toDouble(), column(id, "time").toDouble());
  EXPECT_GE(column(id, "time").toDouble(), before);
  EXPECT_LE(column(id, "time").toDouble(), after);
  EXPECT_DOUBLE_EQ(column(id, "duedate").toDouble(), column(id, "time").toDouble() + 10);
  EXPECT_EQ(dueListIds(), QList<qint64>{id});
  // The hub's next flush announces it as arrived in the room.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !incoming.isEmpty(); }, 3000));
  const auto chats = incoming.first().value(QStringLiteral("chats")).toList();
  ASSERT_EQ(chats.size(), 1);
  const auto chat = chats.first().value<std::shared_ptr<MessageProtocol>>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->chatId(), id);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ReadTimers, ThePlaceholderFollowsTheBurnAndScheduleModes) {
  const QString typeMessage = foundation::localized(QStringLiteral("msg_type_message"));
  const QString typeScheduled = foundation::localized(QStringLiteral("set_schedule_message"));
  ASSERT_NE(typeMessage, typeScheduled);
  struct Case {
    bool burnSwitch;
    int burnTime;
    bool scheduleMode;
    QString text;
  };
  for (const Case& c :
       {Case{false, 0, false, typeMessage}, Case{false, 0, true, typeScheduled}, Case{true, 30, true, typeMessage},
        Case{true, 0, true, typeScheduled}, Case{false, 30, true, typeScheduled}}) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.burnSwitch).arg(c.burnTime).arg(c.scheduleMode).toStdString());
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE Contact SET burn_msg_switch = ?, read_to_delete_second = ? WHERE id = ?"),
          {c.burnSwitch ? 1 : 0, c.burnTime, peerId}));
    });
    makeView();
    chatschedule::ChatScheduleMode::of(*view, {}).setScheduleMode(c.scheduleMode);
    view->updateInputPlaceHolder();
    EXPECT_EQ(view->textView->placeHolderString().toPlainText(), c.text);
  }
}

}  // namespace
