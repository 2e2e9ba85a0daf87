// A link clicked in a chat against the service emulator: which links count as the service's own
// short links, what each kind of QR-code answer opens (a contact card, the group join window, a
// bot added as a contact) and that every failure opens the clicked link instead, or nothing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

// The form in which a payload travels both in the answer to a short key and in the info parameter
// of a long link: JSON text, then Base64.
QString base64Of(const QJsonObject& payload) {
  return QString::fromLatin1(QJsonDocument(payload).toJson().toBase64());
}

// The token sits one level down, under content. An empty token still leaves the qrCodeToken entry
// in place, which is a different case from an empty content object.
QJsonObject qrPayload(const QString& token) {
  return QJsonObject{{"type", 1}, {"content", QJsonObject{{"qrCodeToken", token}}}};
}

// detectPage() gives host and path without a scheme. The query goes in as it is, so a caller whose
// value contains characters such as & or + has to encode it first.
QUrl onDetectPage(const QString& query) {
  return QUrl(QStringLiteral("https://%1?%2").arg(links::detectPage(), query));
}

// Every visible result of a click ends in one of three recorders: opened for links, cards with
// reasons for contact cards, and joins for the group window. The tests compare these lists with
// what the emulator was asked, so nothing really opens.
class LinksTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the emulator and the account are used.
    if (HasFatalFailure()) return;
    links::setLinkOpenerForTesting([this](const QUrl& url) { opened.append(url); });
    BaseMessageLinks::setServices({[this](BaseMessageViewController&, const ContactPtr& contact, int reason) {
      cards.append(contact);
      reasons.append(reason);
    }});
    // The token is kept because TearDown needs it to remove the observer, whose lambda captures
    // this fixture.
    joinToken = platform::NotificationCenter::defaultCenter().addObserver(
        chatlinks::kPopupJoinGroupNotification, QVariant(), nullptr,
        [this](const platform::Notification& n) { joins.append(n.userInfo); });
    // Created last, when all the recorders are in place.
    view = std::make_unique<BaseMessageViewController>();
  }
  void TearDown() override {
    // The order matters: the view goes first, then the answers still under way are drained while
    // the recorders are in place, and only then are the recorders removed. Otherwise a late answer
    // could reach a link opener or service that no longer records.
    view.reset();
    testsupport::drainWithNetwork();
    platform::NotificationCenter::defaultCenter().removeObserver(joinToken);
    BaseMessageLinks::setServices({});
    links::setLinkOpenerForTesting({});
    EngineTest::TearDown();
  }

  // A short link whose key the service expands to a QR-code payload of `token`, which the service
  // answers with `data`.
  QUrl shortLinkFor(const QString& key, const QString& token, const QJsonValue& data) {
    // Two entries make the chain of a short link: the key leads to the Base64 payload, and the
    // token inside it leads to the data. The link itself holds only the key, percent-encoded:
    // "a+b&c=d" becomes k=a%2Bb%26c%3Dd.
    emulator->control("profile.addDetect", {{"key", key}, {"value", base64Of(qrPayload(token))}});
    emulator->control("profile.addQrToken", {{"token", token}, {"data", data}});
    return onDetectPage("k=" + QString::fromLatin1(QUrl::toPercentEncoding(key)));
  }
  // Clicks and waits until every request and its answer are done.
  void click(const QUrl& url) {
    view->openURLAndCheckBrisvaneDetect(url);
    // A fatal check in a helper ends only the helper; the calling test runs on and is still marked
    // as failed.
    ASSERT_TRUE(testsupport::drainWithNetwork());
  }
  // Writes the row straight into the database of alice, the account these tests run as, so that a
  // group code can find a group with this id.
  void storeGroup(qint64 id) {
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, type) VALUES (?, 'Team', '[]', 0)"),
          {id}));
    }));
  }
  // The reasons need no check of their own, because they are appended together with the cards.
  bool nothingHappened() const { return opened.isEmpty() && cards.isEmpty() && joins.isEmpty(); }

  std::unique_ptr<BaseMessageViewController> view;
  QList<QUrl> opened;
  QList<ContactPtr> cards;
  QList<int> reasons;
  QList<QVariantMap> joins;
  platform::NotificationCenter::ObserverToken joinToken = 0;
};

