#include "core/posts/PostPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "PostsFixture.h"
#include "core/crypto/HashKey.h"

using posts::PostPayload;

namespace {

// Computed with Python (hashlib) and the openssl command line from the fixture's tables:
//   post key  = sha256(table[sum of UTF-16 units % 100] + room id)
//   key, IV   = the selection tables' digits of the four sha1(16 key chars + 10 content-key chars)
//   cipher    = openssl enc -aes-256-cbc -K <key> -iv <iv> -base64 -A  < content
const QString kPairKey = QStringLiteral("4971ea1c8f72703eab5fbb940e0c95b837b5183554fbd40585cace1ba5fb4b69");
const QString kSwappedPairKey = QStringLiteral("93bb1d7eed5fff0f7643ce0b57c48eefad3e50bac86e067f06985b3ec16aae38");
const QString kGroupKey = QStringLiteral("68b953d08c49e7d905e39c0c75b1822d0a6bfaa05a10420111ed96e61bd762fb");
// sha1("post+alice+2027-01-01 10:00:00 +0000+7-12")
const QString kPairContentKey = QStringLiteral("9d12d7d9b02e192cfd1cfc51e4017965a5cee71d");
const QString kZip = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kPairMsg = QString::fromUtf8("Hallo \u4e16\u754c \U0001F44B");
const QString kPairCipher = QStringLiteral(
    "pRipgKXe62Z3Q+gKOtIwsZ+ZKBbt15JyNgNeQyWpyKt0ZJ80ZgvcQWvdw6pQ1rIfK14Vhqdf54RNkuJHEtBMTSoO91h1zhWQisN9VJr7/"
    "MmPFkbVHfXrzc+0gwbIePftQWsQ68eo0f2Vkhv7qYRZbFlgVF4lQn2+c7GNDN8q1F0=");
// sha1("post+bob+2027-01-01 10:00:05 +0000+4821"); content {"msg":"nice","parse_mode":""}
const QString kGroupContentKey = QStringLiteral("15f9bd990ff4eb36c5d50f5b4abc8f196c4391cd");
const QString kGroupCipher = QStringLiteral("NPmj6roaSOQyK/JxrGYjJmAfpw2k1LiwOHZQ2qWgMSw=");

QString payloadOf(const QString& hashContent, const QString& contentKey) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"hash_content", hashContent}, {"hash_content_key", contentKey}})
                               .toJson(QJsonDocument::Compact));
}

}  // namespace

TEST_F(PostsTest, RoomKeysFollowTheKeyTableAndTheRoomId) {
  EXPECT_EQ(PostPayload::getPostKeyWithRoomID(QStringLiteral("7-12")), kPairKey);
  EXPECT_EQ(PostPayload::getPostKeyWithRoomID(QStringLiteral("7-12")), kPairKey);
  // The order of the pair changes the key, so every writer keeps the smaller id first.
  EXPECT_EQ(PostPayload::getPostKeyWithRoomID(QStringLiteral("12-7")), kSwappedPairKey);
  EXPECT_EQ(PostPayload::roomIDForPair(12, 7), QStringLiteral("7-12"));
  EXPECT_EQ(PostPayload::roomIDForPair(7, 12), QStringLiteral("7-12"));
  EXPECT_EQ(PostPayload::roomIDForPair(9, 9), QStringLiteral("9-9"));
  EXPECT_EQ(PostPayload::getPostKeyWithRoomID(PostPayload::roomIDForGroup(4821)), kGroupKey);
  // Unlike the account and group table key, the room id itself is appended, not the sum.
  EXPECT_NE(kGroupKey, HashKey::getGroupAESByAccountName(QStringLiteral("4821")));
  for (const char* feed : {"0", "1", "2"}) {
    SCOPED_TRACE(feed);
    EXPECT_TRUE(PostPayload::getPostKeyWithRoomID(QString::fromLatin1(feed)).isNull());
    EXPECT_FALSE(PostPayload::postKeyOfAnyRoomID(QString::fromLatin1(feed)).isNull());
  }
  EXPECT_TRUE(PostPayload::getPostKeyWithRoomID(QString()).isNull());
}

TEST_F(PostsTest, NoKeyTableNoRoomKey) {
  platform::Deployment::overrideConfigurationFile(QString());
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
      testsupport::sourcePath(QStringLiteral("tests/core/posts/fixtures/no-key-table.json"))));
  EXPECT_TRUE(PostPayload::getPostKeyWithRoomID(QStringLiteral("7-12")).isNull());
  // A chat room whose key cannot be made never falls back to a readable payload.
  EXPECT_TRUE(PostPayload::encodePayload(PostPayload::commentContent(QStringLiteral("x")), QStringLiteral("7-12"),
                                         kPairContentKey)
                  .isNull());
}

