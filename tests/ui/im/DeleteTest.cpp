// Deleting from the one-to-one chat view, on the real view and the account's database: for the
// user alone (hidden here, a delete-for-me job for the other devices with only what the server
// holds), for everyone (a stored job for both message boxes, the records hidden once it is
// stored, a failure told and the rows back), the menu's select mode and confirmation, the date
// separator, the gallery notice and the quick-unsend click.
#include <QJsonArray>
#include <QTest>

#include "MessageMenuTestSupport.h"
#include "OpenAlerts.h"
#include "core/database/records/UnFinishedControl.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace imtest {
namespace {

// Most tests follow one pattern: store messages, load the view, delete through the deleter, then
// check the list at once and the database after waitHidden. The list changes before the records
// do, so reading the database without waiting would be too early.
class DeleteTest : public MessageMenuTest {
 protected:
  void TearDown() override {
    // The replacement sender is set through a static function and its lambdas hold references to
    // locals of a test, so it must not outlive that test.
    IMViewDelete::setDeleteForAllSenderForTesting({});
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    // The confirmation window is reached through the view, so it is closed before the base class
    // tears down; view may be null if set-up ended early.
    if (view && view->deleteMessageConfirmWindowController) view->deleteMessageConfirmWindowController->closeWindow();
    MessageMenuTest::TearDown();
  }
  // A stored text; own texts are written on this device.
  qint64 stored(const QString& text, bool own, std::optional<qint64> globalId, double age = 120, int kind = 0,
                int status = 2) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = kind;
    m.owner = own ? accountName : QStringLiteral("peer");
    m.time = now() - age;
    // Without a global id the server time stays unset as well, which gives a message the server
    // has not acknowledged. With the default age of 120 and a global id, both times are now minus
    // 120.
    if (globalId) m.serverTime = m.time;
    if (globalId) m.globalId = *globalId;
    m.fromDevice = own ? 1 : 0;
    m.status = status;
    m.text = textPayload(text);
    return addMessage(m);
  }
  // Searches the rows on screen, not the database. Null therefore means that the row has left the
  // list, even if its record still exists. The shared pointer keeps a row usable after the
  // deletion has removed it.
  IMMessageUIModelPtr rowWithId(qint64 id) {
    for (const auto& row : view->messages)
      if (row->tag && row->tag->chatId() == id) return row;
    return nullptr;
  }
  // The stored jobs of a control type: their payloads.
  QList<QJsonObject> jobs(int type) {
    QList<QJsonObject> out;
    // The query names no order, so callers must sort or count the jobs instead of relying on their
    // positions.
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = ?"), {type});
      while (rs.next()) out << QJsonDocument::fromJson(rs.objectForColumn(0).toString().toUtf8()).object();
      rs.close();
    });
    return out;
  }
  // Hiding changes two columns: show becomes 0 and the kind becomes 400. A record with just one of
  // them changed does not count as hidden.
  bool hidden(qint64 id) {
    return messageColumn(id, "show").toInt() == 0 && messageColumn(id, "msg_type").toInt() == 400;
  }
  // The records hidden, and the rest of the deletion's background work done.
  bool waitHidden(const QList<qint64>& ids) {
    // Waits until all the ids are hidden at the same time; an empty list is satisfied at once. The
    // drain that follows matters to callers that count jobs next, and it runs even after a
    // timeout, when false is returned.
    const bool done = testsupport::spinUntil(
        [&] { return std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return hidden(id); }); });
    testsupport::drain();
    return done;
  }
  // Keeps the order of the array, so a comparison with a list also checks the order in which the
  // ids were sent.
  static QList<qint64> ids(const QJsonArray& array) {
    QList<qint64> out;
    for (const QJsonValue& v : array) out << v.toInteger();
    return out;
  }
  BVMessageConfirmViewController* dialog() {
    // Null both when no confirmation window exists and when its content is of another class, so
    // tests assert on the result before using it.
    if (!view->deleteMessageConfirmWindowController) return nullptr;
    return qobject_cast<BVMessageConfirmViewController*>(
        view->deleteMessageConfirmWindowController->contentViewController());
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
  // Relies on Delete being the last item of the menu. An item added after it would be triggered
  // here instead.
  void chooseDelete(const IMMessageUIModelPtr& row) {
    // Owner of the menu items; it has to live until trigger has returned.
    QObject owner;
    const QList<QAction*> items = view->messageMenu().createMenuItems(modelOf(row), {}, &owner);
    items.last()->trigger();
  }
};