TEST_F(LinksTest, OnlyTheDetectPageWithOneParameterNamedKIsAShortLink) {
  const QString page = links::detectPage();
  // With an empty page the rows that expect no key could pass for the wrong reason.
  ASSERT_FALSE(page.isEmpty());
  struct Case {
    QString link;
    // QString treats null and empty as equal in comparisons, so the rows without a key accept
    // either.
    QString key;  // null: no short link
  };
  // The key is decoded after the query is split: k=a%2Bb%26c is one parameter with the value
  // "a+b&c", while k=abc&k=def is two and so no short link. Scheme, host, user part and exact
  // parameter name each get a row that differs in that point.
  const Case cases[] = {
      {"https://" + page + "?k=abc123", "abc123"},
      {"https://" + page + "?k=a%2Bb%26c", "a+b&c"},
      {"http://" + page + "?k=abc", {}},
      {"https://evil.example.com/detect.html?k=abc", {}},
      {"https://" + page + "?kk=abc", {}},
      {"https://" + page + "?xk=abc", {}},
      {"https://" + page + "?k=abc&k=def", {}},
      {"https://" + page + "?k=abc&info=x", {}},
      {"https://" + page + "?k=", {}},
      {"https://user@" + page + "?k=abc", {}},
      {"https://example.com/search?q=1&k=abc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.toStdString());
    EXPECT_EQ(links::shortLinkKey(QUrl(c.link)), c.key);
  }
}

TEST_F(LinksTest, OrdinaryLinksOpenAtOnceWithoutAskingTheService) {
  // The first link has a parameter named k and the second one ending in k, both on a foreign page,
  // so neither may cause a look-up.
  for (const QString link : {"https://example.com/search?q=1&k=2", "https://example.com/page?xk=a"}) {
    SCOPED_TRACE(link.toStdString());
    opened.clear();
    click(QUrl(link));
    // Comparing the whole list also proves that the link opened exactly once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(link)});
  }
  EXPECT_TRUE(emulator->requests("/portal/detect/info").isEmpty());
  EXPECT_TRUE(emulator->requests("/brisvane/qrcode/info").isEmpty());
  // A link the link path refuses stays closed.
  opened.clear();
  // A local file and an empty URL must be dropped without any recorder noticing.
  click(QUrl("file:///etc/passwd"));
  click(QUrl());
  EXPECT_TRUE(nothingHappened());
}

// An unknown key ends the chain after the first request, and not even the clicked link opens. This
// differs from an unknown token, where the clicked link does open.
TEST_F(LinksTest, AShortLinkTheServiceDoesNotExpandDoesNothing) {
  click(onDetectPage("k=unknown-key"));
  EXPECT_EQ(emulator->lastRequest("/portal/detect/info").value("query").toObject().value("key").toString(),
            QStringLiteral("unknown-key"));
  EXPECT_TRUE(nothingHappened());
  EXPECT_TRUE(emulator->requests("/brisvane/qrcode/info").isEmpty());
}

// The key holds the three characters that would change the query if they were sent raw: & would
// start a new parameter, = would blur name and value, and + may be read as a space. The data of
// type 3 matters little here, since only the requests are checked.
TEST_F(LinksTest, TheShortLinkKeyTravelsPercentEncoded) {
  const QUrl link = shortLinkFor(QStringLiteral("a+b&c=d"), QStringLiteral("TOKEN-ENC"), QJsonObject{{"type", 3}});
  ASSERT_EQ(links::shortLinkKey(link), QStringLiteral("a+b&c=d"));
  click(link);
  const QJsonObject query = emulator->lastRequest("/portal/detect/info").value("query").toObject();
  EXPECT_EQ(query.value("key").toString(), QStringLiteral("a+b&c=d"));
  // A raw & would have cut the key and added a second parameter, so the size is checked as well as
  // the value.
  EXPECT_EQ(query.size(), 1);
  EXPECT_EQ(emulator->lastRequest("/brisvane/qrcode/info").value("query").toObject().value("token").toString(),
            QStringLiteral("TOKEN-ENC"));
}

TEST_F(LinksTest, EachKindOfAnswerOpensItsWindowOrTheClickedLink) {
  // No group is stored in this test, so both group rows go by the answer alone. The creator entry
  // is what gets matched with the id of a stored group.
  const QJsonObject group{{"type", 1}, {"creator", 9001}, {"photoKey", "g.jpg"}, {"memberCount", 3}, {"title", "T"}};
  QJsonObject anonymous = group;
  anonymous.insert("type", 5);
  anonymous.insert("creator", 9002);
  // Lacks one entry that a join needs, so the code falls back to the browser.
  QJsonObject incomplete = group;
  incomplete.remove("title");
  struct Case {
    const char* what;
    QJsonValue data;
    // Exactly one of the three recorders gets exactly one entry per row, and the other two stay
    // empty.
    enum { Card, Join, Browser } outcome;
  };
  // A missing type counts as 0, a person. A person without userName, the account's own name, an
  // unsupported type and data that is no object all fall back to the clicked link.
  const Case cases[] = {
      {"a person", QJsonObject{{"type", 0}, {"userName", "carol"}}, Case::Card},
      {"a person, type missing", QJsonObject{{"userName", "carol"}}, Case::Card},
      {"a person without a name", QJsonObject{{"type", 0}, {"nickName", "Carol"}}, Case::Browser},
      {"the user's own code", QJsonObject{{"type", 0}, {"userName", "alice"}}, Case::Browser},
      {"a group", group, Case::Join},
      {"an anonymous group", anonymous, Case::Join},
      {"a group without its title", incomplete, Case::Browser},
      {"type 3", QJsonObject{{"type", 3}, {"userName", "carol"}}, Case::Browser},
      {"an unknown type", QJsonObject{{"type", 42}}, Case::Browser},
      {"data that is a list", QJsonArray{QJsonObject{{"userName", "carol"}}}, Case::Browser},
  };
  // Gives each row a key and a token of its own, so that no row can be answered with the data of
  // an earlier one.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    cards.clear();
    joins.clear();
    const QUrl link = shortLinkFor(QStringLiteral("key-%1").arg(n), QStringLiteral("TOKEN-%1").arg(n), c.data);
    ++n;
    click(link);
    EXPECT_EQ(cards.size(), c.outcome == Case::Card ? 1 : 0);
    EXPECT_EQ(joins.size(), c.outcome == Case::Join ? 1 : 0);
    // The fallback opens what the user clicked: the short link.
    EXPECT_EQ(opened, c.outcome == Case::Browser ? QList<QUrl>{link} : QList<QUrl>{});
  }
}

