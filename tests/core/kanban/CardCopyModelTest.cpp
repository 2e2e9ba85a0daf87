// The copy model of alice against the emulator: the kanban list named by its own titles, the
// rooms her database knows, the title cache and the default titles the service gives; copies
// within a kanban and into another room's kanban with each part chosen or not; a description that
// cannot be decrypted refuses the copy; failures reach the error callback.
#include <QCoreApplication>
#include <QThread>

#include "CardCopyModelFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/CardContentCipher.h"
#include "core/kanban/CardCopyModel.h"

namespace cardcopytest {
namespace {

// Compares the running thread with the one the application object lives on, so a QCoreApplication
// must exist before this is called.
bool onGuiThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// SetUp gives the model callbacks that append what they receive to updates, errors and loadings.
// Tests trigger an action, spin the event loop until a list has grown, and then compare the whole
// list, so an extra or missing report shows up as well as a wrong one.
class CardCopyModelTest : public KanbanModelTest {
 protected:
  void SetUp() override {
    KanbanModelTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    model = CardCopyModel::create();
    model->setUserName(QStringLiteral("alice"));
    model->setToken(tokenOf(QStringLiteral("alice")));
    model->setUser_id(aliceId);
    // Titles are stored as plain strings at the moment of delivery. The records are shared with
    // the model, so keeping the pointers would let a later change of title rewrite an earlier
    // entry.
    model->setKanbanListUpdate([this](const CardCopyModel::KanbanList& list) {
      EXPECT_TRUE(onGuiThread());
      QStringList titles;
      for (const KanbanDataPtr& kanban : list) titles << kanban->displayTitle;
      updates << titles;
    });
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool loading) { loadings << loading; });
  }
  void TearDown() override {
    // A fetch must have ended before the base class takes its setup down, because a late reply
    // would still call into this fixture.
    EXPECT_TRUE(testsupport::spinUntil([&] { return !model->gettingData(); }, 20000));
    KanbanModelTest::TearDown();
    model.reset();
  }

  QString listPath() const { return kanbanPath(QStringLiteral("/all/simple")); }
  QString titlesPath() const { return kanbanPath(QStringLiteral("/default/title")); }
  QString copyPath() const { return kanbanPath(QStringLiteral("/card/copy")); }

  // Waits for one delivery more than before the call and for the fetch flag to drop. A request for
  // default titles may still be open when this returns true; the naming test relies on that to
  // look at the first delivery while the second is held back.
  bool fetch() {
    const qsizetype before = updates.size();
    model->getKanbanList();
    return testsupport::spinUntil([&] { return updates.size() > before && !model->gettingData(); }, 20000);
  }
  // Hands out the record the model itself holds, not a copy, and nullptr if the last fetched list
  // has no such id. Callers assert the result before they use it.
  KanbanDataPtr kanbanById(qint64 id) const {
    for (const KanbanDataPtr& kanban : model->kanbanList())
      if (kanban->kanbanId == id) return kanban;
    return nullptr;
  }
  // A card record as the window holds it.
  static CardDataPtr cardOf(qint64 cardId, const QString& payload, const QString& roomId) {
    auto card = std::make_shared<CardData>();
    card->cardId = cardId;
    card->payload = payload;
    card->roomId = roomId;
    return card;
  }
  // The order of the members matters: the cases below fill them by position, and since all are
  // bool a swapped pair would still compile.
  struct Flags {
    bool file, tag, expire, reply, checkList, delegate;
  };
  // Copies and waits for the completion (true) or an error (false).
  bool copy(const CardDataPtr& card, qint64 oriKanbanId, const KanbanDataPtr& target, qint64 boardId, Flags f) {
    bool done = false;
    const qsizetype errorsBefore = errors.size();
    model->doCopyCard(card, oriKanbanId, target, boardId, f.file, f.tag, f.expire, f.reply, f.checkList, f.delegate,
                      [&done](bool copied) {
                        EXPECT_TRUE(onGuiThread());
                        done = copied;
                      });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done || errors.size() > errorsBefore; }, 20000));
    return done;
  }
  // Seeds alice's kanban of a room with two lists and one card; answers its ids.
  QJsonObject seedWithCard(const QString& roomId, const QString& title, const QJsonObject& card) {
    // The reply lists ids in arrays: boardIds has "To do" at index 0 and "Done" at index 1, and
    // cardIds has the single card at index 0.
    return seed({{"owner", "alice"},
                 {"roomId", roomId},
                 {"title", title},
                 {"boards", QJsonArray{"To do", "Done"}},
                 {"cards", QJsonArray{card}}});
  }

  CardCopyModel::Ptr model;
  // One entry for each delivery of the list, each holding the displayed titles in list order.
  QList<QStringList> updates;
  QStringList errors;
  QList<bool> loadings;
};

