// The archive model of alice against the emulator: pages by archive time merged into one list
// (full pages of 200, repeated cards replaced in place, non-objects skipped), a request in flight
// not repeated, the search by title, deleting one card, all of them or a selection, unarchiving a
// selection into a chosen list, and the failures each reports or keeps quiet.
#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "CardCopyModelFixture.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardCardArchiveModel.h"

namespace cardcopytest {
namespace {

bool onGuiThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class BoardCardArchiveModelTest : public KanbanModelTest {
 protected:
  // A fatal failure in the base SetUp returns from that function alone, so the check here keeps a
  // model from being built on a half-made fixture. Each callback then just records what it was
  // given, and the tests read those records instead of the model's internals.
  void SetUp() override {
    KanbanModelTest::SetUp();
    if (HasFatalFailure()) return;
    model = BoardCardArchiveModel::create();
    model->setArchiveCardReceive([this](const BoardCardArchiveModel::CardList& list) {
      EXPECT_TRUE(onGuiThread());
      received << list;
    });
    model->setDeleteCardFinish([this](const CardDataPtr& card) { deleted << card; });
    model->setSelectedCardUpdate([this](const BoardCardArchiveModel::CardList& list) { selections << list; });
    model->setDeleteAllCardFinish([this] { ++allDeleted; });
    model->setMultiCardsUpdate([this] { ++groupDone; });
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool loading) { loadings << loading; });
  }
  // The model outlives the base teardown and is released last. If SetUp stopped early the pointer
  // is still null, and resetting it does nothing.
  void TearDown() override {
    KanbanModelTest::TearDown();
    model.reset();
  }

