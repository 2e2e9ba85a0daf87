// The conversation model's paging: what each read asks the reader for, what the held ends and the
// more-to-read flags become once its answer is in, and the answers that come too late.
#include "ConversationTestSupport.h"

namespace {

using conversation::End;
using conversation::kPageSize;
using conversation::PageRecords;
using conversation::Paging;
using namespace conversationtest;

TEST(ConversationReads, TheNewestReadStopsAtTheFirstUnreadElseReachesTheOldestUnreadRow) {
  ListReader reader;
  reader.stored = history(100);
  reader.unreadRowNum = 40;
  PageRecords page = conversation::readNewest(reader);
  EXPECT_EQ(reader.newestAsked, QList<qint64>{40 + kPageSize});
  EXPECT_EQ(page.requested, 40 + kPageSize);
  EXPECT_EQ(ids(page.older), span(100 - 65 + 1, 100));

  reader.unread = reader.stored[70];
  reader.newestAsked.clear();
  page = conversation::readNewest(reader);
  EXPECT_EQ(page.firstUnread, reader.unread);
  EXPECT_TRUE(reader.newestAsked.isEmpty());
  EXPECT_TRUE(page.older.isEmpty());
}

TEST(ConversationReads, TheOwnUnfinishedRecordsAreReadOnlyWhenTheNewerSideEnds) {
  struct Case {
    int stored;
    qint64 anchor;
    End end;
    bool around;
    int unfinishedReads;
    QList<qint64> older;
    QList<qint64> newer;
  };
  const QList<Case> cases = {
      // Around: the anchor on both sides; the newer side short of a page reads the unfinished.
      {100, 50, End::Newer, true, 0, span(26, 50), span(50, 74)},
      {100, 80, End::Newer, true, 1, span(56, 80), span(80, 100)},
      // Beyond the older end: never the unfinished.
      {100, 10, End::Older, false, 0, span(1, 10), {}},
      // Beyond the newer end: a full page is not the last; a short one is; none at all reads nothing.
      {100, 50, End::Newer, false, 0, {}, span(50, 74)},
      {100, 90, End::Newer, false, 1, {}, span(90, 100)},
      {100, 200, End::Newer, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << (c.around ? " around" : " beyond"));
    ListReader reader;
    reader.stored = history(c.stored);
    reader.unfinishedRecords = {record(500, 1800000000)};
    const auto anchor = record(c.anchor, 0);
    const PageRecords page =
        c.around ? conversation::readAround(reader, anchor) : conversation::readBeyond(reader, anchor, c.end);
    EXPECT_EQ(reader.unfinishedReads, c.unfinishedReads);
    EXPECT_EQ(ids(page.pending), c.unfinishedReads ? QList<qint64>{500} : QList<qint64>{});
    EXPECT_EQ(ids(page.older), c.older);
    EXPECT_EQ(ids(page.newer), c.newer);
    if (!c.around) {
      EXPECT_EQ(page.requested, c.older.size() + c.newer.size());
    }
  }
}

TEST(ConversationPaging, TheNewestPageSetsBothEndsAndTellsWhetherOlderRecordsExist) {
  struct Case {
    int records;
    qint64 requested;
    bool moreOld;
  };
  // Counted in records, not rows: a record that makes no row does not hide the older ones.
  for (const Case& c : {Case{30, 25, true}, Case{25, 25, true}, Case{24, 25, false}, Case{0, 25, false},
                        Case{60, 60, true}, Case{59, 60, false}}) {
    SCOPED_TRACE(c.records);
    Paging paging;
    paging.haveMoreNew = true;
    PageRecords page;
    page.requested = c.requested;
    page.older = history(c.records);
    const conversation::Records held = paging.takeNewest(page);
    EXPECT_EQ(ids(held), ids(page.older));
    EXPECT_EQ(paging.haveMoreOld, c.moreOld);
    EXPECT_FALSE(paging.haveMoreNew);
    EXPECT_EQ(paging.first ? paging.first->chatId() : std::nullopt,
              c.records ? std::optional<qint64>(1) : std::nullopt);
    EXPECT_EQ(paging.last ? paging.last->chatId() : std::nullopt,
              c.records ? std::optional<qint64>(c.records) : std::nullopt);
  }
}

TEST(ConversationPaging, OnlyTheFirstUnreadLeavesTheStateAsItWas) {
  Paging paging;
  paging.haveMoreOld = true;
  paging.haveMoreNew = true;
  PageRecords page;
  page.firstUnread = record(7, 1);
  EXPECT_TRUE(paging.takeNewest(page).isEmpty());
  EXPECT_TRUE(paging.haveMoreOld);
  EXPECT_TRUE(paging.haveMoreNew);
  EXPECT_FALSE(paging.first);
}

TEST(ConversationPaging, TheWindowAroundARecordHoldsItAndTheUnfinishedOnlyWhenTheNewestAreIn) {
  struct Case {
    QList<qint64> older;
    QList<qint64> newer;
    bool targetRead;
    bool moreOld;
    bool moreNew;
    QList<qint64> held;
  };
  const QList<Case> cases = {
      {span(26, 50), span(50, 73), true, true, false, span(26, 50) + span(50, 73) + QList<qint64>{500}},
      {span(1, 10), span(10, 34), true, false, true, span(1, 10) + span(10, 34)},
      // The read missed the target (no server id yet): it goes after the records read.
      {span(1, 5), {}, false, false, false, span(1, 5) + QList<qint64>{900, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.older.size());
    const conversation::Records stored = history(100);
    PageRecords page;
    for (qint64 id : c.older) page.older.append(stored[id - 1]);
    for (qint64 id : c.newer) page.newer.append(stored[id - 1]);
    page.pending = {record(500, 1800000000)};
    const conversation::RecordPtr target = c.targetRead ? page.older.last() : record(900, 1600000000);
    Paging paging;
    const conversation::Records held = paging.takeAround(target, page);
    EXPECT_EQ(ids(held), c.held);
    EXPECT_EQ(paging.haveMoreOld, c.moreOld);
    EXPECT_EQ(paging.haveMoreNew, c.moreNew);
    // The ends are the records read (the target included), never the unfinished ones.
    EXPECT_EQ(paging.first->chatId(), c.held.first());
    EXPECT_NE(paging.last->chatId(), 500);
  }
}

TEST(ConversationPaging, APageBeyondAnEndMovesItAndLeavesTheHeldAnchorOut) {
  struct Case {
    End end;
    QList<qint64> read;  // what the reader answered, the anchor included when it is there
    bool moreAfter;
    qint64 endAfter;  // the end's record afterwards
    QList<qint64> added;
  };
  const QList<Case> cases = {
      {End::Older, span(26, 50), true, 26, span(26, 49)},
      {End::Older, span(41, 50), false, 41, span(41, 49)},
      // Only the anchor came back: nothing to add and nothing more there.
      {End::Older, {50}, false, 50, {}},
      {End::Older, {}, false, 10, {}},
      {End::Newer, span(50, 74), true, 74, span(51, 74)},
      // The last newer page brings the own unfinished records after it.
      {End::Newer, span(50, 60), false, 60, span(51, 60) + QList<qint64>{500}},
      {End::Newer, {50}, false, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.end == End::Older ? "older " : "newer ") << c.read.size());
    const conversation::Records stored = history(100);
    Paging paging;
    paging.haveMoreOld = paging.haveMoreNew = true;
    paging.first = stored[9];
    paging.last = stored[49];
    const conversation::RecordPtr anchor = stored[49];
    PageRecords page;
    for (qint64 id : c.read) (c.end == End::Older ? page.older : page.newer).append(stored[id - 1]);
    page.pending = {record(500, 1800000000)};
    const conversation::Records added = paging.takeBeyond(anchor, page, c.end);
    EXPECT_EQ(ids(added), c.added);
    EXPECT_EQ(paging.haveMore(c.end), c.moreAfter);
    EXPECT_EQ(paging.anchorAt(c.end)->chatId(), c.endAfter);
    // The other end is untouched.
    const End other = c.end == End::Older ? End::Newer : End::Older;
    EXPECT_TRUE(paging.haveMore(other));
  }
}

TEST(ConversationPaging, OnlyTheNewestReadsAnswerIsTaken) {
  Paging paging;
  paging.loadingMore = true;
  const quint64 slow = paging.startRead();
  EXPECT_FALSE(paging.loadingMore);  // the page read running is dropped with it
  EXPECT_TRUE(paging.readPending());
  const quint64 quick = paging.startRead();
  EXPECT_TRUE(paging.takeAnswer(quick));
  EXPECT_FALSE(paging.readPending());
  EXPECT_FALSE(paging.takeAnswer(slow));
  EXPECT_FALSE(paging.readPending());
  EXPECT_EQ(paging.readsStarted(), 2u);
}

TEST(ConversationPaging, ReachingAnEndReadsOnlyWhenMoreLiesThereAndNoPageIsBeingRead) {
  struct Case {
    bool more;
    bool loading;
    bool reads;
  };
  for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    for (const End end : {End::Older, End::Newer}) {
      Paging paging;
      paging.haveMore(end) = c.more;
      paging.loadingMore = c.loading;
      EXPECT_EQ(paging.readsBeyond(end), c.reads);
      EXPECT_FALSE(paging.readsBeyond(end == End::Older ? End::Newer : End::Older));
    }
  }
}

TEST(ConversationPaging, RowsLetGoAtAnEndMakeItReadFromTheNewEdge) {
  Paging paging;
  const auto edge = record(300, 1);
  paging.letGo(End::Newer, edge);
  EXPECT_TRUE(paging.haveMoreNew);
  EXPECT_FALSE(paging.haveMoreOld);
  EXPECT_EQ(paging.last, edge);
  paging.letGo(End::Older, edge);
  EXPECT_TRUE(paging.haveMoreOld);
  EXPECT_EQ(paging.first, edge);
}

}  // namespace