// Seven kanbans are seeded, one for each way a name is found: the group's name for 4100, the
// contact's name for the room with bob, the cache for 777 and the kanban's own title for 4200. The
// room of bob and carol, 778 and 779 have no local source, so they first show the fallback.
TEST_F(CardCopyModelTest, KanbansAreNamedByTitleRoomCacheAndTheServicesDefaultTitles) {
  addGroup(4100, QStringLiteral("Design team"));
  addContact(QStringLiteral("bob"), bobId, QStringLiteral("Bob Builder"));
  addContact(QStringLiteral("carol"), carolId, QStringLiteral("Carol Singer"));
  // Written before the first fetch, so that 777 already has a name and must not be asked of the
  // service.
  ASSERT_TRUE(
      kanban::writeTitleCache(QStringLiteral("alice"),
                              {{QStringLiteral("777"), {QStringLiteral("Cached ops"), QDateTime::currentDateTime()}}}));
  const QString others = room(bobId, carolId);
  seed({{"owner", "alice"}, {"roomId", "4100"}, {"title", ""}});
  seed({{"owner", "alice"}, {"roomId", room(aliceId, bobId)}, {"title", ""}});
  // Shared with alice from a room of two others: both are known, yet neither is her peer.
  seed({{"owner", "bob"}, {"roomId", others}, {"title", ""}, {"viewers", QJsonArray{viewer("alice", 0)}}});
  seed({{"owner", "alice"}, {"roomId", "777"}, {"title", ""}});
  seed({{"owner", "alice"}, {"roomId", "778"}, {"title", ""}});
  seed({{"owner", "alice"}, {"roomId", "779"}, {"title", ""}});
  seed({{"owner", "alice"}, {"roomId", "4200"}, {"title", "Roadmap"}});
  emulator->respond(
      {{"method", "POST"},
       {"path", titlesPath()},
       {"json", fixture(QStringLiteral("copy-default-titles.json"), {{QStringLiteral("$OTHERS"), others}}).object()},
       {"hold", "titles"}});
  const QString fallback = foundation::localized(QStringLiteral("Kanban"));

  ASSERT_TRUE(fetch());
  EXPECT_EQ(updates.first(),
            (QStringList{"Design team", "Bob Builder", fallback, "Cached ops", fallback, fallback, "Roadmap"}));
  // The kanban list model of the account writes a title meanwhile: the reply keeps it.
  ASSERT_TRUE(emulator->waitForRequests(titlesPath(), 1));
  // The cache is read, extended by room 900 and written back while the titles request is still
  // unanswered. The later check expects 900 beside the new titles, so the model has to merge its
  // reply into the cache as it stands at that time, not into a copy read when the fetch began.
  kanban::TitleCache written = kanban::readTitleCache(QStringLiteral("alice"));
  written.insert(QStringLiteral("900"), {QStringLiteral("Listed elsewhere"), QDateTime::currentDateTime()});
  ASSERT_TRUE(kanban::writeTitleCache(QStringLiteral("alice"), written));
  release(QStringLiteral("titles"));
  // The service's titles replace the stand-ins in a second delivery; an empty one changes nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return updates.size() == 2; }, 20000));
  EXPECT_EQ(updates.last(),
            (QStringList{"Design team", "Bob Builder", "Bob and Carol", "Cached ops", "Ops", fallback, "Roadmap"}));
  // Two deliveries but a single pair of loading reports: waiting for default titles is not shown
  // as loading.
  EXPECT_EQ(loadings, (QList<bool>{true, false}));
  EXPECT_TRUE(errors.isEmpty());

  const QJsonArray asked = emulator->requests(titlesPath());
  ASSERT_EQ(asked.size(), 1);
  QStringList roomIds;
  for (const QJsonValue& id : asked.first().toObject().value("json").toObject().value("roomIds").toArray())
    roomIds << id.toString();
  // Exactly the three rooms that showed the fallback are asked for, in list order. Rooms named by
  // a title, a group, a contact or the cache are left out.
  EXPECT_EQ(roomIds, (QStringList{others, "778", "779"}));

  // The cache keeps the old entry and gains the well-formed new ones, as checked JSON.
  const kanban::TitleCache cache = kanban::readTitleCache(QStringLiteral("alice"));
  // Room 779 is missing because it got no usable title. Storing an empty one would count it as
  // named and stop later fetches from asking again.
  EXPECT_EQ(QSet<QString>(cache.keyBegin(), cache.keyEnd()), (QSet<QString>{"777", "778", "900", others}));
  EXPECT_EQ(cache.value(QStringLiteral("778")).title, QStringLiteral("Ops"));
  // The entry is stamped when the titles come in; the span of 60 seconds leaves room for a slow
  // run.
  EXPECT_LE(cache.value(QStringLiteral("778")).date.secsTo(QDateTime::currentDateTime()), 60);

  // The next fetch names those rooms from the cache and asks only for the room still unnamed.
  updates.clear();
  ASSERT_TRUE(fetch());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(updates.last(),
            (QStringList{"Design team", "Bob Builder", "Bob and Carol", "Cached ops", "Ops", fallback, "Roadmap"}));
  // The emulator's record was not cleared, so 2 means one titles request for each fetch, and
  // last() is the one made by the second.
  EXPECT_EQ(emulator->requests(titlesPath()).size(), 2);
  EXPECT_EQ(emulator->requests(titlesPath()).last().toObject().value("json").toObject().value("roomIds").toArray(),
            QJsonArray{"779"});
}

