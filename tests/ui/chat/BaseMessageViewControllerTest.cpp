// The chat view base: interval texts, bubble colours and display names read from the account's
// database (off the GUI thread) with their caches, forwarded-from lines, the text-row font and colour rules, and
// the notice rows with their texts and colours.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "../cells/ItemPaintSupport.h"
#include "ChatRoomTestSupport.h"
#include "GuiThreadDatabaseCalls.h"
#include "MessageRows.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Looks the key up the way the view does, so these expectations follow the language in use.
QString word(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Null both for a missing model and for an item of another class, so one assertion covers the two.
// The pointer belongs to the model's item: keep the model alive while using it.
IMMessageBoardAnnounceItem* noticeItem(const IMMessageUIModelPtr& model) {
  return model ? dynamic_cast<IMMessageBoardAnnounceItem*>(model->item.get()) : nullptr;
}

// The value is cut down to whole units of the largest unit that fits, never rounded: 119 s is 1
// minute. Weeks are the exception. Only 604800 up to 691199 s reads "1 week"; 691200 / 86400 = 8
// gives "8 days", and 1209600 s gives "14 days", not two weeks.
TEST(BaseMessageViewControllerIntervals, IntervalTexts) {
  struct Case {
    double x;
    QString text;
  };
  // Most rows sit on either side of a limit. The last limit is 14600 days, 14600 * 86400 =
  // 1261440000 s: one second less still counts as 14599 days, and from there on the text says not
  // to delete. Zero and negative values give the default text.
  const Case cases[] = {
      {-5, word("msg_default")},
      {0, word("msg_default")},
      {1, QStringLiteral("1 second")},
      {1.5, QStringLiteral("1 second")},
      {59.9, QStringLiteral("59 seconds")},
      {60, QStringLiteral("1 minute")},
      {119, QStringLiteral("1 minute")},
      {120, QStringLiteral("2 minutes")},
      {3599, QStringLiteral("59 minutes")},
      {3600, QStringLiteral("1 hour")},
      {7199, QStringLiteral("1 hour")},
      {7200, QStringLiteral("2 hours")},
      {86399, QStringLiteral("23 hours")},
      {86400, QStringLiteral("1 day")},
      {172799, QStringLiteral("1 day")},
      {172800, QStringLiteral("2 days")},
      {604800, QStringLiteral("1 week")},
      {691199, QStringLiteral("1 week")},
      {691200, QStringLiteral("8 days")},
      {1209600, QStringLiteral("14 days")},
      {1261439999, QStringLiteral("14599 days")},
      {1261440000, word("msg_do_not_delete")},
      {5e12, word("msg_do_not_delete")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BaseMessageViewController::convertTimerStringByTimeInterval(c.x), c.text) << c.x;
}

// The view under test belongs to the logged-in account: senderId is what makes a row or a name its
// own in the tests below.
class BaseMessageViewControllerTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    vc = std::make_unique<BaseMessageViewController>();
    vc->senderId = accountName;
  }
  void TearDown() override {
    // The view goes first, then the sources. Those are static and shared by every view in the
    // process, so a lambda left behind would reach later tests, among them the one that needs the
    // sources to be absent.
    vc.reset();
    BaseMessageViewController::setKanbanContentSource({});
    BaseMessageViewController::setNoteAnnounceSource({});
    BaseMessageViewController::setNoteMessageInfoFactory({});
    roomtest::ChatRoomTest::TearDown();
  }
  // The column name is put into the SQL text because a name cannot be bound; pass literals only.
  // Add the contact first: an UPDATE that matches no row is not an error in SQL and would change
  // nothing. The write goes past the view, which hears of it only through senderContactChanged.
  void setContactColumn(const QString& name, const char* column, const QVariant& value) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE Contact SET %1 = ? WHERE account_name = ?").arg(QLatin1String(column)),
          {value, name}));
    });
  }
  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(BaseMessageViewControllerTest, BubbleColoursFromPreferencesAndContactsNeverReadOnTheGuiThread) {
  addContact(QStringLiteral("carol"));
  setContactColumn(QStringLiteral("carol"), "text_bubble_color", 7);
  addContact(QStringLiteral("dave"));
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(3, accountName));

  // Three different cases: a row with a colour, a row left at the default, and no row at all.
  const QStringList contacts{QStringLiteral("carol"), QStringLiteral("dave"), QStringLiteral("nobody")};
  {
    // Counts database calls made on the GUI thread. The block ends before the spin and the later
    // writes, so only the colour lookups are measured.
    testsupport::GuiThreadDatabaseCalls calls;
    EXPECT_EQ(vc->getBubbleColorFromAccountName(QString()), 0);
    EXPECT_EQ(vc->getBubbleColorFromAccountName(accountName), 3) << "the own preference, never a contact row";
    // Contacts' colours are looked up with their names; the default look stands meanwhile.
    for (const QString& contact : contacts)
      EXPECT_EQ(vc->getBubbleColorFromAccountName(contact), 0) << contact.toStdString();
    // Nothing has run the event loop since the lookups were asked for, so their results cannot
    // have been delivered yet.
    EXPECT_TRUE(vc->senderNamesPending());
    EXPECT_EQ(calls.count(), 0);
  }
  // Spinning lets the background results reach the view; without it the zeros above would stay.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->senderNamesPending(); }));
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("carol")), 7);
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("dave")), 0);

  // A kept number, the default one too, stands until the contact changes; a name without a row
  // is looked up again when asked, so a row stored later counts.
  setContactColumn(QStringLiteral("carol"), "text_bubble_color", 9);
  setContactColumn(QStringLiteral("dave"), "text_bubble_color", 4);
  addContact(QStringLiteral("nobody"));
  setContactColumn(QStringLiteral("nobody"), "text_bubble_color", 5);
  // The rows now hold 9 and 4, but 7 and 0 are still kept. Only "nobody" was never kept, so its
  // ask returns 0 once more and starts a new lookup, which brings 5.
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("carol")), 7);
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("dave")), 0);
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("nobody")), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->senderNamesPending(); }));
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("nobody")), 5);
  vc->senderContactChanged(QStringLiteral("carol"));
  // The new value arrives from the background, so the ask is repeated until it shows instead of
  // being checked once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->getBubbleColorFromAccountName(QStringLiteral("carol")) == 9; }));
  // The row of dave has held 4 all along; a 4 here would mean that one changed contact had emptied
  // the whole cache.
  EXPECT_EQ(vc->getBubbleColorFromAccountName(QStringLiteral("dave")), 0) << "only the changed contact is read again";

  // The own choice changing shows at once.
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(11, accountName));
  EXPECT_EQ(vc->getBubbleColorFromAccountName(accountName), 11);
}

