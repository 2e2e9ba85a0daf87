// The chat settings menu of the one-to-one chat view: its entries for each kind of peer, what
// the entries that ask the main window post, favourites on the service, muting, the report
// window, and the menu as the user sees it.
#include <QMenu>
#include <QTest>

#include "HeadActionsTestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using headtest::Posted;
using headtest::text;

// Uses the head fixture as it is, under a suite name of its own. A test makes a view with
// makeView(), then reads the entries with menuTitles() or runs one with trigger(), both of which
// work on the current view. Posted records the notifications it is given by name and has to exist
// before the entry is triggered. Effects are checked on the contact in memory, in its database
// column, in the alerts and in the recorded calls.
class SettingsMenuTest : public headtest::HeadActionsTest {};

TEST_F(SettingsMenuTest, EntriesFollowTheKindOfPeer) {
  struct Case {
    const char* what;
    QString name;
    QString displayName;
    bool isFriend;
    bool favorite;
    bool mute;
    QStringList keys;
  };
  // These are keys that go through text() before the comparison, so their spelling has to stay as
  // it is; "-" stands for a separator.
  const QStringList head{"Open in seperate window", "-", "Chatroom Settings"};
  // The mute entry is named after what it does to notifications: item_mute_turn_off belongs to a
  // peer who is not muted, and triggering it sets mute to true. The closing separator is expected
  // even when no entry follows, as for the official account.
  const QStringList middle{"item_create_a_group", "item_mute_turn_off", "Photos", "Delete all chats", "-"};
  // Unfriend needs the friend flag, while block and Report do not. The hideout has neither these
  // nor the group and mute entries. The official account is known by its account name: "mallory"
  // has the same display name and keeps the full menu. The muted favourite is spelled out because
  // middle holds the entry for an unmuted peer.
  const Case cases[] = {
      {"a friend", "carol", "Carol", true, false, false,
       head + QStringList{"Add To Favorite"} + middle + QStringList{"Unfriend", "block", "Report"}},
      {"somebody who is not a friend", "dave", "Dave", false, false, false,
       head + QStringList{"Add To Favorite"} + middle + QStringList{"block", "Report"}},
      {"a bot friend", "@newsbot", "News", true, false, false,
       head + QStringList{"Add To Favorite"} + middle + QStringList{"Unfriend", "block", "Report"}},
      {"the personal hideout", "#alice", "Hideout", true, true, false,
       head + QStringList{"Remove From Favorite", "Photos", "Delete all chats"}},
      {"the official account", "brisvane", "Brisvane Team", true, false, false,
       head + QStringList{"Add To Favorite"} + middle},
      {"a display name claiming to be the team", "mallory", "Brisvane Team", true, false, false,
       head + QStringList{"Add To Favorite"} + middle + QStringList{"Unfriend", "block", "Report"}},
      {"a muted favourite", "erin", "Erin", true, true, true,
       head + QStringList{"Remove From Favorite", "item_create_a_group", "item_mute_turn_on", "Photos",
                          "Delete all chats", "-", "Unfriend", "block", "Report"}},
  };
  // The deployment names the product's official account.
  emulator->setDeployment({{"officialAccountName", "brisvane"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qint64 contact = addPeer(c.name, c.displayName, 9000, c.isFriend);
    // The flags are written before the view is made, so that it loads the contact with them.
    setColumn(contact, "favorite", c.favorite ? 1 : 0);
    setColumn(contact, "mute", c.mute ? 1 : 0);
    makeView(addRoom(contact));
    QStringList expected;
    for (const QString& key : c.keys) expected << (key == "-" ? key : text(key));
    EXPECT_EQ(menuTitles(), expected);
  }
}

TEST_F(SettingsMenuTest, TheMenuIsBuiltAnewFromTheCurrentFlags) {
  makeView();
  ASSERT_TRUE(menuTitles().contains(text("Add To Favorite")));
  // Changed only on the contact in memory, with no database write, so the new titles show that
  // each build reads that object.
  view->peerContact()->favorite = true;
  view->peerContact()->isFriend = false;
  const QStringList titles = menuTitles();
  EXPECT_TRUE(titles.contains(text("Remove From Favorite")));
  EXPECT_FALSE(titles.contains(text("Unfriend")));

  // The settings button pops the menu up with those entries; an entry runs its action.
  view->show();
  view->onHeadViewSettingButton();
  QMenu* menu = view->settingMenuForTesting();
  ASSERT_NE(menu, nullptr);
  // The menu opens without blocking the caller, so its visibility is waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
  QStringList shown;
  for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // The menu behind the button and the list that menuTitles() gives must not drift apart.
  EXPECT_EQ(shown, titles);
  Posted posted({foundation::kPopupAnonymousGroupAdminSettingNotification});
  for (QAction* a : menu->actions())
    if (a->text() == text("Chatroom Settings")) a->trigger();
  // Exactly one post shows that the action is connected once, although the menu was built several
  // times before.
  EXPECT_EQ(posted.entries.size(), 1);
  // The entries carry no shortcut of their own; the settings hot key is tested through
  // openSettingByHotKey().
  for (QAction* a : menu->actions()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
}

TEST_F(SettingsMenuTest, EntriesThatAskTheMainWindow) {
  // The hideout is a contact with the user's own id, under a name that starts with "#".
  const qint64 hideout = addPeer("#alice", "Hideout", own);
  Posted posted({foundation::kPopupAnonymousGroupAdminSettingNotification, foundation::kPopupCreateGroupNotification,
                 imhead::kShowGalleryNotification});

  makeView();
  ASSERT_TRUE(trigger("Chatroom Settings"));
  ASSERT_TRUE(trigger("item_create_a_group"));
  ASSERT_TRUE(trigger("Photos"));
  // This entry posts none of the watched notifications. It shows up in calls instead, which is why
  // five triggers give four posts.
  ASSERT_TRUE(trigger("Open in seperate window"));
  makeView(addRoom(hideout));
  ASSERT_TRUE(trigger("Chatroom Settings"));

  ASSERT_EQ(posted.names(), (QStringList{foundation::kPopupAnonymousGroupAdminSettingNotification,
                                         foundation::kPopupCreateGroupNotification, imhead::kShowGalleryNotification,
                                         foundation::kPopupAnonymousGroupAdminSettingNotification}));
  const QVariantMap settings = posted.entries[0].userInfo;
  EXPECT_EQ(settings.value("roomInfo").value<ContactPtr>()->accountName, QStringLiteral("bob"));
  // The index depends on the peer: 1 for bob here, 2 for the hideout below.
  EXPECT_EQ(settings.value("preIndex").toInt(), 1);
  const QVariantMap group = posted.entries[1].userInfo;
  EXPECT_EQ(group.value("type").toString(), QStringLiteral("normal"));
  EXPECT_EQ(group.value("contact").value<ContactPtr>()->accountName, QStringLiteral("bob"));
  // The gallery request travels as the object: the room and the view.
  const QVariantList gallery = posted.entries[2].object.toList();
  ASSERT_EQ(gallery.size(), 2);
  // The room id is an optional, so a room without one would fail here and not pass as 0.
  EXPECT_EQ(gallery[0].value<ChatRoomPtr>()->chatRoomId(), std::optional<qint64>(roomId));
  EXPECT_TRUE(posted.entries[2].userInfo.isEmpty());
  const QVariantMap hideoutSettings = posted.entries[3].userInfo;
  EXPECT_EQ(hideoutSettings.value("roomInfo").value<ContactPtr>()->accountName, QStringLiteral("#alice"));
  EXPECT_EQ(hideoutSettings.value("preIndex").toInt(), 2);
  EXPECT_EQ(calls, QStringList{"openInWindow"});

  // The settings hot key is the same entry.
  posted.entries.clear();
  // The current view is still the hideout's, hence index 2 again.
  view->openSettingByHotKey();
  ASSERT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(posted.entries[0].userInfo.value("preIndex").toInt(), 2);
}

TEST_F(SettingsMenuTest, GalleryNamesTheViewThatAsked) {
  makeView();
  Posted posted({imhead::kShowGalleryNotification});
  view->onGalleryButton(nullptr);
  ASSERT_EQ(posted.entries.size(), 1);
  const QVariantList object = posted.entries[0].object.toList();
  ASSERT_EQ(object.size(), 2);
  // Compares pointers: the request must hold the view's own room object, not an equal copy.
  EXPECT_EQ(object[0].value<ChatRoomPtr>(), view->roomInfo);
  // Naming the view lets a receiver tell which of several open views asked.
  EXPECT_EQ(object[1].value<QObject*>(), view.get());
}

TEST_F(SettingsMenuTest, FavouriteIsAskedOfTheServiceFirst) {
  makeView();
  Posted posted({foundation::kContactDataUpdateNotification, foundation::kChatlistDataUpdateNotification});
  ASSERT_TRUE(trigger("Add To Favorite"));
  // Both posts come only after the service has answered, so the wait is long. The contact's
  // notification has to come before the chat list's.
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 2; }, 15000));
  EXPECT_EQ(posted.names(),
            (QStringList{foundation::kContactDataUpdateNotification, foundation::kChatlistDataUpdateNotification}));
  for (const auto& e : posted.entries) EXPECT_TRUE(e.userInfo.isEmpty());
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"));
  EXPECT_EQ(request.value("path").toString(), QStringLiteral("/brisvane/v1/user/%1/contact/favorite").arg(own));
  // own + 1000 is bob's user id, the same number the report test expects.
  EXPECT_EQ(request.value("json").toObject().value("targets").toArray(),
            (QJsonArray{QJsonObject{{"contactType", "person"}, {"targetId", own + 1000}, {"isFavorite", true}}}));
  // Success has to reach both the contact in memory, which the menu reads, and the stored column.
  EXPECT_TRUE(view->peerContact()->favorite);
  EXPECT_EQ(contactColumn(bobId, "favorite").toInt(), 1);
  EXPECT_TRUE(view->alerts.isEmpty());

  // Refused: nothing changes and nothing is said.
  posted.entries.clear();
  // From here on the emulator answers these PUT requests with status 5, which the view must take
  // as a refusal.
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 5}}}});
  ASSERT_TRUE(trigger("Remove From Favorite"));
  // The count includes the accepted request from above, so the refused one is the second.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/v1/user/"), 2));
  // Something that must not happen cannot be waited for, so the pending work and replies are run
  // out before the checks.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(view->peerContact()->favorite);
  EXPECT_EQ(contactColumn(bobId, "favorite").toInt(), 1);
  EXPECT_TRUE(posted.entries.isEmpty());
  EXPECT_TRUE(view->alerts.isEmpty());
}

