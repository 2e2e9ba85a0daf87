// Deleting, resending, editing and quoting in the group chat view, on the real view and the
// account's database: what is hidden, which jobs are stored for the other devices and for the
// group, the menu's delete selection and its two dialogs, the date label, the gallery notice,
// the Up key's edit of the last message and quoting an album photo.
#include <QJsonArray>
#include <QTest>

#include "GroupMessageMenuTestSupport.h"
#include "OpenAlerts.h"
#include "core/database/records/UnFinishedControl.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace groupmenutest {
namespace {

// The cases store messages, then call the view's message operations directly or click through
// menu, selection bar and dialog, and compare the rows with the database. The two change at
// different times: a row leaves within the call, while hiding and job records follow through the
// queues, so database checks come after waitHidden or a drain. A message stored once the view is
// loaded gets a row when loadData runs again. Senders replaced through the static setters outlive
// a test unless the teardown or the test itself resets them.
class GroupMessageOpsTest : public GroupMenuTest {
 protected:
  void TearDown() override {
    // Alerts and the confirm window are closed while the view that holds the dialog's controller
    // is still there; the base teardown comes last.
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    if (view && view->deleteMessageConfirmWindowController) view->deleteMessageConfirmWindowController->closeWindow();
    GroupMenuTest::TearDown();
  }
  // A column name cannot be a bound parameter, so it is put into the statement's text; the callers
  // pass literals. Without a matching record the result is an invalid QVariant, which reads as 0.
  QVariant column(const GroupChatPtr& chat, const char* name) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT %1 FROM GroupMessage WHERE id = ?").arg(QString::fromLatin1(name)), {*chat->chatId()});
      if (rs.next()) value = rs.objectForColumn(0);
      rs.close();
    });
    return value;
  }
  // Both columns have to match. A record that is missing altogether also reads as show 0, and only
  // the type 400 tells a hidden message from a lost one.
  bool hidden(const GroupChatPtr& chat) {
    return column(chat, "show").toInt() == 0 && column(chat, "msg_type").toInt() == 400;
  }
  bool waitHidden(const QList<GroupChatPtr>& chats) {
    const bool done = testsupport::spinUntil(
        [&] { return std::all_of(chats.begin(), chats.end(), [&](const GroupChatPtr& c) { return hidden(c); }); });
    // The hidden records do not prove that the follow-up work has run, so the queues are drained
    // before callers count jobs and alerts.
    testsupport::drain();
    return done;
  }
  // The parsed payloads of the stored jobs of one control type; an empty list means that no such
  // job was stored.
  QList<QJsonObject> jobs(int type) {
    QList<QJsonObject> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = ?"), {type});
      while (rs.next()) out << QJsonDocument::fromJson(rs.objectForColumn(0).toString().toUtf8()).object();
      rs.close();
    });
    return out;
  }
  static QList<qint64> ids(const QJsonArray& array) {
    QList<qint64> out;
    for (const QJsonValue& v : array) out << v.toInteger();
    return out;
  }
  // The global ids a delete-for-everyone job names.
  static QList<qint64> withdrawn(const QJsonObject& job) {
    // The list of messages is itself JSON text inside the envelope, so it is parsed a second time.
    // An entry without an id would come out as 0 and spoil the comparison.
    const QJsonObject envelope = job.value("sendDict").toObject();
    EXPECT_EQ(envelope.value("type").toInt(), 70);
    QList<qint64> out;
    for (const QJsonValue& v : MiscUtil::receiveJson(envelope.value("delete_msgs").toString()).array())
      out << v.toObject().value("global_id").toInteger();
    return out;
  }
  // Null when no confirm window is open or when it shows another controller, so the tests assert
  // on it before they click.
  BVMessageConfirmViewController* dialog() {
    if (!view->deleteMessageConfirmWindowController) return nullptr;
    return qobject_cast<BVMessageConfirmViewController*>(
        view->deleteMessageConfirmWindowController->contentViewController());
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
  // A box that was not created counts as not offered. isHidden asks for the box's own state, so a
  // window that is not on screen does not change the answer.
  static bool offered(const CursorButton* box) { return box && !box->isHidden(); }
};