TEST_F(LinksTest, AnUnknownOrRefusedTokenOpensTheClickedLink) {
  // The service knows the key but not the token: status 11.
  emulator->control("profile.addDetect", {{"key", "k-lost"}, {"value", base64Of(qrPayload("LOST"))}});
  click(onDetectPage("k=k-lost"));
  EXPECT_EQ(opened, QList<QUrl>{onDetectPage("k=k-lost")});
  EXPECT_TRUE(cards.isEmpty());

  // A payload without a token (or an empty one) is no code: the link opens.
  for (const QJsonObject& payload :
       {QJsonObject{{"type", 1}, {"content", QJsonObject{}}}, qrPayload(QString()), QJsonObject{{"type", 1}}}) {
    // The same key is registered again with each payload, so the earlier link has to be cleared
    // from the list before every click.
    opened.clear();
    emulator->control("profile.addDetect", {{"key", "k-none"}, {"value", base64Of(payload)}});
    click(onDetectPage("k=k-none"));
    EXPECT_EQ(opened, QList<QUrl>{onDetectPage("k=k-none")});
  }
  // Counts over the whole test: only LOST was looked up. The three payloads without a usable token
  // stopped before the token request.
  EXPECT_EQ(emulator->requests("/brisvane/qrcode/info").size(), 1);
}

