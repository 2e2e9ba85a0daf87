/*
 * Checks what a group message works out from its kind, status, payload text and age, from its
 * one-line text to whether it may be forwarded or kept. Records come from message(kind, text,
 * status), and the tests then change fields in place and ask again, so later expectations depend
 * on earlier assignments. One-line texts, read statuses and countdowns are handed as case lists to
 * payloadcases helpers, which receive the message factory as an argument. Ages are set relative to
 * networkNow(), with the tested limits a whole second or day apart.
 */
#include <gtest/gtest.h>

#include "GroupTestSupport.h"
#include "PayloadCases.h"
#include "core/foundation/BundleEx.h"

using grouptest::message;
using grouptest::networkNow;
using payloadcases::tr;

using GroupChatPayloadTest = grouptest::GroupChatTest;

TEST_F(GroupChatPayloadTest, OneLineTextByKind) {
  // The columns are case name, kind, payload, status and expected line. For the voice case, 125.9
  // s is 2 * 60 + 5 plus a fraction that is dropped, giving 2:05. An object under msg is shown as
  // JSON text with its slash escaped, while text that does not parse is shown as it stands.
  payloadcases::expectOneLineTexts(
      message, payloadcases::sharedOneLineCases() +
                   QList<payloadcases::OneLineCase>{
                       {"text object as compact JSON", 0, "{\"msg\":{\"a\":\"x/y\"}}", 2, "{\"a\":\"x\\/y\"}"},
                       {"text not parsing", 0, "plain words", 2, "plain words"},
                       {"call record shows nothing", 1, "{\"duration\":3}", 2, ""},
                       {"announcement", 4, "{\"k\":1}", 2, "{\"k\":1}"},
                       {"conference", 130, "conf", 2, "conf"},
                       {"voice 125.9 s", 3, "{\"voice_duration\":125.9}", 2, tr("voice_message") + " 2:05"},
                       {"post", 700, "{}", 2, tr("Post")},
                       {"album notice", 710, "{}", 2, tr("Album")},
                       {"card", 900, "{}", 2, tr("Card")},
                       {"removed by timer", 401, "{\"msg\":\"x\"}", 2, ""},
                       {"not decrypted", 0, "{\"hash_content\":\"x\"}", -2, tr("msg_message_decode_fail")},
                   });
}

TEST_F(GroupChatPayloadTest, HtmlTextLosesItsTagsAndKeepsItsFirstResult) {
  GroupChatPtr html = message(0, "{\"msg\":\"<b>one</b> <i>two</i>\",\"parse_mode\":\"HTML\"}");
  EXPECT_EQ(html->getParseMode(), 1);
  EXPECT_EQ(html->getHTMLMessageWithoutTag(), QStringLiteral("one two"));
  // The second payload would strip to "three". Getting "one two" again shows that the stripped
  // text is kept from the first call and is not renewed by setText(), so new content needs a new
  // record.
  html->setText(QStringLiteral("{\"msg\":\"<b>three</b>\",\"parse_mode\":\"HTML\"}"));
  EXPECT_EQ(html->getHTMLMessageWithoutTag(), QStringLiteral("one two"));

  GroupChatPtr styled =
      message(0, "{\"msg\":\"<b>x</b>\",\"parse_mode\":\"CUSTOM_STYLE\",\"CUSTOM_STYLE_FONTSIZE\":18}");
  EXPECT_EQ(styled->getParseMode(), 2);
  // Mode 2 leaves the tags in place; stripping belongs to mode 1.
  EXPECT_EQ(styled->getHTMLMessageWithoutTag(), QStringLiteral("<b>x</b>"));
  ASSERT_TRUE(styled->getCustomStyleInfo());
  EXPECT_EQ(styled->getCustomStyleInfo()->value("CUSTOM_STYLE_FONTSIZE").toInt(), 18);
  // The style info holds the payload's own keys, parse_mode among them, not just the style values.
  EXPECT_EQ(styled->getCustomStyleInfo()->value("parse_mode").toString(), QStringLiteral("CUSTOM_STYLE"));
  EXPECT_FALSE(html->getCustomStyleInfo());
  // An image ignores parse_mode, and on a text the value must be a string: the number 1 gives mode
  // 0, not mode 1.
  EXPECT_EQ(message(2, "{\"parse_mode\":\"HTML\"}")->getParseMode(), 0);
  EXPECT_EQ(message(0, "{\"parse_mode\":1}")->getParseMode(), 0);
}