// The list reply is held so that the second getKanbanList() falls while the first is open. Both
// kanbans have titles of their own, so no request for default titles may follow.
TEST_F(CardCopyModelTest, AFetchInFlightIsNotRepeatedAndAFullyTitledListAsksNoTitles) {
  seed({{"owner", "alice"}, {"roomId", "4200"}, {"title", "Roadmap"}});
  seed({{"owner", "alice"}, {"roomId", room(aliceId, bobId)}, {"title", "Trip"}});
  hold(QStringLiteral("GET"), listPath(), QStringLiteral("list"));
  model->getKanbanList();
  // Waiting until the request has arrived makes sure that the second call meets a fetch that is
  // really under way.
  ASSERT_TRUE(emulator->waitForRequests(listPath(), 1));
  EXPECT_TRUE(model->gettingData());
  model->getKanbanList();
  release(QStringLiteral("list"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return updates.size() == 1 && !model->gettingData(); }, 20000));
  // A repeated list request or a stray titles request would need time to reach the emulator.
  // Draining first gives it that time, so the counts below mean something.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(listPath()).size(), 1);
  EXPECT_EQ(updates, (QList<QStringList>{QStringList{"Roadmap", "Trip"}}));
  EXPECT_TRUE(emulator->requests(titlesPath()).isEmpty());

  // A failed fetch keeps the list and shows nothing.
  refuseNext(QStringLiteral("GET /all/simple"), 0);
  model->getKanbanList();
  // The emulator has already seen one list request, so this waits for the second in total, the
  // refused one.
  ASSERT_TRUE(emulator->waitForRequests(listPath(), 2));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->gettingData(); }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The count stays at 1 and the two records stay in place. The error callback is silent too,
  // unlike after a failed copy.
  EXPECT_EQ(updates.size(), 1);
  EXPECT_EQ(model->kanbanList().size(), 2);
  EXPECT_TRUE(errors.isEmpty());
}

