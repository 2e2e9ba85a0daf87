// Special rows of the chat view base, kanban: event rows, card shares, due dates and their
// calendar action, comments with shortened card titles, and the kanban and card clicks.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QScrollArea>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "SpecialRowsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using specialrowstest::json;
using specialrowstest::StandInItem;
using specialrowstest::word;

// A chat view with a message table.
class ChatView : public BaseMessageViewController {
 public:
  // Hands out the view's own member, so the pointer given to an item is valid only as long as the
  // view. The plain base has no such table, which the first test uses for contrast.
  QAbstractScrollArea* getMainScrollView() override { return &scroll; }
  QScrollArea scroll;
};

// The tests watch the view from two sides: the values it hands to the row services and the
// notifications it posts. Both go through state shared by the whole process, so the fixture has to
// undo them after each test.
class SpecialKanbanTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    // Colour 5 is what the tests expect as the mask of the account's own rows.
    ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(5, accountName));
    vc = std::make_unique<ChatView>();
    // Card and due date rows count as one's own when their sender equals this id.
    vc->senderId = accountName;
    for (const char* name : {"D_NOTIFICATION_SHOW_KANBAN", "D_NOTIFICATION_KEEP_NAME_SHOW_CARD"})
      tokens << platform::NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(name), {}, nullptr,
                                                                          [this](const platform::Notification& n) {
                                                                            // Keeps name and target in the order of posting,
                                                                            // which the click test checks.
                                                                            posted.append({n.name, n.object.toMap()});
                                                                          });
  }
  void TearDown() override {
    // The observers hold a pointer to this fixture and must be gone before it is.
    for (auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    vc.reset();
    // The services belong to the class, not to one view, and the tests' lambdas refer to local
    // variables. Left in place, they would be called by a later test after those variables have
    // gone.
    BaseMessageViewController::setSpecialRowServices({});
    roomtest::ChatRoomTest::TearDown();
  }
  // The target map a click has to post. The card comes first, as in the view's own click methods,
  // so the two ids are easy to swap unnoticed.
  static QVariantMap target(const QVariant& card, const QVariant& room) {
    return {{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_CARD_ID", card}};
  }

  std::unique_ptr<ChatView> vc;
  QList<platform::NotificationCenter::ObserverToken> tokens;
  QList<QPair<QString, QVariantMap>> posted;
};

TEST_F(SpecialKanbanTest, KanbanCardShareAndDueDateRowsFillTheirItems) {
  // Optional, so that a service never called can be told from one called with default values.
  std::optional<chatspecial::KanbanItemValues> kanban;
  std::optional<chatspecial::CardShareItemValues> card;
  std::optional<chatspecial::AddCalendarItemValues> due;
  chatspecial::Services services;
  services.kanbanItem = [&](const chatspecial::KanbanItemValues& v) {
    kanban = v;
    // The test looks at the values passed in; the item only has to exist for a row to be made.
    return std::make_shared<StandInItem>();
  };
  services.cardShareItem = [&](const chatspecial::CardShareItemValues& v) {
    card = v;
    return std::make_shared<StandInItem>();
  };
  services.addCalendarItem = [&](const chatspecial::AddCalendarItemValues& v) {
    due = v;
    return std::make_shared<StandInItem>();
  };
  BaseMessageViewController::setSpecialRowServices(services);

  const QJsonObject payload{{"cardTitle", "Launch"}, {"cardId", 12}, {"roomId", "r-1"}, {"kanbanId", "k-1"}};
  // The same payload once as an own message and once as a peer's, since mask, text colour and
  // direction depend on the sender.
  for (const bool mine : {true, false}) {
    auto record = messagerows::chat(3)
                      .sender(mine ? accountName : QStringLiteral("peer"))
                      .kind(906)
                      .time(1700000100)
                      .text(json(payload))
                      .build();
    const IMMessageUIModelPtr row = vc->createCardShareMessageUIModel(record);
    ASSERT_TRUE(row && card);
    EXPECT_EQ(row->msgType, 906);
    EXPECT_EQ(row->tag, record);
    EXPECT_EQ(card->type, 906);
    EXPECT_EQ(card->parentScrollView, &vc->scroll);
    // Compared as parsed JSON, so spacing and key order in the message text play no part.
    EXPECT_EQ(card->kanbanMessage, payload);
    // A peer's row gets an invalid colour, meaning no mask colour, and not some default bubble
    // colour.
    EXPECT_EQ(card->maskColor, mine ? StyleUtil::getBubbleColorByNumber(5) : QColor());
    EXPECT_EQ(card->messageDate, 1700000100);
    EXPECT_EQ(card->textColor, mine ? cells::outgoingTextColor() : StyleUtil::colorWithHex("03071A"));
    EXPECT_EQ(card->appliesMediaViewMaskAsOutgoing, mine);

    // The same record is reused as a due date message; sender and text stay, so the values must
    // match those of the card made just before.
    record->messageType = 909;
    ASSERT_TRUE(vc->createKanbanAddCalendarMessage(record));
    ASSERT_TRUE(due);
    EXPECT_EQ(due->kanbanMessage, payload);
    EXPECT_EQ(due->textColor, card->textColor);
    EXPECT_EQ(due->appliesMediaViewMaskAsOutgoing, mine);
    // Only its presence is checked here; the next test runs it.
    EXPECT_TRUE(due->addCalendarAction);
  }
  auto record = messagerows::chat(3).kind(901).time(1700000200).text(json(payload)).build();
  ASSERT_TRUE(vc->createKanbanMessageUIModel(record));
  EXPECT_EQ(kanban->kanbanMessage, payload);
  EXPECT_EQ(kanban->type, 901);
  EXPECT_EQ(kanban->messageDate, 1700000200);
  // The base has no table to hand over to.
  BaseMessageViewController base;
  // The record still has kind 901: making a card share row does not depend on the kind in the
  // record.
  ASSERT_TRUE(base.createCardShareMessageUIModel(record));
  EXPECT_FALSE(card->parentScrollView);
  EXPECT_TRUE(base.canUseBG());

  // With no services installed, each of the three makers has to return no row, whatever the kind
  // of the record.
  BaseMessageViewController::setSpecialRowServices({});
  for (int kind : {900, 909, 901}) {
    record->messageType = kind;
    EXPECT_FALSE(vc->createCardShareMessageUIModel(record));
    EXPECT_FALSE(vc->createKanbanAddCalendarMessage(record));
    EXPECT_FALSE(vc->createKanbanMessageUIModel(record));
  }
}

TEST_F(SpecialKanbanTest, DueDateActionAddsTheCardsEvent) {
  struct Added {
    QString title;
    double date;
    QString key;
  };
  QList<Added> added;
  chatspecial::AddCalendarItemValues values;
  chatspecial::Services services;
  services.addCalendarItem = [&](const chatspecial::AddCalendarItemValues& v) {
    // Keeps what the item would get, so that the test can run the action itself, as a press in the
    // row would.
    values = v;
    return std::make_shared<StandInItem>();
  };
  services.addToCalendar = [&](const QString& title, double date, const QString& key) {
    added.append({title, date, key});
  };
  BaseMessageViewController::setSpecialRowServices(services);
  // This record has no payload. The action works on the JSON passed to it when it runs, not on the
  // one of the row.
  ASSERT_TRUE(vc->createKanbanAddCalendarMessage(messagerows::chat(3).kind(909).build()));

  // The expiry is in milliseconds and is cut, not rounded: 1700000000999 gives 1700000000, where
  // rounding would end in 1. The numeric id becomes the text key "42".
  values.addCalendarAction({{"cardTitle", "Ship"}, {"cardId", 42}, {"expire", 1700000000999.0}});
  // 1999 ms gives 1 second. Title and card id are left out to get their fallbacks.
  values.addCalendarAction({{"expire", 1999}});
  // The key made by the next call contains the current time, so the clock is read before and after
  // it to bound the value.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  values.addCalendarAction({{"cardTitle", "Ship"}, {"cardId", "c-7"}});
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  values.addCalendarAction(QJsonObject());  // a payload that did not parse
  ASSERT_EQ(added.size(), 4);
  EXPECT_EQ(added[0].title, QStringLiteral("Ship"));
  EXPECT_EQ(added[0].date, 1700000000) << "whole seconds";
  EXPECT_EQ(added[0].key, QStringLiteral("42"));
  EXPECT_EQ(added[1].title, word("No Title"));
  EXPECT_EQ(added[1].date, 1);
  EXPECT_EQ(added[1].key, QStringLiteral("0")) << "a missing card id counts as 0";
  // Here the key is not the card id "c-7" but the title, an underscore and the time in
  // milliseconds.
  ASSERT_TRUE(added[2].key.startsWith(QStringLiteral("Ship_")));
  // Skips the five characters of "Ship_" to leave the number.
  const qint64 stamp = added[2].key.mid(5).toLongLong();
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  // No expiry gives date 0, and the event is still handed over.
  EXPECT_EQ(added[3].date, 0);
  EXPECT_EQ(added[3].title, word("No Title"));

  // The action holds the view weakly.
  vc.reset();
  // The action lives on in the values after the view has gone. Running it then must do nothing, so
  // the count stays at 4.
  values.addCalendarAction({{"cardId", 1}});
  EXPECT_EQ(added.size(), 4);
}

// No services are installed here, so the rows carry the real text item and its display line can be
// checked.
TEST_F(SpecialKanbanTest, KanbanCommentRowShortensLongCardTitles) {
  addContact(QStringLiteral("peer"));
  struct Case {
    QString title;
    QString shown;
  };
  // Both sides of the limit: 15 characters stay whole, while 16 are cut to the first 14 plus three
  // dots. The result, with 17, is longer than the title was.
  const Case cases[] = {
      {QStringLiteral("Fifteen chars!!"), QStringLiteral("Fifteen chars!!")},
      {QStringLiteral("Sixteen chars!!!"), QStringLiteral("Sixteen chars!...")},
      {QString(), QStringLiteral("")},  // no title: an empty one, never "(null)"
  };
  // With this id a card row from the account would count as a peer's; the comment row must still
  // be outgoing.
  vc->senderId = QStringLiteral("someone-else");  // comment rows compare with the signed-in account
  for (const Case& c : cases) {
    QJsonObject payload{{"msg", "Looks good 👍"}, {"cardId", 3}};
    // A null title leaves the key out of the payload altogether, which is not the same as sending
    // an empty one.
    if (!c.title.isNull()) payload.insert(QStringLiteral("cardTitle"), c.title);
    auto record = messagerows::chat(3).sender(accountName).kind(902).text(json(payload)).build();
    const IMMessageUIModelPtr row = vc->createKanbanCommetnMessageUIModel(record);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, QStringLiteral("Looks good 👍"));
    EXPECT_EQ(row->msgType, 902);
    auto* item = dynamic_cast<IMMessageTextItem*>(row->item.get());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->forwardDisplayString);
    // Built from the translated pattern, so the check does not depend on the wording of one
    // language.
    EXPECT_EQ(item->forwardDisplayString->plainText(), platform::stringWithFormat(word("kanban_log_19"), c.shown));
    EXPECT_EQ(item->forwardDisplayString->color, cells::outgoingTextColor());
    EXPECT_EQ(item->forwardDisplayString->font->pixelSize(), 13);
    // Only the display line is shortened; the item keeps the payload with the full title.
    EXPECT_EQ(item->kanbanMessage, payload);
    EXPECT_EQ(item->maskColor, StyleUtil::getBubbleColorByNumber(5));
    EXPECT_EQ(item->arrowImageName(), QStringLiteral("icon_sign_view"));
    EXPECT_TRUE(item->appliesMediaViewMaskAsOutgoing);
  }
  // A comment without any text still has to give a row, here with the colours of an incoming
  // message.
  auto theirs = messagerows::chat(3).sender(QStringLiteral("peer")).kind(902).build();
  auto* item = dynamic_cast<IMMessageTextItem*>(vc->createKanbanCommetnMessageUIModel(theirs)->item.get());
  EXPECT_EQ(item->forwardDisplayString->color, StyleUtil::colorWithHex("03071A"));
  EXPECT_FALSE(item->appliesMediaViewMaskAsOutgoing);
}

