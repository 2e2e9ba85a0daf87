// The kanban window model's sharing against the emulator: viewers loaded and invited (always
// without the edit right), leaving a kanban shared with the user, the topics and the kanban title
// a forwarded card carries, and the forward itself with a refusal shown.
#include "BoardHomeModelFixture.h"

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/settings/AccountPreferenceManager.h"

namespace boardhometest {
namespace {

using Result = std::optional<std::pair<bool, QString>>;

// Each test calls the fixture's model, whose answers arrive later through a callback, so the
// callback fills an optional and the test spins until it holds a value. The test then compares
// that answer with what the emulator recorded as requests or state, and with the texts gathered in
// `errors`. Where something must not happen there is nothing to wait for, so settle() runs before
// the check. A refusal is armed with refuseNext just before the call it has to hit, and the
// following call of the same kind goes through again.
class BoardHomeModelSharingTest : public BoardHomeModelTest {
 protected:
  // Bob as a contact of alice's ("Bob"), and alice's own display name "Ann".
  void knowBob() {
    // ASSERT_TRUE returns only from the lambda it stands in, so a failed insert marks the test as
    // failed but knowBob still goes on to set the display name.
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          "INSERT INTO Contact (account_name, display_name, user_id, friend) VALUES ('bob', 'Bob', ?, 1)", {bobId}));
    });
    ASSERT_TRUE(AccountPreferenceManager::instance().setDisplayName("Ann", "alice"));
  }
  // A one-to-one room is named by both user ids joined with a dash, and either id may come first.
  // With alice as 5 and bob as 9, true gives "5-9" and false gives "9-5".
  QString pairRoom(bool aliceFirst) const {
    return aliceFirst ? QStringLiteral("%1-%2").arg(aliceId).arg(bobId)
                      : QStringLiteral("%1-%2").arg(bobId).arg(aliceId);
  }
  // Builds a contact in memory only; no row is written. An empty userId and a userId of 0 are
  // different inputs here, and the invitation test uses both.
  static ContactPtr contact(const QString& name, std::optional<qint64> userId) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->userId = userId;
    return c;
  }
  static GroupInfoPtr group(std::optional<qint64> id) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    return g;
  }
  // The outer optional tells whether the callback ran at all, and the inner one whether it brought
  // a viewer list. The room's members go out through the pointer because they come beside that
  // list, not in it.
  std::optional<std::pair<bool, std::optional<QList<BoardViewerDataPtr>>>> viewers(QList<ContactPtr>* members) {
    std::optional<std::pair<bool, std::optional<QList<BoardViewerDataPtr>>>> got;
    model->getViewMember([&](bool ok, const QString&, const std::optional<QList<BoardViewerDataPtr>>& list,
                             const QList<ContactPtr>& room) {
      got = {ok, list};
      *members = room;
    });
    // EXPECT is needed here: the ASSERT macros return without a value and would not compile in a
    // function that returns one.
    EXPECT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000));
    return got;
  }
};

TEST_F(BoardHomeModelSharingTest, ViewersAreLoadedAndInvitedWithoutTheEditRight) {
  seed("940", {"Todo"});
  load("940");
  settle();
  // The members handed back with the viewers come from this person, so carol is listed although
  // nobody has been invited yet.
  model->person = contact("carol", 77);
  QList<ContactPtr> members;
  auto got = viewers(&members);
  EXPECT_TRUE(got->first);
  EXPECT_FALSE(got->second) << "no viewer answers none";
  ASSERT_EQ(members.size(), 1);
  EXPECT_EQ(members.first()->accountName, "carol");

  bool called = false;
  // With no contacts the callback is not run either, so a caller must not wait for it. That is why
  // this step settles instead of spinning.
  model->inviteMemberWithContact({}, true, [&](bool, const QString&) { called = true; });
  settle();
  EXPECT_FALSE(called);
  EXPECT_TRUE(requests(kanbanPath("/share/invite")).isEmpty()) << "an empty list sends nothing";

  Result invited;
  // The flag is true here and the request below still has to carry editAuth 0.
  model->inviteMemberWithContact({contact("bob", bobId)}, true, [&](bool ok, const QString& m) { invited = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return invited.has_value(); }, 15000));
  EXPECT_EQ(*invited, std::make_pair(true, QString()));
  const QJsonObject sent = requests(kanbanPath("/share/invite")).last().toObject().value("json").toObject();
  EXPECT_EQ(sent.value("viewers").toArray(), QJsonArray({bobId}));
  // The default of -1 makes a missing or non-numeric editAuth fail the check; the usual default of
  // 0 would let it pass.
  EXPECT_EQ(sent.value("editAuth").toInt(-1), 0);

  got = viewers(&members);
  ASSERT_TRUE(got->second);
  ASSERT_EQ(got->second->size(), 1);
  EXPECT_EQ(got->second->first()->userName, "bob");
  EXPECT_EQ(model->viewers().size(), 1);

  // The list now holds bob, so a failure here comes from the refusal and not from an empty kanban.
  // The single entry in `errors` also shows that the earlier calls reported nothing.
  refuseNext("GET /share", 3);
  got = viewers(&members);
  EXPECT_FALSE(got->first);
  EXPECT_EQ(errors, QStringList({"Unknown error (3)"})) << "the window does not show it: the model does";
}

