// The chat header's buttons in the one-to-one chat view: the photo or name, the warning icon,
// posts, search, schedules, voice and video calls, the kanban of the chat (by button and by hot
// key), and the input bar's contact-card button.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include "HeadActionsTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatPostList.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using headtest::Posted;
using headtest::text;

const QString kShowKanban = foundation::kShowKanbanNotification;
// The room id travels in a map under this key; it is turned into a QString once, as QVariantMap
// looks its keys up by QString.
const QString kKanbanRoomId = QString::fromLatin1(chatspecial::kShowKanbanRoomIdKey);

// These tests call the view's header handlers or click the real buttons, while the services that
// would open other views are replaced by recorders that write a line such as "call bob 0" into
// calls. Actions that go through the notification center are caught by a Posted object, and alerts
// are kept by the view. The services belong to the view class and not to one view, so the fixture
// installs them before a test and removes them afterwards. Work that may arrive late is waited for
// before calls or rows are compared.
class HeadActions : public headtest::HeadActionsTest {};

TEST_F(HeadActions, PhotoOrNameByKindOfPeer) {
  Posted posted({foundation::kPopupAnonymousGroupAdminSettingNotification});

  makeView();
  view->onHeadViewAvatarImgOrLabel();
  // The service gets the peer and the reason 8.
  EXPECT_EQ(calls, QStringList{"contactInfo bob 8"});

  // A blocked peer: nothing at all.
  calls.clear();
  makeView(addRoom(addPeer("mallory", "Mallory", 9001, true, true)));
  view->onHeadViewAvatarImgOrLabel();
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(posted.entries.isEmpty());

  // The hideout opens its settings at page 2.
  makeView(addRoom(addPeer("#alice", "Hideout", own)));
  // This peer is named "#" plus the account's own name and has the account's own user id.
  view->onHeadViewAvatarImgOrLabel();
  EXPECT_TRUE(calls.isEmpty());
  ASSERT_EQ(posted.entries.size(), 1);
  // Despite its key, the "roomInfo" entry holds the peer's contact, and it must be the same object
  // the view uses.
  EXPECT_EQ(posted.entries[0].userInfo.value("roomInfo").value<ContactPtr>(), view->peerContact());
  EXPECT_EQ(posted.entries[0].userInfo.value("preIndex").toInt(), 2);
}

TEST_F(HeadActions, WarningIconWarnsOnlyAboutASuspiciousPeer) {
  makeView();
  view->onHeadViewAlertIcon();
  EXPECT_TRUE(view->alerts.isEmpty());
  // The flag is set on the contact object alone; the handler reads it at the press, so no reload
  // is needed.
  view->peerContact()->illegalAlert = 1;
  view->onHeadViewAlertIcon();
  // Title and explanation arrive as one alert, joined by a line break.
  EXPECT_EQ(view->alerts, QStringList{text("Suspicious User") + "\n" +
                                      text("Phishing Warning: Be careful with money transactions online. Protect "
                                           "yourself from scams")});
}

TEST_F(HeadActions, PostsButtonTogglesTheStoredChoice) {
  // The stored choice is fixed before the view is made, so the first state does not depend on what
  // an earlier test left behind.
  InAppSettingManager::setShowPostList(true);
  makeView();
  // This builds the view's contents without showing it.
  view->loadViewIfNeeded();
  EXPECT_TRUE(view->postList().shown());
  view->onHeadViewPostButton();
  // Both the setting and the list are checked after a press, since one could change without the
  // other.
  EXPECT_FALSE(InAppSettingManager::showPostList());
  EXPECT_FALSE(view->postList().shown());
  view->onHeadViewPostButton();
  EXPECT_TRUE(InAppSettingManager::showPostList());
  EXPECT_TRUE(view->postList().shown());
}