  QString archivePath() const { return kanbanPath(QStringLiteral("/archive")); }
  // Gives the model a kanban that carries nothing but its id. Binding does not empty the list, so
  // a test that changes the kanban midway also calls clearAllArchiveCards.
  void bind(qint64 kanbanId) {
    auto kanban = std::make_shared<KanbanData>();
    kanban->kanbanId = kanbanId;
    model->setKanban(kanban);
  }
  // Asks a page and waits until it was merged.
  bool page(bool more = false) {
    // The count is taken before asking, so a page merged earlier cannot satisfy the wait. A
    // refused page adds nothing to `received` and would run into the timeout here; tests of
    // failures wait with settled() instead.
    const qsizetype before = received.size();
    more ? model->loadMoreArchiveCards() : model->getBaseArchiveCards();
    return testsupport::spinUntil([&] { return received.size() > before && !model->loadingActivityData(); }, 20000);
  }
  // Waits until the requests of a path reached `count` and their replies settled.
  bool settled(const QString& path, int count) {
    // `count` is the total for the path since the test began, not the number of new requests. The
    // request is awaited first because the loading flag may still be false, or be false for good
    // in the case of a delete, and would end the wait too early. The last drain lets callbacks
    // queued behind the reply run before anything is checked.
    return emulator->waitForRequests(path, count) &&
           testsupport::spinUntil([&] { return !model->loadingActivityData(); }, 20000) &&
           testsupport::drainWithNetwork();
  }
  // A list that was not asked for yet reads as empty here, and a card without an id shows as -1,
  // so neither case stops a comparison.
  QList<qint64> shownIds() const {
    QList<qint64> out;
    for (const CardDataPtr& card : model->arrCards().value_or(BoardCardArchiveModel::CardList()))
      out << card->cardId.value_or(-1);
    return out;
  }
  // For comparisons where order does not matter. Repeated ids collapse, so comparing the set's
  // size with the list's also proves that no card is listed twice.
  static QSet<qint64> asSet(const QList<qint64>& list) { return QSet<qint64>(list.begin(), list.end()); }
  // Archives a card through the service as alice.
  void archive(qint64 kanbanId, qint64 cardId) {
    // The completion holds a reference to this local, so the function waits for it before
    // returning. The flag is atomic so that it may be set from whichever thread the completion
    // runs on.
    std::atomic<bool> done{false};
    api::BoardCalls::instance().board_archiveCardViewersWithUserID(
        QVariant(aliceId), "alice", tokenOf("alice"), kanbanId, cardId,
        [&done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          EXPECT_FALSE(error.has_value());
          EXPECT_EQ(api::replyStatus(data.json), 1);
          done = true;
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done.load(); }, 20000));
  }
  static QJsonObject card(qint64 cardId, const QString& title, qint64 archiveTime) {
    return {{"cardId", cardId}, {"title", title}, {"archiveTime", archiveTime}, {"isArchive", 1}};
  }
  // A full page: cards 1000.. with archive times falling by 10 from 2,000,000.
  static QJsonObject fullPage() {
    QJsonArray data;
    // The last of the 200 cards has id 1199 and archive time 2,000,000 - 199 * 10 = 1,998,010, the
    // value the next page has to be asked with.
    for (int i = 0; i < BoardCardArchiveModel::kPageSize; ++i)
      data << card(1000 + i, QStringLiteral("Card %1").arg(i), 2000000 - i * 10);
    return {{"status", 1}, {"data", data}};
  }
  // A kanban of alice's with two lists and four cards, the first three archived one by one.
  struct Seeded {
    qint64 kanbanId = 0;
    QList<qint64> boardIds, cardIds;
  };
  // The ids keep the order of the titles, so cardIds 0 to 2 are the archived cards, the first two
  // with "Bug" in their title, and cardIds 3 is "Keep", which stays in its list. Each archive call
  // is awaited before the next one, and the model is bound once the service holds the final state.
  Seeded seedArchive() {
    const QJsonObject made =
        seed({{"owner", "alice"},
              {"roomId", room(aliceId, bobId)},
              {"title", "Trip"},
              {"boards", QJsonArray{"To do", "Done"}},
              {"cards", QJsonArray{QJsonObject{{"title", "Bug: login"}}, QJsonObject{{"title", "Bug: crash"}},
                                   QJsonObject{{"title", "Feature: export"}}, QJsonObject{{"title", "Keep"}}}}});
    Seeded seeded{made.value("kanbanId").toInteger(), ids(made.value("boardIds")), ids(made.value("cardIds"))};
    for (int i = 0; i < 3; ++i) archive(seeded.kanbanId, seeded.cardIds.at(i));
    bind(seeded.kanbanId);
    return seeded;
  }
  // Answers the model's own object for a card, for handing back to its delete and selection calls.
  // The result is null when the card is not listed; a card without an id matches nothing.
  CardDataPtr shown(qint64 cardId) const {
    for (const CardDataPtr& c : model->arrCards().value_or(BoardCardArchiveModel::CardList()))
      if (c->cardId == cardId) return c;
    return nullptr;
  }

  BoardCardArchiveModel::Ptr model;
  // Grows by one entry per merged page, each entry being the whole merged list and not just the
  // new cards. Its size therefore tells whether a page was merged, even if the list looks the same
  // afterwards.
  QList<BoardCardArchiveModel::CardList> received;
  QList<CardDataPtr> deleted;
  QList<BoardCardArchiveModel::CardList> selections;
  int allDeleted = 0;
  int groupDone = 0;
  QStringList errors;
  QList<bool> loadings;
};

