// Unfriending, blocking and deleting all chats from the chat settings menu, against the service
// emulator and the account's real database: what is sent, what is stored, what is posted and
// shown, and what a refusal, a missing network, a failed local write or a view that went do.
#include <QTest>

#include "HeadActionsTestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chat/IMAddContactView.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewPins.h"

namespace {

using headtest::Posted;
using headtest::text;
using headtest::unknownError;

// These tests drive a chat view through its settings menu, answer the confirmation that is up, and
// compare the request the emulator recorded with the database rows, the posted notifications and
// the alerts the view kept. Replies arrive through the event loop, so a test waits for a sign of
// completion before it reads results, and drains pending work before it claims that nothing
// happened. The view's contact and room objects are checked beside the rows, because the two must
// agree after success and after failure.
class HeadActionsContact : public headtest::HeadActionsTest {
 protected:
  // Confirms the unfriend question for the view's peer and waits for its request.
  void confirmUnfriend(const QString& path = QStringLiteral("/api/v4/contact/person")) {
    // The emulator keeps earlier requests, so the count is taken before the menu is triggered:
    // with one request already on the path, the helper waits for the second instead of returning
    // at once on the old one.
    const int before = emulator->requests(path).size();
    ASSERT_TRUE(trigger("Unfriend"));
    ASSERT_NE(upAlert(), nullptr);
    // Index 0 is the confirming button and 1 is No.
    answer(0);
    ASSERT_TRUE(emulator->waitForRequests(path, before + 1));
  }
  // Waits until the view said something.
  void waitForAlert() {
    // Alerts pile up in the view, so a test that provokes a second one must clear the list first,
    // or this wait ends on the old alert.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->alerts.isEmpty(); }, 15000));
  }
};

TEST_F(HeadActionsContact, UnfriendAsksThenRemovesThePeer) {
  makeView();
  // The bar starts hidden for a friend, which gives the later check that it appears its meaning.
  ASSERT_TRUE(view->addContactView->isHidden());
  Posted posted({foundation::kContactDataUpdateNotification});

  ASSERT_TRUE(trigger("Unfriend"));
  ASSERT_NE(upAlert(), nullptr);
  // The question names the peer and explains; the peer's name stays text.
  const QString question = confirmText();
  EXPECT_TRUE(question.contains(text("Unfriend") + " Bob")) << question.toStdString();
  EXPECT_TRUE(question.contains(
      text("After unfriending, you can still send messages and invite the other party to be friends again")));
  // No: nothing is asked of the service.
  answer(1);
  // A request still on its way would be missed by the next check, so the network is drained first.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/api/v4/contact/")).isEmpty());

  confirmUnfriend();
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/api/v4/contact/person"));
  // The service is told by method and query string: a DELETE whose targetName is the account name
  // "bob", not the shown name "Bob".
  EXPECT_EQ(request.value("method").toString(), QStringLiteral("DELETE"));
  EXPECT_EQ(request.value("query").toObject().value("targetName").toString(), QStringLiteral("bob"));
  // This is the one wait for the reply. The row and the contact object are read right after it, so
  // both have to be updated by the time the notification can be seen here.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 15000));
  EXPECT_EQ(posted.entries[0].userInfo.value("updateID").toLongLong(), bobId);
  EXPECT_EQ(contactColumn(bobId, "friend").toInt(), 0);
  EXPECT_EQ(contactColumn(bobId, "status").toInt(), 3);
  // The contact object the view holds is separate from the row and has to change with it, as the
  // menu and the add-contact bar follow it without a reload.
  EXPECT_FALSE(view->peerContact()->isFriend);
  EXPECT_EQ(view->peerContact()->status, 3);
  // The add-contact bar offers adding the peer again.
  EXPECT_FALSE(view->addContactView->isHidden());
  EXPECT_TRUE(view->alerts.isEmpty());
  // No longer a friend: no more "Unfriend" in the menu.
  EXPECT_FALSE(menuTitles().contains(text("Unfriend")));
}

TEST_F(HeadActionsContact, UnfriendingABotUsesTheBotCall) {
  // The bot is stored with a NULL user_id, so the request has to be built from its account name.
  const qint64 bot = addPeer("@newsbot", "News", std::nullopt);
  makeView(addRoom(bot));
  confirmUnfriend(QStringLiteral("/api/v4/contact/bot"));
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/api/v4/contact/bot")).value("query").toObject().value("targetName"),
            QJsonValue("@newsbot"));
  // No notification is recorded in this test, so the row itself is polled until the reply has been
  // stored.
  ASSERT_TRUE(testsupport::spinUntil([&] { return contactColumn(bot, "friend").toInt() == 0; }, 15000));
  EXPECT_TRUE(emulator->requests(QStringLiteral("/api/v4/contact/person")).isEmpty());
}

