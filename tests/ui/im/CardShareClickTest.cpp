// A shared card's row clicked in the one-to-one chat view, against the emulator's card detail:
// no view permission and an archived card say why in an alert, a card the user may view opens.
#include <QJsonArray>
#include <QJsonDocument>

#include "HeadActionsTestSupport.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewCellClicks.h"

namespace {

// Seeds one board with three cards in the emulator, stores a message sharing each card, and clicks
// the three rows in a shown chat view. SetUp puts the card-share item builder and the reader of
// click values into the static service tables, and TearDown empties both before the base fixture
// goes. Row order ties everything together: the card at index i is shared by the message on row i,
// and rows 0 and 1 match the two expected alerts. A click is answered by a server round trip, so
// its effect is waited for before the next click.
class CardShareClick : public headtest::HeadActionsTest {
 protected:
  void SetUp() override {
    HeadActionsTest::SetUp();
    if (HasFatalFailure()) return;
    // The card-share bubble and what a click reads of it, as the application registers them.
    chatspecial::Services rows;
    rows.cardShareItem = [](const chatspecial::CardShareItemValues& values) {
      auto item = std::make_shared<IMMessageCardShareItem>();
      item->type = values.type;
      item->setKanbanMessage(values.kanbanMessage);
      return item;
    };
    BaseMessageViewController::setSpecialRowServices(rows);
    imcellclicks::Services clicks;
    // The click works on what the row itself holds, so the item built above supplies its kanban
    // and card ids.
    clicks.itemValues = [](IMViewController&, const IMMessageUIModel& row) { return chatrowclicks::valuesOfItem(row); };
    IMViewCellClicks::setServices(clicks);
  }
  void TearDown() override {
    IMViewCellClicks::setServices({});
    BaseMessageViewController::setSpecialRowServices({});
    HeadActionsTest::TearDown();
  }
  // bob's message sharing the card; stored shown in the room.
  void addCardShare(qint64 kanbanId, qint64 cardId, double time) {
    const QJsonObject payload{
        {"roomId", "room-share"}, {"kanbanId", kanbanId}, {"cardId", cardId}, {"cardTitle", "Plan"}};
    // The global id is 770000 plus the card id, so messages sharing different cards cannot
    // collide. The same time fills both server_time and time.
    insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, time, read_count, status, "
                          "owner, global_id, msg) VALUES (?, ?, 1, ?, ?, 1, 2, 'bob', ?, ?)"),
           {roomId, foundation::kTypeKanbanCardShared, time, time, 770000 + cardId,
            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))});
  }
};

TEST_F(CardShareClick, TheCardOpensOnlyWithViewPermission) {
  // Each card isolates one reason. The first has neither public nor user access; the second has
  // both, so only isArchive can stop it; the third is not public, so userAuth alone must let it
  // open.
  const QJsonArray cards{
      QJsonObject{{"board", 0}, {"title", "none"}, {"access", QJsonObject{{"public", 0}, {"userAuth", 0}}}},
      QJsonObject{{"board", 0},
                  {"title", "archived"},
                  {"access", QJsonObject{{"public", 1}, {"userAuth", 1}, {"isArchive", 1}}}},
      QJsonObject{{"board", 0}, {"title", "member"}, {"access", QJsonObject{{"public", 0}, {"userAuth", 1}}}}};
  const QJsonObject ids =
      emulator
          ->control("board.seed",
                    {{"owner", "alice"}, {"roomId", "room-share"}, {"boards", QJsonArray{"Todo"}}, {"cards", cards}})
          .toObject();
  const qint64 kanban = ids.value("kanbanId").toInteger();
  const QJsonArray cardIds = ids.value("cardIds").toArray();
  // The times are one second apart, which keeps the rows in the order the cards were seeded.
  for (int i = 0; i < 3; ++i) addCardShare(kanban, cardIds.at(i).toInteger(), 1700000000.0 + i);
  makeView();
  showView();
  ASSERT_EQ(view->messages.size(), 3);
  headtest::Posted posted({QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD")});
  // A failed ASSERT inside the lambda leaves only the lambda; the test then goes on to the wait
  // that follows the click.
  const auto click = [&](int row) {
    IMTableCellView* cell = view->tableView()->viewAtRow(row, true);
    ASSERT_TRUE(cell);
    view->tableViewDidClickCustomViewByCell(cell);
  };

  const QStringList expected{headtest::text(QStringLiteral("You don't have view permission.")),
                             headtest::text(QStringLiteral("The card has been deleted"))};
  // Row 0 waits for one alert and row 1 for two, so an answer cannot be credited to the wrong
  // click.
  for (int row = 0; row < 2; ++row) {
    click(row);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->alerts.size() == row + 1; }, 15000)) << row;
    EXPECT_EQ(view->alerts.last(), expected[row]);
  }
  click(2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 15000));
  // Draining first lets a late alert or a second notification arrive, so the exact counts below
  // would catch it.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(view->alerts, expected);
  ASSERT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(posted.entries[0].object.toMap(), (QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", "room-share"},
                                                           {"D_SHOW_KANBAN_CARD_ID", cardIds.at(2).toInteger()}}));
  // Three requests for three clicks: the refused cards were asked about too.
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/v2/kanban/%1/card/detail").arg(own)).size(), 3);
}

}  // namespace
