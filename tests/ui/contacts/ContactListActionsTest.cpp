// What the contact list's menu items do against the emulator: favourites (the target of each kind
// of row), unfriending and blocking (their questions, requests, records and notifications, also
// once the list is gone), and leaving a group with the owner's hand-over through the chooser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ContactListMenuTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using contactlist::Item;
using menutest::text;
using namespace contactlistmenu;

// Adds to the shared menu fixture a reader for the targets of the last user request and the two
// texts that the checks print or compare.
class ContactListActionsTest : public menutest::ContactListMenuTest {
 protected:
  // Takes the newest request under this path, whichever action sent it; blocking uses the same
  // path. A missing "json" or "targets" turns into an empty array through the Qt conversions, so a
  // request of another shape fails the comparison instead of stopping the test.
  QJsonArray favouriteTargets() {
    return emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"))
        .value("json")
        .toObject()
        .value("targets")
        .toArray();
  }
  // A QJsonDocument holds an array or an object at its root, so the value is wrapped in an array
  // to let a plain one print too. Used for failure messages.
  static QString json(const QJsonValue& v) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
  }
  // Builds the alert text from the localized message and the service's status, so status 5 gives
  // the message followed by " (5)".
  QString unknownError(int status) { return text("msg_unknown_error") + QStringLiteral(" (%1)").arg(status); }
};

// Runs the same add-favourite click on a friend, a bot and a group. The request has to carry the
// service's id (502 for bob, 77 for the bot), while the stored flag is looked up by the local row
// id that addContact and addBot return. The group uses 70 for both.
TEST_F(ContactListActionsTest, FavouriteSendsTheTargetOfEachKindAndFlipsTheItem) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const qint64 botId = addBot("@helper", 77);
  addGroup(70, "Team", {member("alice", 0, 501)});
  open();
  struct Case {
    const char* what;
    // A function instead of a stored item: it is called again after the reload, so the second menu
    // is built from the record the list holds then and not from the one that was clicked.
    std::function<Item()> item;
    QString type;
    qint64 targetId;
    QString sql;
  };
  const Case cases[] = {
      {"friend", [&] { return Item(contactNamed("bob")); }, "person", 502,
       QStringLiteral("SELECT favorite FROM Contact WHERE id = %1").arg(bobId)},
      {"bot", [&] { return Item(contactNamed("@helper")); }, "bot", 77,
       QStringLiteral("SELECT favorite FROM Contact WHERE id = %1").arg(botId)},
      {"group", [&] { return Item(groupWithId(70)); }, "chatroom", 70,
       QStringLiteral("SELECT favorite FROM GroupInfo WHERE id = 70")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the click. Taken later, the number could already include the reload that the
    // next wait is looking for.
    const quint64 before = list->appliedLoadGeneration();
    ASSERT_TRUE(trigger(c.item(), kAddFavoriteKey));
    ASSERT_TRUE(reloaded(before));
    // Comparing the whole array also proves that one target was sent and that isFavorite is a JSON
    // boolean, since QJsonValue does not equate true with 1.
    EXPECT_EQ(favouriteTargets(),
              (QJsonArray{QJsonObject{{"contactType", c.type}, {"targetId", c.targetId}, {"isFavorite", true}}}))
        << json(favouriteTargets()).toStdString();
    EXPECT_EQ(value(c.sql).toInt(), 1);
    // The reloaded list offers the way back.
    std::unique_ptr<QMenu> menu(createMenu(*list, c.item()));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menutest::titles(menu.get()).contains(text(kRemoveFavoriteKey)));
    EXPECT_FALSE(alertUp());
  }
  // The favourite friend sits in the favourites section too now.
  bool inFavourites = false;
  // The bot and the group are favourites by now as well, so the section is mixed. get_if gives
  // null for a group, which skips it before the account name is read.
  for (const Item& item : list->lists().favorites)
    if (const auto* c = std::get_if<ContactPtr>(&item); c && (*c)->accountName == "bob") inFavourites = true;
  EXPECT_TRUE(inFavourites);
}