TEST_F(BoardCardArchiveModelTest, PagesByArchiveTimeMergeIntoOneListLatestFirst) {
  bind(7001);
  EXPECT_FALSE(model->arrCards().has_value());
  // The first page is held: a second first-page request meanwhile is asked once it is in, and
  // the held page, which may miss a change made meanwhile, is not shown.
  emulator->respond({{"method", "GET"},
                     {"path", archivePath()},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{}}}},
                     {"hold", "first"}});
  model->getBaseArchiveCards();
  ASSERT_TRUE(emulator->waitForRequests(archivePath(), 1));
  EXPECT_TRUE(model->loadingActivityData());
  // Asking for the first page turns the unset list into an empty one before any reply is in, so
  // "not asked yet" and "nothing to show" can be told apart.
  ASSERT_TRUE(model->arrCards().has_value());
  EXPECT_TRUE(model->arrCards()->isEmpty());
  model->getBaseArchiveCards();
  // This answer has to be in place before the held one is released, since the release is what
  // makes the model send its postponed request.
  emulator->respond({{"method", "GET"}, {"path", archivePath()}, {"json", fullPage()}});
  release(QStringLiteral("first"));
  // One publication for two replies: the held empty page was dropped and the repeated request's
  // page was merged.
  ASSERT_TRUE(testsupport::spinUntil([&] { return received.size() == 1 && !model->loadingActivityData(); }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(archivePath()).size(), 2);
  const QJsonObject first = emulator->lastRequest(archivePath()).value("query").toObject();
  EXPECT_EQ(first.value("kanbanId").toString(), QStringLiteral("7001"));
  // A first page carries no archive time, and the search key is left out altogether when there is
  // no title to search for.
  EXPECT_FALSE(first.contains("archiveTime"));
  EXPECT_FALSE(first.contains("search"));
  ASSERT_EQ(model->arrCards()->size(), 200);
  EXPECT_TRUE(model->haveMoreData());
  EXPECT_EQ(model->archiveTime(), std::optional<qint64>(2000000 - 199 * 10));

  // The next page: card 1005 again (replaced at its place), a newer card, two older ones and
  // values that are no card objects.
  script(QStringLiteral("GET"), archivePath(), fixture(QStringLiteral("archive-next-page.json")).object());
  ASSERT_TRUE(page(true));
  EXPECT_EQ(emulator->lastRequest(archivePath()).value("query").toObject().value("archiveTime").toString(),
            QString::number(2000000 - 199 * 10));
  const QList<qint64> shown = shownIds();
  // 200 cards and four card objects, one of them already listed: 200 + 4 - 1 = 203.
  ASSERT_EQ(shown.size(), 203);
  EXPECT_EQ(shown.first(), 2001);
  // Card 1005 stood at index 5. The newer card 2001 goes in at the front and pushes it to 6, while
  // its content is taken from the new page.
  EXPECT_EQ(shown.at(6), 1005);
  EXPECT_EQ(model->arrCards()->at(6)->title, QStringLiteral("Card 5 renamed"));
  EXPECT_EQ(shown.mid(shown.size() - 2), (QList<qint64>{2002, 2003}));
  EXPECT_EQ(asSet(shown).size(), 203);
  EXPECT_EQ(received.last().size(), 203);
  // The paging mark follows the oldest card merged, from 1,998,010 down to 50. The page held fewer
  // than 200 entries, so it also ends the paging.
  EXPECT_EQ(model->archiveTime(), std::optional<qint64>(50));
  EXPECT_FALSE(model->haveMoreData());

  // After a short page no further page is asked.
  model->loadMoreArchiveCards();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Two first-page requests and one older page; the last loadMoreArchiveCards added none. Paging
  // does not use the loading callback either, which is why `loadings` is still empty.
  EXPECT_EQ(emulator->requests(archivePath()).size(), 3);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(loadings.isEmpty());
}

TEST_F(BoardCardArchiveModelTest, PageSizeDecidesWhetherMoreIsAskedAndFailuresKeepTheList) {
  bind(7002);
  const struct {
    int cards;
    bool more;
  } sizes[]{{200, true}, {199, false}, {0, false}};
  // The boundary is exact: 200 cards mean there may be more, 199 mean the end. The list is cleared
  // for each size, because a merge would otherwise keep the cards of the round before and the size
  // check would fail.
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.cards);
    model->clearAllArchiveCards();
    QJsonObject reply = fullPage();
    QJsonArray data = reply.value("data").toArray();
    while (data.size() > s.cards) data.removeLast();
    reply.insert("data", data);
    script(QStringLiteral("GET"), archivePath(), reply);
    ASSERT_TRUE(page());
    EXPECT_EQ(model->haveMoreData(), s.more);
    EXPECT_EQ(model->arrCards()->size(), s.cards);
  }

  // An empty first page leaves what is listed and clears the verdict.
  script(QStringLiteral("GET"), archivePath(), fullPage());
  ASSERT_TRUE(page());
  script(QStringLiteral("GET"), archivePath(), QJsonObject{{"status", 1}, {"data", QJsonArray{}}});
  ASSERT_TRUE(page());
  // The empty page has no archive time to offer, so the mark stays at 1,998,010 along with the 200
  // cards.
  EXPECT_EQ(model->arrCards()->size(), 200);
  EXPECT_FALSE(model->haveMoreData());
  EXPECT_EQ(model->archiveTime(), std::optional<qint64>(2000000 - 199 * 10));

  // Failed pages (a refusal, "data" not a list) only end the request in flight.
  script(QStringLiteral("GET"), archivePath(), fullPage());
  // A full first page sets haveMoreData again. Without it the two loadMoreArchiveCards calls below
  // would send nothing and their failures would go untested.
  ASSERT_TRUE(page());
  const int asked = emulator->requests(archivePath()).size();
  const qsizetype merged = received.size();
  script(QStringLiteral("GET"), archivePath(), QJsonObject{{"status", 2}, {"data", QJsonArray{}}});
  model->loadMoreArchiveCards();
  ASSERT_TRUE(settled(archivePath(), asked + 1));
  script(QStringLiteral("GET"), archivePath(), QJsonObject{{"status", 1}, {"data", QJsonObject{}}});
  model->loadMoreArchiveCards();
  ASSERT_TRUE(settled(archivePath(), asked + 2));
  // Neither failure published a list or cleared haveMoreData, so the same older page can be asked
  // for again.
  EXPECT_EQ(received.size(), merged);
  EXPECT_TRUE(model->haveMoreData());
  EXPECT_EQ(model->arrCards()->size(), 200);
  EXPECT_TRUE(errors.isEmpty());

  // No kanban id: nothing is asked.
  model->setKanban(std::make_shared<KanbanData>());
  // The kanban without an id replaces a bound one, so this also shows that the id used before is
  // not kept for later requests.
  model->getBaseArchiveCards();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(archivePath()).size(), asked + 2);
  EXPECT_FALSE(model->loadingActivityData());
}