TEST_F(GroupMessageOpsTest, ForMeEverythingIsHiddenAndOnlyDeliveredMessagesReachTheOtherDevices) {
  addGroup();
  const GroupChatPtr delivered = stored({.sender = me(), .globalId = 7001});
  const GroupChatPtr sending = stored({.sender = me(), .age = 10, .status = 1, .globalId = std::nullopt});
  // Both sending messages have status 1 and differ in age, 10 s and 400 s. Neither has a global id
  // by which another device could find it.
  const GroupChatPtr expired = stored({.sender = me(), .age = 400, .status = 1, .globalId = std::nullopt});
  const GroupChatPtr call = stored({.kind = 1, .globalId = 7003});
  const GroupChatPtr conference = stored({.kind = 130, .globalId = 7004});
  const GroupChatPtr others = stored({.globalId = 7005});
  makeView();
  showView();
  GroupMessageOps::Records records;
  for (const auto& chat : {delivered, sending, expired, call, conference, others}) records << chat;
  view->messageOps().deleteMessageByDatas(records, false);
  // The rows of the call and the conference are not checked here; for those two only the stored
  // state counts, in the next line.
  for (const auto& chat : {delivered, sending, expired, others}) EXPECT_FALSE(rowOf(chat));
  ASSERT_TRUE(waitHidden({delivered, sending, expired, call, conference, others}));
  const QList<QJsonObject> forMe = jobs(UnFinishedControl::kDeleteForMe);
  ASSERT_EQ(forMe.size(), 1);
  // The job names the room as a group.
  EXPECT_EQ(forMe.first().value("chatroomName").toString(), QStringLiteral("g-%1").arg(grouptest::kGroupId));
  // All six are hidden, but the job lists two. The sending ones have no id to give, while 7003 and
  // 7004 do have ids and are left out for their kinds, 1 and 130.
  EXPECT_EQ(ids(forMe.first().value("globalId").toArray()), (QList<qint64>{7001, 7005}));
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());
}

TEST_F(GroupMessageOpsTest, ForEveryoneOneEnvelopeNamesOnlyTheOwnMessages) {
  addGroup();
  const GroupChatPtr mine = stored({.sender = me(), .globalId = 7101});
  const GroupChatPtr alsoMine = stored({.sender = me(), .globalId = 7102});
  const GroupChatPtr others = stored({.globalId = 7103});
  makeView();
  showView();
  // The other member's message stands between the two own ones, so the filter has to skip it and
  // still keep the order 7101, 7102.
  view->messageOps().deleteMessageByDatas({mine, others, alsoMine}, true);
  ASSERT_TRUE(waitHidden({mine, alsoMine, others}));
  const QList<QJsonObject> everyone = jobs(UnFinishedControl::kDeleteForEveryone);
  ASSERT_EQ(everyone.size(), 1);
  EXPECT_EQ(everyone.first().value("topic").toString(),
            QStringLiteral("chatroom/%1/MessageBox").arg(grouptest::kGroupId));
  EXPECT_EQ(withdrawn(everyone.first()), (QList<qint64>{7101, 7102}));
  // Message 7103 is hidden on this device, yet it gives no job for the user's other devices when
  // the deletion was meant for everyone.
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForMe).isEmpty());
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());

  // With no own message nothing is sent, and nothing is said.
  const GroupChatPtr another = stored({.globalId = 7104});
  view->messageOps().deleteMessageByDatas({another}, true);
  ASSERT_TRUE(waitHidden({another}));
  // Still the one job of the first call.
  EXPECT_EQ(jobs(UnFinishedControl::kDeleteForEveryone).size(), 1);
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
}