TEST_F(HeadActionsContact, UnfriendFailuresAreShownAndChangeNothing) {
  makeView();
  Posted posted({foundation::kContactDataUpdateNotification});

  // Offline: the request fails at once with no network.
  platform::Reachability::instance().updateReachable(false);
  // The steps are written out because confirmUnfriend() would wait for a request to reach the
  // emulator, and offline there is none to wait for.
  ASSERT_TRUE(trigger("Unfriend"));
  answer(0);
  waitForAlert();
  // Reachability is one shared instance, so it is switched back before the next case, which needs
  // the request to go out.
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(view->alerts, QStringList{text("msg_no_network")});

  // Refused with status 7.
  view->alerts.clear();
  emulator->respond({{"method", "DELETE"}, {"prefix", "/api/v4/contact/person"}, {"json", QJsonObject{{"status", 7}}}});
  confirmUnfriend();
  waitForAlert();
  // A refusal shows the status in brackets after the text, here " (7)", while the offline case has
  // a message of its own without a number.
  EXPECT_EQ(view->alerts, QStringList{unknownError(7)});

  // The alert may come before other queued work has run; draining first makes the unchanged row
  // and the empty notification list conclusive.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(view->peerContact()->isFriend);
  EXPECT_EQ(contactColumn(bobId, "friend").toInt(), 1);
  EXPECT_TRUE(posted.entries.isEmpty());
}

TEST_F(HeadActionsContact, AReplyForAViewThatWentDoesNothing) {
  makeView();
  // The delay opens a gap between the arrival of the request, which confirmUnfriend() waits for,
  // and the reply. Without it the reply could be handled before the view is destroyed.
  emulator->respond({{"method", "DELETE"}, {"prefix", "/api/v4/contact/person"}, {"delayMs", 600}});
  confirmUnfriend();
  view.reset();
  // The reply comes after the view went: the drain waits for it.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The service removed the peer; this device learns of it at the next contact sync.
  EXPECT_EQ(contactColumn(bobId, "friend").toInt(), 1);
}