TEST_F(BoardCardArchiveModelTest, APageOfTheKanbanBoundBeforeIsNotMerged) {
  bind(7003);
  emulator->respond({{"method", "GET"}, {"path", archivePath()}, {"json", fullPage()}, {"hold", "old"}});
  model->getBaseArchiveCards();
  // The request must have reached the emulator before the binding changes; otherwise it might go
  // out with the new kanban's id and the test would prove nothing.
  ASSERT_TRUE(emulator->waitForRequests(archivePath(), 1));
  // The window is bound to another kanban while the page is on its way.
  bind(7004);
  model->clearAllArchiveCards();
  release(QStringLiteral("old"));
  // A dropped page still has to end the request in flight. If the flag stayed up, the new kanban's
  // first page would be held back behind it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->loadingActivityData(); }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(received.isEmpty());
  EXPECT_TRUE(model->arrCards()->isEmpty());
  EXPECT_FALSE(model->haveMoreData());

  script(QStringLiteral("GET"), archivePath(), fixture(QStringLiteral("archive-next-page.json")).object());
  ASSERT_TRUE(page());
  EXPECT_EQ(emulator->lastRequest(archivePath()).value("query").toObject().value("kanbanId").toString(), "7004");
  // The same fixture page as in the paging test, merged into an empty list: card 1005 is now an
  // ordinary new card and takes its place by archive time.
  EXPECT_EQ(shownIds(), (QList<qint64>{2001, 1005, 2002, 2003}));
}

TEST_F(BoardCardArchiveModelTest, SearchSendsTheTitleUntilItEnds) {
  const Seeded seeded = seedArchive();
  ASSERT_TRUE(page());
  EXPECT_EQ(asSet(shownIds()), asSet(seeded.cardIds.mid(0, 3)));

  // Starting a search empties the list at once, so hits are not merged into the unfiltered cards.
  // The title is then set before the page is asked, as each request reads it when it is sent.
  model->startSearch();
  EXPECT_TRUE(model->arrCards()->isEmpty());
  model->setSearchTitle(QStringLiteral("Bug"));
  ASSERT_TRUE(page());
  EXPECT_EQ(emulator->lastRequest(archivePath()).value("query").toObject().value("search").toString(), "Bug");
  EXPECT_EQ(asSet(shownIds()), asSet(seeded.cardIds.mid(0, 2)));

  // endSearch asks for the first page by itself, so the count has to be taken before the call and
  // page() is not used here.
  const qsizetype before = received.size();
  model->endSearch();
  ASSERT_TRUE(testsupport::spinUntil([&] { return received.size() > before && !model->loadingActivityData(); }, 20000));
  EXPECT_FALSE(emulator->lastRequest(archivePath()).value("query").toObject().contains("search"));
  EXPECT_EQ(asSet(shownIds()), asSet(seeded.cardIds.mid(0, 3)));
}

