// The kanban, list, label and card records as the replies build them, and the rules derived from
// the room, the viewers and the local database.
#include "KanbanRecordsTestSupport.h"

namespace {

using kanbantest::KanbanRecordsTest;

// The cases live in a JSON fixture: each gives the signed-in user, an optional group row and the
// kanban reply, together with the isGroup and userType expected from them.
TEST_F(KanbanRecordsTest, UserTypeFollowsTheRoomTheGroupRowAndTheViewers) {
  const QJsonArray cases = kanbantest::fixture(QStringLiteral("records-user-type.json")).array();
  // With an unreadable or empty fixture the loop would run zero times and the test would pass
  // without checking anything.
  ASSERT_FALSE(cases.isEmpty());
  for (const QJsonValue& value : cases) {
    const QJsonObject entry = value.toObject();
    SCOPED_TRACE(entry.value("case").toString().toStdString());
    setMe(entry.value("me").toInteger());
    // A number under "groupRow" means the local database holds that group for this case. Any other
    // value, or no key, means the kanban is built without a row.
    const bool withGroup = entry.value("groupRow").isDouble();
    if (withGroup) addGroup(entry.value("groupRow").toInteger(), QStringLiteral("Group"));
    const KanbanDataPtr kanban = build(entry.value("kanban").toObject());
    EXPECT_EQ(kanban->isGroup, entry.value("isGroup").toBool());
    EXPECT_EQ(kanban->userType, entry.value("userType").toInt());
    for (const BoardViewerDataPtr& viewer : kanban->viewer) EXPECT_EQ(viewer->editAuth, 0);
    // The row stays until the expectations are done, then goes, so that a later case without a
    // group row doesn't find this one.
    if (withGroup) removeGroup(entry.value("groupRow").toInteger());
  }
}

TEST_F(KanbanRecordsTest, FieldsListsAndPagingStateComeFromTheReply) {
  setMe(34);
  const KanbanDataPtr kanban = build(kanbantest::fixture(QStringLiteral("records-kanban.json")).object());
  EXPECT_EQ(kanban->kanbanId, 9001);
  EXPECT_EQ(kanban->background, 3);
  EXPECT_TRUE(kanban->coverObject.isNull());  // a JSON null is absent
  EXPECT_EQ(kanban->title, QStringLiteral("Release plan"));
  EXPECT_EQ(kanban->cardCount, 12);
  EXPECT_EQ(kanban->expireCardCount, 2);
  EXPECT_EQ(kanban->readTime(), 1700000001000);
  EXPECT_EQ(kanban->readLogTime(), 0);
  EXPECT_TRUE(kanban->favorite);
  EXPECT_EQ(kanban->userType, 1);
  EXPECT_TRUE(kanban->viewer.isEmpty());

  // The element that is no object is skipped; the others keep the reply's order.
  ASSERT_EQ(kanban->board.size(), 3);
  EXPECT_EQ(kanban->board[0]->boardId, 1);
  EXPECT_EQ(kanban->board[0]->title, QStringLiteral("To do"));
  EXPECT_EQ(kanban->board[0]->cardCount, 4);
  EXPECT_EQ(kanban->board[1]->boardId, 2);
  EXPECT_DOUBLE_EQ(kanban->board[1]->position.value_or(0), 98302.5);
  // A count missing from the reply stays absent and doesn't turn into 0, so "not told" and "no
  // cards" remain distinct.
  EXPECT_FALSE(kanban->board[1]->cardCount.has_value());
  const BoardData& bare = *kanban->board[2];
  EXPECT_TRUE(bare.title.isNull());
  EXPECT_FALSE(bare.position.has_value());
  // A list fresh from the kanban reply has its paging at the start: no cards, position 0 and no
  // flag set. An empty cards list alone therefore doesn't mean the list was loaded and found
  // empty; firstLoaded tells the two apart.
  for (const BoardDataPtr& board : kanban->board) {
    EXPECT_TRUE(board->cards.isEmpty());
    EXPECT_EQ(board->afterPosition, 0);
    EXPECT_FALSE(board->firstLoaded || board->isLoading || board->loadFinish);
    EXPECT_FALSE(board->searchCardCount.has_value());
  }
}

TEST_F(KanbanRecordsTest, AnEmptyReplyGivesEmptyListsAndNoRights) {
  setMe(34);
  // Both keys are present but neither is an array: one is null, the other an object. Each must
  // read as an empty list, and with no room id either, nothing grants a right.
  const KanbanDataPtr kanban = build(QJsonObject{{"board", QJsonValue::Null}, {"viewer", QJsonObject{}}});
  EXPECT_TRUE(kanban->board.isEmpty());
  EXPECT_TRUE(kanban->viewer.isEmpty());
  EXPECT_FALSE(kanban->isGroup);
  EXPECT_FALSE(kanban->favorite);
  EXPECT_EQ(kanban->userType, 0);
  EXPECT_FALSE(canEdit(*kanban));
}

TEST(KanbanActivity, NewActivityComparesTheLatestLogWithTheReadTimes) {
  struct Case {
    const char* name;
    std::optional<qint64> lastLogTime;
    std::optional<qint64> readTime;
    bool expected;
  };
  // Only a log strictly later than the read time is new: 1700000000001 against 1700000000000
  // counts, equal times don't. A kanban never read is new as soon as it has a log time, and
  // without a log time nothing is new.
  const Case cases[] = {
      {"no log time", std::nullopt, 5, false},
      {"no log time, never read", std::nullopt, std::nullopt, false},
      {"log time, never read", 1700000000000, std::nullopt, true},
      {"equal", 1700000000000, 1700000000000, false},
      {"read before the log", 1700000000001, 1700000000000, true},
      {"read after the log", 1700000000000, 1700000000001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KanbanData kanban;
    kanban.lastLogTime = c.lastLogTime;
    kanban.setReadTime(c.readTime);
    EXPECT_EQ(kanban.haveNewActivity(), c.expected);
    // The log's read time is its own: still unset here.
    EXPECT_EQ(kanban.haveNewLogActivity(), c.lastLogTime.has_value());
    kanban.setReadLogTime(c.readTime);
    EXPECT_EQ(kanban.haveNewLogActivity(), c.expected);
  }
  // The same rule through a reply, with the two read times chosen to disagree: the log equals
  // readTime, so that is not new, but is one later than readLogTime, so that is.
  const QJsonObject data{{"lastLogTime", qint64(1700000000000)},
                         {"readTime", qint64(1700000000000)},
                         {"readLogTime", qint64(1699999999999)}};
  // The lambda borrows data by reference. That holds because the call hands back the finished
  // record and data lives until the test ends.
  const KanbanDataPtr read = kanbantest::onWorker([&data] { return KanbanData::initWithData(data); });
  EXPECT_FALSE(read->haveNewActivity());
  EXPECT_TRUE(read->haveNewLogActivity());
}

TEST(KanbanLabels, ColourReadsThroughThePaletteRule) {
  struct Case {
    QJsonValue stored;
    std::optional<int> expected;
  };
  // Stored 0 and 20 both read as 19, while 1, 7 and 19 read as themselves. The rule is no general
  // clamp, as -3 passes through unchanged. The last row is 2^32 + 1: cut to 32 bits it would
  // become 1, a plausible colour, so it has to read as absent instead.
  const Case cases[] = {
      {0, 19},
      {20, 19},
      {7, 7},
      {19, 19},
      {1, 1},
      {-3, -3},
      {QJsonValue::Null, std::nullopt},
      {QJsonValue::Undefined, std::nullopt},
      {4294967297.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QJsonDocument(QJsonArray{c.stored}).toJson(QJsonDocument::Compact).toStdString());
    QJsonObject data{{"tagId", 3}, {"title", "Urgent"}};
    // Leaves the key out altogether for the undefined row, so a missing colour is tested apart
    // from a null one.
    if (!c.stored.isUndefined()) data.insert("color", c.stored);
    const BoardTagPtr tag = BoardTag::initWithData(data);
    EXPECT_EQ(tag->color(), c.expected);
    EXPECT_EQ(tag->tagId, 3);
    EXPECT_EQ(tag->title, QStringLiteral("Urgent"));
  }
}

TEST(KanbanLabels, LabelsAreEqualByTagId) {
  const BoardTagPtr urgent = BoardTag::initWithData({{"tagId", 3}, {"title", "Urgent"}, {"color", 2}});
  const BoardTagPtr renamed = BoardTag::initWithData({{"tagId", 3}, {"title", "Now"}, {"color", 5}});
  const BoardTagPtr other = BoardTag::initWithData({{"tagId", 4}, {"title", "Urgent"}});
  const BoardTagPtr noId = BoardTag::initWithData({{"title", "Urgent"}});
  const BoardTagPtr noIdEither = BoardTag::initWithData({{"title", "Urgent"}});
  EXPECT_TRUE(urgent->isEqual(*renamed));
  EXPECT_TRUE(renamed->isEqual(*urgent));
  EXPECT_FALSE(urgent->isEqual(*other));
  // Two absent ids don't match each other, even with the same title. A label without an id equals
  // only itself, so equality can't rest on comparing the two optional ids alone.
  EXPECT_FALSE(noId->isEqual(*noIdEither));
  EXPECT_TRUE(noId->isEqual(*noId));
}

TEST(KanbanCards, CardsAreReadAndEqualByCardId) {
  const CardDataPtr card = CardData::initWithData(
      {{"cardId", 77}, {"boardId", 2}, {"position", 131070.5}, {"title", "Write notes"}, {"roomId", QJsonValue::Null}});
  EXPECT_EQ(card->cardId, 77);
  EXPECT_EQ(card->boardId, 2);
  EXPECT_DOUBLE_EQ(card->position.value_or(0), 131070.5);
  EXPECT_EQ(card->title, QStringLiteral("Write notes"));
  EXPECT_TRUE(card->roomId.isNull());
  EXPECT_FALSE(card->normalHeight.has_value());
  const CardDataPtr moved = CardData::initWithData({{"cardId", 77}, {"boardId", 5}});
  const CardDataPtr other = CardData::initWithData({{"cardId", 78}});
  const CardDataPtr noId = CardData::initWithData({});
  // The same card in another list, with no title or position, is still equal; code that needs to
  // notice a move has to compare boardId itself.
  EXPECT_TRUE(card->isEqual(*moved));
  EXPECT_FALSE(card->isEqual(*other));
  EXPECT_FALSE(noId->isEqual(*CardData::initWithData({})));
  EXPECT_TRUE(noId->isEqual(*noId));
}

// Four rooms seen by user 56: two groups with a row in the database, a one-to-one room whose id
// contains 56, and a room of two others where 56 is only listed as a viewer.
TEST_F(KanbanRecordsTest, EditRightNeedsMembershipAndAGroupThatIsNotBanned) {
  setMe(56);
  addGroup(601, QStringLiteral("Open group"));
  addGroup(602, QStringLiteral("Banned group"), {}, 1900000000000);
  const KanbanDataPtr open = build({{"roomId", "601"}});
  const KanbanDataPtr banned = build({{"roomId", "602"}});
  const KanbanDataPtr oneToOne = build({{"roomId", "12-56"}});
  const KanbanDataPtr asViewer = build({{"roomId", "12-34"}, {"viewer", QJsonArray{member("viewer56", 56)}}});
  // These two pin down the reason for the refusals below. The banned group still gives user type
  // 1, so its refusal comes from the ban and not from lacking membership; the viewer is refused
  // with type 3.
  ASSERT_EQ(banned->userType, 1);
  ASSERT_EQ(asViewer->userType, 3);
  EXPECT_TRUE(canEdit(*open));
  EXPECT_FALSE(canEdit(*banned));
  EXPECT_TRUE(canEdit(*oneToOne));
  EXPECT_FALSE(canEdit(*asViewer));
  // Read again on every call: the group's row going away lifts the ban.
  removeGroup(602);
  // The same record as before, not rebuilt. A group without a row counts as not banned, so a
  // missing row must not be taken as a refusal.
  EXPECT_TRUE(canEdit(*banned));
}

}  // namespace