TEST_F(SettingsMenuTest, MutingIsStoredAndTheRoomAnnounced) {
  makeView();
  Posted posted({foundation::kMessageUpdatedImmediateNotification});
  ASSERT_TRUE(trigger("item_mute_turn_off"));
  // The announcement comes after an asynchronous write, so once it is seen the flag and the column
  // can be read.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }));
  EXPECT_TRUE(view->peerContact()->mute);
  EXPECT_EQ(contactColumn(bobId, "mute").toInt(), 1);
  const QVariantMap update = posted.entries[0].userInfo;
  EXPECT_EQ(update.value(engine::hub::kTypeKey).toInt(), 4);
  // The update carries the view's own room object, compared by pointer.
  EXPECT_EQ(update.value(engine::hub::kChatKey).value<ChatRoomPtr>(), view->roomInfo);
  EXPECT_TRUE(menuTitles().contains(text("item_mute_turn_on")));

  // Back on.
  posted.entries.clear();
  ASSERT_TRUE(trigger("item_mute_turn_on"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }));
  EXPECT_FALSE(view->peerContact()->mute);
  EXPECT_EQ(contactColumn(bobId, "mute").toInt(), 0);
}

TEST_F(SettingsMenuTest, AMuteThatCannotBeStoredIsReportedAndNotShown) {
  makeView();
  // Makes the database reject updates of this column, so the write fails after the entry has been
  // triggered normally.
  refuseUpdatesOf("Contact", "mute");
  Posted posted({foundation::kMessageUpdatedImmediateNotification});
  ASSERT_TRUE(trigger("item_mute_turn_off"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->alerts.isEmpty(); }));
  EXPECT_EQ(view->alerts, QStringList{text("msg_unknown_error")});
  // Memory and database must agree after the failure, otherwise the menu would offer to unmute a
  // peer who is not muted.
  EXPECT_FALSE(view->peerContact()->mute);
  EXPECT_EQ(contactColumn(bobId, "mute").toInt(), 0);
  // Gives a late announcement the chance to arrive before its absence is checked.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(posted.entries.isEmpty());
  EXPECT_TRUE(menuTitles().contains(text("item_mute_turn_off")));
}