TEST_F(BaseMessageViewControllerTest, DisplayNamesAndForwardedLines) {
  addContact(QStringLiteral("carol"));
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself")));

  EXPECT_EQ(vc->getDisplayNameFromAccountName(QString()), QStringLiteral(""));
  EXPECT_EQ(vc->getDisplayNameFromAccountName(accountName), QStringLiteral("Me Myself"));
  // Such a name is its own display name. It is returned without a lookup and stays out of the
  // cache.
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("anonymous_x7")), QStringLiteral("anonymous_x7"));
  EXPECT_FALSE(vc->displayNameCache().contains(QStringLiteral("anonymous_x7")));
  EXPECT_FALSE(vc->senderNamesPending()) << "none of these waits for the database";
  // A contact's name is read off the GUI thread; the account name stands for it meanwhile.
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("carol")), QStringLiteral("carol"));
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("erin")), QStringLiteral("erin"));
  EXPECT_TRUE(vc->senderNamesPending());
  // One wait serves both lookups, since pending ends only when neither is outstanding.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->senderNamesPending(); }));
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("carol")), QStringLiteral("carol-display"));
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("erin")), QStringLiteral("erin"));

  // Kept for the life of the view: later contact rows are not read.
  addContact(QStringLiteral("erin"));
  EXPECT_EQ(vc->getDisplayNameFromAccountName(QStringLiteral("erin")), QStringLiteral("erin"));
  EXPECT_FALSE(vc->senderNamesPending());
  // A second view starts with an empty cache of its own and therefore sees the row that the first
  // one ignores.
  BaseMessageViewController fresh;
  fresh.getDisplayNameFromAccountName(QStringLiteral("erin"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !fresh.senderNamesPending(); }));
  EXPECT_EQ(fresh.getDisplayNameFromAccountName(QStringLiteral("erin")), QStringLiteral("erin-display"));

  // Three outcomes: an empty name gives no line at all, "*" gives the general text without a name,
  // and an account gives its display name after a space.
  EXPECT_FALSE(vc->createForwardDisplayAttrString(QString()).has_value());
  const auto anonymous = vc->createForwardDisplayAttrString(QStringLiteral("*"));
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->plainText(), word("forwarded"));
  const auto named = vc->createForwardDisplayAttrString(QStringLiteral("carol"));
  // Both optionals are checked before the lines below dereference them.
  ASSERT_TRUE(named && named->font);
  EXPECT_EQ(named->plainText(), QStringLiteral(" carol-display"));
  EXPECT_EQ(named->font->pixelSize(), 12);
  EXPECT_FALSE(named->color.has_value()) << "no colour is set here";
}