// The info parameter carries the payload itself, so the chain starts at the token request. The
// answer has no type and therefore yields a contact card.
TEST_F(LinksTest, ALongQRCodeLinkIsLookedUpWithoutTheShortStep) {
  emulator->control("profile.addQrToken", {{"token", "LONG-1"}, {"data", QJsonObject{{"userName", "carol"}}}});
  const QUrl link = onDetectPage("info=" + base64Of(qrPayload("LONG-1")));
  EXPECT_EQ(BaseMessageLinks::qrCodeTokenOf(BaseMessageLinks::parseQRCodeURL(link)), QStringLiteral("LONG-1"));
  click(link);
  EXPECT_TRUE(emulator->requests("/portal/detect/info").isEmpty());
  EXPECT_EQ(cards.size(), 1);
  // The same payload on another host, or damaged, is an ordinary link (refused: a detect page).
  EXPECT_TRUE(BaseMessageLinks::parseQRCodeURL(
                  QUrl("https://evil.example.com/detect.html?info=" + base64Of(qrPayload("LONG-1"))))
                  .isEmpty());
  // Every damaged value gives an empty object, be it text with a character outside the Base64
  // alphabet or, below, proper Base64 that holds a JSON list instead of an object.
  EXPECT_TRUE(BaseMessageLinks::parseQRCodeValue(QStringLiteral("not*base64")).isEmpty());
  EXPECT_TRUE(BaseMessageLinks::parseQRCodeValue(QString::fromLatin1(QByteArray("[1,2]").toBase64())).isEmpty());
}

// The card is filled from the answer alone: userName gives the account, nickName the display name,
// photo the picture key and userId the id. Opening it must not write a contact, unlike a bot code,
// which does store one.
TEST_F(LinksTest, APersonWithoutAStoredContactGetsACardThatIsNotStored) {
  const QJsonObject data{
      {"type", 0}, {"userName", "carol"}, {"nickName", "Carol C"}, {"photo", "carol.jpg"}, {"userId", 77}};
  click(shortLinkFor("k-carol", "T-CAROL", data));
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(reasons, QList<int>{chatlinks::kContactInfoReasonQRCode});
  const ContactPtr card = cards.first();
  EXPECT_EQ(card->accountName, QStringLiteral("carol"));
  EXPECT_EQ(card->displayName, QStringLiteral("Carol C"));
  EXPECT_EQ(card->searchKey(), QStringLiteral("Carol C"));
  EXPECT_EQ(card->photoKey, QStringLiteral("carol.jpg"));
  EXPECT_EQ(card->userId, std::optional<qint64>(77));
  // Read back from the database after the card was shown, to prove that the contact exists only in
  // memory.
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("carol")));

  // A stored contact is shown as stored.
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(queue->inDatabase([](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES ('dave', 'Dave Stored', 1)")));
  }));
  cards.clear();
  // The answer says "Other" on purpose: the stored name must win over the name in the code.
  click(shortLinkFor("k-dave", "T-DAVE", QJsonObject{{"type", 0}, {"userName", "dave"}, {"nickName", "Other"}}));
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards.first()->displayName, QStringLiteral("Dave Stored"));
}

