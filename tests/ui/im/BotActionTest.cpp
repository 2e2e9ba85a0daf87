// A bot's actions in the one-to-one chat view: a postback sends the button's label with its data,
// a text input sends what was typed with the same data, a link is shown before it opens (web
// pages only), and nobody but a bot or an official account gets buttons or actions.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "IMViewTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/InputTextViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/im/IMViewBotActions.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

QJsonObject postback(const QString& label, const QString& data) {
  return {{"type", "postback"}, {"label", label}, {"data", data}};
}

class BotActionTest : public imtest::IMViewTest {
 protected:
  void SetUp() override {
    IMViewTest::SetUp();
    if (HasFatalFailure()) return;
    botId = addContact(QStringLiteral("@shopbot"));
    botRoomId = addRoom(botId, ChatRoom::kTypeBusiness);
    links::setLinkOpenerForTesting([this](const QUrl& url) { opened.append(url); });
  }
  void TearDown() override {
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    links::setLinkOpenerForTesting({});
    IMViewTest::TearDown();
  }
  IMViewController& botView() {
    ChatRoomPtr r = ChatRoom::readByID(botRoomId);
    r->updateNewPropertyFromDB();
    return makeView(r);
  }
  // The texts of the room's stored messages, with the postback data each carries ("" for none).
  QList<QPair<QString, QString>> sent(qint64 room) {
    QList<QPair<QString, QString>> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE chat_room_id = ? ORDER BY id"), {room});
      while (rs.next()) {
        const QJsonObject payload = QJsonDocument::fromJson(rs.stringForColumn("msg").toUtf8()).object();
        out.append({payload.value("msg").toString(), payload.value("postback").toObject().value("data").toString()});
      }
      rs.close();
    });
    return out;
  }
  // Waits until the room holds `count` messages.
  bool waitForSent(qint64 room, int count) {
    return testsupport::spinUntil([&] { return sent(room).size() >= count; }, 5000);
  }
  static PopupAlertViewController* confirmShown() {
    const auto open = testsupport::openAlerts();
    return open.size() == 1 ? open.first()->contentViewController() : nullptr;
  }
  // The confirmation's text without the zero-width spaces that let it wrap.
  static QString shownText(PopupAlertViewController* alert) {
    return alert ? QString(alert->alertMsg()).remove(QChar(0x200B)) : QString();
  }
  static InputTextViewController* inputShown(IMViewController& vc) {
    auto* window = vc.botActions().inputTextWC.data();
    return window ? qobject_cast<InputTextViewController*>(window->contentViewController()) : nullptr;
  }

  qint64 botId = 0;
  qint64 botRoomId = 0;
  QList<QUrl> opened;
};

TEST_F(BotActionTest, OnlyBotsAndOfficialAccountsAreHonoured) {
  struct Case {
    const char* what;
    QString name;
    std::optional<qint64> official;
    bool honoured;
  };
  for (const Case& c :
       {Case{"a bot", "@shopbot", std::nullopt, true}, Case{"an official account", "news", 1, true},
        Case{"a person", "peer", std::nullopt, false}, Case{"a person, official 0", "peer", 0, false}}) {
    SCOPED_TRACE(c.what);
    Contact contact;
    contact.accountName = c.name;
    contact.official = c.official;
    EXPECT_EQ(IMViewBotActions::honoursBotActions(&contact), c.honoured);
  }
  EXPECT_FALSE(IMViewBotActions::honoursBotActions(nullptr));

  // A person's chat: a postback and a link do nothing.
  IMViewController& vc = makeView();
  vc.botActions().onBotAction(postback("Yes", "y"));
  vc.botActions().onBotAction({{"type", "uri"}, {"label", "Site"}, {"uri", "https://example.com/"}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(sent(roomId).isEmpty());
  EXPECT_EQ(confirmShown(), nullptr);

  // Nor does a person's message show buttons.
  const QJsonObject markup{{"actions", QJsonArray{postback("Yes", "y")}}};
  const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{{"msg", "hi"}, {"reply_markup", markup}}).toJson());
  auto chat = std::make_shared<Chat>();
  chat->chatroomId = int(roomId);
  chat->messageType = 0;
  chat->sender = QStringLiteral("peer");
  chat->setText(text);
  auto* item = dynamic_cast<IMMessageTextItem*>(vc.createTextInfoUIModel(chat)->item.get());
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->actionSheetInfo.isEmpty());
  IMViewController& bot = botView();
  chat->chatroomId = int(botRoomId);
  chat->sender = QStringLiteral("@shopbot");
  auto* botItem = dynamic_cast<IMMessageTextItem*>(bot.createTextInfoUIModel(chat)->item.get());
  ASSERT_TRUE(botItem);
  EXPECT_EQ(botItem->actionSheetInfo, markup);
}