// Source and target are the same kanban, so the description is already sealed for the right room.
// The request names only ids and flags, and the service takes the payload from the source card.
TEST_F(CardCopyModelTest, ACopyWithinItsKanbanSendsTheChosenPartsAndNoPayload) {
  const QString roomId = room(aliceId, bobId);
  const QString payload = CardContentCipher::encodePayload(QStringLiteral("Plan the launch"), "alice", roomId);
  const QJsonObject made =
      seedWithCard(roomId, "Trip",
                   {{"board", 0},
                    {"title", "Launch"},
                    {"payload", payload},
                    {"expire", qint64(1893456000000)},
                    {"files", QJsonArray{QJsonObject{{"objectId", "obj/1"}, {"filename", "plan.pdf"}, {"size", 10}}}},
                    {"delegates", QJsonArray{bobId}},
                    {"checklistItemTitles", QJsonArray{"Book", "Pack"}},
                    {"replies", QJsonArray{"First!"}}});
  const qint64 kanbanId = made.value("kanbanId").toInteger();
  const qint64 cardId = ids(made.value("cardIds")).first();
  // The second list, "Done", is the target.
  const qint64 done = ids(made.value("boardIds")).at(1);
  ASSERT_TRUE(fetch());
  const KanbanDataPtr own = kanbanById(kanbanId);
  ASSERT_TRUE(own);

  // Pairs the arguments of one copy with the flag values its request must carry.
  struct Case {
    Flags flags;
    QJsonObject sent;
  };
  // All on and all off cannot reveal two flags that were mixed up, so two alternating patterns
  // follow. If file and tag were swapped, the third case would send copyFile as 0 where 1 is
  // expected.
  const QList<Case> cases{
      {{true, true, true, true, true, true},
       {{"copyFile", 1},
        {"copyTag", 1},
        {"copyExpire", 1},
        {"copyReply", 1},
        {"copyChecklist", 1},
        {"copyDelegate", 1}}},
      {{false, false, false, false, false, false},
       {{"copyFile", 0},
        {"copyTag", 0},
        {"copyExpire", 0},
        {"copyReply", 0},
        {"copyChecklist", 0},
        {"copyDelegate", 0}}},
      // Each flag reaches its own key.
      {{true, false, true, false, true, false},
       {{"copyFile", 1},
        {"copyTag", 0},
        {"copyExpire", 1},
        {"copyReply", 0},
        {"copyChecklist", 1},
        {"copyDelegate", 0}}},
      {{false, true, false, true, false, true},
       {{"copyFile", 0},
        {"copyTag", 1},
        {"copyExpire", 0},
        {"copyReply", 1},
        {"copyChecklist", 0},
        {"copyDelegate", 1}}},
  };
  for (const Case& c : cases) {
    emulator->clearRequests();
    // Counted anew in each round because the copies stay in the kanban: it holds 1 card before the
    // first case and 5 after the fourth.
    const qsizetype before = cardsOfKanban(kanbanId).size();
    ASSERT_TRUE(copy(cardOf(cardId, payload, roomId), kanbanId, own, done, c.flags));
    const QJsonObject body = emulator->lastRequest(copyPath()).value("json").toObject();
    // toInteger() gives 0 for anything that is not a number, so a flag sent as JSON true would
    // read as 0 and fail wherever 1 is expected.
    for (auto it = c.sent.begin(); it != c.sent.end(); ++it)
      EXPECT_EQ(body.value(it.key()).toInteger(), it.value().toInteger()) << it.key().toStdString();
    EXPECT_FALSE(body.contains("payload"));
    EXPECT_EQ(body.value("sourceCardId").toInteger(), cardId);
    EXPECT_EQ(body.value("sourceKanbanId").toInteger(), kanbanId);
    EXPECT_EQ(body.value("targetKanbanId").toInteger(), kanbanId);
    EXPECT_EQ(body.value("targetBoardId").toInteger(), done);

    const QJsonArray now = cardsOfKanban(kanbanId);
    ASSERT_EQ(now.size(), before + 1);
    // The check relies on the new card being listed last. Tags are checked through the request
    // alone, since the seeded card has none.
    const QJsonObject copied = now.last().toObject();
    EXPECT_EQ(copied.value("boardId").toInteger(), done);
    EXPECT_EQ(copied.value("payload").toString(), payload);
    EXPECT_EQ(copied.value("files").toArray().size(), c.flags.file ? 1 : 0);
    EXPECT_EQ(copied.value("expire").toInteger(), c.flags.expire ? 1893456000000 : 0);
    EXPECT_EQ(copied.value("checklist").toArray().size(), c.flags.checkList ? 2 : 0);
    EXPECT_EQ(copied.value("replies").toArray().size(), c.flags.reply ? 1 : 0);
    EXPECT_EQ(copied.value("delegates").toArray().size(), c.flags.delegate ? 1 : 0);
  }
  EXPECT_TRUE(errors.isEmpty());
}