TEST_F(GroupMessageOpsTest, AWithdrawalThatCannotBeStoredIsTold) {
  addGroup();
  const GroupChatPtr mine = stored({.sender = me(), .globalId = 7121});
  const GroupChatPtr others = stored({.globalId = 7122});
  QList<int> handed;
  // This sender refuses at once and notes how many records it was given.
  GroupMessageOps::setDeleteForAllSenderForTesting(
      [&handed](const GroupMessageOps::Records& records, const GroupInfoPtr&, std::function<void(bool)> done) {
        handed << static_cast<int>(records.size());
        done(false);
      });
  makeView();
  showView();
  // Another member's message only: nothing of the user's to withdraw, nothing to tell.
  view->messageOps().deleteMessageByDatas({others}, true);
  ASSERT_TRUE(waitHidden({others}));
  // The alert would come through the queue, so its absence means something only after a drain.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
  view->messageOps().deleteMessageByDatas({mine}, true);
  ASSERT_TRUE(testsupport::spinUntil([] { return testsupport::openAlerts().size() == 1; }));
  EXPECT_EQ(testsupport::openAlerts().first()->contentViewController()->alertMsg(),
            foundation::localized(QStringLiteral("msg_delete_for_everyone_failed")));
  // Both calls reached the sender with one record each. The first one's silence therefore comes
  // from whose message it was, and not from the sender being skipped.
  EXPECT_EQ(handed, (QList<int>{1, 1}));
}

// The user's own message stays stored, text and all, until its withdrawal is; one whose withdrawal
// cannot be stored comes back into the table, as the other members still have it.
TEST_F(GroupMessageOpsTest, OwnMessagesAreHiddenOnlyOnceTheWithdrawalIsStored) {
  addGroup();
  const GroupChatPtr kept = stored({.sender = me(),
                                    .text = payload({{QStringLiteral("msg"), QStringLiteral("second thoughts")}}),
                                    .globalId = 7131});
  const GroupChatPtr gone = stored({.sender = me(), .globalId = 7132});
  QList<std::function<void(bool)>> pending;
  GroupMessageOps::setDeleteForAllSenderForTesting(
      [&pending](const GroupMessageOps::Records&, const GroupInfoPtr&, std::function<void(bool)> done) {
        // Appending on the main queue means that `pending` is touched by the GUI thread only,
        // whichever thread the sender is called on.
        platform::DispatchQueue::main()->async([&pending, done] { pending << done; });
      });
  makeView();
  showView();
  // The order fixes the indexes used below: pending[0] belongs to `gone` and pending[1] to `kept`.
  for (const GroupChatPtr& chat : {gone, kept}) {
    view->messageOps().deleteMessageByDatas({chat}, true);
    EXPECT_FALSE(rowOf(chat)) << "the row leaves at once";
  }
  ASSERT_TRUE(testsupport::spinUntil([&] { return pending.size() == 2; }));
  // Gives a hiding that comes too early the chance to happen before the next two checks.
  testsupport::drain();
  EXPECT_FALSE(hidden(gone));
  EXPECT_FALSE(hidden(kept));

  pending[0](true);
  ASSERT_TRUE(waitHidden({gone}));
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());

  pending[1](false);
  // The refused message returns as a row, and it may be a new row object, so it is looked up by
  // the chat's id on each pass.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(kept) != nullptr; }));
  testsupport::drain();
  ASSERT_EQ(testsupport::openAlerts().size(), 1);
  EXPECT_EQ(testsupport::openAlerts().first()->contentViewController()->alertMsg(),
            foundation::localized(QStringLiteral("msg_delete_for_everyone_failed")));
  EXPECT_EQ(column(kept, "show").toInt(), 1);
  // Read from the database again, as the restored message must still have its text there and not
  // only in the test's object.
  EXPECT_EQ(GroupChat::read(*kept->chatId())->getMessageString(), QStringLiteral("second thoughts"));
  // Bringing `kept` back must not bring the withdrawn message with it.
  EXPECT_FALSE(rowOf(gone));
}