TEST_F(GroupChatPayloadTest, QuoteButtonsLocationPinAndForwardingByKind) {
  // One payload serves both the text and the image below, so the differing results come from the
  // kind alone.
  const QString quoted =
      "{\"quote\":{\"display_name\":\"Al\",\"account_name\":\"al\",\"content\":\"c\",\"global_id\":5},"
      "\"reply_markup\":{\"type\":\"button\"},\"location_info\":{\"lat\":1},\"postback\":\"pb\","
      "\"forward_from\":\"fa\",\"forward_from_display_name\":\"Fa\"}";
  GroupChatPtr text = message(0, quoted);
  EXPECT_EQ(text->getQouteDisplayName(), QStringLiteral("Al"));
  EXPECT_EQ(text->getQouteAccountName(), QStringLiteral("al"));
  EXPECT_EQ(text->getQuoteMessageString(), QStringLiteral("c"));
  EXPECT_EQ(text->getQuoteGlobalID(), 5);
  EXPECT_TRUE(text->getActionSheetInfo());
  EXPECT_EQ(text->getLocationInfo().toObject().value("lat").toInt(), 1);
  EXPECT_EQ(text->getPostbackInfo().toString(), QStringLiteral("pb"));
  EXPECT_EQ(text->getForwardFromAccountName(), QStringLiteral("fa"));
  EXPECT_EQ(text->getForwardFromDisplayName(), QStringLiteral("Fa"));

  // When both ids are present qoute_global_id wins over global_id, so 8 is returned and not 5. The
  // text above has global_id alone and falls back to it.
  GroupChatPtr sticker = message(33, "{\"quote\":{\"qoute_global_id\":8,\"global_id\":5}}");
  EXPECT_EQ(sticker->getQuoteGlobalID(), 8);
  EXPECT_TRUE(sticker->getQouteDisplayName().isNull());

  GroupChatPtr image = message(2, quoted);
  // The image carries the same quote, buttons and location but reports none of them. The
  // forwarding source is still read for it.
  EXPECT_FALSE(image->getQuoteGlobalID());
  EXPECT_TRUE(image->getQouteDisplayName().isNull());
  EXPECT_FALSE(image->getActionSheetInfo());
  EXPECT_TRUE(image->getLocationInfo().isUndefined());
  EXPECT_EQ(image->getForwardFromAccountName(), QStringLiteral("fa"));
  EXPECT_FALSE(message(0, "{}")->getQuoteGlobalID());

  GroupChatPtr pin = message(30, "{\"global_id\":77,\"msg\":\"m\"}");
  ASSERT_TRUE(pin->getPinInfo());
  // Size 1 means msg was left out: the pin info carries the id and not the whole payload.
  EXPECT_EQ(pin->getPinInfo()->size(), 1);
  EXPECT_EQ(pin->getPinInfo()->value("global_id").toInt(), 77);
  EXPECT_FALSE(message(30, "{}")->getPinInfo());
  EXPECT_FALSE(message(0, "{\"global_id\":77}")->getPinInfo());
}