// Another room means another key, so the model has to open the description with the source room
// and seal it again for the target before it sends the request.
TEST_F(CardCopyModelTest, ACopyIntoAnotherRoomCarriesTheDescriptionSealedForThatRoom) {
  const QString source = room(aliceId, bobId);
  const QString target = room(aliceId, carolId);
  // The rocket lies outside the basic Unicode plane and takes two UTF-16 units in a QString, so
  // the comparison after decoding also covers the conversion to bytes and back.
  const QString payload = CardContentCipher::encodePayload(QStringLiteral("Plan the launch ✈ 🚀"), "alice", source);
  const QJsonObject made = seedWithCard(source, "Trip", {{"board", 0}, {"title", "Launch"}, {"payload", payload}});
  const QJsonObject other =
      seed({{"owner", "alice"}, {"roomId", target}, {"title", "Carol's"}, {"boards", QJsonArray{"Inbox"}}});
  const qint64 sourceId = made.value("kanbanId").toInteger();
  const qint64 targetId = other.value("kanbanId").toInteger();
  // The target record comes from this fetch; its room id is what the description gets sealed for.
  ASSERT_TRUE(fetch());
  ASSERT_TRUE(kanbanById(targetId));

  ASSERT_TRUE(copy(cardOf(ids(made.value("cardIds")).first(), payload, source), sourceId, kanbanById(targetId),
                   ids(other.value("boardIds")).first(), {true, false, true, false, false, false}));
  const QJsonObject body = emulator->lastRequest(copyPath()).value("json").toObject();
  const QString sent = body.value("payload").toString();
  const QJsonObject sealed = QJsonDocument::fromJson(sent.toUtf8()).object();
  EXPECT_EQ(sealed.value("hash_content_key").toString().size(), 40);
  // A different content key hash shows that the text was sealed anew and not passed on as it was.
  EXPECT_NE(sealed.value("hash_content_key"),
            QJsonDocument::fromJson(payload.toUtf8()).object().value("hash_content_key"));
  // Readable in the target room only.
  EXPECT_EQ(CardContentCipher::decodePayload(sent, target), QStringLiteral("Plan the launch ✈ 🚀"));
  // A null string is how the cipher reports text it cannot open with the given room.
  EXPECT_TRUE(CardContentCipher::decodePayload(sent, source).isNull());
  const QJsonArray copies = cardsOfKanban(targetId);
  ASSERT_EQ(copies.size(), 1);
  // The service stores the payload it was sent, not the one of its source card.
  EXPECT_EQ(copies.first().toObject().value("payload").toString(), sent);

  // A card without a description travels with an empty one sealed for the target.
  const QJsonObject plain = seedWithCard(source, "Plain", {{"board", 0}, {"title", "Empty"}, {"payload", ""}});
  ASSERT_TRUE(copy(cardOf(ids(plain.value("cardIds")).first(), QStringLiteral(""), source),
                   plain.value("kanbanId").toInteger(), kanbanById(targetId), ids(other.value("boardIds")).first(),
                   {false, false, false, false, false, false}));
  EXPECT_EQ(CardContentCipher::decodePayload(
                emulator->lastRequest(copyPath()).value("json").toObject().value("payload").toString(), target),
            QStringLiteral(""));
  EXPECT_TRUE(errors.isEmpty());
}

