// The message menu of the one-to-one chat view, driven on the real view: which entries a message
// offers, in order, by kind, direction, send status and age (the one-to-one cases of the table
// shared with the group view); the peers that take entries away;
// the rules the rest of the view shares (delete for everyone, quick unsend, quote); the right-click
// paths, Copy, select mode and a rendering of the menu.
#include <QApplication>
#include <QClipboard>

#include "../chat/MessageMenuCases.h"
#include "MessageMenuTestSupport.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessagePreview.h"

namespace imtest {
namespace {

// Walks the shared case table: each one-to-one case becomes a record, then a row, then a menu
// whose keys must equal the expected list, separators included. SCOPED_TRACE puts the case's name
// on a failure, as the assertions themselves are shared by the loop.
TEST_F(MessageMenuTest, EntriesByKindDirectionStatusAndAge) {
  IMViewController& vc = loadedView();
  // Seconds gone since the last whole minute: at now = 1000 it is 1000 - 960 = 40. Added to a
  // case's age, it counts that age back from 960 instead of from 1000, so the case does not depend
  // on where in the minute the test runs.
  const double minuteAge = now() - std::floor(now() / 60) * 60;
  qint64 id = 1;
  for (const menucases::Case& c : menucases::cases()) {
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.name);
    const menucases::Message& m = c.message;
    ChatPtr chat = message(id++, m.kind, m.own, m.age + (m.fromMinuteStart ? minuteAge : 0), m.status, m.payload);
    if (m.fromDevice) chat->fromDevice = *m.fromDevice;
    // message() fills in server time and global id for status 2 and 3 alone. A case that counts as
    // delivered by the table's own rule gets them here, with the id made as 1000 + chat id.
    if (menucases::delivered(m) && !chat->global_id) {
      chat->server_time = chat->time;
      chat->global_id = 1000 + *chat->chatId();
    }
    const IMMessageUIModelPtr row = rowOf(vc, chat);
    ASSERT_TRUE(row);
    EXPECT_EQ(entries(vc, modelOf(row)), *c.oneToOne);
  }
}

TEST_F(MessageMenuTest, EditIsRefusedForForwardedScheduledLocatedAndUndeliveredTexts) {
  IMViewController& vc = loadedView();
  // Builds a fresh row on each call, so a change made to the record before the call is seen.
  auto canEdit = [&](const ChatPtr& chat) { return vc.messageMenu().checkModelCanEdit(modelOf(rowOf(vc, chat))); };
  ChatPtr plain = message(1, 0, true, 60);
  EXPECT_TRUE(canEdit(plain));
  ChatPtr forwarded = message(2, 0, true, 60, 2, json({{"msg", "fw"}, {"forward_from", "someone"}}));
  ChatPtr scheduled = message(3, 0, true, 60);
  // Set after message(), which has already written 1 here for an own record.
  scheduled->fromDevice = 3;
  ChatPtr located = message(4, 0, true, 60, 2, json({{"msg", "here"}, {"location_info", QJsonObject{{"lat", 1.0}}}}));
  ChatPtr sending = message(5, 0, true, 10, 1);
  ChatPtr peers = message(6, 0, false, 60);
  for (const ChatPtr& chat : {forwarded, scheduled, located, sending, peers})
    EXPECT_FALSE(canEdit(chat)) << chat->chatId().value_or(0);
  // Without a server time the window runs from the row's date.
  ChatPtr noServerTime = message(7, 0, true, 2 * 86400);
  // Only the server time goes; the global id stays, so the record still counts as having reached
  // the server.
  noServerTime->server_time.reset();
  IMMessageUIModelPtr row = rowOf(vc, noServerTime);
  // The record's own time stays two days back while the row's date moves to a minute ago. The two
  // now disagree, so the answer shows which one is read. It has to follow rowOf(), which takes the
  // date from the record.
  row->date = now() - 60;
  EXPECT_TRUE(vc.messageMenu().checkModelCanEdit(modelOf(row)));
}

// One expected value serves both methods, so a change to the rule of one alone fails here. A
// year-old text is still allowed, so age by itself does not refuse; status 1 leaves a record
// without a global id, which does, at 10 seconds as at 400.
TEST_F(MessageMenuTest, DeleteForEveryoneAndQuickUnsendShareOneRule) {
  IMViewController& vc = loadedView();
  IMViewMessageMenu& menu = vc.messageMenu();
  auto scheduledCall = message(8, 1, true, 60);
  scheduledCall->fromDevice = 3;
  auto scheduledText = message(9, 0, true, 60);
  scheduledText->fromDevice = 3;
  const struct {
    const char* name;
    ChatPtr chat;
    bool allowed;
  } cases[] = {
      {"own text a year old", message(1, 0, true, 365 * 86400.0), true},
      {"own text without a global id", message(2, 0, true, 10, 1), false},
      {"own text whose sending expired", message(3, 0, true, 400, 1), false},
      {"peer text", message(4, 0, false, 60), false},
      {"own call record", message(5, 1, true, 60), false},
      {"own post notice", message(6, 701, true, 60), false},
      {"own kanban notice", message(7, 900, true, 60), false},
      {"own scheduled call record sent by the server", scheduledCall, false},
      {"own scheduled text sent by the server", scheduledText, true},
  };
  // The two methods take different things: one a menu model wrapped round the row, the other the
  // row itself. Both get the same row, so a difference in the answers can't come from the data.
  for (const auto& c : cases) {
    const IMMessageUIModelPtr row = rowOf(vc, c.chat);
    ASSERT_TRUE(row) << c.name;
    EXPECT_EQ(menu.checkModelCanDeleteForAll(modelOf(row)), c.allowed) << c.name;
    EXPECT_EQ(menu.canQuickUnsend(*row), c.allowed) << c.name;
  }
}

TEST_F(MessageMenuTest, AnAlbumIsUnsentQuicklyOnlyWhenEveryPhotoGoesToEveryone) {
  IMViewController& vc = loadedView();
  // The global id decides the send status: with 501 the photo has status 2, with none it has
  // status 1.
  auto photo = [&](qint64 id, std::optional<qint64> globalId, double age) {
    auto p = std::make_shared<AlbumMedia>();
    p->albumMediaId = id;
    p->messageType = 2;
    p->sender = accountName;
    p->time = now() - age;
    p->sendStatus = globalId ? 2 : 1;
    p->fromDevice = 1;
    p->global_id = globalId;
    return p;
  };
  ChatPtr album = message(1, 9, true, 60);
  // Made by hand and kept for the whole test. Its tag shares the album record, so each new list of
  // photos put into the album below is what the menu sees through the same row.
  auto row = std::make_shared<IMMessageUIModel>(accountName, QString(), album->time);
  row->tag = album;
  row->msgType = 9;
  IMViewMessageMenu& menu = vc.messageMenu();
  // An empty list must be refused on its own account, since a plain "every photo has a global id"
  // would hold for no photos at all.
  EXPECT_FALSE(menu.canQuickUnsend(*row)) << "no photos loaded";
  album->medias = {photo(11, 501, 60), photo(12, 502, 60)};
  EXPECT_TRUE(menu.canQuickUnsend(*row));
  album->medias = {photo(11, 501, 60), photo(12, std::nullopt, 10)};
  EXPECT_FALSE(menu.canQuickUnsend(*row)) << "a photo still uploading";
  album->medias = {photo(11, 501, 60), photo(12, std::nullopt, 303)};
  EXPECT_FALSE(menu.canQuickUnsend(*row)) << "a photo that never reached the server has no copy to withdraw";
}

TEST_F(MessageMenuTest, ABotOrTheHideoutTakesEntriesAway) {
  IMViewController& bot = viewWithPeer(QStringLiteral("@helper"));
  const ChatPtr botText = message(1, 0, false, 60);
  // The two separators side by side enclose the group that holds Add to post and Add to Kanban in
  // the blocked peer's list; for a bot that group is empty, but its separators stay.
  EXPECT_EQ(entries(bot, modelOf(rowOf(bot, botText))),
            (QStringList{"item_msg_copy", "Multi options copying", "|", "|", "Read info", "Delete"}));
  const ChatPtr ownToBot = message(2, 0, true, 60);
  EXPECT_FALSE(bot.messageMenu().checkModelCanDeleteForAll(modelOf(rowOf(bot, ownToBot))));
  EXPECT_FALSE(bot.messageMenu().canQuickUnsend(*rowOf(bot, ownToBot)));
  // The bot's view goes before the next one is loaded, so the reference taken above must not be
  // used past this line.
  view.reset();

  IMViewController& hideout = viewWithPeer(QStringLiteral("#") + accountName);
  EXPECT_EQ(entries(hideout, modelOf(rowOf(hideout, message(3, 0, true, 60)))),
            (QStringList{"btn_reply", "btn_edit", "forward_btn", "item_msg_copy", "Multi options copying", "Pin",
                         "reminder", "|", "Add to post", "|", "Read info", "Delete"}));
}

TEST_F(MessageMenuTest, ABlockedPeerKeepsQuotingFromTheMenuAway) {
  IMViewController& vc = loadedView();
  const ChatPtr text = message(1, 0, false, 60);
  ASSERT_TRUE(vc.peerContact());
  // Set on the view's own contact after loading. The menu is built anew by entries(), so the flag
  // counts without a reload.
  vc.peerContact()->isBlock = true;
  EXPECT_EQ(entries(vc, modelOf(rowOf(vc, text))),
            (QStringList{"item_msg_copy", "Multi options copying", "|", "Add to post", "Add to Kanban", "|",
                         "Read info", "Delete"}));
}

TEST_F(MessageMenuTest, ARightClickOpensTheMenuOfItsRowAndCopyTakesTheSelection) {
  roomtest::Msg m;
  m.room = roomId;
  m.time = now() - 120;
  m.serverTime = m.time;
  m.globalId = 5001;
  m.text = textPayload(QStringLiteral("the whole message — with ünïcode"));
  // Stored before the view loads, so that it comes in with the first page and is row 0.
  addMessage(m);
  IMViewController& vc = loadedView();
  showView();
  ASSERT_EQ(vc.messages.size(), 1);
  IMTableCellView* cell = vc.tableView()->viewAtRow(0, true);
  ASSERT_TRUE(cell);

  // The selection handed in here is what Copy must put on the clipboard, not the message's whole
  // text.
  vc.tableViewDidRightClickTextViewByCell(cell, QStringLiteral("whole"));
  QMenu* menu = vc.messageMenu().menuForTesting();
  ASSERT_TRUE(menu);
  QStringList keys = entryKeys(menu->actions());
  EXPECT_EQ(keys.first(), QStringLiteral("btn_reply"));
  EXPECT_EQ(keys.last(), QStringLiteral("Delete"));
  EXPECT_EQ(menu->actions().last()->property("titleColor").value<QColor>(), QColor(0xff, 0, 0));
  // The menu exists before it is on screen; the snapshot needs it visible.
  ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
  testsupport::saveSnapshot(menu, QStringLiteral("message-menu-text"));
  // Actions carry the localized text, so the key is translated before comparing. trigger() runs
  // the action without closing the menu, hence the explicit close afterwards.
  for (QAction* item : menu->actions())
    if (item->text() == foundation::localized(QStringLiteral("item_msg_copy"))) item->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("whole"));
  menu->close();