TEST_F(GroupChatPayloadTest, StillSendingByKindAndStatus) {
  struct Case {
    int kind;
    int status;
    bool sending;
  };
  // The status that ends sending depends on the kind: 2 for text (0), 3 for images (2), 4 for
  // video (6). Status 2 is therefore finished for a text but still under way for an image. Status
  // 404 counts as sending for kinds 6 and 8, and kinds 34 and 402 are not sending at status 1.
  const QList<Case> cases = {{0, 1, true},  {0, 2, false},  {2, 0, true},    {2, 2, true},  {2, 3, false},
                             {9, 2, true},  {3, 1, true},   {3, 2, false},   {6, 3, true},  {6, 404, true},
                             {6, 4, false}, {8, 404, true}, {8, 2, false},   {7, -1, true}, {7, -2, false},
                             {33, 0, true}, {34, 1, false}, {402, 1, false}, {200, 1, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " status " << test.status);
    GroupChatPtr chat = message(test.kind, "{}", test.status);
    EXPECT_EQ(chat->checkIsSending(), test.sending);
    // Zero is the telling value: a check for a non-zero id, instead of for a present one, would
    // still report sending here.
    chat->global_id = 0;  // any global id means the service has it
    EXPECT_FALSE(chat->checkIsSending());
  }
  GroupChatPtr otherDevice = message(0, "{}", 1);
  // Status 1 alone is not enough; a record that did not come from this device is not being sent by
  // it.
  otherDevice->fromDevice = 0;
  EXPECT_FALSE(otherDevice->checkIsSending());
}

TEST_F(GroupChatPayloadTest, UnsentMessageExpiresAfter302Seconds) {
  GroupChatPtr chat = message(0, "{}", 1);
  chat->time = networkNow() - 302;
  EXPECT_FALSE(chat->checkChatIsExpired());
  chat->time = networkNow() - 303;
  EXPECT_TRUE(chat->checkChatIsExpired());
  // The time is still 303 seconds back, so the status alone changes the answer: a text that has
  // left the sending state does not expire.
  chat->sendStatus = 2;
  EXPECT_FALSE(chat->checkChatIsExpired());
}

TEST_F(GroupChatPayloadTest, ForwardingKeepingAndFileAge) {
  struct Forward {
    int kind;
    bool can;
  };
  // Neighbouring kinds differ (904 no, 905 yes, 906 no), so forwarding is decided kind by kind and
  // not by range.
  const QList<Forward> kinds = {{0, true},    {2, true},   {7, false},   {9, false},   {105, false},
                                {130, false}, {301, true}, {402, true},  {702, false}, {715, false},
                                {904, false}, {905, true}, {906, false}, {908, true},  {3000, false}};
  for (const Forward& test : kinds) {
    SCOPED_TRACE(test.kind);
    EXPECT_EQ(message(test.kind, "{}")->checkChatTypeCanForward(), test.can);
  }

  GroupChatPtr image = message(2, "{\"image_path\":\"a.jpg\"}", 3);
  // An age of 30 days passes a limit of 30; the first failing age tested is 31 days.
  image->time = networkNow() - 30 * 86400.0;
  EXPECT_TRUE(image->checkFileAliveByDays(30));
  EXPECT_TRUE(image->checkChatCanForward());
  image->time = networkNow() - 31 * 86400.0;
  EXPECT_FALSE(image->checkFileAliveByDays(30));
  EXPECT_FALSE(image->checkChatCanForward());
  // Keeping does not depend on the file's age as forwarding does, but it needs the path in the
  // payload: with "{}" the same image is refused.
  EXPECT_TRUE(image->checkChatCanKeep());
  image->setText(QStringLiteral("{}"));
  EXPECT_FALSE(image->checkChatCanKeep());

  GroupChatPtr video = message(6, "{\"video_path\":\"v.mp4\"}", 4);
  video->time = networkNow() - 40 * 86400.0;
  // A video needs both video_path and thumb_path to be kept; at 40 days its age is no obstacle.
  EXPECT_FALSE(video->checkChatCanKeep());
  video->setText(QStringLiteral("{\"video_path\":\"v.mp4\",\"thumb_path\":\"t.jpg\"}"));
  EXPECT_TRUE(video->checkChatCanKeep());

  GroupChatPtr oldText = message(0, "{}");
  // A text has no file to age, so even 400 days passes the 30-day check.
  oldText->time = networkNow() - 400 * 86400.0;
  EXPECT_TRUE(oldText->checkFileAliveByDays(30));
  EXPECT_TRUE(oldText->checkChatCanKeep());
  // A read-to-delete time blocks both keeping and forwarding, whatever the kind would allow.
  oldText->readToDeleteTime = 10;
  EXPECT_FALSE(oldText->checkChatCanKeep());
  EXPECT_FALSE(oldText->checkChatCanForward());
  EXPECT_FALSE(message(0, "{}", 1)->checkChatCanKeep());  // still sending
  EXPECT_FALSE(message(33, "{}")->checkChatCanKeep());
}