TEST_F(BaseMessageViewControllerTest, TextRowFontAndColour) {
  // 17 is none of the sizes expected below, so a rule that handed this setting straight through
  // would fail.
  InAppSettingManager::setAppFontSize(17);
  struct Case {
    const char* what;
    QJsonObject payload;
    int size;
    bool bubbleHidden;
  };
  // One visible character, but two UTF-16 units in a QString, so "lone" cannot be decided by a
  // length of 1.
  const QString emoji = QStringLiteral("😀");
  // A lone emoji loses its bubble and grows: to 56 where plain text has 14, and to twice a custom
  // size, 20 * 2 = 40. A parse mode without a usable size, or a second character, even a space,
  // keeps the normal size and the bubble.
  const Case cases[] = {
      {"lone emoji", {{"msg", emoji}}, 56, true},
      {"emoji after a space", {{"msg", QStringLiteral(" ") + emoji}}, 14, false},
      {"two emoji", {{"msg", emoji + emoji}}, 14, false},
      {"plain text", {{"msg", QStringLiteral("a")}}, 14, false},
      {"custom size",
       {{"msg", QStringLiteral("hello")}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 20}},
       20,
       false},
      {"custom size, lone emoji",
       {{"msg", emoji}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 20}},
       40,
       true},
      {"custom style without a size", {{"msg", emoji}, {"parse_mode", "CUSTOM_STYLE"}}, 14, false},
      {"HTML", {{"msg", emoji}, {"parse_mode", "HTML"}}, 14, false},
  };
  for (const Case& c : cases) {
    // The rule has to hold alike for one-to-one and group records, which are built as different
    // message types.
    for (const bool group : {false, true}) {
      std::shared_ptr<MessageProtocol> record;
      if (group)
        record = messagerows::group(2).text(json(c.payload)).build();
      else
        record = messagerows::chat(2).text(json(c.payload)).build();
      // A new model each time, so a hidden bubble cannot be left over from the case before.
      IMMessageUIModel model(QStringLiteral("peer"), QString(), 1.0, record->getMessageString());
      BaseMessageViewController::applyTextRowFont(model, *record);
      EXPECT_EQ(model.textViewFont.pixelSize(), c.size) << c.what;
      EXPECT_EQ(model.bubbleHidden, c.bubbleHidden) << c.what;
    }
  }
  // The same payload gives 56 in a text row, so the 14 here can come only from the kind of the
  // message.
  auto pin = messagerows::chat(2).kind(30).text(json({{"msg", emoji}})).build();
  IMMessageUIModel pinModel(QStringLiteral("peer"), QString(), 1.0);
  BaseMessageViewController::applyTextRowFont(pinModel, *pin);
  EXPECT_EQ(pinModel.textViewFont.pixelSize(), 14) << "only text rows";

  // Colours: own rows the account's text colour, undecoded rows grey, others the main colour.
  auto own = messagerows::chat(2).sender(accountName).build();
  auto undecoded = messagerows::chat(2).sender(QStringLiteral("peer")).status(-2).build();
  auto other = messagerows::chat(2).sender(QStringLiteral("peer")).build();
  IMMessageUIModel model(QStringLiteral("peer"), QString(), 1.0);
  // The colour is stored twice, in the model and in its item. With an item in place the test can
  // see that both are set.
  model.item = std::make_shared<IMMessageBoardAnnounceItem>();
  vc->applyTextColor(model, *own);
  EXPECT_EQ(model.textColor, cells::outgoingTextColor());
  EXPECT_EQ(model.item->textColor(), model.textColor);
  // The same model is used again without a reset, so each call has to replace the colour of the
  // one before.
  vc->applyTextColor(model, *undecoded);
  EXPECT_EQ(model.textColor, QColor(0x8D, 0x92, 0xA6));
  vc->applyTextColor(model, *other);
  EXPECT_EQ(model.textColor, QColor(0x03, 0x07, 0x1A));
}