// Two things are separate here: all five records are hidden on this device, but the job for the
// other devices names just some of them.
TEST_F(DeleteTest, ForMeTheRecordsAreHiddenAndOnlyDeliveredMessagesReachTheOtherDevices) {
  const qint64 delivered = stored(QStringLiteral("delivered"), true, 7001);
  // Neither this message nor the expired one has a global id; they differ in age, 10 against 400
  // seconds, so one is still being sent and the other has run out of time.
  const qint64 sending = stored(QStringLiteral("sending"), true, std::nullopt, 10, 0, 1);
  const qint64 expired = stored(QStringLiteral("expired"), true, std::nullopt, 400, 0, 1);
  // A row of kind 1 that does have a global id, 7003, and is still expected to be left out of the
  // job.
  const qint64 call = stored(QStringLiteral("call"), false, 7003, 120, 1);
  const qint64 peers = stored(QStringLiteral("peer's"), false, 7004);
  IMViewController& vc = loadedView();
  // The records are gathered before the call, since the rows leave the list during it and could
  // not be found afterwards.
  IMViewDelete::Records records;
  for (qint64 id : {delivered, sending, expired, call, peers})
    if (auto row = rowWithId(id)) records << row->tag;
  ASSERT_EQ(records.size(), 5);
  vc.messageMenu().deleter().deleteMessageByDatas(records, false);
  EXPECT_TRUE(vc.messages.isEmpty());
  ASSERT_TRUE(waitHidden({delivered, sending, expired, call, peers}));
  const QList<QJsonObject> forMe = jobs(UnFinishedControl::kDeleteForMe);
  ASSERT_EQ(forMe.size(), 1);
  EXPECT_EQ(forMe.first().value("chatroomName").toString(), QStringLiteral("p-peer"));
  // Of the five, 7001 and 7004 remain: two messages have no global id and the call is left out by
  // its kind. Both ids share a single job.
  EXPECT_EQ(ids(forMe.first().value("globalId").toArray()), (QList<qint64>{7001, 7004}));
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());
}

TEST_F(DeleteTest, ForEveryoneBothMessageBoxesGetTheDeleteAndNoDeleteForMeJobIsMade) {
  const qint64 first = stored(QStringLiteral("one"), true, 7101, 300);
  const qint64 second = stored(QStringLiteral("two"), true, 7102, 200);
  IMViewController& vc = loadedView();
  // The second argument chooses the scope: true withdraws for everyone, false deletes for this
  // user alone.
  vc.messageMenu().deleter().deleteMessageByDatas({rowWithId(first)->tag, rowWithId(second)->tag}, true);
  EXPECT_TRUE(vc.messages.isEmpty());
  ASSERT_TRUE(waitHidden({first, second}));
  QStringList topics;
  for (const QJsonObject& job : jobs(UnFinishedControl::kDeleteForEveryone)) topics << job.value("topic").toString();
  // Both lists are sorted because the jobs come back in no fixed order. Two messages give two
  // topics, not four, so the messages share one job per message box.
  topics.sort();
  QStringList boxes{QStringLiteral("user/%1/MessageBox").arg(accountName), "user/peer/MessageBox"};
  boxes.sort();
  EXPECT_EQ(topics, boxes);
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForMe).isEmpty());
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
}

// The row is taken off the screen before the outcome is known, so a failure has to bring it back.
// The record must stay untouched throughout, because it may be hidden only after the delete has
// been stored.
TEST_F(DeleteTest, ADeleteForEveryoneThatCannotBeStoredIsToldAndTheRowComesBack) {
  // The sending manager answers that it could not store the delete (its database write failed).
  QStringList asked;
  // Stands in for the real sender and reports failure straight away, without needing a broken
  // database.
  IMViewDelete::setDeleteForAllSenderForTesting(
      [&asked](const IMViewDelete::Records& records, const QString& receiver, std::function<void(bool)> done) {
        asked << QStringLiteral("%1 to %2").arg(records.size()).arg(receiver);
        done(false);
      });
  const qint64 id = stored(QStringLiteral("still on the peer's screen"), true, 7201, 60);
  IMViewController& vc = loadedView();
  showView();
  ASSERT_TRUE(rowWithId(id));
  vc.messageMenu().deleter().deleteMessageByDatas({rowWithId(id)->tag}, true);
  // Gone right after the call; the row returns later, when the event loop runs, hence the waits
  // below.
  EXPECT_FALSE(rowWithId(id));
  ASSERT_TRUE(testsupport::spinUntil([] { return testsupport::openAlerts().size() == 1; }));
  EXPECT_EQ(testsupport::openAlerts().first()->contentViewController()->alertMsg(),
            foundation::localized(QStringLiteral("msg_delete_for_everyone_failed")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowWithId(id) != nullptr; }));
  EXPECT_EQ(rowWithId(id)->text, QStringLiteral("still on the peer's screen"));
  testsupport::drain();
  // One request for one record, addressed to the peer: the failure is not followed by a silent
  // second try.
  EXPECT_EQ(asked, QStringList{"1 to peer"});
  // Still shown, still a text, and with its payload unchanged, so the returned row matches what is
  // stored.
  EXPECT_EQ(messageColumn(id, "show").toInt(), 1);
  EXPECT_EQ(messageColumn(id, "msg_type").toInt(), 0);
  EXPECT_EQ(messageColumn(id, "msg").toString(), textPayload(QStringLiteral("still on the peer's screen")));
}