TEST_F(HeadActions, SearchAndSchedulesGoToTheirViews) {
  makeView();
  view->onHeadViewSearchButton();
  view->onHeadViewScheduleButton();
  // The recorder writes "room" and "head" only if it was given this view's own room and header;
  // the last 0 says that the member search was not asked for.
  EXPECT_EQ(calls, (QStringList{"search room head 0", "schedules"}));

  // Unregistered, they do nothing.
  IMViewController::setHeadServices({});
  calls.clear();
  // The same view is pressed again, so the handlers have to look the services up at the press and
  // cope with empty ones.
  view->onHeadViewSearchButton();
  view->onHeadViewScheduleButton();
  view->onHeadViewAvatarImgOrLabel();
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HeadActions, VoiceCallsAskVideoCallsStartAtOnce) {
  makeView();
  view->show();
  view->onHeadViewCallButton();
  ASSERT_NE(upAlert(), nullptr);
  EXPECT_EQ(confirmText(), platform::stringWithFormat(text("You want to call %@"), QStringLiteral("Bob")));
  EXPECT_TRUE(calls.isEmpty());
  answer(1);
  // One turn of the event loop lets a queued call show itself before the list is found empty.
  testsupport::spinFor(0);
  EXPECT_TRUE(calls.isEmpty());

  view->onHeadViewCallButton();
  answer(0);
  // After the confirmation the call may start from the event loop, so it is waited for; the video
  // call below must be recorded when its handler returns.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
  EXPECT_EQ(calls, QStringList{"call bob 0"});

  calls.clear();
  view->onHeadViewVideoCallButton();
  // The final number is the call type: 1 for video, 0 for voice.
  EXPECT_EQ(calls, QStringList{"call bob 1"});
  EXPECT_EQ(upAlert(), nullptr);
}

TEST_F(HeadActions, AVoiceCallConfirmedAfterTheViewWentStartsNothing) {
  makeView();
  view->show();
  view->onHeadViewCallButton();
  PopupAlertViewController* alert = upAlert();
  ASSERT_NE(alert, nullptr);
  // The alert is a window of its own: it outlives the view released while it is up.
  QPointer<QWidget> button(alert->yesButton());
  view.reset();
  // QPointer turns null when its widget is destroyed, so this proves the button outlived the view
  // before it is clicked. The fixture's answer() finds the alert through the view and cannot be
  // used here.
  ASSERT_FALSE(button.isNull());
  QTest::mouseClick(button.data(), Qt::LeftButton);
  testsupport::spinFor(0);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HeadActions, KanbanOfTheChatByItsRoomId) {
  Posted posted({kShowKanban});
  // Bob's id is above the account's: the account's id first.
  makeView();
  view->onHeadViewKanbanButton();
  // This gives an id below the account's own, and 0 when the account's id is 1 or less.
  const qint64 lower = own > 1 ? own - 1 : 0;
  makeView(addRoom(addPeer("carol", "Carol", lower)));
  view->onHeadViewKanbanButton();
  // The hideout's two halves are the account's own id: the main window opens nothing for it.
  makeView(addRoom(addPeer("#alice", "Hideout", std::nullopt)));
  view->onHeadViewKanbanButton();
  // Without a user id there is no room to open.
  makeView(addRoom(addPeer("dave", "Dave", std::nullopt)));
  view->onHeadViewKanbanButton();

  // Four presses give three notifications, as Dave has no user id.
  ASSERT_EQ(posted.entries.size(), 3);
  QStringList ids;
  for (const auto& e : posted.entries) {
    EXPECT_TRUE(e.userInfo.isEmpty());
    ids << e.object.toMap().value(kKanbanRoomId).toString();
  }
  // The smaller id comes first. With an own id of 5 the three are "5-1005", "4-5" and "5-5"; the
  // last comes from a peer whose user_id is NULL, so both halves are taken from the account.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("%1-%2").arg(own).arg(own + 1000),
                              QStringLiteral("%1-%2").arg(lower).arg(own), QStringLiteral("%1-%1").arg(own)}));
}