TEST_F(HeadActionsContact, BlockSendsTheTargetOfItsKind) {
  const qint64 bot = addPeer("@newsbot", "News", std::nullopt);
  // A bot is addressed by this column and not by a user id, which is NULL here. It is written
  // before the view is made over the contact.
  setColumn(bot, "server_business_account_id", 4242);
  struct Case {
    const char* what;
    qint64 contact;
    QJsonObject target;
  };
  // Bob's target id is his user id, stored by the fixture as own + 1000; the bot's is the 4242 set
  // above. The isBlock value is the number 1, not a JSON true.
  const Case cases[] = {
      {"a person", bobId, {{"contactType", "person"}, {"targetId", own + 1000}, {"isBlock", 1}}},
      {"a bot", bot, {{"contactType", "bot"}, {"targetId", 4242}, {"isBlock", 1}}},
  };
  // Requests of the first case stay recorded, so the expected total grows over the loop: 1 for the
  // person, 2 for the bot.
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeView(addRoom(c.contact));
    // A new recorder per case starts empty and stops observing at the end of the pass, so the size
    // and index checks below count this case alone.
    Posted posted({foundation::kMessageUpdatedImmediateNotification, foundation::kContactDataUpdateNotification});
    // Blocking asks nothing first.
    ASSERT_TRUE(trigger("block"));
    EXPECT_EQ(upAlert(), nullptr);
    ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/v1/user/"), ++sent));
    const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"));
    EXPECT_EQ(request.value("path").toString(), QStringLiteral("/brisvane/v1/user/%1/contact/block").arg(own));
    // Comparing whole arrays also proves that exactly one target was sent, with no extra fields.
    EXPECT_EQ(request.value("json").toObject().value("targets").toArray(), QJsonArray{c.target});

    // The contact's notification is the later of the two, so once it is in, the room update must
    // already be in the list and the order can be checked by index.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return posted.of(foundation::kContactDataUpdateNotification).size() == 1; }, 15000));
    EXPECT_EQ(contactColumn(c.contact, "block").toInt(), 1);
    EXPECT_TRUE(view->peerContact()->isBlock);
    // The room update comes first, then the contact's.
    ASSERT_GE(posted.entries.size(), 2);
    EXPECT_EQ(posted.entries[0].name, foundation::kMessageUpdatedImmediateNotification);
    EXPECT_EQ(posted.entries[0].userInfo.value(engine::hub::kTypeKey).toInt(), 4);
    // The pointers are compared: the notification has to carry the very room object the view
    // holds, not another one read from the same row.
    EXPECT_EQ(posted.entries[0].userInfo.value(engine::hub::kChatKey).value<ChatRoomPtr>(), view->roomInfo);
    EXPECT_EQ(posted.of(foundation::kContactDataUpdateNotification)[0].userInfo.value("updateID").toLongLong(),
              c.contact);
    // The blocked peer's photo or name does nothing from now on.
    calls.clear();
    view->onHeadViewAvatarImgOrLabel();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(view->alerts.isEmpty());
  }
}

TEST_F(HeadActionsContact, BlockFailuresAreShownAndChangeNothing) {
  makeView();
  platform::Reachability::instance().updateReachable(false);
  ASSERT_TRUE(trigger("block"));
  waitForAlert();
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(view->alerts, QStringList{text("msg_no_network")});

  view->alerts.clear();
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 7}}}});
  ASSERT_TRUE(trigger("block"));
  waitForAlert();
  EXPECT_EQ(view->alerts, QStringList{unknownError(7)});

  // The service blocks, but the row refuses the write: that is said too, and the peer shows
  // unblocked as the row has it.
  view->alerts.clear();
  // The database trigger aborts updates that name this column and stays in place, while writes to
  // other columns of Contact still succeed.
  refuseUpdatesOf("Contact", "block");
  Posted posted({foundation::kContactDataUpdateNotification});
  ASSERT_TRUE(trigger("block"));
  waitForAlert();
  // The text has no number in brackets, which tells a failed local write from a refusal by the
  // service.
  EXPECT_EQ(view->alerts, QStringList{text("msg_unknown_error")});
  // The peer must still be unblocked after the remaining work has run, not just at the moment of
  // the alert.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(view->peerContact()->isBlock);
  EXPECT_EQ(contactColumn(bobId, "block").toInt(), 0);
  EXPECT_TRUE(posted.entries.isEmpty());

  // Nothing to block: said at once, nothing sent.
  const int requests = emulator->requests(QStringLiteral("/brisvane/v1/user/")).size();
  // Frank has a NULL user_id, so there is no id to send as the target.
  makeView(addRoom(addPeer("frank", "Frank", std::nullopt)));
  ASSERT_TRUE(trigger("block"));
  // There is no wait here on purpose: the alert has to be there when the menu entry returns.
  EXPECT_EQ(view->alerts, QStringList{text("msg_unknown_error")});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The earlier cases left requests on this path, so the count is compared with the one taken
  // before instead of with zero.
  EXPECT_EQ(emulator->requests(QStringLiteral("/brisvane/v1/user/")).size(), requests);
}