// Row 0 passes the date on even when its own flag is off, since the next row becomes the top one.
// Further down, the next row gets a date just when the deleted row showed one. A sending row
// directly below row 0 gets none.
TEST_F(DeleteTest, TheDateSeparatorMovesToTheNextRowUnlessThatOneIsSending) {
  IMViewController& vc = loadedView();
  const struct {
    const char* name;
    int deleted;
    bool nextSending;
    bool deletedShowsDate;
    bool nextGetsDate;
  } cases[] = {
      {"the first row", 0, false, false, true},
      {"the first row before a sending one", 0, true, false, false},
      {"a row with the separator", 1, false, true, true},
      {"a row without it", 1, false, false, false},
  };
  for (const auto& c : cases) {
    QList<IMMessageUIModelPtr> rows;
    for (int i = 0; i < 3; ++i) {
      const bool stillSending = c.nextSending && i == c.deleted + 1;
      // Ages fall by 60 from 3000, so the rows run from oldest to newest: 3000, 2940 and 2880
      // seconds. The row after the deleted one may be replaced by a message still being sent.
      rows << rowOf(vc, stillSending ? sending(100 + i, 10) : message(100 + i, 0, false, 3000 - i * 60));
      // Cleared on all rows, so a label found later can come from the deletion alone.
      rows.last()->showDateLabel = false;
    }
    rows[c.deleted]->showDateLabel = c.deletedShowsDate;
    vc.messages = rows;
    // Kept before the deletion, because the row moves up by one index afterwards.
    const IMMessageUIModelPtr next = rows[c.deleted + 1];
    vc.messageMenu().deleter().deleteMessageByDatas({rows[c.deleted]->tag}, false);
    EXPECT_EQ(vc.messages.size(), 2) << c.name;
    EXPECT_EQ(next->showDateLabel, c.nextGetsDate) << c.name;
    // Lets the background work of this case finish before the next case replaces the rows.
    testsupport::drain();
  }
}

TEST_F(DeleteTest, OnlyPicturesReloadTheGallery) {
  const qint64 text = stored(QStringLiteral("text"), false, 7301);
  roomtest::Msg image;
  image.room = roomId;
  image.kind = 2;
  image.time = now() - 30;
  image.serverTime = image.time;
  image.globalId = 7302;
  image.text = json({{"image_path", "x.jpg"}, {"thumb_path", "x-thumb.jpg"}});
  const qint64 picture = addMessage(image);
  IMViewController& vc = loadedView();
  QList<QVariant> posted;
  // The observer writes into a local list through a reference, so it is removed before the test
  // returns.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, nullptr,
      [&](const platform::Notification& n) { posted << n.object; });
  vc.messageMenu().deleter().deleteMessageByDatas({rowWithId(text)->tag}, false);
  // Checked directly after the call, as is the picture below: the notice is posted during the
  // deletion, not after the database work.
  EXPECT_TRUE(posted.isEmpty());
  ASSERT_TRUE(rowWithId(picture));
  vc.messageMenu().deleter().deleteMessageByDatas({rowWithId(picture)->tag}, false);
  ASSERT_EQ(posted.size(), 1);
  // The notice carries the view's own room object, which lets a receiver tell whether its room is
  // concerned.
  EXPECT_EQ(posted.first().value<ChatRoomPtr>(), vc.roomInfo);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_TRUE(waitHidden({text, picture}));
}