TEST_F(HeadActions, KanbanHotKeyInTheConversationsOwnWindow) {
  Posted posted({kShowKanban});
  makeView();
  CustomTittleWindowController window{QString()};
  // The window takes the view over and the fixture's pointer becomes null, so the view must not be
  // used through it from here on.
  window.setContentViewController(view.release());
  window.resize(800, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  // The hot key is meant for the conversation whose window is active, and activation may take a
  // while, so the key is not posted before it is confirmed.
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == &window; }));
  // The event lives on the stack and is passed as a bare pointer, so receivers have to read it
  // before post() returns.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                     QVariant::fromValue(static_cast<QEvent*>(&key)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }));
  EXPECT_EQ(posted.entries[0].object.toMap().value(kKanbanRoomId).toString(),
            QStringLiteral("%1-%2").arg(own).arg(own + 1000));
}

TEST_F(HeadActions, TheHeaderAndTheContactCardButtonReachTheView) {
  makeView();
  showView();
  // The cast matters: the delegate interface is one base of the view, and its address may differ
  // from that of the view itself.
  EXPECT_EQ(view->headView->delegate(), static_cast<IMHeadViewDelegate*>(view.get()));
  view->headView->searchButton()->click();
  view->headView->settingButton()->click();
  ASSERT_NE(view->settingMenuForTesting(), nullptr);
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->settingMenuForTesting()->isVisible(); }));
  // The menu is closed again before the contact-card button is clicked.
  view->settingMenuForTesting()->close();
  ASSERT_NE(view->contactInfoButton, nullptr);
  QTest::mouseClick(view->contactInfoButton, Qt::LeftButton);
  EXPECT_EQ(calls, (QStringList{"search room head 0", "chooser"}));
}

TEST_F(HeadActions, ContactCardsGoToThePeerInTheChosenOrder) {
  makeView();
  view->textView->setPlainText(QStringLiteral("typed"));
  view->onContactInfoButton(nullptr);
  // The recorder opens nothing; it keeps the view's completion callback in chooserDone, and the
  // test plays the user by calling it.
  ASSERT_EQ(calls, QStringList{"chooser"});
  ASSERT_TRUE(chooserDone);

  // Closed without an answer: nothing, the input keeps its text.
  chooserDone(std::nullopt);
  EXPECT_EQ(view->textView->toPlainText(), QStringLiteral("typed"));

  // An empty choice still empties the input.
  chooserDone(QList<ContactPtr>{});
  // An empty list is an answer and nullopt is none, so the two must be told apart.
  EXPECT_TRUE(view->textView->toPlainText().isEmpty());

  auto contact = [](const QString& name) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    return c;
  };
  view->textView->setPlainText(QStringLiteral("typed again"));
  chooserDone(QList<ContactPtr>{contact("carol"), contact("dave")});
  EXPECT_TRUE(view->textView->toPlainText().isEmpty());
  // The cards are read back from the room's stored messages in id order, which is the order in
  // which they were sent.
  auto cards = [&] {
    QStringList names;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? AND msg_type = ? ORDER BY id"),
                          {roomId, Chat::kTypeContactCard});
      while (rs.next())
        names << QJsonDocument::fromJson(rs.stringForColumn(0).toUtf8()).object().value("user_name").toString();
      rs.close();
    });
    return names;
  };
  // The messages are stored after the callback has returned, so the rows are polled until both are
  // there.
  ASSERT_TRUE(testsupport::spinUntil([&] { return cards().size() == 2; }, 15000));
  EXPECT_EQ(cards(), (QStringList{"carol", "dave"}));

  // A chooser answering after the view went sends nothing.
  view->onContactInfoButton(nullptr);
  auto late = chooserDone;
  view.reset();
  // The callback outlives the view it was made for and must notice that the view is gone instead
  // of using it.
  late(QList<ContactPtr>{contact("erin")});
  // Draining gives a card for "erin" time to be stored if one had been sent, so the unchanged list
  // counts as proof.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(cards(), (QStringList{"carol", "dave"}));
}

}  // namespace