TEST_F(HeadActionsContact, TheUnblockButtonStandsInForTheInputUntilThePeerIsUnblocked) {
  // The column is set before the view is made, so the view starts out with a blocked peer.
  setColumn(bobId, "block", 1);
  makeView();
  // isVisible() is true only when the parents are shown too, so the checks below need a view that
  // is really on screen.
  showView();
  ASSERT_TRUE(view->peerContact()->isBlock);
  ASSERT_TRUE(view->unBlockButton);
  EXPECT_TRUE(view->unBlockButton->isVisible());
  EXPECT_FALSE(view->textContentView->isVisible());
  EXPECT_FALSE(view->headView->settingButton()->isVisible());
  testsupport::saveSnapshot(view.get(), QStringLiteral("im-blocked-peer-unblock-button"));

  // A refusal is told and the peer stays blocked.
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 0}}}});
  QTest::mouseClick(view->unBlockButton, Qt::LeftButton);
  waitForAlert();
  // A status of 0 counts as a refusal as well, and its number is shown like another: " (0)".
  EXPECT_EQ(view->alerts, QStringList{unknownError(0)});
  EXPECT_TRUE(view->peerContact()->isBlock);
  EXPECT_TRUE(view->unBlockButton->isVisible());

  view->alerts.clear();
  Posted posted({foundation::kContactDataUpdateNotification});
  // The prepared refusal was used up by the first click, so this second one gets the emulator's
  // ordinary answer.
  QTest::mouseClick(view->unBlockButton, Qt::LeftButton);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return posted.of(foundation::kContactDataUpdateNotification).size() == 1; }, 15000));
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"));
  // Unblocking shares its path with blocking and differs by isBlock 0 in the target.
  EXPECT_EQ(request.value("path").toString(), QStringLiteral("/brisvane/v1/user/%1/contact/block").arg(own));
  EXPECT_EQ(request.value("json").toObject().value("targets").toArray(),
            (QJsonArray{QJsonObject{{"contactType", "person"}, {"targetId", own + 1000}, {"isBlock", 0}}}));
  EXPECT_EQ(contactColumn(bobId, "block").toInt(), 0);
  EXPECT_FALSE(view->peerContact()->isBlock);
  EXPECT_TRUE(view->alerts.isEmpty());
  // The input bar is back.
  EXPECT_FALSE(view->unBlockButton->isVisible());
  EXPECT_TRUE(view->textContentView->isVisible());
  EXPECT_TRUE(view->headView->settingButton()->isVisible());
}

TEST_F(HeadActionsContact, DeleteAllChatsEmptiesTheChatAndTellsTheOtherDevices) {
  for (int i = 0; i < 3; ++i) addMessage(roomId, "bob", 1);
  makeView();
  showView();
  ASSERT_EQ(view->messages.size(), 3);
  // The tip is put up by hand, so that finding it hidden later proves the deletion took it down.
  view->dateTipView()->show();

  ASSERT_TRUE(trigger("Delete all chats"));
  ASSERT_NE(upAlert(), nullptr);
  EXPECT_TRUE(
      confirmText().contains(text("Are you sure you want to delete this chat? This action cannot be restored.")));
  answer(1);
  // After No the three messages are still in the view.
  EXPECT_EQ(view->messages.size(), 3);

  auto pin = std::make_shared<Chat>();
  pin->messageType = 30;
  // The pin is added straight to the view's list, without a database row, to show that the
  // deletion empties that list too.
  view->pins().pinChats.append(pin);
  ASSERT_TRUE(trigger("Delete all chats"));
  answer(0);
  // The rows go at once.
  EXPECT_TRUE(view->messages.isEmpty());
  EXPECT_EQ(view->tableView()->numberOfRows(), 0);
  EXPECT_FALSE(view->dateTipView()->isVisible());
  EXPECT_FALSE(view->roomInfo->showInChatroomList);
  EXPECT_EQ(view->roomInfo->lastReceiveMessageId, -1);
  EXPECT_EQ(view->roomInfo->lastMessage, nullptr);
  EXPECT_TRUE(view->pins().pinChats.isEmpty()) << "the pinned list forgets its pins";
  EXPECT_FALSE(view->pins().canShowPinView());

  // The records follow, and the job waits for the servicer's next start.
  ASSERT_TRUE(testsupport::spinUntil([&] { return clearJobs().size() == 1; }, 15000));
  // The job names the chat by "p-" and the peer's account name.
  EXPECT_EQ(clearJobs()[0].names, QStringList{"p-bob"});
  EXPECT_EQ(shownMessages("Message", "chat_room_id", roomId), 0);
  EXPECT_EQ(value("SELECT show FROM ChatRoom WHERE id = ?", {roomId}).toInt(), 0);
  EXPECT_EQ(value("SELECT last_msg_id FROM ChatRoom WHERE id = ?", {roomId}).toInt(), -1);
  // Out of the chat list, which lists shown rooms only.
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  EXPECT_TRUE(view->alerts.isEmpty());
}