// The viewer chooser offers the account's contacts as the contact list reads them; one the service
// never gave a user id refuses the whole invitation with a text naming it, and nothing is sent
// (an id of 0 would invite nobody).
TEST_F(BoardHomeModelSharingTest, AChosenContactWithoutAUserIdRefusesTheInvitation) {
  seed("942", {"Todo"});
  load("942");
  settle();
  // Rows as the contact list writes them: bob with the id the service gave, dave without one.
  for (const auto& [name, shown, id] :
       {std::tuple{"bob", "Bob", std::optional<qint64>(bobId)}, std::tuple{"dave", "Dave", std::optional<qint64>()}}) {
    auto row = std::make_shared<Contact>();
    row->accountName = name;
    row->displayName = shown;
    row->userId = id;
    row->isFriend = true;
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase(
        [&](database::Connection& db) { ASSERT_TRUE(row->createWithDB(db)); });
  }
  // Keyed by account name, so the checks depend neither on the order of the contact list nor on
  // other contacts in it.
  QMap<QString, ContactPtr> offered;
  for (const ContactPtr& c : Contact::listContactsWithAliveStauts()) offered.insert(c->accountName, c);
  ASSERT_TRUE(offered.contains("bob") && offered.contains("dave")) << offered.keys().join(',').toStdString();
  EXPECT_EQ(offered.value("dave")->userId, std::nullopt) << "a row without a user id reads as none, not 0";

  Result invited;
  model->inviteMemberWithContact({offered.value("bob"), offered.value("dave")}, false, [&](bool ok, const QString& m) {
    invited = {ok, m};
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return invited.has_value(); }, 15000));
  // The callback may come before a request would be recorded, so the test settles before it claims
  // that none was sent.
  settle();
  EXPECT_FALSE(invited->first);
  EXPECT_EQ(invited->second, "Dave cannot be invited yet: this contact's account is not known.");
  EXPECT_TRUE(requests(kanbanPath("/share/invite")).isEmpty()) << "bob is not invited alone either";

  // An id of 0 is refused just like a missing one. This contact has no display name, so the text
  // falls back to the account name "zero", where the one above says "Dave".
  auto zero = contact("zero", 0);
  invited.reset();
  model->inviteMemberWithContact({zero}, false, [&](bool ok, const QString& m) { invited = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return invited.has_value(); }, 15000));
  EXPECT_EQ(*invited,
            std::make_pair(false, QString("zero cannot be invited yet: this contact's account is not known.")));

  // Without the reset the optional would still hold the previous refusal and the wait would end at
  // once.
  invited.reset();
  model->inviteMemberWithContact({offered.value("bob")}, false, [&](bool ok, const QString& m) { invited = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return invited.has_value(); }, 15000));
  EXPECT_TRUE(invited->first);
  const QJsonArray sent = requests(kanbanPath("/share/invite"));
  // Exactly one request in the whole test: neither of the two refused invitations left one behind.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().toObject().value("json").toObject().value("viewers").toArray(), QJsonArray({bobId}));
  // The refusals reach the caller through the callback alone; the model does not show them as
  // errors as well.
  EXPECT_EQ(errors, QStringList());
}

TEST_F(BoardHomeModelSharingTest, AViewerLeavesAKanbanSharedWithThem) {
  // Seeded through the emulator directly because bob must be the owner and alice a viewer; only
  // then does the signed-in account have something to leave.
  emulator->control("board.seed", {{"owner", "bob"},
                                   {"roomId", "941"},
                                   {"boards", QJsonArray({"Todo"})},
                                   {"viewers", QJsonArray({QJsonObject{{"account", "alice"}, {"editAuth", 0}}})}});
  load("941");
  settle();
  // The first attempt fails and the second uses the same model without loading again, so a refusal
  // must leave the model able to retry.
  refuseNext("PUT /share/kick", 3);
  Result left;
  model->leaveKanbanCompletion([&](bool ok, const QString& m) { left = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return left.has_value(); }, 15000));
  EXPECT_EQ(*left, std::make_pair(false, QString("Unknown error (3)")));

  left.reset();
  model->leaveKanbanCompletion([&](bool ok, const QString& m) { left = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return left.has_value(); }, 15000));
  EXPECT_EQ(*left, std::make_pair(true, QString()));
  // Leaving is sent as a kick that names alice's own id. last() picks the request of the second
  // attempt.
  EXPECT_EQ(requests(kanbanPath("/share/kick")).last().toObject().value("json").toObject().value("viewers").toArray(),
            QJsonArray({aliceId}));
  const QJsonObject state = emulator->control("board.state").toObject();
  EXPECT_TRUE(state.value("kanbans").toArray().at(0).toObject().value("viewers").toObject().isEmpty());
}