// The join notification has two forms. For a stored group it carries the group and nothing else;
// for an unknown one it carries the raw answer and the token, so that the receiver can still join.
TEST_F(LinksTest, AGroupCodeNamesTheStoredGroupOrHandsOnTheAnswer) {
  storeGroup(9001);
  const QJsonObject known{{"type", 1}, {"creator", 9001}, {"photoKey", "g"}, {"memberCount", 3}, {"title", "Team"}};
  click(shortLinkFor("k-known", "T-KNOWN", known));
  ASSERT_EQ(joins.size(), 1);
  const GroupInfoPtr group = joins.first().value(chatlinks::kJoinGroupKey).value<GroupInfoPtr>();
  ASSERT_TRUE(group);
  // One entry means that neither the answer nor the token comes along with a known group.
  EXPECT_EQ(joins.first().size(), 1);

  joins.clear();
  QJsonObject unknown = known;
  // 9005 has no row in GroupInfo, and type 5 shows that the second kind of group takes the same
  // way.
  unknown.insert("creator", 9005);
  unknown.insert("type", 5);
  click(shortLinkFor("k-unknown", "T-UNKNOWN", unknown));
  ASSERT_EQ(joins.size(), 1);
  EXPECT_FALSE(joins.first().contains(chatlinks::kJoinGroupKey));
  EXPECT_EQ(joins.first().value(chatlinks::kJoinGroupDataKey).value<QJsonObject>(), unknown);
  EXPECT_EQ(joins.first().value(chatlinks::kJoinGroupTokenKey).toString(), QStringLiteral("T-UNKNOWN"));
}

TEST_F(LinksTest, ABotCodeAddsTheBotOnceAndShowsItsCard) {
  struct Case {
    const char* accountName;
    const char* stored;
    const char* displayName;
  };
  // The rounds share one database and their order counts: the third repeats the account of the
  // first under a new display name and must update the existing record. A name without the leading
  // @ is stored with one, and a name that has it stays as it is.
  for (const Case& c : {Case{"helpbot", "@helpbot", "Help Bot"}, Case{"@shopbot", "@shopbot", "Shop"},
                        Case{"helpbot", "@helpbot", "Help Bot Renamed"}}) {
    SCOPED_TRACE(c.displayName);
    cards.clear();
    // The service knows the bot, so that the profile refresh keeps it.
    emulator->control("contacts.setBot", {{"name", c.accountName},
                                          {"accountId", 4100},
                                          {"keyVer", 1},
                                          {"displayName", c.displayName},
                                          {"photo", "bot.png"}});
    const QJsonObject data{
        {"type", 2}, {"accountName", c.accountName}, {"displayName", c.displayName}, {"photo", "bot.png"}};
    // Built from the display name because the account name repeats. With spaces replaced, the
    // third round uses k-Help-Bot-Renamed and T-Help-Bot-Renamed.
    click(shortLinkFor(QStringLiteral("k-%1").arg(c.displayName).replace(' ', '-'),
                       QStringLiteral("T-%1").arg(c.displayName).replace(' ', '-'), data));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->accountName, QString::fromLatin1(c.stored));
    const ContactPtr stored = Contact::readByAccountName(QString::fromLatin1(c.stored));
    ASSERT_TRUE(stored);
    // A known bot keeps its record and takes the new display name.
    EXPECT_EQ(stored->displayName, QString::fromLatin1(c.displayName));
  }
  // The @ must not be put in front of a name that already begins with it.
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("@@shopbot")));
  // The profile refresh asked the service about each bot.
  EXPECT_EQ(emulator->requests("/user/alice/helpbot/get_info/").size(), 2);
  // The path holds the name without its @, whichever form the code used. That makes two requests
  // for helpbot, from the first and third rounds, and one for shopbot.
  EXPECT_EQ(emulator->requests("/user/alice/shopbot/get_info/").size(), 1);
}

