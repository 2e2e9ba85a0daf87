/*
 * Checks what a chat record derives from its kind, JSON payload, send status and age: display
 * texts, payload fields, sending and read state, countdowns, and whether it may be forwarded or
 * kept. Most tests build records in memory with message() and call the getters directly, with
 * shared expectations taken from payloadcases. The last three tests store rows first and change
 * them through a database handle, then look them up by id, transfer id, global id, unique id or
 * call key. Statuses have no common scale, so each expectation has to be read together with its
 * kind.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <limits>

#include "ChatTestSupport.h"
#include "PayloadCases.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

using database::Connection;

namespace {
using payloadcases::networkNow;
using payloadcases::tr;

// The defaults describe an own, finished text: fromDevice 1 marks the message as sent from here,
// status 2 counts as done for kind 0, and the time is now, so age limits do not apply yet. Tests
// override the one value they are about. For other kinds status 2 can mean something else; a photo
// at 2 is still sending.
ChatPtr message(int kind, const QString& payload, std::optional<int> status = 2) {
  auto chat = std::make_shared<Chat>();
  chat->messageType = kind;
  chat->setText(payload);
  chat->sendStatus = status;
  chat->fromDevice = 1;
  chat->time = networkNow();
  return chat;
}
}  // namespace

using ChatPayloadTest = chattest::ChatTest;

TEST_F(ChatPayloadTest, OneLineTextByKind) {
  // The fields are name, kind, payload, status and expected text. An object under "msg" comes back
  // as compact JSON with the slash escaped, a number gives an empty text, and a payload that does
  // not parse is shown as it is. Voice durations are cut to whole seconds before formatting: 75.9
  // becomes 75, shown as 1:15. Status -2 replaces the text of the photo by the decoding failure
  // message.
  payloadcases::expectOneLineTexts(
      message,
      payloadcases::sharedOneLineCases() +
          QList<payloadcases::OneLineCase>{
              {"text object as compact JSON", 0, "{\"msg\":{\"a\":\"x/y\",\"b\":1}}", 2, "{\"a\":\"x\\/y\",\"b\":1}"},
              {"text number", 0, "{\"msg\":5}", 2, ""},
              {"text not parsing", 0, "plain <b>words</b>", 2, "plain <b>words</b>"},
              {"call record", 1, "{\"duration\":3}", 2, "{\"duration\":3}"},
              {"notice", 4, "{\"k\":1}", 7, "{\"k\":1}"},
              {"voice 75.9 s", 3, "{\"voice_duration\":75.9}", 2, tr("voice_message") + " 1:15"},
              {"voice 5 s", 3, "{\"voice_duration\":5}", 2, tr("voice_message") + " 0:05"},
              {"post", 701, "{}", 2, tr("Post")},
              {"note album", 715, "{}", 2, tr("Album")},
              {"card", 906, "{}", 2, tr("Card")},
              {"hidden", 400, "", 2, ""},
              {"not decrypted", 2, "{}", -2, tr("msg_message_decode_fail")},
          });
}

// Numbers in a payload come from another device: values beyond a 64-bit whole number read as
// absent instead of as whatever the conversion happens to give.
TEST_F(ChatPayloadTest, PayloadNumbersOutOfRangeReadAsAbsent) {
  struct VoiceCase {
    const char* duration;  // the JSON value of "voice_duration"
    QString expected;
  };
  const QString voice = tr("voice_message");
  // A readable duration is cut toward zero, so -0.5 shows as 0:00, and a string holding a number
  // counts like the number. The largest 64-bit value still formats: 153722867280912930 minutes and
  // 7 seconds. Beyond that range, or for a word, the label stands without a time.
  const VoiceCase voices[] = {
      {"75.9", voice + " 1:15"},
      {"-0.5", voice + " 0:00"},
      {"\"75\"", voice + " 1:15"},
      {"9223372036854775807", voice + " 153722867280912930:07"},
      {"1e300", voice},
      {"-1e300", voice},
      {"9.3e18", voice},
      {"\"1e300\"", voice},
      {"\"long\"", voice},
  };
  for (const VoiceCase& test : voices) {
    SCOPED_TRACE(test.duration);
    // The value is pasted in as raw JSON text, so that the parser sees the exact spelling;
    // building a QJsonObject from a double would already have rounded the large numbers.
    const QString payload = QStringLiteral("{\"voice_duration\":%1}").arg(QString::fromLatin1(test.duration));
    EXPECT_EQ(message(3, payload)->getMessageString(), test.expected);
  }

  struct QuoteCase {
    const char* globalId;  // the JSON value of the quote's "global_id"
    std::optional<qint64> expected;
  };
  // The limits are exact: the lowest 64-bit value is kept, while 9223372036854775808, one above
  // the highest, reads as absent. Fractions are cut, true counts as 1, and a string has to be a
  // number as a whole, so "22 apples" gives nothing.
  const QuoteCase quotes[] = {
      {"22", 22},
      {"9007199254740993", 9007199254740993},  // beyond a double's whole numbers, still exact
      {"\"22\"", 22},
      {"22.9", 22},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", std::nullopt},
      {"1e300", std::nullopt},
      {"-1e300", std::nullopt},
      {"true", 1},
      {"\"22 apples\"", std::nullopt},
  };
  for (const QuoteCase& test : quotes) {
    SCOPED_TRACE(test.globalId);
    const QString payload = QStringLiteral("{\"quote\":{\"global_id\":%1}}").arg(QString::fromLatin1(test.globalId));
    EXPECT_EQ(message(0, payload)->getQuoteGlobalID(), test.expected);
  }
}

TEST_F(ChatPayloadTest, HtmlTextLosesItsTags) {
  ChatPtr html = message(0, "{\"msg\":\"say <b>bold</b> now\",\"parse_mode\":\"HTML\"}");
  EXPECT_EQ(html->getParseMode(), 1);
  EXPECT_EQ(html->getHTMLMessageWithoutTag(), QStringLiteral("say bold now"));
  // Served from the record's cache afterwards, even when the text changes.
  html->setText(QStringLiteral("{\"msg\":\"<i>other</i>\",\"parse_mode\":\"HTML\"}"));
  EXPECT_EQ(html->getHTMLMessageWithoutTag(), QStringLiteral("say bold now"));

  // Block tags and line breaks vanish like the others, without a space or a new line in their
  // place, which is why "one" and "two" run together.
  EXPECT_EQ(message(0, "{\"msg\":\"<p>one</p><br>two <a href=\\\"x\\\">3</a>\",\"parse_mode\":\"HTML\"}")
                ->getHTMLMessageWithoutTag(),
            QStringLiteral("onetwo 3"));
  // Without the HTML parse mode the text is returned with its tags.
  ChatPtr plain = message(0, "{\"msg\":\"keep <b>tags</b>\"}");
  EXPECT_EQ(plain->getHTMLMessageWithoutTag(), QStringLiteral("keep <b>tags</b>"));
}

TEST_F(ChatPayloadTest, HtmlTagRemovalByExample) {
  // A tag is "<", at least one character other than ">", then ">"; tags are removed left to right.
  struct Case {
    QString text;
    QString expected;
  };
  // Traced through the rule: in "<<b>>" the tag starts at the first "<", takes "<b" as its content
  // and ends at the first ">", which leaves ">". In "a<>b<c>d" the pair "<>" has no content and
  // stays, while "<c>" goes. A comparison can look like a tag too: "x < y and y > z" loses
  // everything between the signs and keeps both outer spaces.
  const QList<Case> cases = {
      {"say <b>bold</b> now", "say bold now"},
      {"<a href=\"x\">link</a>", "link"},
      {"<b>", ""},
      {"", ""},
      {"no tags at all", "no tags at all"},
      {"1 < 2", "1 < 2"},
      {"2 > 1", "2 > 1"},
      {"a<b", "a<b"},
      {"<>", "<>"},
      {"a<>b<c>d", "a<>bd"},
      {"<>>", "<>>"},
      {"<<>", ""},
      {"<<b>>", ">"},
      {"<<<>", ""},
      {"x < y and y > z", "x  z"},
      {"<b>unclosed <i", "unclosed <i"},
      {"line<br\n/>break", "linebreak"},
      {"&lt;b&gt; stays", "&lt;b&gt; stays"},
      {QStringLiteral("\U0001F600<i>\u00e9</i>\u4e2d"), QStringLiteral("\U0001F600\u00e9\u4e2d")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text.toStdString());
    // Serializing through QJsonDocument escapes the quotes and the line break in the examples,
    // which would otherwise make the payload invalid JSON.
    const QJsonObject payload{{"msg", test.text}, {"parse_mode", "HTML"}};
    const QString result = message(0, QString::fromUtf8(QJsonDocument(payload).toJson()))->getHTMLMessageWithoutTag();
    EXPECT_EQ(result, test.expected);
    // QString tells an empty text from a null one, and comparing with "" does not. A text stripped
    // to nothing has to stay non-null.
    EXPECT_FALSE(result.isNull());
  }
}

TEST_F(ChatPayloadTest, HtmlTagRemovalOfAHugeTextTakesOnePass) {
  // Eight million characters of tags: removing them one at a time from the front moves the
  // rest of the text each time, which would take far longer than the test may run.
  constexpr int kRepeats = 1000000;
  // One repeat is eight characters, of which the single "x" survives, so the result has as many
  // characters as there are repeats.
  const QJsonObject payload{{"msg", QStringLiteral("<b>x</b>").repeated(kRepeats)}, {"parse_mode", "HTML"}};
  const QString result = message(0, QString::fromUtf8(QJsonDocument(payload).toJson()))->getHTMLMessageWithoutTag();
  EXPECT_EQ(result.size(), kRepeats);
  EXPECT_EQ(result, QString(kRepeats, QLatin1Char('x')));
}

// 64000 nested "<b>" in an HTML text (192 KB; once a seed of the payload fuzz target, which now
// takes only small inputs): every record family reads it whole and strips it to nothing.
TEST_F(ChatPayloadTest, DeeplyNestedHtmlTagsAreReadAndStripped) {
  const QString tags = QStringLiteral("<b>").repeated(64000);
  const QString payload = QStringLiteral("{\"msg\":\"%1\",\"parse_mode\":\"HTML\"}").arg(tags);
  // 64000 tags of three characters make 192000, and the JSON around them adds 30. The check makes
  // sure that the payload really has the intended size before the getters are tried on it.
  ASSERT_EQ(payload.size(), 192030);

  const ChatPtr chat = message(0, payload);
  EXPECT_EQ(chat->getParseMode(), 1);
  EXPECT_EQ(chat->getMessageString(), tags);
  const QString stripped = chat->getHTMLMessageWithoutTag();
  EXPECT_TRUE(stripped.isEmpty());
  EXPECT_FALSE(stripped.isNull());

  // message() builds Chat records only, so the other two families are filled by hand with the same
  // kind and payload.
  GroupChat group;
  group.messageType = 0;
  group.setText(payload);
  EXPECT_EQ(group.getParseMode(), 1);
  EXPECT_EQ(group.getMessageString(), tags);
  EXPECT_TRUE(group.getHTMLMessageWithoutTag().isEmpty());

  BroadcastChat broadcast;
  broadcast.messageType = 0;
  broadcast.setText(payload);
  EXPECT_EQ(broadcast.getMessageString(), tags);
}

TEST_F(ChatPayloadTest, PayloadFields) {
  ChatPtr quoted =
      message(0,
              "{\"quote\":{\"display_name\":\"Ann\",\"account_name\":\"ann\",\"content\":\"earlier\","
              "\"qoute_global_id\":11,\"global_id\":22},\"reply_markup\":{\"type\":\"sheet\"},"
              "\"location_info\":{\"lat\":1},\"postback\":\"pb\",\"parse_mode\":\"CUSTOM_STYLE\","
              "\"CUSTOM_STYLE_FONTSIZE\":18,\"forward_from\":\"bob\",\"forward_from_display_name\":\"Bob\"}");
  EXPECT_EQ(quoted->getQouteDisplayName(), QStringLiteral("Ann"));
  EXPECT_EQ(quoted->getQouteAccountName(), QStringLiteral("ann"));
  EXPECT_EQ(quoted->getQuoteMessageString(), QStringLiteral("earlier"));
  // Both id keys are present and "qoute_global_id" wins, giving 11 rather than 22. The sticker
  // further down has just "global_id" and answers with that one, so both spellings need to stay
  // readable.
  EXPECT_EQ(quoted->getQuoteGlobalID(), std::optional<qint64>(11));
  EXPECT_EQ(quoted->getActionSheetInfo(), (QJsonObject{{"type", "sheet"}}));
  EXPECT_EQ(quoted->getLocationInfo().toObject(), (QJsonObject{{"lat", 1}}));
  EXPECT_EQ(quoted->getPostbackInfo().toString(), QStringLiteral("pb"));
  // The parse mode is a number derived from the payload string: "HTML" gives 1, "CUSTOM_STYLE"
  // gives 2, and other strings, numbers or a missing key give 0, as the checks below show.
  EXPECT_EQ(quoted->getParseMode(), 2);
  // The style info holds the parse mode and the style key, without the unrelated fields of the
  // same payload.
  EXPECT_EQ(quoted->getCustomStyleInfo(), (QJsonObject{{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}}));
  EXPECT_EQ(quoted->getForwardFromAccountName(), QStringLiteral("bob"));
  EXPECT_EQ(quoted->getForwardFromDisplayName(), QStringLiteral("Bob"));

  EXPECT_EQ(message(33, "{\"quote\":{\"global_id\":22}}")->getQuoteGlobalID(), std::optional<qint64>(22));
  // Quote texts are read for text messages only; a sticker answers only the global id.
  EXPECT_TRUE(message(33, "{\"quote\":{\"content\":\"x\"}}")->getQuoteMessageString().isNull());

  // Values of the wrong type read as absent.
  ChatPtr odd = message(0, "{\"quote\":\"text\",\"reply_markup\":[1],\"parse_mode\":1}");
  // A quote that is a string, a markup that is an array and a numeric parse mode all parse as
  // JSON, so the getters have to check the type of each value and not just that the key exists.
  EXPECT_TRUE(odd->getQouteDisplayName().isNull());
  EXPECT_FALSE(odd->getQuoteGlobalID());
  EXPECT_FALSE(odd->getActionSheetInfo());
  EXPECT_EQ(odd->getParseMode(), 0);
  EXPECT_FALSE(odd->getCustomStyleInfo());
  EXPECT_EQ(message(0, "{\"parse_mode\":\"MARKDOWN\"}")->getParseMode(), 0);
  // Other kinds answer nothing.
  EXPECT_TRUE(message(2, "{\"location_info\":{\"lat\":1}}")->getLocationInfo().isUndefined());
  EXPECT_EQ(message(2, "{\"parse_mode\":\"HTML\"}")->getParseMode(), 0);

  // Pin info needs both kind 30 and a "global_id" in the payload; with either one missing the
  // result is empty.
  EXPECT_EQ(message(30, "{\"global_id\":77}")->getPinInfo(), (QJsonObject{{"global_id", 77}}));
  EXPECT_FALSE(message(30, "{\"msg\":\"x\"}")->getPinInfo());
  EXPECT_FALSE(message(0, "{\"global_id\":77}")->getPinInfo());

  // The flag may be the boolean true or the number 1, but a string does not count, and a video
  // (kind 6) with the flag set still answers false.
  EXPECT_TRUE(message(2, "{\"image_full_display\":true}")->isBigDisplayImage());
  EXPECT_TRUE(message(2, "{\"image_full_display\":1}")->isBigDisplayImage());
  EXPECT_FALSE(message(2, "{\"image_full_display\":0}")->isBigDisplayImage());
  EXPECT_FALSE(message(2, "{\"image_full_display\":\"yes\"}")->isBigDisplayImage());
  EXPECT_FALSE(message(6, "{\"image_full_display\":true}")->isBigDisplayImage());
}

TEST_F(ChatPayloadTest, StillSendingByKindAndStatus) {
  struct Case {
    int kind;
    int status;
    bool sending;
  };
  // The status that ends sending depends on the kind: 2 for text, voice and file, 3 for a photo, 4
  // for a video, 0 for a gif and 1 for a contact card. Status 404 also differs: a photo no longer
  // counts as sending there, while a video or a file still does.
  const QList<Case> cases = {
      {0, 1, true},   {0, 2, false},  {2, 0, true},    {2, 2, true},   {2, 3, false},  {2, 404, false},
      {9, 1, true},   {3, 1, true},   {3, 2, false},   {6, 3, true},   {6, 404, true}, {6, 4, false},
      {8, 404, true}, {8, 1, true},   {8, 2, false},   {7, -1, true},  {7, 0, false},  {33, 0, true},
      {34, 0, true},  {34, 1, false}, {402, 1, false}, {200, 1, true}, {30, 1, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " status " << test.status);
    ChatPtr chat = message(test.kind, "{}", test.status);
    EXPECT_EQ(chat->checkIsSending(), test.sending);
  }
  // Status 1 alone would mean sending, as in the first case above. A global id overrides it, and
  // so does fromDevice 0, since such a message was not sent from here.
  ChatPtr accepted = message(0, "{}", 1);
  accepted->global_id = 9;
  EXPECT_FALSE(accepted->checkIsSending());
  ChatPtr otherDevice = message(0, "{}", 1);
  otherDevice->fromDevice = 0;
  EXPECT_FALSE(otherDevice->checkIsSending());
}

TEST_F(ChatPayloadTest, UnsentMessageExpiresAfter302Seconds) {
  ChatPtr chat = message(0, "{}", 1);
  // The two ages lie around the limit instead of on it, because the clock runs on between setting
  // the time and the check: 303 s can only grow, and 250 s leaves room for a slow run.
  chat->time = networkNow() - 250;
  EXPECT_FALSE(chat->checkChatIsExpired());
  chat->time = networkNow() - 303;
  EXPECT_TRUE(chat->checkChatIsExpired());
  // The same age with fromDevice 0 does not expire; the limit concerns messages sent from this
  // device.
  chat->fromDevice = 0;
  EXPECT_FALSE(chat->checkChatIsExpired());
}

TEST_F(ChatPayloadTest, ReadByThePeerOnlyForOwnMessagesAtTheReadStatus) {
  // The rows are kind, status and expected answer. The read status differs by kind: 4 for text,
  // voice and file, 5 for a photo, 6 for a video, 2 for a gif, 3 for a sticker or contact card. A
  // photo at 4 is therefore not read yet. Albums (9) and call records (1) answer false even at 5
  // and 4.
  payloadcases::expectReadByStatus(message, accountName,
                                   {{0, 4, true},
                                    {0, 2, false},
                                    {3, 4, true},
                                    {8, 4, true},
                                    {2, 5, true},
                                    {2, 4, false},
                                    {6, 6, true},
                                    {7, 2, true},
                                    {33, 3, true},
                                    {34, 3, true},
                                    {9, 5, false},
                                    {1, 4, false}});
}

TEST_F(ChatPayloadTest, ReadToDeleteCountdown) {
  // The second value is the burn time relative to now, the third the period in seconds. A burn
  // time wins over the period: about 3660 s left shows as 1h+ although the period is 30, and one
  // already past shows as 1s. Larger units are cut, so 119 s is 1m+. Weeks appear only on the
  // seventh day: 7.5 days is 1w+, but eight days is 8d+.
  payloadcases::expectCountdowns(
      message, {
                   {"burn time past", -10.0, 30, "1s"},
                   {"one second", std::nullopt, 1, "1s"},
                   {"59 s", std::nullopt, 59, "59s"},
                   {"119 s", std::nullopt, 119, "1m+"},
                   {"86,399 s", std::nullopt, 86399, "23h+"},
                   {"six days", std::nullopt, 6 * 86400, "6d+"},
                   {"seven days", std::nullopt, 7 * 86400, "1w+"},
                   {"7.5 days", std::nullopt, 648000, "1w+"},
                   {"eight days", std::nullopt, 8 * 86400, "8d+"},
                   {"read, an hour left", 3600.5 + 60, 30, "1h+"},
                   {"longest period", std::nullopt, std::numeric_limits<qint64>::max(), "106751991167300d+"},
               });
  EXPECT_EQ(message(0, "{}")->getReadToDeleteCountString(), QString(""));
}

TEST_F(ChatPayloadTest, ForwardingAndSafeBoxByKindAgeAndFiles) {
  // 40 days is past the age up to which media can be forwarded; a text of the same age still can
  // be.
  const double old = networkNow() - 40 * 86400;
  struct Case {
    const char* name;
    int kind;
    QString payload;
    double time;
    bool forward;
    bool keep;
  };
  // The last two values are forward and keep. Old media can no longer be forwarded, but may be
  // kept if the payload names the needed paths: a photo needs its image, a video both video and
  // thumbnail, while a voice message needs none. No files are created here, so the paths in the
  // payload decide. Contact cards and kinds 905 and 715 can be forwarded but not kept.
  const QList<Case> cases = {
      {"old photo with its image", 2, "{\"image_path\":\"p\"}", old, false, true},
      {"old photo without image", 2, "{\"thumb_path\":\"t\"}", old, false, false},
      {"young photo", 2, "{}", networkNow(), true, true},
      {"old voice", 3, "{}", old, false, true},
      {"old video without thumbnail", 6, "{\"video_path\":\"v\"}", old, false, false},
      {"old video with both", 6, "{\"video_path\":\"v\",\"thumb_path\":\"t\"}", old, false, true},
      {"young video without thumbnail", 6, "{\"video_path\":\"v\"}", networkNow(), true, true},
      {"old file with path", 8, "{\"file_path\":\"f\"}", old, false, true},
      {"old text", 0, "{\"msg\":\"x\"}", old, true, true},
      {"sticker", 33, "{}", networkNow(), false, false},
      {"gif", 7, "{}", networkNow(), false, false},
      {"album", 9, "{}", networkNow(), false, false},
      {"contact card", 34, "{}", networkNow(), true, false},
      {"kanban 905", 905, "{}", networkNow(), true, false},
      {"kanban 904", 904, "{}", networkNow(), false, false},
      {"note 712", 712, "{}", networkNow(), false, false},
      {"note 715", 715, "{}", networkNow(), true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ChatPtr chat = message(test.kind, test.payload);
    chat->global_id = 1;  // accepted by the server: not sending
    // message() stamped the record with the current time, so the age of the case has to be set
    // afterwards.
    chat->time = test.time;
    EXPECT_EQ(chat->checkChatCanForward(), test.forward);
    EXPECT_EQ(chat->checkChatCanKeep(), test.keep);
  }
  ChatPtr sending = message(0, "{}", 1);
  EXPECT_FALSE(sending->checkChatCanForward());
  EXPECT_FALSE(sending->checkChatCanKeep());
  // A read-to-delete period blocks both actions from the start, even though no burn time has been
  // set yet.
  ChatPtr burning = message(0, "{}");
  burning->readToDeleteTime = 30;
  EXPECT_FALSE(burning->checkChatCanForward());
  EXPECT_FALSE(burning->checkChatCanKeep());

  // At the check the photo is at least three days old, so the limit of 3 still includes it and the
  // limit of 2 does not.
  ChatPtr photo = message(2, "{}");
  photo->time = networkNow() - 3 * 86400;
  EXPECT_TRUE(photo->checkFileAliveByDays(3));
  EXPECT_FALSE(photo->checkFileAliveByDays(2));
  // The same old record as a text passes even a limit of 0 days, as the file age does not matter
  // for kind 0.
  photo->messageType = 0;
  EXPECT_TRUE(photo->checkFileAliveByDays(0));
}

TEST_F(ChatPayloadTest, LookupsByIdTransferIdAndGlobalId) {
  ChatPtr shown = stored(0, QStringLiteral("{\"msg\":\"a\"}"));
  ChatPtr hidden = stored(0, QStringLiteral("{\"msg\":\"b\"}"));
  // Both rows get the same transfer time and differ in transfer id, global id, visibility and hash
  // type, so a lookup that ignores one of these would return the wrong row. The fraction .125 is
  // exact in binary, which lets the time be compared for equality after a trip through the
  // database.
  inDB([&](Connection& db) {
    shown->tr_id = 500;
    shown->tr_time = 1700000000.125;
    shown->global_id = 9001;
    shown->unique_id = QStringLiteral("uniq-a");
    shown->hash_type = 2;
    EXPECT_TRUE(shown->updateWithDB(db));
    shown->updateUniqueId(db);
    hidden->tr_id = 501;
    hidden->tr_time = 1700000000.125;
    hidden->global_id = 9002;
    hidden->show = 0;
    hidden->fromDevice = 0;
    hidden->hash_type = 4;
    EXPECT_TRUE(hidden->updateWithDB(db));
  });
  const qint64 shownId = *shown->chatId();
  const qint64 hiddenId = *hidden->chatId();

  EXPECT_TRUE(Chat::read(shownId));
  EXPECT_FALSE(Chat::read(hiddenId));
  ASSERT_TRUE(Chat::readEvenHide(hiddenId));
  EXPECT_EQ(Chat::readEvenHide(hiddenId)->show, 0);
  EXPECT_FALSE(Chat::readEvenHide(std::nullopt));
  // This form takes no id and finds the row through the id that the record itself carries.
  auto viaProtocol = hidden->readEvenHideByProtocol();
  ASSERT_TRUE(viaProtocol);
  EXPECT_EQ(viaProtocol->chatId(), hidden->chatId());
  // The transfer time ends in .125: the row is found with .5 but not with .0.
  EXPECT_TRUE(Chat::read(shownId, 1700000000.5));
  EXPECT_FALSE(Chat::read(shownId, 1700000000.0));

  EXPECT_EQ(Chat::readTrid(500, 1, accountName)->chatId(), shownId);
  EXPECT_EQ(Chat::readTrid(501, 0, accountName)->chatId(), hiddenId);  // hidden rows too
  EXPECT_FALSE(Chat::readTrid(501, 0));                                // shown rows only
  EXPECT_EQ(Chat::readTrid(500, 1)->chatId(), shownId);
  // A time 0.375 s off the transfer time still matches here, while the next one, 0.875 s off, does
  // not.
  EXPECT_EQ(Chat::readTrid(500, 1, 1700000000.5)->chatId(), shownId);
  EXPECT_FALSE(Chat::readTrid(500, 1, 1700000001.0));
  // A double in second place selects the overload that matches the transfer time exactly, together
  // with the account, so the literal must keep its decimals.
  EXPECT_EQ(Chat::readTrid(500, 1700000000.125, accountName)->chatId(), shownId);
  EXPECT_FALSE(Chat::readTrid(500, 1700000000.125, QStringLiteral("other")));

  // The second argument filters by visibility: nullopt takes any row, 0 hidden rows and other
  // values shown rows.
  EXPECT_EQ(Chat::readByGlobalID(9002, std::nullopt)->chatId(), hiddenId);
  EXPECT_EQ(Chat::readByGlobalID(9002, 0)->chatId(), hiddenId);
  EXPECT_FALSE(Chat::readByGlobalID(9002, 1));
  EXPECT_FALSE(Chat::readByGlobalID(9001, 0));
  EXPECT_EQ(Chat::readByGlobalID(9001, 7)->chatId(), shownId);  // any non-zero means shown
  inDB([&](Connection& db) {
    EXPECT_EQ(Chat::readByUniqueID(QStringLiteral("uniq-a"), 1, db)->chatId(), shownId);
    EXPECT_FALSE(Chat::readByUniqueID(QStringLiteral("uniq-a"), 0, db));
    EXPECT_FALSE(Chat::readByUniqueID(QStringLiteral("' OR 1=1 --"), std::nullopt, db));
  });

  // The type of the second argument picks the overload. qint64 means the transfer id; the plain
  // ints below have another meaning, since no row has transfer id 0 and yet 0 finds one.
  EXPECT_TRUE(Chat::checkMsgExist(1700000000.125, qint64{500}, accountName));
  EXPECT_FALSE(Chat::checkMsgExist(1700000000.125, qint64{501}, accountName));  // hash type 4 left out
  EXPECT_TRUE(Chat::checkMsgExist(1700000000.125, 0, accountName));
  EXPECT_FALSE(Chat::checkMsgExist(1700000000.125, 2, accountName));
}

TEST_F(ChatPayloadTest, LastMatchingRowWins) {
  ChatPtr first = stored(0, QStringLiteral("{}"));
  ChatPtr second = stored(0, QStringLiteral("{}"));
  inDB([&](Connection& db) {
    // Both rows end up with the same global id, which the lookup has to settle in favour of the
    // row stored later.
    for (const ChatPtr& chat : {first, second}) {
      chat->global_id = 4242;
      chat->updateGlobalIdAndServerTimeWithDB(db);
    }
  });
  EXPECT_EQ(Chat::readByGlobalID(4242, std::nullopt)->chatId(), second->chatId());
}

TEST_F(ChatPayloadTest, CallHistoryByKey) {
  ChatPtr call = stored(Chat::kTypeCall, QStringLiteral("{}"));
  ChatPtr text = stored(0, QStringLiteral("{}"));
  inDB([&](Connection& db) {
    call->hashContentKey = QStringLiteral("call-7");
    EXPECT_TRUE(call->updateWithDB(db));
    text->hashContentKey = QStringLiteral("text-7");
    EXPECT_TRUE(text->updateWithDB(db));
    // The key alone is not enough: the text row also has a key, but only the call row is found. A
    // null key matches nothing.
    EXPECT_EQ(Chat::getCallHistory(QStringLiteral("call-7"), db)->chatId(), call->chatId());
    EXPECT_FALSE(Chat::getCallHistory(QStringLiteral("text-7"), db));
    EXPECT_FALSE(Chat::getCallHistory(QString(), db));
  });
}