// The model must decrypt before it may send. If it went on with text it cannot read, the copy
// would lose its description or carry one that nobody in the target room can open.
TEST_F(CardCopyModelTest, ADescriptionThatCannotBeDecryptedRefusesTheCopy) {
  const QString source = room(aliceId, bobId);
  const QString target = room(aliceId, carolId);
  // The seeded card has no payload. The unreadable ones come in through the record passed to
  // copy(), which is the text the model tries to decrypt.
  const QJsonObject made = seedWithCard(source, "Trip", {{"board", 0}, {"title", "Launch"}});
  const QJsonObject other =
      seed({{"owner", "alice"}, {"roomId", target}, {"title", "Carol's"}, {"boards", QJsonArray{"Inbox"}}});
  const qint64 cardId = ids(made.value("cardIds")).first();
  ASSERT_TRUE(fetch());
  const KanbanDataPtr into = kanbanById(other.value("kanbanId").toInteger());
  ASSERT_TRUE(into);
  const QString refused = foundation::localized(QString::fromUtf8(CardCopyModel::kUnreadableDescriptionKey));

  // The first two cases have a valid room but a payload that does not belong to it. In the third
  // the payload is good and the room id is null, so there is nothing to open it with.
  const struct {
    const char* name;
    QString payload;
    QString roomId;
  } unreadable[]{
      {"sealed for another room", CardContentCipher::encodePayload("Secret plan", "alice", QStringLiteral("4100")),
       source},
      {"not sealed at all", QStringLiteral("Secret plan in the clear"), source},
      {"the card's room unknown", CardContentCipher::encodePayload("Secret plan", "alice", source), QString()},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.name);
    loadings.clear();
    errors.clear();
    EXPECT_FALSE(copy(cardOf(cardId, c.payload, c.roomId), made.value("kanbanId").toInteger(), into,
                      ids(other.value("boardIds")).first(), {true, true, true, true, true, true}));
    EXPECT_EQ(errors, QStringList{refused});
    // copy() returns as soon as the error is recorded, and the closing false may still be on its
    // way, so it is waited for before the list is compared.
    ASSERT_TRUE(testsupport::spinUntil([&] { return loadings.size() == 2; }, 20000));
    EXPECT_EQ(loadings, (QList<bool>{true, false}));
  }
  // Checked once for all three cases: after draining, no copy request may have reached the
  // service.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(copyPath()).isEmpty());
  EXPECT_TRUE(cardsOfKanban(into->kanbanId.value()).isEmpty());

  // A target without a room cannot be sealed for: refused as well.
  auto roomless = std::make_shared<KanbanData>(*into);
  roomless->roomId = QString();
  errors.clear();
  EXPECT_FALSE(copy(cardOf(cardId, CardContentCipher::encodePayload("Plan", "alice", source), source),
                    made.value("kanbanId").toInteger(), roomless, ids(other.value("boardIds")).first(),
                    {true, true, true, true, true, true}));
  // The payload can be opened here, so the error names the missing target room and not the
  // description.
  EXPECT_EQ(errors, QStringList{foundation::localized(QString::fromUtf8(CardCopyModel::kNoTargetRoomKey))});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(copyPath()).isEmpty());
}

// Here the request is sent and the service refuses it. The completion must stay silent, and the
// user gets a text chosen by the status.
TEST_F(CardCopyModelTest, AFailedCopyIsReportedAndDoesNotComplete) {
  const QString roomId = room(aliceId, bobId);
  const QJsonObject made = seedWithCard(roomId, "Trip", {{"board", 0}, {"title", "Launch"}});
  const qint64 kanbanId = made.value("kanbanId").toInteger();
  ASSERT_TRUE(fetch());
  // Status 3 takes its text from the base model's general lookup, while 803 is expected to give a
  // text of its own.
  const struct {
    int status;
    QString text;
  } refusals[]{
      {3, DNMRBaseModel::getErrorMsgWithObj(QVariant(3))},
      {803, foundation::localized(QStringLiteral("limit exceeded"))},
  };
  for (const auto& r : refusals) {
    errors.clear();
    loadings.clear();
    refuseNext(QStringLiteral("POST /card/copy"), r.status);
    // The payload is null, yet the expected error is the service's: within one kanban the
    // description is not opened, so it cannot refuse the copy.
    EXPECT_FALSE(copy(cardOf(ids(made.value("cardIds")).first(), QString(), roomId), kanbanId, kanbanById(kanbanId),
                      ids(made.value("boardIds")).first(), {true, true, true, true, true, true}));
    EXPECT_EQ(errors, QStringList{r.text});
    // Loading has to end after a refusal too, or the window would go on showing it.
    EXPECT_EQ(loadings, (QList<bool>{true, false}));
  }
  // Only the seeded card is left after both refusals.
  EXPECT_EQ(cardsOfKanban(kanbanId).size(), 1);
}

}  // namespace
}  // namespace cardcopytest