TEST_F(BoardCardArchiveModelTest, DeletingOneOrAllCards) {
  const Seeded seeded = seedArchive();
  ASSERT_TRUE(page());
  const QString deletePath = kanbanPath(QStringLiteral("/card"));

  // A refused delete changes nothing and shows nothing.
  refuseNext(QStringLiteral("DELETE /card"), 5);
  model->deleteCardWithCard(shown(seeded.cardIds.at(0)));
  // The refused delete leaves no callback to wait for, so the test waits for the request itself
  // and for its reply to settle.
  ASSERT_TRUE(settled(deletePath, 1));
  EXPECT_TRUE(deleted.isEmpty());
  EXPECT_EQ(shownIds().size(), 3);

  model->deleteCardWithCard(shown(seeded.cardIds.at(0)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return deleted.size() == 1; }, 20000));
  EXPECT_EQ(deleted.first()->cardId, seeded.cardIds.at(0));
  EXPECT_EQ(asSet(shownIds()), asSet(seeded.cardIds.mid(1, 2)));
  // Checked on the service too: the card is gone there and not just taken out of the model's list.
  EXPECT_TRUE(cardById(seeded.cardIds.at(0)).isEmpty());
  EXPECT_TRUE(loadings.isEmpty());

  // A refused delete-all is reported; the list stays.
  refuseNext(QStringLiteral("DELETE /card/allarchive"), 803);
  model->deleteAllArchiveCards();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
  // Status 803 has a text of its own. Unlike the delete of a single card, which stays quiet when
  // refused, delete-all passes its failure to the error callback.
  EXPECT_EQ(errors, QStringList{foundation::localized(QStringLiteral("limit exceeded"))});
  EXPECT_EQ(shownIds().size(), 2);
  EXPECT_EQ(allDeleted, 0);

  model->deleteAllArchiveCards();
  ASSERT_TRUE(testsupport::spinUntil([&] { return allDeleted == 1; }, 20000));
  // The loading state's end is told through the main queue, a turn after the completion.
  ASSERT_TRUE(testsupport::spinUntil([&] { return loadings.size() == 4; }, 20000));
  EXPECT_TRUE(model->arrCards()->isEmpty());
  // Two pairs, one for the refused run and one for the run that succeeded: the loading state ends
  // in both cases.
  EXPECT_EQ(loadings, (QList<bool>{true, false, true, false}));
  EXPECT_EQ(cardsOfKanban(seeded.kanbanId).size(), 1);  // the card still in its list
  EXPECT_EQ(errors.size(), 1);
}

// Cards count as the same by id, not by object. `sameAsA` is a separate object with the id of `a`,
// used to try both a second add and a removal.
TEST_F(BoardCardArchiveModelTest, TheSelectionHoldsEachCardOnceInPickedOrder) {
  auto a = std::make_shared<CardData>();
  a->cardId = 1;
  auto b = std::make_shared<CardData>();
  b->cardId = 2;
  auto sameAsA = std::make_shared<CardData>();
  sameAsA->cardId = 1;

  model->clearAllSelectedCard();
  ASSERT_EQ(selections.size(), 1);
  EXPECT_TRUE(selections.last().isEmpty());
  model->addSelectedCardData(b);
  model->addSelectedCardData(a);
  model->addSelectedCardData(sameAsA);
  // One publication for the clear, although there was nothing to clear, and one each for `b` and
  // `a`. The repeated card publishes nothing, and the pointer comparison below shows that the
  // object picked first is kept.
  EXPECT_EQ(selections.size(), 3);
  EXPECT_EQ(model->selectedCard(), (BoardCardArchiveModel::CardList{b, a}));
  // A card without an id matches no entry, so the selection stays as it is and no update is told.
  model->removeSelectedCardData(std::make_shared<CardData>());
  EXPECT_EQ(selections.size(), 3);
  model->removeSelectedCardData(sameAsA);
  EXPECT_EQ(selections.size(), 4);
  EXPECT_EQ(selections.last(), BoardCardArchiveModel::CardList{b});
}

