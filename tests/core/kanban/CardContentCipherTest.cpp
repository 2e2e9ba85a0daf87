/*
 * Checks how a card description becomes an encrypted payload and is read back, against vectors
 * held in a fixture. encodePayload derives a content key from account, room and clock time, and
 * the payload is a JSON object with the members hash_content and hash_content_key. decodePayload
 * works from the payload and the room alone, with a room key picked from the deployment's key
 * table. SetUp must select the matching deployment file first, and TearDown drops that choice
 * again. The tests also keep apart two results that both look empty: an empty string and a null
 * one.
 */
#include "core/kanban/CardContentCipher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "common/TestSupport.h"
#include "core/crypto/HashKey.h"
#include "platform/Deployment.h"

namespace {

// The vectors were computed outside this code base from the crypto tests' deployment tables.
QJsonObject vectors() {
  // A missing or unreadable file and broken JSON both end in an empty object, which SetUp turns
  // into a fatal failure so that the test body does not run.
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/card-cipher-vectors.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A member that does not exist reads as an empty string, not as an error.
QString text(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString();
}

QJsonObject parsed(const QString& payload) {
  return QJsonDocument::fromJson(payload.toUtf8()).object();
}

class CardContentCipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected keys hold for this deployment's tables only, so the choice has to come before
    // any key is asked for.
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
    v = vectors();
    ASSERT_FALSE(v.isEmpty());
    // The time comes from the fixture and not from the clock, because the content key depends on
    // it.
    now = QDateTime::fromString(text(v, "date"), Qt::ISODate);
    ASSERT_TRUE(now.isValid());
  }
  // The choice is static and would carry over into later tests. This also undoes the second choice
  // that one test makes in its body.
  void TearDown() override { platform::Deployment::overrideConfigurationFile(QString()); }

  QJsonObject v;
  QDateTime now;
};

TEST_F(CardContentCipherTest, KeysFollowTheFixedVectors) {
  EXPECT_EQ(CardContentCipher::contentKeyDateText(now), text(v, "dateText"));
  EXPECT_EQ(CardContentCipher::createHashContentKey(text(v, "accountName"), text(v, "roomId"), now),
            text(v, "contentKey"));
  EXPECT_EQ(CardContentCipher::keyIndexOfRoomId(text(v, "roomId")), v.value(QLatin1String("keyIndex")).toInt());
  EXPECT_EQ(CardContentCipher::getKeyWithRoomID(text(v, "roomId")), text(v, "roomKey"));

  // A one-to-one room whose units add up to 1,234 takes entry 34.
  const QString room = text(v, "room1234");
  // Confirms the premise first: the index is the sum's remainder by 100, and 1234 leaves 34.
  ASSERT_EQ(HashKey::getTxtNum(room), 1234);
  EXPECT_EQ(CardContentCipher::keyIndexOfRoomId(room), 34);
  EXPECT_EQ(CardContentCipher::getKeyWithRoomID(room), text(v, "room1234Key"));

  // No room, no key; a sum that wraps negative still picks an entry of the table.
  EXPECT_TRUE(CardContentCipher::getKeyWithRoomID(QString()).isNull());
  EXPECT_TRUE(CardContentCipher::getKeyWithRoomID(QStringLiteral("")).isNull());
  // 40,000 units of 65,535 add up to 2,621,400,000, more than a 32-bit int holds, so the sum wraps
  // to -1,673,567,296. In C++ its remainder by 100 is -96, which taken as it is would point in
  // front of the table.
  const QString huge(40000, QChar(0xFFFF));
  ASSERT_LT(HashKey::getTxtNum(huge), 0);
  const int index = CardContentCipher::keyIndexOfRoomId(huge);
  EXPECT_GE(index, 0);
  EXPECT_LT(index, 100);
  EXPECT_EQ(CardContentCipher::getKeyWithRoomID(huge).size(), 64);
}

TEST_F(CardContentCipherTest, DateTextCarriesTheClockOffset) {
  const QDateTime utc(QDate(2024, 5, 1), QTime(9, 30, 0), QTimeZone::utc());
  EXPECT_EQ(CardContentCipher::contentKeyDateText(utc), QStringLiteral("2024-05-01 09:30:00 +0000"));
  // An offset of minus 12,600 seconds is three and a half hours west and must read -0330. The
  // minutes and the sign both matter, and the 9 seconds must be padded to 09.
  const QDateTime west(QDate(2024, 5, 1), QTime(4, 0, 9), QTimeZone(-(3 * 3600 + 30 * 60)));
  EXPECT_EQ(CardContentCipher::contentKeyDateText(west), QStringLiteral("2024-05-01 04:00:09 -0330"));
}