TEST_F(BotActionTest, PostbacksSendTheirLabelAndTheirOwnData) {
  IMViewController& vc = botView();
  // Two buttons labelled alike, reaching the view as the text item hands them over.
  vc.messageTextItem(nullptr, postback("Yes", "first"));
  ASSERT_TRUE(waitForSent(botRoomId, 1));
  vc.messageTextItem(nullptr, postback("Yes", "second"));
  ASSERT_TRUE(waitForSent(botRoomId, 2));
  EXPECT_EQ(sent(botRoomId), (QList<QPair<QString, QString>>{{"Yes", "first"}, {"Yes", "second"}}));
  // Unknown types do nothing.
  vc.botActions().onBotAction({{"type", "dance"}, {"label", "x"}, {"data", "d"}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(sent(botRoomId).size(), 2);
}

TEST_F(BotActionTest, ATextInputSendsWhatWasTypedWithTheActionsData) {
  IMViewController& vc = botView();
  showView();
  const QJsonObject ask{{"type", "open_text_input"}, {"label", "Your order number?"}, {"data", "order"}};

  vc.botActions().onBotAction(ask);
  InputTextViewController* input = inputShown(vc);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->topTitle(), QStringLiteral("Your order number?"));
  EXPECT_GE(vc.botActions().inputTextWC->minimumWidth(), IMViewBotActions::kInputTextWindowMinWidth);
  QTest::keyClicks(input->inputTextField(), QStringLiteral("A-1234"));
  input->inputTextField()->insert(QStringLiteral(" 🚚"));  // typed keys are ASCII only in QTest
  testsupport::saveSnapshot(vc.botActions().inputTextWC, QStringLiteral("bot-action-text-input"));
  QTest::mouseClick(input->rightButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForSent(botRoomId, 1));
  EXPECT_EQ(sent(botRoomId), (QList<QPair<QString, QString>>{{"A-1234 🚚", "order"}}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !vc.botActions().inputTextWC; }));

  // Giving up sends nothing and closes the dialog.
  vc.botActions().onBotAction(ask);
  input = inputShown(vc);
  ASSERT_NE(input, nullptr);
  QTest::keyClicks(input->inputTextField(), QStringLiteral("never sent"));
  QTest::mouseClick(input->leftButton(), Qt::LeftButton);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !vc.botActions().inputTextWC; }));

  // OK on an empty field gives up too: the window goes and the view is free for the next one.
  vc.botActions().onBotAction(ask);
  input = inputShown(vc);
  ASSERT_NE(input, nullptr);
  QPointer<CustomTittleWindowController> window = vc.botActions().inputTextWC.data();
  QTest::mouseClick(input->rightButton(), Qt::LeftButton);
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return !vc.botActions().inputTextWC && (!window || !window->isVisible()); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(sent(botRoomId).size(), 1);
}

TEST_F(BotActionTest, ALinkIsShownBeforeItOpensAndOnlyWebPagesOpen) {
  IMViewController& vc = botView();
  showView();
  const QString page = QStringLiteral("https://shop.example.com/orders/42?ref=bot");
  struct Case {
    const char* what;
    bool yes;
  };
  for (const Case& c : {Case{"declined", false}, Case{"accepted", true}}) {
    SCOPED_TRACE(c.what);
    vc.botActions().onBotAction({{"type", "uri"}, {"label", "Track"}, {"uri", page}});
    PopupAlertViewController* alert = confirmShown();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(shownText(alert).contains(page)) << alert->alertMsg().toStdString();
    if (c.yes) testsupport::saveSnapshot(testsupport::openAlerts().first(), QStringLiteral("bot-action-link-confirm"));
    QTest::mouseClick(c.yes ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
    testsupport::spinUntil([] { return testsupport::openAlerts().isEmpty(); });
    EXPECT_EQ(opened, c.yes ? QList<QUrl>{QUrl(page)} : QList<QUrl>{});
  }
  // A long address is shown whole.
  const QString longPage = QStringLiteral("https://shop.example.com/orders/2026/12/19/") + QString(90, QChar('x'));
  vc.botActions().onBotAction({{"type", "uri"}, {"label", "Track"}, {"uri", longPage}});
  ASSERT_NE(confirmShown(), nullptr);
  EXPECT_TRUE(shownText(confirmShown()).contains(longPage));
  testsupport::saveSnapshot(testsupport::openAlerts().first(), QStringLiteral("bot-action-link-confirm-long"));
  QTest::mouseClick(confirmShown()->noButton(), Qt::LeftButton);
  testsupport::spinUntil([] { return testsupport::openAlerts().isEmpty(); });

  // Anything but a web page is refused without asking.
  opened.clear();
  for (const char* uri : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@example.com", "shop://open", ""}) {
    SCOPED_TRACE(uri);
    vc.botActions().onBotAction({{"type", "uri"}, {"label", "x"}, {"uri", uri}});
    EXPECT_EQ(confirmShown(), nullptr);
  }
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BotActionTest, ATextLinkGoesThroughTheLinkCheck) {
  IMViewController& vc = botView();
  // An ordinary page opens as it is; a refused address does not.
  vc.messageTextItemDidClickURLFromTextView(nullptr, QStringLiteral("https://example.com/a?k=1"));
  vc.messageTextItemDidClickURLFromTextView(nullptr, QStringLiteral("file:///etc/passwd"));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/a?k=1")});
}

}  // namespace