// A favourite is written after the service agrees and while the list still exists. The first half
// takes away the agreement, the second half the list.
TEST_F(ContactListActionsTest, AFavouriteRefusalOrAGoneListChangesNothing) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  open();
  // The refusal is a status in the JSON body, and it has to be in place before the click that
  // sends the PUT.
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 5}}}});
  const quint64 before = list->appliedLoadGeneration();
  ASSERT_TRUE(trigger(contactNamed("bob"), kAddFavoriteKey));
  EXPECT_EQ(waitForAlert(), unknownError(5));
  EXPECT_EQ(contactColumn(bobId, "favorite").toInt(), 0);
  // The record in memory is checked besides the database column, because the menu picks its add or
  // remove item from that object. The unchanged generation below shows that no reload was started
  // and applied either.
  EXPECT_FALSE(contactNamed("bob")->favorite);
  EXPECT_EQ(list->appliedLoadGeneration(), before);
  // Closes the error. The list shows one alert at a time, so one left open would swallow the next.
  answer(0);

  // The service agrees, but the list is gone by the reply: nothing is written.
  const int sent = emulator->requests(QStringLiteral("/brisvane/v1/user/")).size();
  ASSERT_TRUE(trigger(contactNamed("bob"), kAddFavoriteKey));
  // The list goes right after the click, before the test starts to wait for the request, so the
  // reply finds no list to act for.
  list.reset();
  // The refused request is already counted in sent, so the wait is for one more than that.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/v1/user/"), sent + 1));
  // The order matters for proving that nothing happens: the request has arrived, then the reply is
  // worked off here, then the empty job below waits behind work already put on the room queue. A
  // column read earlier could be 0 merely because a write was still under way.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  chatlist::ChatRoomActions::queue()->sync([] {});
  EXPECT_EQ(contactColumn(bobId, "favorite").toInt(), 0);
}

// Button 0 confirms and button 1 declines; answer() presses one and returns the text of the
// question. Declining must send nothing. Confirming must send the request, change the record,
// announce it and reload the list.
TEST_F(ContactListActionsTest, UnfriendAsksThenRemovesTheContact) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const qint64 botId = addBot("@helper", 77);
  open();
  // Collects from here on for the whole test, so bob's notification is entry 0 and the bot's makes
  // the size 2.
  menutest::Posted posted(foundation::kContactDataUpdateNotification);
  ASSERT_TRUE(trigger(contactNamed("bob"), kUnfriendKey));
  const QString question = answer(1);
  EXPECT_TRUE(question.contains(text(kUnfriendKey) + " Bob")) << question.toStdString();
  EXPECT_TRUE(question.contains(text(ContactListActions::kUnfriendInfoKey)));
  // Lets pending events and network work finish first; without this a request sent a little late
  // would go unnoticed by the emptiness check.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/api/v4/contact/")).isEmpty());

  const quint64 before = list->appliedLoadGeneration();
  ASSERT_TRUE(trigger(contactNamed("bob"), kUnfriendKey));
  answer(0);
  // The notification is the signal that the work is done: the columns below are read without
  // another wait, so the record has to be written before it is posted.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.userInfos.isEmpty(); }, 15000));
  EXPECT_EQ(posted.userInfos[0].value("updateID").toLongLong(), bobId);
  // Unfriending names its target by account name in the query, unlike favourites and blocking,
  // which send a numeric id in the body.
  EXPECT_EQ(
      emulator->lastRequest(QStringLiteral("/api/v4/contact/person")).value("query").toObject().value("targetName"),
      QJsonValue("bob"));
  // The row stays in the Contact table with friend 0 and the unfriended status. It is the reload
  // that makes bob disappear from the list.
  EXPECT_EQ(contactColumn(bobId, "friend").toInt(), 0);
  EXPECT_EQ(contactColumn(bobId, "status").toInt(), ContactListActions::kUnfriendedStatus);
  ASSERT_TRUE(reloaded(before));
  EXPECT_FALSE(contactNamed("bob"));

  // A bot goes through the bot call.
  ASSERT_TRUE(trigger(contactNamed("@helper"), kUnfriendKey));
  answer(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.userInfos.size() == 2; }, 15000));
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/api/v4/contact/bot")).value("query").toObject().value("targetName"),
            QJsonValue("@helper"));
  EXPECT_EQ(contactColumn(botId, "friend").toInt(), 0);
}