// Three rounds on one view: own messages deleted for everyone, a mixed selection deleted for the
// user alone, and a selection given up. Job counts carry over from round to round, so the later
// checks compare with the earlier totals.
TEST_F(DeleteTest, TheMenusDeleteTicksTheMessageAndAsksBeforeDeleting) {
  const qint64 mine = stored(QStringLiteral("mine"), true, 7401, 300);
  const qint64 alsoMine = stored(QStringLiteral("also mine"), true, 7402, 200);
  const qint64 peers = stored(QStringLiteral("peer's"), false, 7403, 100);
  IMViewController& vc = loadedView();
  showView();
  ASSERT_EQ(vc.messages.size(), 3);

  // Choosing Delete deletes nothing yet. It opens select mode with this message ticked and hides
  // the input and the toolbar.
  chooseDelete(rowWithId(mine));
  EXPECT_TRUE(vc.messageSelecting());
  EXPECT_EQ(vc.messageSelectMode, BaseMessageViewController::kSelectDelete);
  EXPECT_TRUE(vc.textContentView->isHidden());
  EXPECT_TRUE(vc.toolbarContentView->isHidden());
  ASSERT_EQ(vc.selectObjects.size(), 1);
  EXPECT_EQ(vc.selectObjects.first()->chatId(), mine);
  EXPECT_EQ(vc.selectConfirmButton->title(), foundation::localized(QStringLiteral("Delete")) + QStringLiteral(" (1)"));
  // A second tick, as a row's check box adds it.
  vc.selectObjects << rowWithId(alsoMine)->tag;
  // The title is not recomputed when the list is changed directly, so it is refreshed by hand.
  vc.updateConfirmTitle();
  testsupport::spinFor(50);
  testsupport::saveSnapshot(&vc, QStringLiteral("select-mode-delete"));

  click(vc.selectConfirmButton);
  ASSERT_TRUE(dialog());
  ASSERT_FALSE(dialog()->checkButton->isHidden());
  // With own messages alone the box is offered and already ticked, so confirming without touching
  // it deletes for everyone.
  EXPECT_TRUE(dialog()->checkButton->isChecked());
  // The upper button confirms, which also has to end select mode, empty the selection and bring
  // the input back.
  click(dialog()->upButton);
  EXPECT_FALSE(vc.messageSelecting());
  EXPECT_FALSE(vc.textContentView->isHidden());
  EXPECT_FALSE(vc.toolbarContentView->isHidden());
  EXPECT_TRUE(vc.selectObjects.isEmpty());
  ASSERT_TRUE(waitHidden({mine, alsoMine}));
  // Two messages went out together, one job for each of the two message boxes.
  EXPECT_EQ(jobs(UnFinishedControl::kDeleteForEveryone).size(), 2);

  // With a message of the peer ticked the box is not offered: all go for the user alone.
  const qint64 another = stored(QStringLiteral("another of mine"), true, 7404, 50);
  // The message was stored after the view had loaded its rows, so it is handed to the view before
  // the menu can be opened on it.
  vc.addDataSourceByNewChat(Chat::read(another));
  chooseDelete(rowWithId(another));
  vc.selectObjects << rowWithId(peers)->tag;
  click(vc.selectConfirmButton);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->checkButton->isHidden());
  // Cancelling the question keeps select mode.
  click(dialog()->downButton);
  EXPECT_TRUE(vc.messageSelecting());
  // The ticks survived the cancelled question, so asking again needs no new selection.
  click(vc.selectConfirmButton);
  click(dialog()->upButton);
  ASSERT_TRUE(waitHidden({another, peers}));
  const QList<QJsonObject> forMe = jobs(UnFinishedControl::kDeleteForMe);
  ASSERT_EQ(forMe.size(), 1);
  // The ids stand in the order of ticking, 7404 before 7403, and not in order of age or number.
  EXPECT_EQ(ids(forMe.first().value("globalId").toArray()), (QList<qint64>{7404, 7403}));
  // Still the two jobs of the first round: the mixed selection added none, not even for the
  // message that is the user's own.
  EXPECT_EQ(jobs(UnFinishedControl::kDeleteForEveryone).size(), 2);

  // The bar's cancel brings the input back and deletes nothing.
  const qint64 kept = stored(QStringLiteral("kept"), true, 7405, 40);
  vc.addDataSourceByNewChat(Chat::read(kept));
  chooseDelete(rowWithId(kept));
  click(vc.selectCancelButton);
  EXPECT_FALSE(vc.textContentView->isHidden());
  // Background work is allowed to finish first, so a deletion started by mistake would be seen by
  // the check below.
  testsupport::drain();
  EXPECT_FALSE(hidden(kept));
}

