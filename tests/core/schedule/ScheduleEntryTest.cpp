/*
 * Turns the JSON of schedule entries into display fields and checks the results, with no service
 * or database involved. The main path runs from an envelope through decodeContent, which yields
 * the content or none, to fillContent, which writes it into a record; when a sent message's files
 * are still to come, the returned Pending goes on to applyStoredPaths. The other tests cover topic
 * parsing, request values, date and repetition texts and file names. Moments are built and
 * expected in local time, so the results don't depend on the machine's time zone.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLocale>

#include "core/foundation/BundleEx.h"
#include "core/schedule/ScheduleEntry.h"

using namespace scheduleentry;

namespace {

// Leaves out hash_type, so the content is plain Base64 and decodeContent needs no decrypt function
// for it. Tests that want the encrypted path add hash_type themselves.
QJsonObject envelope(int type, const QJsonObject& content) {
  return {{"type", type},
          {"hash_content", QString::fromLatin1(QJsonDocument(content).toJson(QJsonDocument::Compact).toBase64())}};
}

qint64 ms(const QDateTime& moment) {
  return moment.toMSecsSinceEpoch();
}

}  // namespace

TEST(ScheduleEntry, RequestOffsetAndTimeValues) {
  // Offsets become whole hours, with halves rounded away from zero: 19800 s is 5.5 h and gives 6,
  // -34200 s is -9.5 h and gives -10. 20700 s is 5.75 h and gives 6 as well.
  const struct {
    int seconds;
    qint32 hours;
  } cases[] = {{19800, 6}, {-34200, -10}, {0, 0}, {-12600, -4}, {3600, 1}, {20700, 6}};
  for (const auto& c : cases) EXPECT_EQ(utcOffsetHours(c.seconds), c.hours) << c.seconds;
  EXPECT_EQ(timeValue(1700000000.4), "1700000000400");
  // Milliseconds are cut toward zero, not floored: -1999 gives -1 and not -2.
  EXPECT_EQ(secondsFromMilliseconds(1999), 1.0);
  EXPECT_EQ(secondsFromMilliseconds(-1999), -1.0);
}

TEST(ScheduleEntry, TopicsNameOnlyGroupAndOtherPeoplesBoxes) {
  // The second argument is the reader's own account name. It matters for user topics:
  // "user/me/MessageBox" below is None only because it names that same account.
  const Topic group = parseTopic("chatroom/55/MessageBox", "me");
  EXPECT_EQ(group.kind, Topic::Kind::Group);
  EXPECT_EQ(group.groupId, 55);
  const Topic user = parseTopic("user/alice/MessageBox", "me");
  EXPECT_EQ(user.kind, Topic::Kind::User);
  EXPECT_EQ(user.accountName, "alice");
  for (const char* none : {"user/me/MessageBox", "user/alice/SecretBase", "chatroom/55", "chatroom/x/MessageBox",
                           "anonymous/7/MessageBox", "bot/helper/MessageBox", "", "user"})
    EXPECT_EQ(parseTopic(none, "me").kind, Topic::Kind::None) << none;
}

TEST(ScheduleEntry, ContentDecodesByHashType) {
  const QJsonObject content{{"msg", "hi"}};
  EXPECT_EQ(decodeContent(envelope(600, content), {}), content);
  QJsonObject cipher = envelope(600, content);
  // With hash type 8 the text that decrypt returns is parsed as the content, so "secret" replaces
  // the "hi" held in the Base64.
  cipher["hash_type"] = 8;
  cipher["user_id"] = "alice";
  const auto decrypt = [](const QString& user, const QString&, const QString&) -> std::optional<QString> {
    if (user != "alice") return std::nullopt;
    return QStringLiteral("{\"msg\":\"secret\"}");
  };
  EXPECT_EQ(decodeContent(cipher, decrypt)->value("msg").toString(), "secret");
  // Decrypt answers nullopt for this user, and decodeContent passes that on as none instead of
  // falling back to the readable Base64.
  cipher["user_id"] = "mallory";
  EXPECT_FALSE(decodeContent(cipher, decrypt));
  QJsonObject other = envelope(600, content);
  // The content here is valid, so it is the unknown hash type alone that gives none.
  other["hash_type"] = 9;
  EXPECT_FALSE(decodeContent(other, decrypt));
  EXPECT_FALSE(decodeContent({{"hash_content", "bm90IGpzb24="}}, decrypt));
}

TEST(ScheduleEntry, ContentFieldsOfUnsentAndSentMedia) {
  const QJsonObject photo{
      {"thumb_key", "schedule/t.jpg"}, {"image_key", "schedule/i.jpg"}, {"zip_password", "pw"}, {"gif_key", ""}};
  BVMeDetailMessageUIModel unsent;
  // Without a globalId the message counts as unsent: the record takes the service's keys and the
  // archive password, and no stored media is needed.
  fillContent(unsent, envelope(604, photo), photo, std::nullopt);
  EXPECT_EQ(unsent.msgType, 604);
  EXPECT_EQ(unsent.topImageKey, "schedule/t.jpg");
  EXPECT_EQ(unsent.fileKey, "schedule/i.jpg");
  EXPECT_EQ(unsent.zipPassword, "pw");
  EXPECT_TRUE(unsent.gifKey.isNull()) << "an empty gif key is no GIF";

  BVMeDetailMessageUIModel sent;
  // The globalId must be set before fillContent, which reads it to tell sent from unsent. A sent
  // photo shows the stored path and leaves fileKey null, although the content still has an
  // image_key.
  sent.globalId = 9;
  fillContent(sent, envelope(604, photo), photo, StoredMedia{"/media/thumb.jpg", "", false});
  EXPECT_EQ(sent.topImageKey, "/media/thumb.jpg");
  EXPECT_TRUE(sent.fileKey.isNull());

  // A sent GIF photo whose row has no files yet waits for the row's download.
  QJsonObject gif = photo;
  gif["gif_key"] = "schedule/g.gif";
  BVMeDetailMessageUIModel waiting;
  waiting.globalId = 10;
  // The stored row has empty paths, so the thumbnail stays null and Pending notes the missing
  // download. The later applyStoredPaths call needs this same Pending to know which fields to
  // fill.
  const Pending pending = fillContent(waiting, envelope(604, gif), gif, StoredMedia{"", "", true});
  EXPECT_TRUE(pending.thumbDownload);
  EXPECT_TRUE(waiting.topImageKey.isNull());
  applyStoredPaths(waiting, pending, StoredMedia{"/media/t.jpg", "/media/g.gif", true});
  EXPECT_EQ(waiting.topImageKey, "/media/t.jpg");
  EXPECT_EQ(waiting.gifKey, "/media/g.gif");

  // The duration comes in milliseconds and is kept in whole seconds, rounded down: 2999 becomes 2.
  const QJsonObject voice{{"voice_key", "schedule/v"}, {"voice_duration", 2999}, {"zip_password", "pw"}};
  BVMeDetailMessageUIModel v;
  fillContent(v, envelope(605, voice), voice, std::nullopt);
  EXPECT_EQ(v.voiceDuration, 2);
  EXPECT_EQ(v.fileKey, "schedule/v");

  // The null video_key has no effect on a record of type 608; name and size are still read.
  const QJsonObject file{{"file_key", "schedule/f"},
                         {"file_name", "report.final.pdf"},
                         {"file_size", "1234"},
                         {"video_key", QJsonValue::Null}};
  BVMeDetailMessageUIModel f;
  fillContent(f, envelope(608, file), file, std::nullopt);
  EXPECT_EQ(f.fileName, "report.final.pdf");
  EXPECT_EQ(f.fileSize.toString(), "1234");

  BVMeDetailMessageUIModel text;
  fillContent(text, envelope(600, {{"msg", "hello"}}), QJsonObject{{"msg", "hello"}}, std::nullopt);
  EXPECT_EQ(text.topString, "hello");

  // Content that could not be decoded still leaves a record of the right kind, because the type
  // comes from the envelope and not from the content.
  BVMeDetailMessageUIModel undecodable;
  fillContent(undecodable, envelope(604, photo), std::nullopt, std::nullopt);
  EXPECT_EQ(undecodable.msgType, 604);
  EXPECT_TRUE(undecodable.topString.isNull());
}

// Numbers beyond 32 bits are never cut down to their low bits: a type of 2^32 + 604 is no photo.
TEST(ScheduleEntry, NumbersBeyondTheirWidthAreNoneRatherThanTheirLowBits) {
  const QJsonObject photo{{"thumb_key", "schedule/t.jpg"}, {"image_key", "schedule/i.jpg"}};
  // Builds a record from the same photo each time with only the envelope's type changed, so a
  // difference in the result can come from the type alone.
  const auto withType = [&](const QJsonValue& type) {
    QJsonObject e = envelope(0, photo);
    e["type"] = type;
    BVMeDetailMessageUIModel record;
    fillContent(record, e, photo, std::nullopt);
    return record;
  };
  // The low 32 bits of 2^32 + 604 are 604, so a plain cast would make the first case a photo; the
  // text "4294967900" is the same number. A numeric text within range, such as "604", is accepted,
  // and a null type gives -1.
  const struct {
    QJsonValue type;
    qint32 kind;
  } types[] = {{4294967296LL + 604, -1},
               {4294967296LL + 4, -1},
               {-4294967296LL, -1},
               {1e30, -1},
               {"4294967900", -1},
               {604, 604},
               {"604", 604},
               {QJsonValue(), -1}};
  for (const auto& c : types) {
    const BVMeDetailMessageUIModel record = withType(c.type);
    EXPECT_EQ(record.msgType, c.kind) << c.type.toVariant().toString().toStdString();
    // A record without a kind takes nothing from the content, even though an image_key is there to
    // be read.
    if (c.kind < 0) {
      EXPECT_TRUE(record.topString.isNull() && record.fileKey.isNull());
    }
  }
  EXPECT_EQ(withType(604).fileKey, "schedule/i.jpg");

  // Cut to 32 bits, this duration would read as a believable 12 seconds; the expected result is 0.
  const QJsonObject video{{"video_key", "schedule/v"}, {"video_duration", 4294967296LL + 12}};
  BVMeDetailMessageUIModel v;
  fillContent(v, envelope(606, video), video, std::nullopt);
  EXPECT_EQ(v.videoDuration, 0);
  // Divided by 1000 this is 2^32 + 3 seconds, which would be cut to 3.
  const QJsonObject voice{{"voice_key", "schedule/a"}, {"voice_duration", 4294967296000LL + 3000}};
  BVMeDetailMessageUIModel a;
  fillContent(a, envelope(605, voice), voice, std::nullopt);
  EXPECT_EQ(a.voiceDuration, 0);

  // Times above 2^53 ms read exactly: the last second of 2^53 + 999 ms is not rounded up.
  const QJsonObject exact = QJsonDocument::fromJson(R"({"firstTime":9007199254740999})").object();
  // The value is odd and above 2^53, so a double can't hold it: it would round to 9007199254741000
  // and give one second more than the expected 9007199254740.
  BVMeDetailMessageUIModel once;
  EXPECT_EQ(pendingUntil(once, exact), 9007199254740.0);
}

TEST(ScheduleEntry, DateLineAndRepetitionText) {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime first(QDate(2026, 1, 5), QTime(9, 5));  // a Monday
  const QDateTime end(QDate(2026, 3, 1), QTime(0, 0));
  const QJsonObject entry{{"firstTime", ms(first)}, {"endDate", ms(end)}};
  const QLocale locale = BundleEx::localeInEffect();
  const QString firstDate = locale.toString(first.date(), QLocale::ShortFormat);

  BVMeDetailMessageUIModel repeating;
  // A repeating entry shows its range of dates and leaves out the time, while the one sent once
  // below shows its date with the time.
  repeating.isRepeat = true;
  EXPECT_EQ(subString(repeating, entry, now), firstDate + " - " + locale.toString(end.date(), QLocale::ShortFormat));
  BVMeDetailMessageUIModel sentOnce;
  sentOnce.globalId = 3;
  EXPECT_EQ(subString(sentOnce, entry, now), firstDate + " 09:05");

  // The kind of repetition follows from which fields are "*": a weekday name with any date is
  // weekly, "*" in all three is daily, and a number as the date with any month is monthly.
  QJsonObject weekly = entry;
  weekly["month"] = "*";
  weekly["date"] = "*";
  weekly["dayOfWeek"] = "mon";
  EXPECT_EQ(repeatString(weekly), "Every Week: Monday 09:05");
  weekly["dayOfWeek"] = "*";
  EXPECT_EQ(repeatString(weekly), "Every Day 09:05");
  QJsonObject monthly = entry;
  monthly["firstTime"] = ms(QDateTime(QDate(2026, 1, 15), QTime(9, 5)));
  monthly["month"] = "*";
  monthly["dayOfWeek"] = "*";
  monthly["date"] = 15;
  EXPECT_EQ(repeatString(monthly), "Every Month 15th 09:05");
  // A fixed month means a single day of the year, which has no repetition text.
  monthly["month"] = 1;
  EXPECT_TRUE(repeatString(monthly).isNull());
  // The weekday is understood by name only, so the number 1 gives null and not Monday.
  weekly["dayOfWeek"] = 1;
  weekly["date"] = "*";
  EXPECT_TRUE(repeatString(weekly).isNull());
}

TEST(ScheduleEntry, MediaNamesStayInsideTheFolder) {
  // Dots and slashes are dropped from the id. Nothing is left of this one, so the name is null
  // instead of a bare prefix that different tasks would share.
  EXPECT_TRUE(thumbFileName("../..", false).isNull());
  EXPECT_EQ(thumbFileName("../../etc/t0", false), "schedule-thumb-etct0.jpg");
  EXPECT_EQ(thumbFileName("t1", true), "schedule-thumb-t1.gif");
  BVMeDetailMessageUIModel file;
  file.msgType = 608;
  file.uuid = "t2";
  file.fileName = "report.final.pdf";
  EXPECT_EQ(localCopyName(file), "schedule-t2.pdf");
  // Only what follows the last dot of the sender's file name is used, so its folders never reach
  // the local name; the rest is built from the uuid.
  file.fileName = "../../.bashrc";
  EXPECT_EQ(localCopyName(file), "schedule-t2.bashrc");
  BVMeDetailMessageUIModel photo;
  photo.msgType = 604;
  photo.uuid = "t3";
  // A GIF key decides the extension of a photo, which has no file name to take one from.
  photo.gifKey = "schedule/g";
  EXPECT_EQ(localCopyName(photo), "schedule-t3.gif");
}