// Covers both ways an unfriending can be disturbed. A refusal leaves friend at 1 and announces
// nothing. A list that is gone does not stop the removal, unlike a favourite, which is then not
// written.
TEST_F(ContactListActionsTest, AnUnfriendRefusalKeepsTheFriendAndAGoneListStillRemoves) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const qint64 carolId = addContact("carol", "Carol", QString(), 503);
  open();
  menutest::Posted posted(foundation::kContactDataUpdateNotification);
  // The prefix covers both the person and the bot path, and the method limits the scripted refusal
  // to DELETE.
  emulator->respond({{"method", "DELETE"}, {"prefix", "/api/v4/contact/"}, {"json", QJsonObject{{"status", 2}}}});
  ASSERT_TRUE(trigger(contactNamed("bob"), kUnfriendKey));
  answer(0);
  EXPECT_EQ(waitForAlert(), unknownError(2));
  // The error has to be closed, or the question about carol further down would be dropped as a
  // second alert.
  answer(0);
  EXPECT_EQ(contactColumn(bobId, "friend").toInt(), 1);
  EXPECT_TRUE(posted.userInfos.isEmpty());

  // The list goes before the reply: the record is still written and announced.
  ASSERT_TRUE(trigger(contactNamed("carol"), kUnfriendKey));
  answer(0);
  list.reset();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.userInfos.isEmpty(); }, 15000));
  // Bob's refusal posted nothing, so the first entry is carol's.
  EXPECT_EQ(posted.userInfos[0].value("updateID").toLongLong(), carolId);
  EXPECT_EQ(contactColumn(carolId, "friend").toInt(), 0);
  EXPECT_EQ(contactColumn(carolId, "status").toInt(), ContactListActions::kUnfriendedStatus);
}

// Blocking sends the numeric id with the contact type and, once agreed, sets the block column and
// posts the contact notification. The bot's half repeats this with the list destroyed after the
// answer.
TEST_F(ContactListActionsTest, BlockAsksThenBlocksByTheRightTarget) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const qint64 botId = addBot("@helper", 77);
  open();
  menutest::Posted posted(foundation::kContactDataUpdateNotification);
  ASSERT_TRUE(trigger(contactNamed("bob"), kBlockKey));
  const QString question = answer(0);
  EXPECT_TRUE(question.contains(text(kBlockKey) + " Bob")) << question.toStdString();
  EXPECT_TRUE(question.contains(text(ContactListActions::kBlockInfoKey)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.userInfos.isEmpty(); }, 15000));
  EXPECT_EQ(posted.userInfos[0].value("updateID").toLongLong(), bobId);
  // isBlock is the number 1 here, whereas isFavorite is a boolean; the JSON comparison tells the
  // two apart.
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/brisvane/v1/user/")).value("json").toObject().value("targets"),
            (QJsonArray{QJsonObject{{"contactType", "person"}, {"targetId", 502}, {"isBlock", 1}}}));
  EXPECT_EQ(contactColumn(bobId, "block").toInt(), 1);

  // A bot by its business id; the list is gone before the reply and the block still holds.
  ASSERT_TRUE(trigger(contactNamed("@helper"), kBlockKey));
  answer(0);
  list.reset();
  // Bob's notification is still in the collection, so the bot's is the second.
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.userInfos.size() == 2; }, 15000));
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/brisvane/v1/user/")).value("json").toObject().value("targets"),
            (QJsonArray{QJsonObject{{"contactType", "bot"}, {"targetId", 77}, {"isBlock", 1}}}))
      << json(emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"))).toStdString();
  EXPECT_EQ(contactColumn(botId, "block").toInt(), 1);
}