TEST_F(GroupMessageOpsTest, InASuspendedGroupEndingASelectionLeavesTheInputAway) {
  addGroup();
  // Written before the view is made, so the view finds the group suspended from the start.
  inDB([](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET chatroom_function_control = 4 WHERE id = ?"),
                                 {grouptest::kGroupId}));
  });
  const GroupChatPtr chat = stored({});
  makeView();
  showView();
  // The input has to be away before the selection begins; otherwise the check after the cancel
  // could not tell "left away" from "never touched".
  ASSERT_TRUE(view->textContentView->isHidden());
  choose(subject(rowOf(chat)), QStringLiteral("Delete"));
  ASSERT_TRUE(view->messageSelecting());
  view->onSelectCancelButton();
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_TRUE(view->textContentView->isHidden()) << "the suspended notice stays in its place";
  EXPECT_TRUE(view->toolbarContentView->isHidden());
}

TEST_F(GroupMessageOpsTest, InAnAnonymousGroupTheEnvelopeGoesToItsBoxUnderTheAnonymousName) {
  addGroup(1);
  // me() depends on the stored group's type, so it is asked after addGroup(1); before that it
  // would give the ordinary account name and the message would not count as own.
  const GroupChatPtr mine = stored({.sender = me(), .globalId = 7151});
  makeView();
  showView();
  view->messageOps().deleteMessageByDatas({mine}, true);
  ASSERT_TRUE(waitHidden({mine}));
  const QList<QJsonObject> everyone = jobs(UnFinishedControl::kDeleteForEveryone);
  ASSERT_EQ(everyone.size(), 1);
  EXPECT_EQ(everyone.first().value("topic").toString(),
            QStringLiteral("anonymous/%1/MessageBox").arg(grouptest::kGroupId));
  EXPECT_EQ(withdrawn(everyone.first()), QList<qint64>{7151});
}

TEST_F(GroupMessageOpsTest, TheDateLabelMovesToTheNextRowUnlessThatOneIsSending) {
  addGroup();
  makeView();
  showView();
  // The next row gets the label when the deleted row is the first or shows it, and the next one is
  // not sending. Row 0 hands it on even though its own flag is false, whereas row 1 without the
  // flag hands on nothing.
  const struct {
    const char* name;
    int deleted;
    bool nextSending;
    bool deletedShowsDate;
    bool nextGetsDate;
  } cases[] = {
      {"the first row", 0, false, false, true},
      {"the first row before a sending one", 0, true, false, false},
      {"a row with the label", 1, false, true, true},
      {"a row without it", 1, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<IMMessageUIModelPtr> rows;
    for (int i = 0; i < 3; ++i) {
      const bool stillSending = c.nextSending && i == c.deleted + 1;
      // The ordinary rows are 3000, 2940 and 2880 s old, so they stand oldest first, one minute
      // apart. The sending one takes the place right behind the deleted row.
      const GroupChatPtr chat = stillSending ? stored({.sender = me(), .age = 5, .status = 1, .globalId = std::nullopt})
                                             : stored({.age = 3000.0 - i * 60});
      // The rows are built by hand and put into the view, so each label flag starts from a known
      // value and not from what a load would work out.
      auto row = std::make_shared<IMMessageUIModel>(chat->sender, QString(), chat->time);
      row->tag = chat;
      rows << row;
    }
    rows[c.deleted]->showDateLabel = c.deletedShowsDate;
    view->rows = rows;
    // Kept as a pointer, since the deletion moves this row to another index.
    const IMMessageUIModelPtr next = rows[c.deleted + 1];
    view->messageOps().deleteMessageByRow(c.deleted, false);
    EXPECT_EQ(view->rows.size(), 2);
    EXPECT_EQ(next->showDateLabel, c.nextGetsDate);
    // Lets this case's database work finish before the next case replaces the rows.
    testsupport::drain();
  }
  // The last row hands nothing on.
  const IMMessageUIModelPtr before = view->rows.first();
  before->showDateLabel = false;
  // Two rows are left from the last case, so this deletes index 1, behind which there is no row to
  // take a label.
  view->messageOps().deleteMessageByRow(static_cast<int>(view->rows.size()) - 1, false);
  EXPECT_FALSE(before->showDateLabel);
  testsupport::drain();
}

TEST_F(GroupMessageOpsTest, PicturesReloadTheGalleryOncePerCall) {
  addGroup();
  const GroupChatPtr text = stored({});
  const QString picture = payload({{"image_path", "x.jpg"}, {"thumb_path", "x-thumb.jpg"}});
  const GroupChatPtr image = stored({.kind = 2, .text = picture});
  const GroupChatPtr another = stored({.kind = 2, .text = picture});
  const GroupChatPtr announcement = stored({.kind = 102, .text = picture});
  makeView();
  showView();
  QList<QVariant> posted;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, nullptr,
      [&](const platform::Notification& n) { posted << n.object; });
  // The plain text goes first, as the case in which no reload may be posted.
  view->messageOps().deleteMessageByDatas({text}, false);
  EXPECT_TRUE(posted.isEmpty());
  view->messageOps().deleteMessageByDatas({image, text, another, announcement}, false);
  // Three of the four records carry pictures, yet there is one notice. It is checked without
  // waiting, so it has to be posted before the call returns.
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted.first().value<GroupInfoPtr>(), view->roomInfo_);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_TRUE(waitHidden({text, image, another, announcement}));
}