// Quick unsend deletes for everyone and prepares the input for another attempt: text on top of
// what is typed, the quote restored, schedule mode switched off. The second unsend starts from the
// state the first one left.
TEST_F(DeleteTest, QuickUnsendWithdrawsForEveryoneAndGivesTheTextBack) {
  const qint64 quotedId = stored(QStringLiteral("the quoted one"), false, 7500, 900);
  roomtest::Msg quoting;
  quoting.room = roomId;
  quoting.owner = accountName;
  quoting.fromDevice = 1;
  quoting.time = now() - 300;
  quoting.serverTime = quoting.time;
  quoting.globalId = 7501;
  // The quote is stored as the global id of the peer's message above, 7500, and has to be resolved
  // back to that record when the bar is filled.
  quoting.text = json({{"msg", "my answer"}, {"quote", QJsonObject{{"global_id", 7500}}}});
  const qint64 first = addMessage(quoting);
  const qint64 second = stored(QStringLiteral("second thought"), true, 7502, 200);
  const qint64 peers = stored(QStringLiteral("peer's"), false, 7503, 100);
  IMViewController& vc = loadedView();
  showView();
  vc.textView->setPlainText(QStringLiteral("typed"));
  chatschedule::ChatScheduleMode& schedule = chatschedule::ChatScheduleMode::of(vc, {});
  // Switched on so that the test can see the unsend switch it off.
  schedule.setScheduleMode(true);

  // A peer's row is refused whatever the button showed.
  vc.messageMenu().deleter().quickUnsendMessage(rowWithId(peers));
  EXPECT_TRUE(rowWithId(peers));
  // A refused row must not count as an unsend, nor leave the list.
  EXPECT_FALSE(vc.quickUnSendCount);

  vc.messageMenu().deleter().quickUnsendMessage(rowWithId(first));
  EXPECT_EQ(vc.quickUnSendCount, 1);
  // The withdrawn text goes before the typed text with an empty line between them.
  EXPECT_EQ(vc.inputText(), QStringLiteral("my answer\n\ntyped"));
  EXPECT_FALSE(rowWithId(first));
  // The quote the message carried comes back into the bar.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !schedule.isOn(); }));
  ASSERT_TRUE(vc.selectChat);
  EXPECT_EQ(vc.selectChat->global_id, 7500);
  ASSERT_TRUE(vc.quoteEdit().selectMessageView());
  EXPECT_FALSE(vc.quoteEdit().selectMessageView()->isHidden());

  // On again, so that the second unsend has something to switch off too.
  schedule.setScheduleMode(true);
  vc.messageMenu().deleter().quickUnsendMessage(rowWithId(second));
  EXPECT_EQ(vc.quickUnSendCount, 2);
  // Texts pile up with the latest withdrawal on top, each separated by an empty line.
  EXPECT_EQ(vc.inputText(), QStringLiteral("second thought\n\nmy answer\n\ntyped"));
  // Read without waiting: this message has no quote to look up, and the mode is expected to be off
  // when the call returns.
  EXPECT_FALSE(schedule.isOn());
  EXPECT_FALSE(vc.selectChat) << "a second quick unsend closes the bar";
  EXPECT_TRUE(vc.quoteEdit().selectMessageView()->isHidden());
  ASSERT_TRUE(waitHidden({first, second}));
  // The message that was merely quoted must not be deleted along with the answer to it.
  EXPECT_FALSE(hidden(quotedId));
  // Two separate unsends with two message boxes each make four jobs; they are not merged as in a
  // single deletion of two messages.
  EXPECT_EQ(jobs(UnFinishedControl::kDeleteForEveryone).size(), 4);
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForMe).isEmpty());
}

