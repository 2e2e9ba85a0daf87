// Wire media info: what each builder keeps, converts and adds from a media row's dictionary.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/api/DomainConfig.h"
#include "core/engine/IMManager.h"

namespace {

// Expected links go through the same DomainConfig lookup rather than a literal address, so the
// comparisons hold whichever host is configured.
QString url(const QString& key) {
  return api::DomainConfig::instance().getS3URL(key);
}

// Text that is not valid JSON gives a null document and so an empty object; a typo in a literal
// shows up as missing keys further on, not as a parse error here.
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

}  // namespace

// Whole objects are compared, so a key that should have been left out fails the test just as a
// missing one does. The order of keys in the expected lists does not matter, since QJsonObject
// compares by key.
TEST(IMManagerMessageInfoTest, EachKindKeepsItsKeysAddsUrlsAndLeavesTheRestOut) {
  // Of these keys only file_path and size must not come out. The two links are derived:
  // preview_image_url from thumb_key and original_image_url from image_key.
  const QJsonObject photo = parse(R"({"thumb_key":"t1","image_key":"i1","image_width":640,"image_height":480,
      "gif_key":"g1","msg":"caption","zip_password":"pw","forward_from":"ann","forward_from_display_name":"Ann",
      "file_path":"local.jpg","size":12})");
  EXPECT_EQ(IMManager::msgInfo_photoMessageInfo(photo), (QJsonObject{{"thumb_key", "t1"},
                                                                     {"image_key", "i1"},
                                                                     {"preview_image_url", url("t1")},
                                                                     {"original_image_url", url("i1")},
                                                                     {"image_width", 640},
                                                                     {"image_height", 480},
                                                                     {"gif_key", "g1"},
                                                                     {"msg", "caption"},
                                                                     {"zip_password", "pw"},
                                                                     {"forward_from", "ann"},
                                                                     {"forward_from_display_name", "Ann"}}));

  // The duration goes in as seconds and comes out as whole milliseconds: 12.3456 becomes 12345.6
  // and is rounded to 12346. The caption and gif_key, which a photo keeps, are dropped for a
  // video.
  const QJsonObject video = parse(R"({"thumb_key":"t2","video_key":"v2","video_size":1234,"video_duration":12.3456,
      "image_width":320,"image_height":240,"zip_password":"pw","msg":"dropped","gif_key":"dropped","local":"x"})");
  EXPECT_EQ(IMManager::msgInfo_videoMessageInfo(video), (QJsonObject{{"thumb_key", "t2"},
                                                                     {"video_key", "v2"},
                                                                     {"video_size", 1234},
                                                                     {"video_duration", 12346},
                                                                     {"preview_image_url", url("t2")},
                                                                     {"video_url", url("v2")},
                                                                     {"image_width", 320},
                                                                     {"image_height", 240},
                                                                     {"zip_password", "pw"}}));

  // The image size is dropped although both numbers are there, because a voice row has no use for
  // it in its output. forward_from is dropped for its type: 7 is a number, while the text "ann" is
  // kept for a photo and a file.
  const QJsonObject voice = parse(R"({"voice_key":"a3","voice_duration":2.5,"zip_password":"pw","image_width":1,
      "image_height":1,"forward_from":7})");
  EXPECT_EQ(
      IMManager::msgInfo_voiceMessageInfo(voice),
      (QJsonObject{{"voice_key", "a3"}, {"voice_duration", 2500}, {"voice_url", url("a3")}, {"zip_password", "pw"}}));

  // A numeric password passes through unchanged for a file, whereas the photo and video builders
  // leave out a password that is not text, as the table in the next test shows. The local path
  // stays behind.
  const QJsonObject file = parse(R"({"file_name":"a.pdf","file_key":"f4","file_size":99,"zip_password":123456,
      "forward_from":"ann","path":"/tmp/a.pdf"})");
  EXPECT_EQ(IMManager::msgInfo_fileMessageInfo(file), (QJsonObject{{"file_name", "a.pdf"},
                                                                   {"file_key", "f4"},
                                                                   {"file_size", 99},
                                                                   {"file_url", url("f4")},
                                                                   {"zip_password", 123456},
                                                                   {"forward_from", "ann"}}));

  // A gif is reduced to its key: no link is added, and even a gif_url already in the row is left
  // out.
  EXPECT_EQ(IMManager::msgInfo_gifMessageInfo(parse(R"({"gif_key":"g5","gif_url":"u","msg":"m"})")),
            (QJsonObject{{"gif_key", "g5"}}));
  // The sticker builder is the exception to the filtering: the result must equal its input,
  // including keys it cannot know.
  const QJsonObject sticker = parse(R"({"sticker_id":5,"anything":"kept"})");
  EXPECT_EQ(IMManager::msgInfo_stickerMessageInfo(sticker), sticker);
}