  // Waits until the closed menu is gone. Otherwise the next check for a menu could be met by this
  // one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.messageMenu().menuForTesting(); }));

  // A right click inside the bubble's text reaches the view through the row's text item.
  auto* textItem = dynamic_cast<IMMessageTextItem*>(vc.messages[0]->item.get());
  ASSERT_TRUE(textItem);
  // Another word than before: the clipboard still holds "whole", so only a copy made through this
  // path can pass.
  textItem->userRightClickTextViewWithSelectString(QStringLiteral("message"));
  ASSERT_TRUE(vc.messageMenu().menuForTesting()) << "the text item's right click opened no menu";
  for (QAction* item : vc.messageMenu().menuForTesting()->actions())
    if (item->text() == foundation::localized(QStringLiteral("item_msg_copy"))) item->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("message"));
  vc.messageMenu().menuForTesting()->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.messageMenu().menuForTesting(); }));

  // Without a selection the whole text goes.
  vc.tableViewDidRightClickCustomViewByCell(cell);
  ASSERT_TRUE(vc.messageMenu().menuForTesting());
  for (QAction* item : vc.messageMenu().menuForTesting()->actions())
    if (item->text() == foundation::localized(QStringLiteral("item_msg_copy"))) item->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the whole message — with ünïcode"));
  vc.messageMenu().menuForTesting()->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.messageMenu().menuForTesting(); }));

  // In select mode a right-click opens nothing.
  vc.showSelectConfirmView({}, {}, BaseMessageViewController::kSelectDelete);
  // The earlier menu was waited away, so a menu found after this call could only be a new one.
  vc.tableViewDidRightClickImageByCell(cell);
  EXPECT_FALSE(vc.messageMenu().menuForTesting());
}