TEST_F(SpecialKanbanTest, KanbanAndCardClicksPostTheirTargets) {
  // Opening the board posts two notifications with the same target, the board first and the card
  // second.
  vc->openKanbnByCard(7, QStringLiteral("room-1"));
  ASSERT_EQ(posted.size(), 2);
  EXPECT_EQ(posted[0].first, QStringLiteral("D_NOTIFICATION_SHOW_KANBAN"));
  EXPECT_EQ(posted[1].first, QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD"));
  for (const auto& p : posted) EXPECT_EQ(p.second, target(7, QStringLiteral("room-1")));

  posted.clear();
  // Going to the card posts only the second of the two. Ids may be text as well as numbers and are
  // passed on unchanged.
  vc->goCardDetailVC(QStringLiteral("c-1"), QStringLiteral("room-2"));
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0].first, QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD"));
  EXPECT_EQ(posted[0].second, target(QStringLiteral("c-1"), QStringLiteral("room-2")));

  posted.clear();
  // A target needs both halves: a missing card, an empty room and a missing room each post
  // nothing.
  vc->openKanbnByCard(QVariant(), QStringLiteral("room-1"));
  vc->openKanbnByCard(7, QString());
  vc->goCardDetailVC(7, QVariant());
  EXPECT_TRUE(posted.isEmpty());
}

}  // namespace