// Checks only whether a key is there, not its value; the values are covered by the whole-object
// comparisons above.
TEST(IMManagerMessageInfoTest, ConditionalKeysFollowTheirTypeAndPresence) {
  struct Case {
    const char* name;
    const char* json;
    // A plain function pointer can hold the builders because they are static members with one
    // shared signature; a builder with another return type, such as the contact one, does not fit
    // in this table.
    QJsonObject (*build)(const QJsonObject&);
    QStringList present;
    QStringList absent;
  };
  // Width and height travel as a pair of numbers. A width of 640 without a height drops the key
  // that was given, and a width of "640" as text also takes the valid height 480 down with it.
  const Case cases[] = {
      {"width without height",
       R"({"thumb_key":"t","image_key":"i","image_width":640})",
       &IMManager::msgInfo_photoMessageInfo,
       {},
       {"image_width", "image_height"}},
      {"size as text",
       R"({"thumb_key":"t","image_key":"i","image_width":"640","image_height":480})",
       &IMManager::msgInfo_photoMessageInfo,
       {},
       {"image_width", "image_height"}},
      {"empty caption",
       R"({"thumb_key":"t","image_key":"i","msg":""})",
       &IMManager::msgInfo_photoMessageInfo,
       {},
       {"msg"}},
      {"photo password as number",
       R"({"thumb_key":"t","image_key":"i","zip_password":123})",
       &IMManager::msgInfo_photoMessageInfo,
       {},
       {"zip_password"}},
      {"video password as number",
       R"({"thumb_key":"t","video_key":"v","zip_password":123})",
       &IMManager::msgInfo_videoMessageInfo,
       {},
       {"zip_password"}},
      {"gif key as number",
       R"({"thumb_key":"t","image_key":"i","gif_key":5})",
       &IMManager::msgInfo_photoMessageInfo,
       {},
       {"gif_key"}},
      {"forward name as number",
       R"({"voice_key":"v","forward_from_display_name":5})",
       &IMManager::msgInfo_voiceMessageInfo,
       {},
       {"forward_from_display_name"}},
      // The builders are called after the upload stored the keys; without them they still answer.
      {"missing keys",
       R"({})",
       &IMManager::msgInfo_videoMessageInfo,
       {"video_duration"},
       {"thumb_key", "video_key", "preview_image_url", "video_url"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject out = c.build(parse(c.json));
    for (const QString& key : c.present) EXPECT_TRUE(out.contains(key)) << key.toStdString();
    for (const QString& key : c.absent) EXPECT_FALSE(out.contains(key)) << key.toStdString();
  }
}

// Covers the rounding and each kind of input the duration can arrive as. 0.0005 s is 0.5 ms and
// gives 1, and -0.0005 s gives -1; plain truncation would give 0 for both. Numeric text is read as
// seconds, so "3.25" gives 3250, while null, unreadable text and a missing value give 0.
TEST(IMManagerMessageInfoTest, DurationsBecomeMillisecondsRoundedHalfAwayFromZero) {
  const std::vector<std::pair<QJsonValue, qint64>> cases{{12.3456, 12346},
                                                         {2.5, 2500},
                                                         {0.0005, 1},
                                                         {-0.0005, -1},
                                                         {QJsonValue(QJsonValue::Undefined), 0},
                                                         {QJsonValue(QJsonValue::Null), 0},
                                                         {"3.25", 3250},
                                                         {"not a number", 0}};
  for (const auto& [seconds, expected] : cases) {
    // The trace prints the input as JSON. An undefined value cannot be stored in a QJsonObject, so
    // that case shows as an empty object.
    SCOPED_TRACE(QJsonDocument(QJsonObject{{"v", seconds}}).toJson(QJsonDocument::Compact).toStdString());
    QJsonObject video{{"video_key", "v"}};
    QJsonObject voice{{"voice_key", "a"}};
    // The undefined case stands for a row without the key, which is different from the null case,
    // where the key is present and holds null.
    if (!seconds.isUndefined()) {
      video.insert("video_duration", seconds);
      voice.insert("voice_duration", seconds);
    }
    // The fallback -99 is none of the expected values, so a duration that is missing from the
    // output or is not a whole number cannot pass for the 0 that some cases expect.
    EXPECT_EQ(IMManager::msgInfo_videoMessageInfo(video).value("video_duration").toInteger(-99), expected);
    EXPECT_EQ(IMManager::msgInfo_voiceMessageInfo(voice).value("voice_duration").toInteger(-99), expected);
  }
}

// The "@v2" ending of a key selects the store and is not part of the path: "abc@v2" leads to a
// link ending in "/file/abc".
TEST(IMManagerMessageInfoTest, SecondGenerationKeysGetTheirStoreUrl) {
  const QJsonObject out = IMManager::msgInfo_fileMessageInfo(parse(R"({"file_key":"abc@v2"})"));
  const QString link = out.value("file_url").toString();
  EXPECT_TRUE(link.startsWith("https://")) << link.toStdString();
  EXPECT_TRUE(link.endsWith("/file/abc")) << link.toStdString();
  EXPECT_EQ(link, url("abc@v2"));
  // The same key without its ending must give another link; otherwise the ending could be ignored
  // and the checks above would not all notice.
  EXPECT_NE(link, url("abc"));
}

// The result is optional: without a text user_name there is no card at all, even when a display
// name is present. The number 42 is not converted to text.
TEST(IMManagerMessageInfoTest, ContactCardNeedsATextUserName) {
  EXPECT_FALSE(IMManager::msgInfo_contactMessageInfo(parse(R"({"user_name":42,"display_name":"Ann"})")));
  EXPECT_FALSE(IMManager::msgInfo_contactMessageInfo(parse(R"({"display_name":"Ann"})")));
  // A full card keeps the four keys compared below, with user_id still a number, and drops the
  // email.
  const auto card = IMManager::msgInfo_contactMessageInfo(
      parse(R"({"user_name":"ann","display_name":"Ann","user_id":7,"photo_key":"p","email":"x@y"})"));
  ASSERT_TRUE(card);
  EXPECT_EQ(*card, (QJsonObject{{"user_name", "ann"}, {"display_name", "Ann"}, {"user_id", 7}, {"photo_key", "p"}}));
  // The user name alone is enough; the other keys are then left out rather than written as null or
  // empty values.
  EXPECT_EQ(*IMManager::msgInfo_contactMessageInfo(parse(R"({"user_name":"bob"})")),
            (QJsonObject{{"user_name", "bob"}}));
}