TEST_F(PostsTest, FeedRoomsAreNeverGroups) {
  for (const char* room : {"0", "1", "2", "7-12", "", "12a", "-5", "+5"}) {
    SCOPED_TRACE(room);
    EXPECT_FALSE(PostPayload::groupIdOfRoomID(QString::fromLatin1(room)).has_value());
  }
  EXPECT_EQ(PostPayload::groupIdOfRoomID(QStringLiteral("4821")), 4821);
  EXPECT_TRUE(PostPayload::isPublicRoomID(QStringLiteral("2")));
  EXPECT_FALSE(PostPayload::isPublicRoomID(QStringLiteral("3")));
  EXPECT_FALSE(PostPayload::isPublicRoomID(QString()));
}

TEST_F(PostsTest, ContentKeyIsTheDigestOfAccountUtcTimeAndRoom) {
  const QDateTime at = QDateTime(QDate(2027, 1, 1), QTime(10, 0, 0), QTimeZone::utc());
  EXPECT_EQ(PostPayload::createHashContentKey(QStringLiteral("alice"), QStringLiteral("7-12"), at), kPairContentKey);
  // The same moment given in another zone still writes the UTC time.
  EXPECT_EQ(PostPayload::createHashContentKey(QStringLiteral("alice"), QStringLiteral("7-12"),
                                              at.toTimeZone(QTimeZone(3600 * 5))),
            kPairContentKey);
  EXPECT_NE(PostPayload::createHashContentKey(QStringLiteral("alice"), QStringLiteral("7-12"), at.addSecs(1)),
            kPairContentKey);
}

TEST_F(PostsTest, EncryptedPayloadMatchesTheFixedVectorBothWays) {
  const QString payload =
      PostPayload::encodePayload(PostPayload::postContent(kPairMsg, kZip), QStringLiteral("7-12"), kPairContentKey);
  EXPECT_EQ(payload, payloadOf(kPairCipher, kPairContentKey));
  const PostPayload::Decoded decoded = PostPayload::decode(payloadOf(kPairCipher, kPairContentKey), "7-12");
  EXPECT_TRUE(decoded.decrypted);
  EXPECT_EQ(decoded.msg, kPairMsg);
  EXPECT_EQ(decoded.zipPassword, kZip);

  const QString comment =
      PostPayload::encodePayload(PostPayload::commentContent(QStringLiteral("nice")), "4821", kGroupContentKey);
  EXPECT_EQ(comment, payloadOf(kGroupCipher, kGroupContentKey));
  EXPECT_EQ(PostPayload::decode(comment, "4821").msg, QStringLiteral("nice"));
  EXPECT_TRUE(PostPayload::decode(comment, "4821").zipPassword.isNull());
  // Under the swapped pair the key is another one and nothing decrypts.
  EXPECT_TRUE(PostPayload::decode(payload, "12-7").msg.isNull());
}

TEST_F(PostsTest, FeedPayloadIsBase64OfTheContent) {
  // base64('{"msg":"hi friends","parse_mode":""}')
  const QString expected = QStringLiteral("eyJtc2ciOiJoaSBmcmllbmRzIiwicGFyc2VfbW9kZSI6IiJ9");
  const QString payload = PostPayload::encodePayload(PostPayload::postContent(QStringLiteral("hi friends"), QString()),
                                                     "1", kPairContentKey);
  EXPECT_EQ(payload, payloadOf(expected, kPairContentKey));
  const PostPayload::Decoded decoded = PostPayload::decode(payload, "1");
  EXPECT_FALSE(decoded.attempted);
  EXPECT_EQ(decoded.msg, QStringLiteral("hi friends"));
  // A feed post is read without any key, whatever the content key says.
  EXPECT_EQ(PostPayload::decode(payloadOf(expected, QStringLiteral("junk")), "0").msg, QStringLiteral("hi friends"));
}

TEST_F(PostsTest, CommentContentCarriesOnlyTextAndParseMode) {
  const QJsonObject content = PostPayload::commentContent(QStringLiteral("@bob hi"));
  EXPECT_EQ(content.keys(), (QStringList{"msg", "parse_mode"}));
  EXPECT_EQ(PostPayload::postContent(QString(), QString()).value("msg").toString(), QStringLiteral(""));
  EXPECT_TRUE(PostPayload::postContent(QString(), QString()).value("msg").isString());
  EXPECT_FALSE(PostPayload::postContent(QStringLiteral("a"), QString()).contains("zip_password"));
}

TEST_F(PostsTest, AlbumNoticeColumnsDecryptWithoutTheFeedException) {
  const QString payload = payloadOf(kPairCipher, kPairContentKey);
  EXPECT_EQ(PostPayload::albumNoticeColumn(payload, "7-12", "msg"), kPairMsg);
  EXPECT_EQ(PostPayload::albumNoticeColumn(payload, "7-12", "zip_password"), kZip);
  EXPECT_TRUE(PostPayload::albumNoticeColumn(payloadOf(kPairCipher, QString()), "7-12", "msg").isNull());
  EXPECT_TRUE(PostPayload::albumNoticeColumn(QStringLiteral("not json"), "7-12", "msg").isNull());
  // Room "2" still has a key here; a payload written for 7-12 does not decrypt under it.
  EXPECT_TRUE(PostPayload::albumNoticeColumn(payload, "2", "msg").isNull());
}