TEST_F(HeadActionsContact, ADeleteThatCannotBeStoredShowsTheRowsAgain) {
  for (int i = 0; i < 2; ++i) addMessage(roomId, "bob", 1);
  makeView();
  showView();
  ASSERT_EQ(view->messages.size(), 2);
  // Deleting hides messages through their show column, so refusing updates of that column makes
  // the local write fail.
  refuseUpdatesOf("Message", "show");

  auto pin = std::make_shared<Chat>();
  pin->messageType = 30;
  view->pins().pinChats.append(pin);
  ASSERT_TRUE(trigger("Delete all chats"));
  answer(0);
  // The view is emptied before the outcome of the write is known, which is why a failure has to
  // bring the rows back.
  EXPECT_TRUE(view->messages.isEmpty());
  waitForAlert();
  EXPECT_EQ(view->alerts, QStringList{text("msg_unknown_error")});
  // The two messages return by a later read, so their number is polled.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->messages.size() == 2; }));
  // Nothing is asked of the other devices.
  ASSERT_TRUE(testsupport::drain());
  // The job for the other devices must depend on the local write: one left behind here would clear
  // a chat there that this device still shows.
  EXPECT_TRUE(clearJobs().isEmpty());
}

TEST_F(HeadActionsContact, ConfirmationsAsTheUserSeesThem) {
  struct Shot {
    const char* name;
    QString displayName;
    const char* key;
  };
  const Shot shots[] = {
      {"HeadActions-unfriend-short", "Bo", "Unfriend"},
      {"HeadActions-unfriend-long", "Bartholomew Montgomery-Featherstonehaugh the Third of Lower Wensleydale",
       "Unfriend"},
      {"HeadActions-unfriend-emoji", "🦊🌙✨", "Unfriend"},
      {"HeadActions-unfriend-rtl", "مريم الحسيني", "Unfriend"},
      {"HeadActions-unfriend-mixed", "李雷 Lee مريم", "Unfriend"},
      {"HeadActions-delete-all", "Bob", "Delete all chats"},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    // The account name is made from a hash of the shown name, so that the peers get different
    // names and the "Bob" here does not clash with the fixture's "bob".
    makeView(addRoom(addPeer(QStringLiteral("peer%1").arg(qHash(s.displayName)), s.displayName, 9200)));
    view->show();
    ASSERT_TRUE(trigger(QString::fromLatin1(s.key)));
    ASSERT_NE(upAlert(), nullptr);
    if (QString::fromLatin1(s.key) == "Unfriend") {
      // The question is rich text, so the name is looked for in its escaped form.
      EXPECT_TRUE(confirmText().contains(s.displayName.toHtmlEscaped()));
    }
    // The event loop needs a moment to lay out and paint the alert before the picture is taken.
    testsupport::spinFor(30);
    testsupport::saveSnapshot(view->alertWindowController(), QString::fromLatin1(s.name));
    // No closes the alert without unfriending or deleting, so the next pass starts with none up.
    answer(1);
  }
}

}  // namespace