TEST_F(MessageMenuTest, EntriesBuiltElsewhereReachTheirWorkWithTheMessage) {
  // Both recorders below write into this list by reference, which makes their order part of the
  // expectation.
  QStringList calls;
  chatpreview::Services panel;
  panel.showMessageInfo = [&](BaseMessageViewController& base, const std::shared_ptr<MessageProtocol>& record,
                              std::optional<qint64> globalId, bool isGroup, const chatpreview::MessageInfoRoom& room) {
    // The four values are chat id, global id, whether it is a group, and whether the room handed
    // over is this view's with no group set. Booleans print as 0 or 1, so record 3 gives "info 3
    // 1003 0 1".
    calls << QStringLiteral("info %1 %2 %3 %4")
                 .arg(record->chatId().value_or(0))
                 .arg(globalId.value_or(0))
                 .arg(isGroup)
                 .arg(room.chatRoom == static_cast<IMViewController&>(base).roomInfo && !room.group);
    return nullptr;
  };
  chatpreview::setServices(panel);
  ChatMessageMenu::hook(&chatmenu::Hooks::remindOthers) = [&calls](BaseMessageViewController&,
                                                                   const ChatMessageSubject& m) {
    calls << QStringLiteral("remindOthers %1").arg(m.record()->chatId().value_or(0));
  };

  IMViewController& vc = loadedView();
  const IMMessageUIModelPtr own = rowOf(vc, message(3, 0, true, 60));
  // Must outlive the calls to choose(), which trigger the actions created for it.
  QObject owner;
  const QList<QAction*> items = vc.messageMenu().createMenuItems(modelOf(own), {}, &owner);
  const QStringList keys = entryKeys(items);
  // A key that is not among the items triggers nothing and reports nothing, so each call is
  // followed by a check of its effect. Remind others is a submenu, and its first action is the one
  // that does the work.
  auto choose = [&](const QString& key) {
    for (QAction* item : items) {
      if (item->text() == foundation::localized(key)) item->trigger();
      if (item->menu() && key == QStringLiteral("Remind others")) item->menu()->actions().first()->trigger();
    }
  };
  // Quoting and editing put the message into the bar over the input.
  choose(QStringLiteral("btn_reply"));
  ASSERT_TRUE(vc.selectChat);
  EXPECT_EQ(vc.selectChat->chatId(), 3);
  // Quoting and editing leave the same message in selectChat; editingMode tells them apart, 0 for
  // the quote and 3 for the edit.
  EXPECT_EQ(vc.editingMode, 0);
  choose(QStringLiteral("btn_edit"));
  ASSERT_TRUE(vc.selectChat);
  EXPECT_EQ(vc.selectChat->chatId(), 3);
  EXPECT_EQ(vc.editingMode, 3);
  // Forwarding begins with the message ticked in select mode.
  choose(QStringLiteral("forward_btn"));
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectForward);
  ASSERT_EQ(vc.selectObjects.size(), 1);
  EXPECT_EQ(vc.selectObjects.first()->chatId(), 3);
  // Leaves select mode, so that the single ticked message found after Add to post comes from that
  // entry and not from forwarding.
  vc.onSelectCancelButton();
  for (const char* key : {"Remind others", "Add to post", "Read info"}) choose(QString::fromLatin1(key));
  // Takes the recording function out before the list it refers to leaves scope.
  chatpreview::setServices({});
  EXPECT_EQ(calls, (QStringList{"remindOthers 3", "info 3 1003 0 1"}));
  // A post begins with the message ticked in select mode.
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectPost);
  ASSERT_EQ(vc.selectObjects.size(), 1);
  EXPECT_EQ(vc.selectObjects.first()->chatId(), 3);
  vc.onSelectCancelButton();
  // Unset services offer no entry where they decide it, and do nothing where they act.
  EXPECT_FALSE(keys.contains(QStringLiteral("Add to Safe Box")));
  EXPECT_FALSE(keys.contains(QStringLiteral("Save sticker")));
  calls.clear();
  choose(QStringLiteral("Add to Kanban"));
  EXPECT_TRUE(vc.messageSelecting());
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectKanban);
  EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
}  // namespace imtest