TEST_F(GroupMessageOpsTest, DeletingTheLastPhotoOfAnAlbumHidesTheAlbumToo) {
  addGroup();
  const GroupChatPtr album = stored({.kind = 9, .text = payload({})});
  // The album gets its unique id directly in the table, and the photos below carry the same one.
  // This link is how the last photo's deletion finds the album.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET unique_id = ? WHERE id = ?"),
                                 {QStringLiteral("album-1"), *album->chatId()}));
  });
  QList<AlbumMediaPtr> photos;
  for (int i = 0; i < 2; ++i) {
    auto photo = AlbumMedia::createMedia({{"image_path", QStringLiteral("p%1.jpg").arg(i)}}, 2,
                                         static_cast<int>(grouptest::kGroupId), QStringLiteral("alice"), 2,
                                         QStringLiteral("album-1"), i, true);
    photo->show = 1;
    // The photos get the ids 7600 and 7601, well apart from the album's own, which stored() hands
    // out from 6000 on.
    photo->global_id = 7600 + i;
    inDB([&](database::Connection& db) { EXPECT_TRUE(photo->createWithDB(db)); });
    photos << photo;
  }
  makeView();
  showView();
  QList<QVariant> galleryReloads;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, nullptr,
      [&](const platform::Notification& n) { galleryReloads << n.object; });
  // Asks the photo's own table; a photo without a record would also count as not shown.
  auto photoShown = [&](const AlbumMediaPtr& photo) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT show FROM AlbumMedia WHERE id = ?"), {*photo->chatId()});
      if (rs.next()) value = rs.objectForColumn(0);
      rs.close();
    });
    return value.toInt() == 1;
  };
  view->messageOps().deleteMessageByDatas({photos[0]}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !photoShown(photos[0]); }));
  // The album would be hidden by later work, so the queues are drained before it is checked to be
  // still there.
  testsupport::drain();
  EXPECT_FALSE(hidden(album)) << "a photo is still left";
  view->messageOps().deleteMessageByDatas({photos[1]}, false);
  ASSERT_TRUE(waitHidden({album}));
  EXPECT_EQ(galleryReloads.size(), 2) << "once per call";
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  const QList<QJsonObject> forMe = jobs(UnFinishedControl::kDeleteForMe);
  ASSERT_EQ(forMe.size(), 2);
  // The second job names photo 7601 alone. The album is hidden here without being listed for the
  // other devices.
  EXPECT_EQ(ids(forMe.last().value("globalId").toArray()), QList<qint64>{7601});
}