TEST_F(CardContentCipherTest, EncryptionGivesTheFixedPayload) {
  const QString payload =
      CardContentCipher::encodePayload(text(v, "description"), text(v, "accountName"), text(v, "roomId"), now);
  // The whole payload can be compared because equal input at an equal time gives equal output;
  // nothing random goes in.
  EXPECT_EQ(payload, text(v, "payload"));
  EXPECT_EQ(CardContentCipher::decodePayload(payload, text(v, "roomId")), text(v, "description"));

  // An absent and an empty description both encrypt {"msg": "", "parse_mode": ""}.
  for (const QString& empty : {QString(), QStringLiteral("")}) {
    const QString sealed = CardContentCipher::encodePayload(empty, text(v, "accountName"), text(v, "roomId"), now);
    EXPECT_EQ(parsed(sealed).value(QLatin1String("hash_content")).toString(), text(v, "emptyDescriptionCipher"));
    const QString opened = CardContentCipher::decodePayload(sealed, text(v, "roomId"));
    EXPECT_TRUE(opened.isEmpty());
    // Empty but not null: a null result is kept for a payload that could not be turned into text.
    EXPECT_FALSE(opened.isNull());
  }
}

TEST_F(CardContentCipherTest, ContentKeyChangesWithTheSecond) {
  const QString account = text(v, "accountName");
  const QString room = text(v, "roomId");
  const QString first = CardContentCipher::encodePayload(QStringLiteral("same"), account, room, now);
  // The key is built from a date text that stops at seconds, so 999 milliseconds later, within the
  // same second, the payload is identical.
  EXPECT_EQ(CardContentCipher::encodePayload(QStringLiteral("same"), account, room, now.addMSecs(999)), first);
  const QString later = CardContentCipher::encodePayload(QStringLiteral("same"), account, room, now.addSecs(1));
  EXPECT_NE(parsed(later).value(QLatin1String("hash_content_key")),
            parsed(first).value(QLatin1String("hash_content_key")));
  EXPECT_NE(parsed(later).value(QLatin1String("hash_content")), parsed(first).value(QLatin1String("hash_content")));
  // Decoding takes no time argument, since the content key travels inside the payload.
  EXPECT_EQ(CardContentCipher::decodePayload(later, room), QStringLiteral("same"));
}

TEST_F(CardContentCipherTest, NoCiphertextWithoutARoomOrKeyTable) {
  EXPECT_TRUE(CardContentCipher::encodePayload(QStringLiteral("x"), text(v, "accountName"), QString(), now).isNull());
  // Replaces the deployment chosen in SetUp. The vectors are already loaded, so they remain
  // usable.
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
      testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/card-deployment-without-key-table.json"))));
  EXPECT_TRUE(CardContentCipher::getKeyWithRoomID(text(v, "roomId")).isNull());
  EXPECT_TRUE(
      CardContentCipher::encodePayload(QStringLiteral("x"), text(v, "accountName"), text(v, "roomId"), now).isNull());
  // QString counts a null and an empty string as equal, so this comparison accepts either one.
  EXPECT_EQ(CardContentCipher::decodePayload(text(v, "payload"), text(v, "roomId")), QStringLiteral(""));
}

TEST_F(CardContentCipherTest, DecryptionOfPayloadsFromAnotherWriter) {
  const QString room = text(v, "room1234");
  EXPECT_EQ(CardContentCipher::decodePayload(text(v, "foreignPayload"), room), text(v, "foreignDescription"));

  struct Case {
    const char* name;
    QString payload;
    QString room;
    bool noText;  // no text (retried later) rather than the empty text
  };
  // The dividing line runs between incomplete and unreadable input. Without a JSON object, one of
  // the two members or a room there is nothing to decrypt, and the result is the empty text. Once
  // all of these are present but no msg text comes out, as with another room's key, the result is
  // null.
  const QList<Case> cases = {
      {"null payload", QString(), room, false},
      {"empty payload", QStringLiteral(""), room, false},
      {"plain text", QStringLiteral("a description in the clear"), room, false},
      {"JSON array", QStringLiteral("[1,2]"), room, false},
      {"without content key", QStringLiteral("{\"hash_content\":\"OUHt6oqVn61EbYL0xib43A==\"}"), room, false},
      {"without ciphertext", QStringLiteral("{\"hash_content_key\":\"ea8fea883b87a55003765289a317e4f42d431aca\"}"),
       room, false},
      {"null members", QStringLiteral("{\"hash_content\":null,\"hash_content_key\":null}"), room, false},
      {"without room", text(v, "foreignPayload"), QString(), false},
      {"document without msg", text(v, "payloadWithoutMsg"), room, true},
      {"msg is null", text(v, "payloadWithNullMsg"), room, true},
      {"plain text not JSON", text(v, "payloadNotJson"), room, true},
      {"another room's key", text(v, "foreignPayload"), text(v, "roomId"), true},
      {"content key too short",
       QStringLiteral("{\"hash_content\":\"OUHt6oqVn61EbYL0xib43A==\",\"hash_content_key\":\"ea8f\"}"), room, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString result = CardContentCipher::decodePayload(c.payload, c.room);
    EXPECT_TRUE(result.isEmpty());
    // isEmpty() is true for both outcomes, so only isNull() tells them apart.
    EXPECT_EQ(result.isNull(), c.noText);
  }
}

}  // namespace