TEST_F(BaseMessageViewControllerTest, NoticeRows) {
  // The text repeats the kind and the account, so the title shows which arguments the view passed
  // to the source.
  BaseMessageViewController::setNoteAnnounceSource([](int kind, const QJsonObject& payload, const QString& account) {
    return QStringLiteral("%1 %2 for %3").arg(kind).arg(payload.value(QStringLiteral("msg")).toString(), account);
  });
  BaseMessageViewController::setKanbanContentSource([](int kind, const QJsonObject& payload, const QString& name) {
    // The three values are filled in by one call, so a percent sign in a card title is not taken
    // for a place marker. The name comes last: a title that ends in "Overdue" means the view
    // passed an empty one.
    return QStringLiteral("「 %1 」%2%3")
        .arg(payload.value(QStringLiteral("cardTitle")).toString(),
             kind == 903 ? QStringLiteral("Overdue Soon") : QStringLiteral("Overdue"), name);
  });
  const double time = 1700000000;
  // Expected at the end of each notice that has a time, except system notices. It is made with the
  // same helper as the view's, so the check does not depend on the time zone.
  const QString timeLine = QStringLiteral("\n") + StyleUtil::announceDateString(time);
  const QColor white(0xff, 0xff, 0xff);
  const QColor dim = StyleUtil::colorWithHex(QStringLiteral("03071a"), 0.2);

  // The message is sent by "peer" on purpose, to tell the sender of the message from the sender
  // set on the row.
  auto album =
      messagerows::chat(2).sender(QStringLiteral("peer")).kind(713).time(time).text(json({{"msg", "Summer"}})).build();
  auto model = vc->createNoticeUIModel(album, nullptr);
  auto* item = noticeItem(model);
  ASSERT_TRUE(item);
  // Album rows share type 4 with the system notices, while a card row keeps its own kind, 904, as
  // its type.
  EXPECT_EQ(model->msgType, 4);
  EXPECT_EQ(model->sender, accountName) << "album events are the view's own rows";
  // The tag is the message object itself, not a copy, so the row leads back to its message.
  EXPECT_EQ(model->tag, album);
  // The words of a notice live in the item's title; the fields used by ordinary rows stay empty.
  EXPECT_TRUE(model->senderDisplayName.isEmpty() && model->text.isEmpty());
  EXPECT_EQ(item->title, QString(QStringLiteral("713 Summer for ") + accountName + timeLine));
  EXPECT_FALSE(item->bordered);
  EXPECT_EQ(item->fontColor, white);
  EXPECT_EQ(item->backgroundColor, dim);

  auto kanban = messagerows::chat(2).kind(904).time(time).text(json({{"cardTitle", "Launch"}})).build();
  model = vc->createNoticeUIModel(kanban, nullptr);
  ASSERT_TRUE(noticeItem(model));
  EXPECT_EQ(model->msgType, 904);
  EXPECT_EQ(noticeItem(model)->title, QString(QStringLiteral("「 Launch 」Overdue") + timeLine)) << "no display name";
  EXPECT_EQ(noticeItem(model)->backgroundColor, StyleUtil::colorWithHex(QStringLiteral("D91616"), 0.5));

  const QString adminPayload = json({{"isAdminDelete", true}});
  auto group = std::make_shared<GroupInfo>();
  // The three rows separate the two conditions for the admin text, a set flag and a group message.
  // Dropping either one gives the general text.
  auto removedByAdmin = messagerows::group(2).kind(400).time(time).text(adminPayload).build();
  auto removed = messagerows::group(2).kind(400).time(time).text(json({{"isAdminDelete", false}})).build();
  // Built without a time, so this row also shows that the date line is left out.
  auto removedOneToOne = messagerows::chat(2).kind(400).text(adminPayload).build();
  EXPECT_EQ(noticeItem(vc->createNoticeUIModel(removedByAdmin, group))->title,
            QString(word("This message has been deleted by the admin.") + timeLine));
  EXPECT_EQ(noticeItem(vc->createNoticeUIModel(removed, group))->title,
            QString(word("msg_message_has_been_removed") + timeLine));
  EXPECT_EQ(noticeItem(vc->createNoticeUIModel(removedOneToOne, nullptr))->title, word("msg_message_has_been_removed"))
      << "no time, no time line; outside groups never the admin text";

  const QString noticeText = json({{"message", "Group rules updated"}});
  auto notice = messagerows::group(2).kind(4).status(80).time(time).text(noticeText).build();
  // This path hands the payload, the status and the group on to Announce, so the title is compared
  // with what Announce returns and not with a fixed text.
  model = vc->createNoticeUIModel(notice, group);
  ASSERT_TRUE(noticeItem(model));
  EXPECT_EQ(model->msgType, 4);
  EXPECT_EQ(noticeItem(model)->title, Announce::getGroupAnnounceString(noticeText, 80, accountName, group));
  EXPECT_FALSE(noticeItem(model)->title.contains(QLatin1Char('\n'))) << "system notices carry no time line";

  // A kind that is no notice gives no model, so callers have to check the result before using it.
  EXPECT_FALSE(vc->createNoticeUIModel(messagerows::chat(2).kind(0).build(), nullptr));

  // Has to come before the row is made, as the name is expected in the finished model.
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me")));
  model = vc->createHideoutIntroductionUIModel(time);
  ASSERT_TRUE(noticeItem(model));
  EXPECT_EQ(model->msgType, 302);
  EXPECT_EQ(model->sender, accountName);
  EXPECT_EQ(model->senderDisplayName, QStringLiteral("Me"));
  EXPECT_EQ(model->date, time);
  EXPECT_TRUE(noticeItem(model)->bordered);
  // An invalid QColor means that no colour was set on the item, unlike the other notices, which
  // set both.
  EXPECT_FALSE(noticeItem(model)->fontColor.isValid() || noticeItem(model)->backgroundColor.isValid());
  EXPECT_EQ(noticeItem(model)->title,
            word("A hideout that belongs to you! Arrange your notes, calendar and many more functions. The new "
                 "communication experience! Come check it out!"));
}