TEST_F(BoardCardArchiveModelTest, UnarchivingTheSelectionIntoAChosenListThenTheFirstPageAgain) {
  const Seeded seeded = seedArchive();
  ASSERT_TRUE(page());
  const QString unarchivePath = kanbanPath(QStringLiteral("/card/unarchive"));
  auto done = std::make_shared<BoardData>();
  done->boardId = seeded.boardIds.at(1);

  // Nothing to do: no list, or nothing selected.
  model->unarchiveSelectedCard(done);
  // Picked against the order of the ids, card 2 before card 0, so that the request body can show
  // which order is sent.
  model->addSelectedCardData(shown(seeded.cardIds.at(2)));
  model->addSelectedCardData(shown(seeded.cardIds.at(0)));
  model->unarchiveSelectedCard(nullptr);
  model->unarchiveSelectedCard(std::make_shared<BoardData>());
  // Three calls led up to this point: one with an empty selection, one with a null list and one
  // with a list that has no id. None may send a request or raise the loading state.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(unarchivePath).isEmpty());
  EXPECT_TRUE(loadings.isEmpty());

  // A refusal is reported and keeps the selection and the list.
  refuseNext(QStringLiteral("PUT /card/unarchive"), 4);
  model->unarchiveSelectedCard(done);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
  EXPECT_EQ(errors, QStringList{DNMRBaseModel::getErrorMsgWithObj(QVariant(4))});
  // The selection survives the refusal, so the second call below can repeat the action without the
  // cards being picked again.
  EXPECT_EQ(model->selectedCard().size(), 2);
  EXPECT_EQ(shownIds().size(), 3);

  const qsizetype before = received.size();
  model->unarchiveSelectedCard(done);
  // `groupDone` marks the end of the unarchiving; the grown `received` shows that the model then
  // asked for the first page on its own.
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupDone == 1 && received.size() > before; }, 20000));
  const QJsonObject body = emulator->lastRequest(unarchivePath).value("json").toObject();
  EXPECT_EQ(ids(body.value("cardId")), (QList<qint64>{seeded.cardIds.at(2), seeded.cardIds.at(0)}));
  EXPECT_EQ(body.value("boardId").toInteger(), seeded.boardIds.at(1));
  for (const qint64 id : {seeded.cardIds.at(0), seeded.cardIds.at(2)}) {
    EXPECT_FALSE(cardById(id).value("archived").toBool());
    EXPECT_EQ(cardById(id).value("boardId").toInteger(), seeded.boardIds.at(1));
  }
  EXPECT_TRUE(model->selectedCard().isEmpty());
  EXPECT_TRUE(selections.last().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->loadingActivityData(); }, 20000));
  // A merge keeps cards that the new page does not mention, as the empty-page test shows. The two
  // moved cards therefore have to leave the list by another step than the merge.
  EXPECT_EQ(shownIds(), QList<qint64>{seeded.cardIds.at(1)});
  EXPECT_EQ(loadings, (QList<bool>{true, false, true, false}));
}

TEST_F(BoardCardArchiveModelTest, DeletingTheSelection) {
  const Seeded seeded = seedArchive();
  ASSERT_TRUE(page());
  const QString deletePath = kanbanPath(QStringLiteral("/delete/cards"));
  // With nothing selected the call ends before any request is made.
  model->deleteSelectedCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(deletePath).isEmpty());

  model->addSelectedCardData(shown(seeded.cardIds.at(1)));
  model->addSelectedCardData(shown(seeded.cardIds.at(2)));
  refuseNext(QStringLiteral("PUT /delete/cards"), 803);
  model->deleteSelectedCard();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
  EXPECT_EQ(errors, QStringList{foundation::localized(QStringLiteral("limit exceeded"))});
  EXPECT_EQ(model->selectedCard().size(), 2);

  const qsizetype before = received.size();
  model->deleteSelectedCard();
  // Same course as unarchiving: the group callback, an emptied selection and a first page asked
  // again by the model.
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupDone == 1 && received.size() > before; }, 20000));
  EXPECT_EQ(ids(emulator->lastRequest(deletePath).value("json").toObject().value("cardId")),
            (QList<qint64>{seeded.cardIds.at(1), seeded.cardIds.at(2)}));
  EXPECT_TRUE(cardById(seeded.cardIds.at(1)).isEmpty());
  EXPECT_TRUE(cardById(seeded.cardIds.at(2)).isEmpty());
  EXPECT_TRUE(model->selectedCard().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->loadingActivityData(); }, 20000));
  EXPECT_EQ(shownIds(), QList<qint64>{seeded.cardIds.at(0)});
}

}  // namespace
}  // namespace cardcopytest
