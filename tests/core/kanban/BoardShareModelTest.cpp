// The sharing page's model against the emulator: removing a viewer (one request with one id, a
// reload after success only), invitations always without the edit right, and what a viewer of a
// kanban may not change: the service refuses it.
#include "BoardHomeModelFixture.h"

#include "core/kanban/BoardShareModel.h"

namespace boardhometest {
namespace {

// Adds the sharing model to the home-model fixture. A test fills share->kanban and share->viewers
// itself, then judges the outcome from two sides: the requests the emulator recorded and the
// viewers it stores. The reload callback only takes notes, so share->viewers stays as the test set
// it.
class BoardShareModelTest : public BoardHomeModelTest {
 protected:
  void SetUp() override {
    BoardHomeModelTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    carolId = 733;
    emulator->addAccount("carol", "carol-login-token", carolId);
    share = std::make_unique<BoardShareModel>();
    // The callback writes into members of this fixture. It notes the size of the list it is handed
    // and whether it runs on the application's thread.
    share->reloadViewer = [this](const QList<BoardViewerDataPtr>& viewers) {
      reloads.append(int(viewers.size()));
      reloadedOnGui.append(QThread::currentThread() == QCoreApplication::instance()->thread());
    };
  }
  // Reverse order of SetUp: the sharing model goes first, while everything the base fixture built
  // still stands.
  void TearDown() override {
    share.reset();
    BoardHomeModelTest::TearDown();
  }
  // The id is set on both the viewer and its contact, because kickViewer takes the viewer while
  // inviteMemberWithContact sees the contact alone. nullopt leaves both ids absent; 0 is an id
  // that is present, which makes it a separate case.
  static BoardViewerDataPtr viewer(const QString& name, std::optional<qint64> userId) {
    auto v = std::make_shared<BoardViewerData>();
    v->userName = name;
    v->userId = userId;
    v->contact = std::make_shared<Contact>();
    v->contact->accountName = name;
    v->contact->userId = userId;
    return v;
  }
  // Reads the last kanban of the emulator's state, which suits tests that seed a single one. The
  // object maps the user id as text to the edit right, for example "733" to 0 for carol.
  QJsonObject viewersOnService() const {
    return emulator->control("board.state")
        .toObject()
        .value("kanbans")
        .toArray()
        .last()
        .toObject()
        .value("viewers")
        .toObject();
  }
  QJsonArray sent(const QString& tail) const { return requests(kanbanPath(tail)); }
  // The count is compared with the whole recorded list for the path, not with what came since the
  // last wait. A recorded request does not mean its answer was handled, hence settle() before a
  // caller checks that nothing happened.
  void waitForAnswers(const QString& tail, qsizetype count) {
    ASSERT_TRUE(testsupport::spinUntil([&] { return sent(tail).size() >= count; }, 15000));
    settle();
  }

  qint64 carolId = 0;
  std::unique_ptr<BoardShareModel> share;
  // One entry per reload, holding the number of viewers passed; an empty list therefore means that
  // no reload took place.
  QList<int> reloads;
  QList<bool> reloadedOnGui;
};

TEST_F(BoardShareModelTest, AMemberRemovesOneViewerAndThePageReloads) {
  emulator->control("board.seed", {{"owner", "alice"},
                                   {"roomId", "970"},
                                   {"boards", QJsonArray({"Todo"})},
                                   {"viewers", QJsonArray({QJsonObject{{"account", "bob"}, {"editAuth", 0}},
                                                           QJsonObject{{"account", "carol"}, {"editAuth", 0}}})}});
  load("970");
  settle();
  share->kanban = model->kanban();
  share->viewers = {viewer("bob", bobId), viewer("carol", carolId)};

  // A viewer without a contact id sends nothing.
  auto anonymous = viewer("nobody", std::nullopt);
  share->kickViewer(anonymous);
  share->kickViewer(nullptr);
  // Absence can only be checked after giving a request time to go out.
  settle();
  EXPECT_TRUE(sent("/share/kick").isEmpty());

  // Only the next request is refused, so the same call further down gets through.
  refuseNext("PUT /share/kick", 3);
  share->kickViewer(share->viewers.first());
  waitForAnswers("/share/kick", 1);
  EXPECT_TRUE(reloads.isEmpty()) << "a refusal changes nothing and shows nothing";
  EXPECT_EQ(viewersOnService().size(), 2);

  share->kickViewer(share->viewers.first());
  // Waits for the reload and not for the request, since the reload comes after the successful
  // answer.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reloads.isEmpty(); }, 15000));
  // Two and not one: kickViewer leaves share->viewers alone, so bob is still in the list although
  // the service has dropped him.
  EXPECT_EQ(reloads, QList<int>({2})) << "reloadViewer gets the model's viewers";
  EXPECT_TRUE(reloadedOnGui.first());
  // The refused attempt is recorded too, so the successful one is the last entry.
  const QJsonObject body = sent("/share/kick").last().toObject().value("json").toObject();
  EXPECT_EQ(body.value("viewers").toArray(), QJsonArray({bobId}));
  EXPECT_EQ(body.value("kanbanId").toInteger(), *model->kanban()->kanbanId);
  EXPECT_EQ(viewersOnService().keys(), QStringList({QString::number(carolId)}));
  EXPECT_EQ(errors, QStringList());
}

TEST_F(BoardShareModelTest, InvitationsNeverGrantTheEditRight) {
  seed("971", {"Todo"});
  load("971");
  settle();
  share->kanban = model->kanban();
  share->inviteMemberWithContact({}, true);
  settle();
  EXPECT_TRUE(sent("/share/invite").isEmpty()) << "an empty list sends nothing";

  // One contact without a user id (or with 0, which names nobody) sends nothing at all.
  share->inviteMemberWithContact({viewer("bob", bobId)->contact, viewer("dave", std::nullopt)->contact}, true);
  share->inviteMemberWithContact({viewer("erin", 0)->contact}, true);
  share->setViewer(viewer("erin", 0), true);
  settle();
  EXPECT_TRUE(sent("/share/invite").isEmpty());

  // The edit right is asked for with true here, and the body must still carry 0.
  share->inviteMemberWithContact({viewer("bob", bobId)->contact, viewer("carol", carolId)->contact}, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads.size() == 1; }, 15000));
  QJsonObject body = sent("/share/invite").last().toObject().value("json").toObject();
  EXPECT_EQ(body.value("viewers").toArray(), QJsonArray({bobId, carolId}));
  // The default of -1 keeps a missing field from passing as 0.
  EXPECT_EQ(body.value("editAuth").toInt(-1), 0);