TEST_F(SettingsMenuTest, TheReportWindowIsMadeOnceForThePeer) {
  makeView();
  view->show();
  ASSERT_TRUE(trigger("Report"));
  CustomTittleWindowController* window = view->illegalReportWindowViewController;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->titleStr(), text("Report"));
  EXPECT_EQ(window->contentViewController(), view->illegalReportViewController.data());
  // The report page is requested with bob's user id, not with his contact row id.
  EXPECT_EQ(calls, QStringList{QStringLiteral("report 0 %1").arg(own + 1000)});
  testsupport::saveSnapshot(window, QStringLiteral("SettingsMenu-report-window"));

  window->closeWindow();
  // Closing only hides this window: the next Report shows the same object again, and calls still
  // holds one entry because the page is not made a second time.
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(trigger("Report"));
  EXPECT_EQ(view->illegalReportWindowViewController.data(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(calls.size(), 1);

  // The window goes with the view.
  QPointer<CustomTittleWindowController> kept(window);
  view.reset();
  EXPECT_TRUE(kept.isNull());
}

TEST_F(SettingsMenuTest, APeerWithoutAUserIdCannotBeReported) {
  // Without a user id the entry is still in the menu, as trigger() succeeds, but it ends in an
  // alert before any window or report page is made.
  makeView(addRoom(addPeer("frank", "Frank", std::nullopt)));
  ASSERT_TRUE(trigger("Report"));
  EXPECT_EQ(view->illegalReportWindowViewController.data(), nullptr);
  EXPECT_EQ(view->alerts, QStringList{text("msg_unknown_error")});
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SettingsMenuTest, MenuRendering) {
  struct Shot {
    const char* name;
    QString peer;
    QString displayName;
  };
  const Shot shots[] = {
      {"SettingsMenu-friend", "bob", "Bob"},
      {"SettingsMenu-hideout", "#alice", "Hideout"},
      {"SettingsMenu-official", "brisvane", "Brisvane Team"},
  };
  // The pictures are saved and not compared, so the test itself fails only if a menu does not
  // open.
  for (const Shot& s : shots) {
    // The fixture already has bob, so only the other two peers are added.
    const qint64 contact = s.peer == "bob" ? bobId : addPeer(s.peer, s.displayName, 9100);
    makeView(addRoom(contact));
    view->show();
    view->onHeadViewSettingButton();
    QMenu* menu = view->settingMenuForTesting();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
    // Visible does not yet mean painted, so the event loop runs a little longer before the picture
    // is taken.
    testsupport::spinFor(30);
    testsupport::saveSnapshot(menu, QString::fromLatin1(s.name));
    // Closed before the next round makes another view in place of the one that owns this menu.
    menu->close();
  }
}

}  // namespace