TEST_F(GroupMessageOpsTest, AnAdministratorsDialogOffersAdminDeleteAndNotDeletingOthersForEveryone) {
  addGroup();
  // The role is stored before the view is made, so the view already knows it when the dialog is
  // built.
  setMember(me(), 9);
  const GroupChatPtr mine = stored({.sender = me(), .age = 300, .globalId = 7201});
  const GroupChatPtr others = stored({.age = 200, .globalId = 7202});
  makeView();
  showView();
  choose(subject(rowOf(mine)), QStringLiteral("Delete"));
  EXPECT_TRUE(view->messageSelecting());
  EXPECT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectDelete);
  EXPECT_TRUE(view->textContentView->isHidden());
  EXPECT_TRUE(view->toolbarContentView->isHidden());
  ASSERT_EQ(view->selectObjects.size(), 1);
  EXPECT_EQ(view->selectConfirmButton->title(),
            foundation::localized(QStringLiteral("Delete")) + QStringLiteral(" (1)"));

  // Own alone: for me, for everyone and admin delete.
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(offered(dialog()->checkButton));
  EXPECT_TRUE(offered(dialog()->checkButton2));
  EXPECT_TRUE(offered(dialog()->checkButton3));
  click(dialog()->downButton);
  EXPECT_TRUE(view->messageSelecting()) << "a cancelled dialog keeps the selection";

  // With another member's message ticked: for me and admin delete only.
  view->selectObjects << others;
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(offered(dialog()->checkButton));
  // One message of another member is enough to take away the choice for everyone, although the
  // administrator's own message is still ticked.
  EXPECT_FALSE(offered(dialog()->checkButton2));
  EXPECT_TRUE(offered(dialog()->checkButton3));
  testsupport::saveSnapshot(dialog(), QStringLiteral("group-delete-dialog-admin"));
  // The preselected choice: for me.
  click(dialog()->upButton);
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_FALSE(view->textContentView->isHidden());
  EXPECT_TRUE(view->selectObjects.isEmpty());
  ASSERT_TRUE(waitHidden({mine, others}));
  const QList<QJsonObject> forMe = jobs(UnFinishedControl::kDeleteForMe);
  ASSERT_EQ(forMe.size(), 1);
  // One job covers the whole selection, the own message as well as the other member's.
  EXPECT_EQ(ids(forMe.first().value("globalId").toArray()), (QList<qint64>{7201, 7202}));
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());
}

TEST_F(GroupMessageOpsTest, TheAdminDeleteChoiceHandsTheTickedMessagesToTheAdminDelete) {
  addGroup();
  setMember(me(), 9);
  const GroupChatPtr others = stored({.age = 200, .globalId = 7251});
  const GroupChatPtr more = stored({.sender = QStringLiteral("bob"), .age = 100, .globalId = 7252});
  QList<qint64> handed;
  GroupAdminActions::Calls calls;
  calls.sendAdminDelete = [&handed](const GroupAdminActions::Records& rows, const GroupInfoPtr&,
                                    std::function<void(bool)> done) {
    for (const auto& row : rows) handed << row->global_id.value_or(0);
    // Answers that the admin delete failed; even then the messages must not be deleted for the
    // user instead, as the last check shows.
    done(false);
  };
  // These calls are static and hold a reference to the local `handed`. The fixture's teardown does
  // not reset them, so the test does it right after the click.
  GroupAdminActions::setCallsForTesting(calls);
  makeView();
  showView();
  choose(subject(rowOf(others)), QStringLiteral("Delete"));
  view->selectObjects << more;
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  click(dialog()->checkButton3);
  click(dialog()->upButton);
  GroupAdminActions::setCallsForTesting({});
  EXPECT_EQ(handed, (QList<qint64>{7251, 7252}));
  EXPECT_FALSE(view->messageSelecting());
  testsupport::drain();
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForMe).isEmpty()) << "not deleted for the user as well";
}