// The leave handler is replaced by one that keeps the completion callback, so the test chooses
// both the final state and the moment it arrives. The group is not really left, which is why the
// same row can be clicked again in each round.
TEST_F(ContactListActionsTest, LeavingReloadsAndAnnouncesForItsSuccessStates) {
  addGroup(80, "Team", {member("alice", 0, 501), member("bob", 11, 502)});
  open();
  qint64 state = 0;
  int asked = 0;
  // Holds the callback of the latest leave. Calling it later is what allows the list to be
  // destroyed between the answer and the result.
  std::function<void(qint64)> pending;
  chatlist::ChatRoomActions::setLeaveGroupHandler([&](const GroupInfoPtr& group, std::function<void(qint64)> done) {
    EXPECT_EQ(group->groupId, 80);
    ++asked;
    pending = std::move(done);
  });
  menutest::Posted kicked(foundation::kGroupKickNotification);
  menutest::Posted chats(foundation::kChatlistDataUpdateNotification);
  // "No" leaves the group alone.
  ASSERT_TRUE(trigger(groupWithId(80), kLeaveKey));
  EXPECT_EQ(answer(1), text(ContactListActions::kConfirmLeaveKey));
  EXPECT_EQ(asked, 0);

  // Each of these states counts as having left: one reload, one kick notification and one chat
  // list notification.
  for (qint64 s : {1, 2, 31, 51}) {
    SCOPED_TRACE(s);
    state = s;
    const quint64 before = list->appliedLoadGeneration();
    // The count before the click lets the check ask for exactly one more; in the third round it
    // goes from 2 to 3. The chat list collection is held to the same number because both are
    // posted once per leave.
    const qsizetype posts = kicked.userInfos.size();
    ASSERT_TRUE(trigger(groupWithId(80), kLeaveKey));
    answer(0);
    ASSERT_TRUE(pending);
    pending(state);
    ASSERT_TRUE(reloaded(before));
    ASSERT_EQ(kicked.userInfos.size(), posts + 1);
    EXPECT_EQ(kicked.userInfos.last().value("group").value<GroupInfoPtr>()->groupId, 80);
    EXPECT_EQ(chats.userInfos.size(), posts + 1);
  }
  EXPECT_FALSE(alertUp());

  // A refusal shows the sign-in manager's text and announces nothing.
  ASSERT_TRUE(trigger(groupWithId(80), kLeaveKey));
  answer(0);
  pending(30);
  EXPECT_EQ(waitForAlert(), LoginManager::getErrorMsgFromState(30));
  answer(0);
  // Still one for each of the four success states, so the refusal added none.
  EXPECT_EQ(kicked.userInfos.size(), 4);

  // Left after the list went: still announced.
  ASSERT_TRUE(trigger(groupWithId(80), kLeaveKey));
  answer(0);
  list.reset();
  pending(31);
  // Both collections reach 5 with the list gone, so the announcements do not depend on it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return kicked.userInfos.size() == 5 && chats.userInfos.size() == 5; }));
  // Four successes, the refusal and the last leave make six. The declined question at the start
  // never reached the handler.
  EXPECT_EQ(asked, 6);
}