TEST_F(LinksTest, TokensKeysAndPayloadsAreNeverLogged) {
  // Has to exist before the first click, since it can only hold lines written while it is there.
  testlog::LogCapture log;
  // Checked as a string of its own below, because the token cannot be recognised in its Base64
  // form by searching for the plain text.
  const QString value = base64Of(qrPayload("SECRET-TOKEN-77"));
  emulator->control("profile.addDetect", {{"key", "SECRET-KEY-55"}, {"value", value}});
  emulator->control("profile.addQrToken",
                    {{"token", "SECRET-TOKEN-77"}, {"data", QJsonObject{{"type", 0}, {"userName", "alice"}}}});
  // The code belongs to alice herself, so this one click runs through the key, the token and the
  // fallback that opens the link, and may log at each step.
  click(onDetectPage("k=SECRET-KEY-55"));
  // The own code falls back to the short link.
  EXPECT_EQ(opened.size(), 1);
  // A refused long link is logged without its query either.
  click(QUrl("https://evil.example.com/detect.html?info=" + value));
  const QString all = log.lines().join('\n');
  // If nothing had been captured, the searches below would succeed without proving anything.
  EXPECT_FALSE(all.isEmpty());
  for (const QString& secret : {QStringLiteral("SECRET-KEY-55"), QStringLiteral("SECRET-TOKEN-77"), value})
    EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << "\n" << all.toStdString();
}

// The view is destroyed between the request and its answer. The drain then lets the answer arrive,
// and it must reach neither the card service, which takes a reference to the view, nor the
// fallback that opens the link.
TEST_F(LinksTest, AnAnswerAfterTheViewHasGoneDoesNothing) {
  const QUrl link = shortLinkFor("k-gone", "T-GONE", QJsonObject{{"type", 0}, {"userName", "carol"}});
  view->openURLAndCheckBrisvaneDetect(link);
  view.reset();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(nothingHappened());
}

}  // namespace

namespace {

// Needs no account or emulator, because the rules look only at the row, its chat and the album
// item passed in.
TEST(LinksCopyRulesTest, PictureAndCaptionAreOfferedOnlyWhereTheyMayBeCopied) {
  struct Case {
    const char* what;
    int kind;
    QString payload;
    // Any value here forbids copying both the picture and its caption.
    std::optional<double> readToDelete;
    bool picture;
    // Depends on the msg entry being present, not on its content: an empty caption still counts, a
    // missing one does not.
    bool caption;
  };
  const Case cases[] = {
      {"an image with a caption", 2, R"({"msg":"sunset","image_path":"a.jpg"})", std::nullopt, true, true},
      {"an image with an empty caption", 2, R"({"msg":"","image_path":"a.jpg"})", std::nullopt, true, true},
      {"an image without caption", 2, R"({"image_path":"a.jpg"})", std::nullopt, true, false},
      {"a read-to-delete image", 2, R"({"msg":"x","image_path":"a.jpg"})", 1700000000.0, false, false},
      {"a text", 0, R"({"msg":"hello"})", std::nullopt, false, false},
      {"a video", 6, R"({"msg":"clip"})", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto chat = std::make_shared<Chat>();
    chat->messageType = c.kind;
    chat->setText(c.payload);
    // The limit is kept in the chat, which the rules reach through the tag of the row; the message
    // kind is set in both places.
    chat->readToDeleteTime = c.readToDelete;
    IMMessageUIModel row(QStringLiteral("peer"), QStringLiteral("Peer"), 1700000000.0);
    row.msgType = c.kind;
    row.tag = chat;
    EXPECT_EQ(BaseMessageLinks::checkModelCanCopyPhoto(&row, nullptr), c.picture);
    EXPECT_EQ(BaseMessageLinks::checkModelCanCopyPhotoCaption(&row), c.caption);
  }
  // An album photo: its picture, never a caption; an album video: neither.
  for (const auto& [kind, picture] : {std::pair{2, true}, std::pair{6, false}}) {
    AlbumMedia photo;
    photo.messageType = kind;
    // An album item is judged by its own kind with no row at all, so the first argument may be
    // null.
    EXPECT_EQ(BaseMessageLinks::checkModelCanCopyPhoto(nullptr, &photo), picture);
  }
  // With neither a row nor an album item there is nothing to copy, and the answer is no instead of
  // a crash.
  EXPECT_FALSE(BaseMessageLinks::checkModelCanCopyPhoto(nullptr, nullptr));
  EXPECT_FALSE(BaseMessageLinks::checkModelCanCopyPhotoCaption(nullptr));
}

}  // namespace