// Needs the static sources to be empty, which the TearDown of each test sees to.
TEST_F(BaseMessageViewControllerTest, NoticeRowsWithoutTheirSources) {
  auto album = messagerows::chat(2).kind(712).time(1700000000).text(json({{"msg", "Summer"}})).build();
  const IMMessageUIModelPtr model = vc->createNoticeUIModel(album, nullptr);
  auto* item = noticeItem(model);
  ASSERT_TRUE(item);
  // Without a source the title falls back to the text of the message, and the date line is still
  // added.
  const QString expected = album->getMessageString() + QStringLiteral("\n") + StyleUtil::announceDateString(1700000000);
  EXPECT_EQ(item->title, expected) << "the message's own text";
  // No factory is registered either, so the item has nothing to carry here.
  EXPECT_FALSE(item->noteMessageInfo);
}

// Draws one row of each sort under the other into a picture. The sources return fixed English
// sentences, so the album and card texts do not change between runs.
TEST_F(BaseMessageViewControllerTest, NoticeRowsSnapshot) {
  BaseMessageViewController::setNoteAnnounceSource([](int kind, const QJsonObject& payload, const QString&) {
    const QString name = payload.value(QStringLiteral("msg")).toString();
    switch (kind) {
      case 712:
        return QStringLiteral("Alice deleted item from %1 album").arg(name);
      case 713:
        return QStringLiteral("Alice deleted %1 album").arg(name);
      case 714:
        return QStringLiteral("Alice changed %1 album name to Autumn").arg(name);
      // Of the four album kinds used below, 715 is the one that ends up here.
      default:
        return QStringLiteral("Alice changed the cover of %1 album").arg(name);
    }
  });
  BaseMessageViewController::setKanbanContentSource([](int kind, const QJsonObject& payload, const QString&) {
    return QStringLiteral("「 %1 」%2")
        .arg(payload.value(QStringLiteral("cardTitle")).toString(),
             kind == 903 ? QStringLiteral("Overdue Soon") : QStringLiteral("Overdue"));
  });
  // A fixed time keeps the date line the same from run to run.
  const double time = 1700000000;
  auto group = std::make_shared<GroupInfo>();
  QList<IMMessageUIModelPtr> rows;
  for (const int kind : {712, 713, 714, 715})
    rows.append(vc->createNoticeUIModel(
        messagerows::chat(2).kind(kind).time(time).text(json({{"msg", "Summer"}})).build(), nullptr));
  rows.append(vc->createNoticeUIModel(
      messagerows::chat(2).kind(903).time(time).text(json({{"cardTitle", "Launch plan"}})).build(), nullptr));
  // A right-to-left title inside a left-to-right sentence, to show how the item lays out mixed
  // directions.
  rows.append(vc->createNoticeUIModel(
      messagerows::chat(2).kind(904).time(time).text(json({{"cardTitle", "مراجعة التصميم"}})).build(), nullptr));
  // No payload at all: the removed text must not depend on one.
  rows.append(vc->createNoticeUIModel(messagerows::chat(2).kind(400).time(time).build(), nullptr));
  rows.append(vc->createNoticeUIModel(
      messagerows::group(2).kind(400).time(time).text(json({{"isAdminDelete", true}})).build(), group));
  rows.append(vc->createNoticeUIModel(messagerows::group(2)
                                          .kind(4)
                                          .status(37)
                                          .time(time)
                                          .text(json({{"actor", "carol"}, {"actorDisplayname", "Carol 🌸"}}))
                                          .build(),
                                      group));
  rows.append(vc->createHideoutIntroductionUIModel(time));

  // The sum has to match the steps of the paint loop: 10 at the top, then each row with 12 below
  // it. Two rows of 40 need 10 + 52 + 52 = 114. A change in one place alone would cut the picture
  // off or leave a gap.
  double height = 10;
  for (const auto& row : rows) {
    // Stops before a missing item is dereferenced, here or in the painting below.
    ASSERT_TRUE(noticeItem(row));
    height += row->item->mediaViewDisplaySize().height() + 12;
  }
  const QString path =
      itempaint::snapshot(QSize(560, int(height)), QStringLiteral("chat-notice-rows"), [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 560, int(height)), QColor(0xF2, 0xF4, 0xF8));
        double y = 10;
        for (const auto& row : rows) {
          const QSizeF size = row->item->mediaViewDisplaySize();
          // Each row is centred by its own width: 200 wide in 560 starts at x = 180.
          row->item->mediaView()->paint(p, QRectF(QPointF((560 - size.width()) / 2, y), size));
          y += size.height() + 12;
        }
      });
  // Checks only that a picture was written; how it looks is not compared here.
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