  // setViewer ends in the same invite request with a single id. Bob is a viewer already, and
  // inviting him again leaves his right at 0.
  share->setViewer(viewer("bob", bobId), true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads.size() == 2; }, 15000));
  body = sent("/share/invite").last().toObject().value("json").toObject();
  EXPECT_EQ(body.value("viewers").toArray(), QJsonArray({bobId}));
  EXPECT_EQ(body.value("editAuth").toInt(-1), 0);
  const QJsonObject onService = viewersOnService();
  EXPECT_EQ(onService.value(QString::number(bobId)).toInt(-1), 0);
  EXPECT_EQ(onService.value(QString::number(carolId)).toInt(-1), 0);
}

TEST_F(BoardShareModelTest, AViewerSeesTheKanbanButTheServiceRefusesItsChanges) {
  // Bob's kanban, shared with alice and carol without the edit right.
  emulator->control("board.seed", {{"owner", "bob"},
                                   {"roomId", "972"},
                                   {"boards", QJsonArray({"Todo"})},
                                   {"viewers", QJsonArray({QJsonObject{{"account", "alice"}, {"editAuth", 0}},
                                                           QJsonObject{{"account", "carol"}, {"editAuth", 0}}})}});
  load("972");
  settle();
  ASSERT_EQ(model->kanban()->userType, 3) << "alice reads it as a viewer without the edit right";
  EXPECT_FALSE(model->kanban()->kanbanCanEdit());
  ASSERT_EQ(model->kanban()->board.size(), 1);

  share->kanban = model->kanban();
  share->viewers = {viewer("carol", carolId)};
  // The model does not hold the request back for want of the edit right; it is sent, and the
  // refusal comes from the service.
  share->kickViewer(share->viewers.first());
  waitForAnswers("/share/kick", 1);
  // Dave's id is present and not 0, so the invitation passes the model's own check and reaches the
  // service.
  share->inviteMemberWithContact({viewer("dave", 4242)->contact}, false);
  waitForAnswers("/share/invite", 1);
  EXPECT_TRUE(reloads.isEmpty());
  EXPECT_EQ(viewersOnService().size(), 2) << "a viewer removes nobody else and invites nobody";

  model->createBoardWithTitle("Mine");
  std::optional<bool> renamed;
  model->changeBoardName(model->kanban()->board.first(), "Renamed", [&](bool ok, const QString&) { renamed = ok; });
  // The rename answers through its callback. The creation is given none, so the wait also asks for
  // at least one error text.
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed.has_value() && errors.size() >= 1; }, 15000));
  settle();
  EXPECT_FALSE(*renamed);
  // Looks at the service's lists and not the model's, because what counts is that nothing was
  // stored.
  const QJsonArray boards = emulator->control("board.state")
                                .toObject()
                                .value("kanbans")
                                .toArray()
                                .last()
                                .toObject()
                                .value("boards")
                                .toArray();
  ASSERT_EQ(boards.size(), 1) << "no list was created";
  EXPECT_EQ(boards.first().toObject().value("title").toString(), "Todo");
}

}  // namespace
}  // namespace boardhometest