TEST_F(GroupMessageOpsTest, AMembersDialogOnMixedMessagesHasNoBoxAndDeletesForTheUserOnly) {
  addGroup();
  const GroupChatPtr mine = stored({.sender = me(), .age = 300, .globalId = 7301});
  const GroupChatPtr others = stored({.age = 200, .globalId = 7302});
  makeView();
  showView();
  // Another member's message alone: no box, no admin delete.
  choose(subject(rowOf(others)), QStringLiteral("Delete"));
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->checkButton->isHidden());
  EXPECT_FALSE(offered(dialog()->checkButton3));
  click(dialog()->downButton);
  // Ends the first selection, so the next one starts with the own message alone.
  view->onSelectCancelButton();

  choose(subject(rowOf(mine)), QStringLiteral("Delete"));
  view->selectObjects << others;
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->checkButton->isHidden()) << "not every ticked message may go to everyone";
  EXPECT_FALSE(offered(dialog()->checkButton3)) << "no admin delete without a role";
  click(dialog()->upButton);
  ASSERT_TRUE(waitHidden({mine, others}));
  // The own message was ticked too, but in a mixed selection it is deleted for the user only and
  // not withdrawn from the others.
  EXPECT_TRUE(jobs(UnFinishedControl::kDeleteForEveryone).isEmpty());
  EXPECT_EQ(jobs(UnFinishedControl::kDeleteForMe).size(), 1);

  // Own alone: the box, ticked, deletes for everyone.
  const GroupChatPtr again = stored({.sender = me(), .age = 100, .globalId = 7303});
  // The new message was stored after the table had been filled. The rows are emptied and loaded
  // again so that it has a row from which to open the menu.
  view->rows.clear();
  view->loadData();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(again) != nullptr; }));
  choose(subject(rowOf(again)), QStringLiteral("Delete"));
  click(view->selectConfirmButton);
  ASSERT_TRUE(dialog());
  ASSERT_FALSE(dialog()->checkButton->isHidden());
  // The box starts ticked, so confirming without touching it withdraws the message. In the
  // administrator's dialog the same click deletes for the user only.
  EXPECT_TRUE(dialog()->checkButton->isChecked());
  click(dialog()->upButton);
  ASSERT_TRUE(waitHidden({again}));
  ASSERT_EQ(jobs(UnFinishedControl::kDeleteForEveryone).size(), 1);
  EXPECT_EQ(withdrawn(jobs(UnFinishedControl::kDeleteForEveryone).first()), QList<qint64>{7303});

  // The bar's cancel brings the input back and deletes nothing.
  const GroupChatPtr kept = stored({.sender = me(), .age = 50, .globalId = 7304});
  view->loadData();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(kept) != nullptr; }));
  choose(subject(rowOf(kept)), QStringLiteral("Delete"));
  click(view->selectCancelButton);
  EXPECT_FALSE(view->textContentView->isHidden());
  EXPECT_FALSE(view->toolbarContentView->isHidden());
  // A deletion started by mistake would run through the queues, so they are drained before the
  // message is checked to be still visible.
  testsupport::drain();
  EXPECT_FALSE(hidden(kept));
}

TEST_F(GroupMessageOpsTest, ResendTakesTheRowAwayAndSendsTheStoredRecordOnce) {
  addGroup();
  const GroupChatPtr failed = stored({.sender = me(),
                                      .kind = 8,
                                      .age = 60,
                                      .text = payload({{"file_name", "a.pdf"}}),
                                      .status = 404,
                                      .globalId = std::nullopt});
  makeView();
  showView();
  QList<qint64> resent;
  GroupMessageOps::setResenderForTesting([&](const GroupChatPtr& fresh) { resent << fresh->chatId().value_or(0); });
  // Held on to, because the second call needs the same row after the view has dropped it.
  const IMMessageUIModelPtr row = rowOf(failed);
  ASSERT_TRUE(row);
  view->messageOps().resendMessageByObject(row);
  EXPECT_FALSE(rowOf(failed));
  // Called again before the queue has run, as a quick second click would do. The row is already
  // gone from the view, and the list below may hold the id only once.
  view->messageOps().resendMessageByObject(row);
  testsupport::drain();
  EXPECT_EQ(resent, QList<qint64>{*failed->chatId()});
}