// One click on the quick-unsend button only asks: cancelled, nothing changes; confirmed, the
// message is withdrawn for everyone and its text goes back into the input.
TEST_F(DeleteTest, TheQuickUnsendButtonAsksBeforeItWithdraws) {
  const qint64 mine = stored(QStringLiteral("take it back"), true, 7700, 60);
  IMViewController& vc = loadedView();
  showView();
  // Looks the cell up afresh on each use, since the table may give the row another cell after a
  // reload.
  const auto cellOfMine = [&]() -> IMTableCellView* {
    for (int row = 0; row < vc.messages.size(); ++row)
      if (vc.messages[row]->tag && vc.messages[row]->tag->chatId() == mine) return vc.tableView()->viewAtRow(row, true);
    return nullptr;
  };
  ASSERT_TRUE(cellOfMine());
  ASSERT_FALSE(cellOfMine()->quickUnsendButton.hidden);

  vc.tableViewDidClickQuickUnsendButtonByCell(cellOfMine());
  ASSERT_TRUE(testsupport::upConfirm(&vc));
  EXPECT_EQ(testsupport::confirmText(&vc), foundation::localized(QStringLiteral("quick_unsend_confirm")));
  // Answer 1 cancels and answer 0, used further down, confirms.
  ASSERT_TRUE(testsupport::answerConfirm(&vc, 1));
  // Without this, a deletion wrongly started by the cancelled question could still be pending when
  // the checks run.
  testsupport::drain();
  EXPECT_TRUE(rowWithId(mine));
  EXPECT_FALSE(vc.quickUnSendCount);
  EXPECT_TRUE(vc.inputText().isEmpty());
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());

  vc.tableViewDidClickQuickUnsendButtonByCell(cellOfMine());
  ASSERT_TRUE(testsupport::answerConfirm(&vc, 0));
  EXPECT_FALSE(rowWithId(mine));
  // The input was empty, so the text comes back alone, without the empty line that would separate
  // it from typed text.
  EXPECT_EQ(vc.inputText(), QStringLiteral("take it back"));
  ASSERT_TRUE(waitHidden({mine}));
  EXPECT_FALSE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());
}

// An album is one chat record plus a record per photo. The photos are what is passed to the
// sender, and the album's own record is hidden as a consequence.
TEST_F(DeleteTest, QuickUnsendOfAnAlbumWithdrawsEveryPhotoForEveryone) {
  IMViewDelete::Records sent;
  IMViewDelete::setDeleteForAllSenderForTesting(
      [&sent](const IMViewDelete::Records& records, const QString&, std::function<void(bool)> done) {
        // Keeps the records for the checks below and then reports success, which is what allows
        // the hiding to start.
        sent = records;
        done(true);
      });
  roomtest::Msg albumMessage;
  albumMessage.room = roomId;
  albumMessage.kind = 9;
  albumMessage.owner = accountName;
  albumMessage.fromDevice = 1;
  albumMessage.time = now() - 120;
  albumMessage.serverTime = albumMessage.time;
  albumMessage.globalId = 7600;
  // The same album id stands here, in the payload and in the photo rows, which ties the three
  // together.
  albumMessage.uniqueId = QStringLiteral("a1");
  albumMessage.text = json({{"album_id", "a1"}});
  const qint64 album = addMessage(albumMessage);
  QList<AlbumMediaPtr> photos;
  for (int i = 0; i < 2; ++i) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                         "chatroom_id, is_group, status, global_id, tr_time, server_time, album_msg) "
                         "VALUES ('a1', ?, 2, 1, ?, 1, ?, 0, 2, ?, ?, ?, '{}')"),
          {i, accountName, roomId, 7610 + i, now() - 120, now() - 120}));
      // Read inside the same database block, right after the insert, so it is the id of this
      // photo's row.
      id = db.lastInsertRowId();
    });
    photos << AlbumMedia::read(id);
    ASSERT_TRUE(photos.last());
  }
  IMViewController& vc = loadedView();
  auto chat = Chat::read(album);
  // The photos are attached by hand, so the pointers compared later are the very ones created
  // here.
  chat->medias = photos;
  auto row = std::make_shared<IMMessageUIModel>(accountName, QString(), chat->time);
  row->tag = chat;
  row->msgType = 9;
  // The handmade row replaces the loaded list, so the view works on exactly this album.
  vc.messages = {row};
  ASSERT_TRUE(vc.messageMenu().canQuickUnsend(*row));
  vc.messageMenu().deleter().quickUnsendMessage(row);
  ASSERT_TRUE(testsupport::spinUntil([&] { return sent.size() == 2; }));
  // Same objects in the same order as attached; the album record itself is not among the two.
  EXPECT_EQ(sent[0], photos[0]);
  EXPECT_EQ(sent[1], photos[1]);
  // Once stored, the photos are hidden, and the album with them.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return value(QStringLiteral("SELECT COUNT(*) FROM AlbumMedia WHERE show = 1"), {}).toInt() == 0; }));
  // Waited for separately, because the album may be hidden later than its photos.
  ASSERT_TRUE(testsupport::spinUntil([&] { return messageColumn(album, "show").toInt() == 0; }));
}

}  // namespace
}  // namespace imtest