TEST_F(GroupChatPayloadTest, ReadByTheGroupOnlyForOwnMessagesAtTheReadStatus) {
  // The columns are kind, status and expected answer. The read status differs by kind: 4 means
  // read for a text but not for an image, which needs 5. Kind 9 is not read at either 4 or 5.
  payloadcases::expectReadByStatus(message, accountName,
                                   {{0, 4, true},
                                    {3, 4, true},
                                    {8, 4, true},
                                    {2, 5, true},
                                    {6, 6, true},
                                    {7, 2, true},
                                    {33, 3, true},
                                    {34, 3, true},
                                    {0, 2, false},
                                    {2, 4, false},
                                    {9, 5, false},
                                    {9, 4, false}});
}

TEST_F(GroupChatPayloadTest, ReadToDeleteCountdown) {
  // The columns are name, seconds left, read-to-delete time and expected text. Where seconds left
  // is nullopt, the full time is shown in its largest whole unit with a plus: 3,599 / 60 is 59.98,
  // hence 59m+. Weeks cover just the seventh day: 691,199 s is still 1w+, but 691,200 s is 8 *
  // 86,400 and reads 8d+.
  payloadcases::expectCountdowns(message, {
                                              {"half a second left", 0.5, 30, "1s"},
                                              {"59.4 s left", 59.4, 30, "59s"},
                                              {"60 s", std::nullopt, 60, "1m+"},
                                              {"3,599 s", std::nullopt, 3599, "59m+"},
                                              {"an hour", std::nullopt, 3600, "1h+"},
                                              {"86,400 s", std::nullopt, 86400, "1d+"},
                                              {"604,800 s", std::nullopt, 604800, "1w+"},
                                              {"691,199 s", std::nullopt, 691199, "1w+"},
                                              {"691,200 s", std::nullopt, 691200, "8d+"},
                                          });
  GroupChatPtr none = message(0, "{}");
  none->readToDeleteTime = 0;
  EXPECT_FALSE(none->isReadToDeleteMsg());
  EXPECT_EQ(none->getReadToDeleteCountString(), QString(""));
}

TEST_F(GroupChatPayloadTest, AdministratorDeleteAndReactionRecord) {
  struct Case {
    const char* name;
    int kind;
    QString text;
    bool adminDelete;
  };
  // Both the kind 400 and a true flag are needed. Empty or unparsable text gives false.
  const QList<Case> cases = {
      {"admin delete", 400, "{\"isAdminDelete\":true}", true},
      {"flag false", 400, "{\"isAdminDelete\":false}", false},
      {"empty text", 400, "", false},
      {"not JSON", 400, "isAdminDelete", false},
      {"other kind", 0, "{\"isAdminDelete\":true}", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(message(test.kind, test.text)->isAdminDelete(), test.adminDelete);
  }

  GroupChatPtr chat = message(0, "{}");
  const QString current = QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"2\":3}}");
  chat->setFeedback_record(current);
  EXPECT_EQ(chat->feedback_record(), current);
  chat->setFeedback_record(QStringLiteral("not json"));
  EXPECT_EQ(chat->feedback_record(), QStringLiteral("not json"));
  // The older comma form reads as the current object form, which every reader parses.
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"4,5\"}"));
  // Positions in the comma form become keys counted from 1: "4,5" gives "1":4 and "2":5, and the
  // absent third value is filled in as 0.
  EXPECT_EQ(chat->feedback_record(),
            QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":4,\"2\":5,\"3\":0}}"));
  // The stored record is unchanged here; kind 400 alone makes the getter return null.
  chat->messageType = 400;
  EXPECT_TRUE(chat->feedback_record().isNull());
}