TEST_F(BoardHomeModelSharingTest, ForwardTopicsFollowTheChosenChats) {
  // Five targets give three topics: the null contact and the group without an id are skipped, and
  // the rest keep their order. A contact's topic is built from the account name, so the ids 1 and
  // 2 do not show up in it.
  const QList<BoardHomeModel::ForwardTarget> targets = {contact("alice", 1), group(42), ContactPtr(),
                                                        group(std::nullopt), contact("bob", 2)};
  EXPECT_EQ(BoardHomeModel::forwardTopics(targets),
            QStringList({"user/alice/MessageBox", "chatroom/42/MessageBox", "user/bob/MessageBox"}));
}

TEST_F(BoardHomeModelSharingTest, AForwardedCardCarriesTheKanbansOwnTitle) {
  knowBob();
  // Only room 42 gets a cached title, so room 43 has to fall through to "Kanban".
  ASSERT_TRUE(kanban::writeTitleCache("alice", {{"42", {"Cached", QDateTime::currentDateTimeUtc()}}}));
  struct Case {
    const char* name;
    QString title, room, expected;
  };
  // The kanban's own title wins over the room. Without one, a pair room is turned into names in
  // the order of its ids, alice's from her display name and bob's from his contact. For peer 999
  // both the name and the dash are dropped, leaving "Ann".
  const std::vector<Case> cases = {
      {"its own title", "Plans", pairRoom(true), "Plans"},
      {"one-to-one, own id first", "", pairRoom(true), "Ann-Bob"},
      {"one-to-one, peer id first", "", pairRoom(false), "Bob-Ann"},
      {"a peer without a contact adds nothing", "", QStringLiteral("%1-999").arg(aliceId), "Ann"},
      {"an unknown group: the cached title", "", "42", "Cached"},
      {"an unknown group without a cached title", "", "43", "Kanban"},
  };
  for (const Case& c : cases) EXPECT_EQ(BoardHomeModel::forwardKanbanTitle(c.title, c.room), c.expected) << c.name;
}

TEST_F(BoardHomeModelSharingTest, ACardIsForwardedIntoEveryChosenChat) {
  knowBob();
  // The empty title at the end makes the forward derive one from the room, which is where
  // "Ann-Bob" in the shares comes from.
  seed(pairRoom(true), {"Todo"}, {QJsonObject{{"board", 0}, {"title", "share me"}}}, "");
  load(pairRoom(true));
  settle();
  const CardDataPtr shared = board(0)->cards.first();
  std::optional<bool> done;
  model->forwardCardToSelectContact({contact("bob", bobId), group(42)}, shared, [&](bool ok) { done = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done.has_value(); }, 15000));
  settle();
  EXPECT_TRUE(*done);
  const QJsonArray shares = emulator->control("board.state").toObject().value("shares").toArray();
  // The emulator keeps one share for each topic, in the order in which the chats were chosen.
  ASSERT_EQ(shares.size(), 2);
  EXPECT_EQ(shares.at(0).toObject().value("topic").toString(), "user/bob/MessageBox");
  EXPECT_EQ(shares.at(1).toObject().value("topic").toString(), "chatroom/42/MessageBox");
  EXPECT_EQ(shares.at(0).toObject().value("kanbanTitle").toString(), "Ann-Bob");
  EXPECT_EQ(shares.at(0).toObject().value("cardId").toInteger(), *shared->cardId);
  // The loading sign goes on once and off once for the whole forward, not once for each chat.
  EXPECT_EQ(loadings, QList<bool>({true, false}));
  // One request names both chats.
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/v2/kanban/%1/card/share").arg(aliceId)).size(), 1);

  // Refused: shown, and no completion.
  done.reset();
  refuseNext("POST /card/share", 3);
  model->forwardCardToSelectContact({contact("bob", bobId), group(42)}, shared, [&](bool ok) { done = ok; });
  // Waits on `errors` because a refused forward does not call the completion; waiting on `done`
  // would run into the time limit.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  settle();
  EXPECT_EQ(errors, QStringList({"Unknown error (3)"}));
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace boardhometest