// An owner with other members has to hand the group over first: question, chooser, then one
// request that transfers and leaves. The emulator and the local database both hold group 400, so
// the result can be checked on either side.
TEST_F(ContactListActionsTest, AnOwnerAppointsANewOwnerInTheChooserBeforeLeaving) {
  addAccount(QStringLiteral("carol"));
  emulator->control("groups.create", {{"id", 400}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  // The emulator assigns carol's id. It is read back so that the local member row and the targetId
  // expected in the request agree.
  const QJsonObject members = emulator->control("groups.state", {{"id", 400}}).toObject().value("members").toObject();
  const qint64 carolId = members.value("carol").toObject().value("userId").toInteger();
  // The members are stored as bob, alice, carol. The chooser is expected to keep that order and
  // leave alice out of the middle.
  addGroup(400, "Team", {member("bob", 0, 502), member("alice", 11, 501), member("carol", 0, carolId)});
  addGroup(401, "Alone", {member("alice", 11, 501)});
  open();
  int leaveAsked = 0;
  // Only counts and never completes, to show which of the two ways of leaving was taken.
  chatlist::ChatRoomActions::setLeaveGroupHandler(
      [&](const GroupInfoPtr&, std::function<void(qint64)>) { ++leaveAsked; });

  // "No" to the appoint-owner message ends it.
  ASSERT_TRUE(trigger(groupWithId(400), kLeaveKey));
  EXPECT_EQ(answer(1), text(ContactListActions::kAppointOwnerKey));
  EXPECT_EQ(list->chooseForwardWindowController(), nullptr);

  ASSERT_TRUE(trigger(groupWithId(400), kLeaveKey));
  EXPECT_EQ(answer(0), text(ContactListActions::kAppointOwnerKey));
  // The candidates are read off the GUI thread: the chooser opens once they are in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->chooseForwardWindowController() != nullptr; }));
  // The list holds the window and the actions object holds the chooser inside it, so both are
  // checked before use.
  CustomTittleWindowController* window = list->chooseForwardWindowController();
  ChooseContactViewController* chooser = list->actions().transferChooser();
  ASSERT_TRUE(window && chooser);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->titleStr(), text(ContactListActions::kDesignateOwnerKey));
  EXPECT_EQ(chooser->confirmButtonStr(), text("btn_ok"));
  // With bots, groups, recents and favourites hidden, the given candidates are what remains to
  // choose from.
  EXPECT_TRUE(chooser->hideBot && chooser->hideGroup && chooser->hideRecent && chooser->hideFavorite);
  EXPECT_FALSE(chooser->showSBcontact);
  QStringList offered;
  ASSERT_TRUE(chooser->contacts);
  for (const choose::Entry& entry : *chooser->contacts) offered << choose::contactOf(entry)->accountName;
  EXPECT_EQ(offered, (QStringList{"bob", "carol"}));  // never the owner
  // The chooser fills its table on the next turn of the loop.
  testsupport::spinFor(100);
  testsupport::saveSnapshot(window, QStringLiteral("ContactListMenu-owner-chooser"));

  // Confirming with nothing chosen does nothing.
  chooser->okBtnAction();
  // Gives a wrongly sent leave request time to arrive before its absence is checked.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/api/v4/chatroom/leave")).isEmpty());

  // Again, now choosing carol: she takes the group over as the account leaves.
  ASSERT_TRUE(trigger(groupWithId(400), kLeaveKey));
  answer(0);
  chooser = list->actions().transferChooser();
  ASSERT_TRUE(chooser);
  // Index 1 is carol, by the order bob, carol checked above.
  chooser->selectedContactsAddObj(chooser->contacts->at(1));
  menutest::Posted kicked(foundation::kGroupKickNotification);
  // The generation and the kick collection are both set up before OK is pressed, so nothing that
  // follows from it can be missed.
  const quint64 before = list->appliedLoadGeneration();
  chooser->okBtnAction();
  // The mask has to be up as soon as OK returns, while the request is still running, and down
  // again once the leave is announced.
  EXPECT_TRUE(list->progressMaskView()->isVisible());
  ASSERT_TRUE(reloaded(before));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !kicked.userInfos.isEmpty(); }, 15000));
  EXPECT_FALSE(list->progressMaskView()->isVisible());
  // One request does both jobs: targetId names the new owner of the chatroom that the account
  // leaves.
  EXPECT_EQ(emulator->lastRequest("/api/v4/chatroom/leave").value("json").toObject(),
            (QJsonObject{{"chatroomId", 400}, {"targetId", carolId}}));
  EXPECT_EQ(emulator->control("groups.state", {{"id", 400}}).toObject().value("root").toString(), "carol");
  EXPECT_FALSE(GroupInfo::readByGroupID(400));
  // The hand-over does not pass through the leave handler; that one serves the ordinary question,
  // as the group of one shows next.
  EXPECT_EQ(leaveAsked, 0);

  // The owner of a group of one gets the ordinary question.
  ASSERT_TRUE(trigger(groupWithId(401), kLeaveKey));
  // With nobody else in the group there is no one to appoint, so the chooser is skipped and the
  // handler is asked.
  EXPECT_EQ(answer(0), text(ContactListActions::kConfirmLeaveKey));
  EXPECT_EQ(leaveAsked, 1);
}

}  // namespace