TEST_F(GroupMessageOpsTest, TheUpKeyEditsTheLastOwnTextOfTodayOnly) {
  addGroup();
  // A null sender means the acting user, which is filled in for each case once its group exists.
  // The day case is 25 hours old, and the scheduler case differs from the first only in fromDevice
  // 3.
  const struct {
    const char* name;
    Msg last;
    bool edits;
  } cases[] = {
      {"own text of a minute ago", {.sender = QString(), .age = 60}, true},
      {"another member's text", {.age = 60}, false},
      {"own text sent on an earlier day", {.sender = QString(), .age = 86400.0 + 3600}, false},
      {"own text sent by the scheduler", {.sender = QString(), .age = 60, .fromDevice = 3}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Records and noted sends of the case before are removed, so the last message and the count of
    // one send belong to this case alone.
    clearDatabase();
    sent.clear();
    addGroup();
    Msg last = c.last;
    if (last.sender.isNull()) last.sender = me();
    last.text = payload({{"msg", "typo hree"}});
    // Stored before the input is shown, so the view has loaded the message when the Up key asks
    // for the last one.
    stored(last);
    GroupIMViewController& vc = shownInput();
    // Switched on so that both outcomes can be seen: starting an edit has to end the schedule
    // mode, and a key without effect has to leave it on.
    chatschedule::ChatScheduleMode::of(vc, {}).setScheduleMode(true);
    key(Qt::Key_Up);
    if (c.edits) {
      EXPECT_EQ(vc.editingMode, 3);
      EXPECT_EQ(vc.inputText(), QStringLiteral("typo hree"));
      EXPECT_FALSE(vc.selectMessageView()->isHidden());
      EXPECT_FALSE(chatschedule::isOn(vc));
      EXPECT_FALSE(vc.burnMode());
      // Sending now sends the edit of that message.
      vc.textView->clear();
      type(QStringLiteral("typo here"));
      key(Qt::Key_Return);
      ASSERT_EQ(sent.size(), 1);
      EXPECT_EQ(sent.first().kind, QStringLiteral("edit"));
      EXPECT_EQ(sent.first().text, QStringLiteral("typo here"));
    } else {
      EXPECT_EQ(vc.editingMode, 0);
      EXPECT_TRUE(vc.inputText().isEmpty());
      EXPECT_TRUE(chatschedule::isOn(vc)) << "the modes stay as they were";
      // The schedule mode is still on in these cases and is left first, so that Return sends
      // directly.
      chatschedule::leave(vc);
      type(QStringLiteral("hi"));
      key(Qt::Key_Return);
      ASSERT_EQ(sent.size(), 1);
      EXPECT_EQ(sent.first().kind, QStringLiteral("text")) << "the next send is an ordinary message";
    }
  }
}

TEST_F(GroupMessageOpsTest, QuotingEndsEditingAndTakesAnAlbumPhoto) {
  addGroup();
  const GroupChatPtr chat = stored({.sender = me(), .age = 60, .text = payload({{"msg", "edit me"}})});
  makeView();
  showView();
  // Editing is started first, so the quote has a state to end: mode 3 here, 0 afterwards.
  view->messageOps().editMessageByObject(rowOf(chat));
  ASSERT_EQ(view->editingMode, 3);
  // The bar says it edits; a quote names the sender.
  EXPECT_EQ(view->selectMessageView()->titleLabel->stringValue(), QStringLiteral("Editing"));
  auto photo = std::make_shared<AlbumMedia>();
  photo->sender = QStringLiteral("alice");
  photo->messageType = 2;
  photo->setText(payload({{"image_path", "p.jpg"}}));
  // The photo was never stored and has no row, so the subject carries a null row and the photo by
  // itself, and quoting has to manage with that.
  view->messageOps().quoteMessageByObject(ChatMessageSubject{nullptr, photo});
  EXPECT_EQ(view->editingMode, 0);
  // The cast only makes the pointer types match; the check is that the view holds this very object
  // and not a copy.
  EXPECT_EQ(view->selectChat, std::static_pointer_cast<MessageProtocol>(photo));
  EXPECT_FALSE(view->selectMessageView()->isHidden());
  EXPECT_NE(view->selectMessageView()->titleLabel->stringValue(), QStringLiteral("Editing"));
}

}  // namespace
}  // namespace groupmenutest
