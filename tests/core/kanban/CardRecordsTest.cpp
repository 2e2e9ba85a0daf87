/*
 * Feeds JSON to the card, checklist and attachment records and checks what they hold afterwards:
 * parsed fields, equality, cover readings and picture detection. The later tests share a fixture
 * that switches the deployment configuration and loads cipher vectors, then read descriptions
 * through displayPayload(). Parsing keeps the payload as it came; decryption happens on reading
 * and needs the record's roomId, which these tests set by hand. Many checks separate a null text
 * from an empty one, because the records use both.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/TestSupport.h"
#include "core/kanban/CardContentCipher.h"
#include "core/kanban/CardData.h"
#include "core/kanban/CardItems.h"
#include "core/kanban/KanbanData.h"
#include "platform/Deployment.h"

namespace {

// A file that can't be opened and one that holds no JSON object both come back as an empty object.
// Callers therefore assert that the result isn't empty before they compare anything.
QJsonObject fixture(const QString& name) {
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Malformed JSON also yields an empty object, so a typo in a literal behaves like a card with no
// fields at all. Rows that expect empty results would still pass with such a typo.
QJsonObject object(const char* json) {
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(CardRecordsTest, CardDetailTakesEveryField) {
  const QJsonObject data = fixture(QStringLiteral("card-detail.json"));
  ASSERT_FALSE(data.isEmpty());
  const CardDataPtr card = CardData::initWithData(data);
  EXPECT_EQ(card->cardId, 4021);
  EXPECT_EQ(card->boardId, 77);
  EXPECT_EQ(card->title, QStringLiteral("Ship the release notes"));
  EXPECT_EQ(card->color, 0);
  // The fraction shows that positions are floating point; an integer field would lose the .5. The
  // value is exact in binary, so comparing with EXPECT_EQ is sound.
  EXPECT_EQ(card->position, 65536.5);
  // The times here exceed the 32-bit range and need 64-bit fields.
  EXPECT_EQ(card->expire, 1767225600000);
  EXPECT_EQ(card->creatorId, 1001);
  EXPECT_EQ(card->creatorName, QStringLiteral("carol.k"));
  EXPECT_EQ(card->createTime, 1764547200000);
  EXPECT_EQ(card->archiveTime, 0);
  EXPECT_EQ(card->lastLogTime, 1764633600123);
  EXPECT_EQ(card->modifyTime, 1764600000000);
  // The field is optional, so this passes only if a 0 was really read; an empty optional doesn't
  // equal 0.
  EXPECT_EQ(card->isArchive, 0);
  // The payload is kept exactly as received. Nothing is decrypted while parsing.
  EXPECT_EQ(card->payload, data.value(QLatin1String("payload")).toString());
  EXPECT_TRUE(card->delegates.isEmpty());
  EXPECT_TRUE(card->delegateContacts.isEmpty());
  EXPECT_EQ(card->checklistCount, 5);
  EXPECT_EQ(card->checklistFinishedCount, 2);
  EXPECT_TRUE(card->roomId.isNull());

  // ASSERT rather than EXPECT, since the lines below index into the list and would run past its
  // end if it were shorter.
  ASSERT_EQ(card->replys.size(), 2);
  EXPECT_EQ(card->replys[0]->replyId, 9);
  EXPECT_EQ(card->replys[0]->creatorId, 1002);
  EXPECT_EQ(card->replys[0]->creatorName, QStringLiteral("dave_m"));
  EXPECT_EQ(card->replys[0]->payload, QStringLiteral("Looks good"));
  EXPECT_EQ(card->replys[0]->createTime, 1764550000000);
  EXPECT_EQ(card->replys[1]->replyId, 10);
  EXPECT_FALSE(card->replys[0]->contact);
  EXPECT_FALSE(card->replys[0]->isSelfReply);

  ASSERT_EQ(card->cardFiles.size(), 2);
  const CardFileData& cover = *card->cardFiles[0];
  EXPECT_EQ(cover.objectID, QStringLiteral("obj-7f3a9c"));
  EXPECT_EQ(cover.creatorId, 1001);
  EXPECT_EQ(cover.creatorName, QStringLiteral("carol.k"));
  EXPECT_EQ(cover.fileName, QStringLiteral("Cover.PNG"));
  EXPECT_EQ(cover.size, 20480);
  EXPECT_EQ(cover.createTime, 1764548000000);
  EXPECT_TRUE(cover.isImageFile());
  EXPECT_FALSE(card->cardFiles[1]->isImageFile());
  // Upload state and local path describe this device's copy, so a freshly parsed attachment starts
  // without them.
  EXPECT_FALSE(cover.isUploaded);
  EXPECT_TRUE(cover.localFilePath.isNull());

  ASSERT_EQ(card->tags.size(), 2);
  EXPECT_EQ(card->tags[0]->tagId, 3);
  EXPECT_EQ(card->tags[0]->title, QStringLiteral("Docs"));
  EXPECT_EQ(card->tags[0]->color(), 5);
  EXPECT_EQ(card->tags[1]->tagId, 8);

  ASSERT_EQ(card->checkList.size(), 3);
  EXPECT_EQ(card->checkList[0]->itemId, 1);
  EXPECT_EQ(card->checkList[0]->title, QStringLiteral("Draft"));
  EXPECT_EQ(card->checkList[0]->position, 1.0);
  EXPECT_TRUE(card->checkList[0]->checked);
  EXPECT_FALSE(card->checkList[1]->checked);
  EXPECT_FALSE(card->checkList[2]->checked);

  // The cover refers to the first attachment by its objectID. A cover read as a picture gives no
  // colour.
  EXPECT_EQ(card->coverPictureID(), QStringLiteral("obj-7f3a9c"));
  EXPECT_FALSE(card->coverColor());
}

// Values of the wrong type are dropped, not converted: the number 12 doesn't become the title
// "12", and the text "3" doesn't become position 3. A wrong type in one field must not stop the
// others from being read.
TEST(CardRecordsTest, MissingNullAndMistypedValuesLeaveFieldsEmpty) {
  const CardDataPtr empty = CardData::initWithData(QJsonObject());
  EXPECT_FALSE(empty->cardId);
  // isNull() is stricter than isEmpty(): an absent title must stay distinguishable from a title
  // sent as "".
  EXPECT_TRUE(empty->title.isNull());
  EXPECT_TRUE(empty->payload.isNull());
  EXPECT_TRUE(empty->replys.isEmpty());
  EXPECT_TRUE(empty->cardFiles.isEmpty());
  EXPECT_TRUE(empty->tags.isEmpty());
  EXPECT_TRUE(empty->checkList.isEmpty());
  EXPECT_TRUE(empty->delegates.isEmpty());
  EXPECT_FALSE(empty->checklistCount);
  EXPECT_FALSE(empty->checklistFinishedCount);

  // "reply": null, no "files", "tags": {}, "checklist": a text; counts not an object.
  const CardDataPtr odd = CardData::initWithData(object(
      R"({"cardId": null, "title": 12, "expire": "soon", "position": "3", "reply": null,
          "tags": {}, "checklist": "none", "checklistCount": [5, 2], "coverObject": null, "delegates": {}})"));
  EXPECT_FALSE(odd->cardId);
  EXPECT_TRUE(odd->title.isNull());
  EXPECT_FALSE(odd->expire);
  EXPECT_FALSE(odd->position);
  EXPECT_TRUE(odd->replys.isEmpty());
  EXPECT_TRUE(odd->cardFiles.isEmpty());
  EXPECT_TRUE(odd->tags.isEmpty());
  EXPECT_TRUE(odd->checkList.isEmpty());
  EXPECT_TRUE(odd->delegates.isEmpty());
  EXPECT_FALSE(odd->checklistCount);
  EXPECT_FALSE(odd->checklistFinishedCount);
  EXPECT_TRUE(odd->coverObjectID.isNull());

  // Counts are taken one by one.
  const CardDataPtr half = CardData::initWithData(object(R"({"checklistCount": {"total": 4}})"));
  EXPECT_EQ(half->checklistCount, 4);
  EXPECT_FALSE(half->checklistFinishedCount);
}

// One value carries either a colour number or a picture id, and no row gives both. Being all
// digits doesn't settle it: "19" is colour 19, while "100" is a picture id. "0", an empty text and
// "x1" give neither.
TEST(CardRecordsTest, CoverObjectReadings) {
  struct Case {
    const char* json;
    std::optional<int> color;
    QString picture;
  };
  const QList<Case> cases = {
      {R"({"coverObject": "3"})", 3, QString()},
      {R"({"coverObject": "19"})", 19, QString()},
      {R"({"coverObject": 7})", 7, QString()},
      {R"({"coverObject": "0"})", std::nullopt, QString()},
      {R"({"coverObject": ""})", std::nullopt, QString()},
      {R"({})", std::nullopt, QString()},
      {R"({"coverObject": "x1"})", std::nullopt, QString()},
      {R"({"coverObject": "5e2b0c"})", std::nullopt, QStringLiteral("5e2b0c")},
      {R"({"coverObject": "100"})", std::nullopt, QStringLiteral("100")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const CardDataPtr card = CardData::initWithData(object(c.json));
    EXPECT_EQ(card->coverColor(), c.color);
    EXPECT_EQ(card->coverPictureID(), c.picture);
    // QString's == treats null and "" as equal, so the line above can't tell them apart; this one
    // requires a null id where there is no picture.
    EXPECT_EQ(card->coverPictureID().isNull(), c.picture.isNull());
  }
}

// The id alone decides: equal ids match despite different titles. Without ids two cards are never
// equal, even with the same title, yet a card still equals itself.
TEST(CardRecordsTest, CardsAreEqualByIdentity) {
  const CardDataPtr a = CardData::initWithData(object(R"({"cardId": 5, "title": "One"})"));
  const CardDataPtr b = CardData::initWithData(object(R"({"cardId": 5, "title": "Two"})"));
  const CardDataPtr c = CardData::initWithData(object(R"({"cardId": 6, "title": "One"})"));
  const CardDataPtr none1 = CardData::initWithData(object(R"({"title": "One"})"));
  const CardDataPtr none2 = CardData::initWithData(object(R"({"title": "One"})"));
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_TRUE(b->isEqual(*a));
  EXPECT_FALSE(a->isEqual(*c));
  EXPECT_FALSE(none1->isEqual(*none2));
  EXPECT_TRUE(none1->isEqual(*none1));
}

TEST(CardRecordsTest, ChecklistItemsCheckedAndEqual) {
  struct Checked {
    const char* json;
    bool checked;
  };
  // Only the number 1 and true count as checked. 2 and the text "1" don't, so this is not a
  // general truth test.
  for (const Checked& c : QList<Checked>{{R"({"checked": 1})", true},
                                         {R"({"checked": 1.0})", true},
                                         {R"({"checked": true})", true},
                                         {R"({"checked": 0})", false},
                                         {R"({"checked": 2})", false},
                                         {R"({"checked": "1"})", false},
                                         {R"({"checked": null})", false},
                                         {R"({})", false}}) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardTodo::initWithData(object(c.json))->checked, c.checked);
  }

  struct Pair {
    const char* name;
    const char* left;
    const char* right;
    bool equal;
  };
  // Ids decide only when both items have one; otherwise the titles are compared. Item 4 titled "A"
  // thus equals an item titled "A" without an id, but not item 5 titled "A". A missing title
  // matches nothing. Unlike cards, items without ids can be equal.
  const QList<Pair> pairs = {
      {"equal ids, other titles", R"({"itemId": 4, "title": "A"})", R"({"itemId": 4, "title": "B"})", true},
      {"other ids, same title", R"({"itemId": 4, "title": "A"})", R"({"itemId": 5, "title": "A"})", false},
      {"no ids, same title", R"({"title": "A"})", R"({"title": "A"})", true},
      {"no ids, other titles", R"({"title": "A"})", R"({"title": "B"})", false},
      {"one id, same title", R"({"itemId": 4, "title": "A"})", R"({"title": "A"})", true},
      {"one id, other title", R"({"itemId": 4, "title": "A"})", R"({"title": "B"})", false},
      {"neither id nor title", R"({})", R"({})", false},
      {"one title missing", R"({"title": "A"})", R"({})", false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const CardTodoPtr left = CardTodo::initWithData(object(p.left));
    const CardTodoPtr right = CardTodo::initWithData(object(p.right));
    EXPECT_EQ(left->isEqual(*right), p.equal);
    EXPECT_EQ(right->isEqual(*left), p.equal);
    // Holds even for the {} row, where two separate items are unequal, so an item must be
    // recognised as itself before its fields are compared.
    EXPECT_TRUE(left->isEqual(*left));
  }
}

// Only the end of the name counts, in any letter case, and no dot is required: "nodotpng" is a
// picture, "pictures.png.zip" is not.
TEST(CardRecordsTest, PictureAttachmentsByNameSuffix) {
  struct Case {
    const char* name;
    bool image;
  };
  for (const Case& c : QList<Case>{{"SCAN.PNG", true},
                                   {"photo.jpeg", true},
                                   {"a.JPG", true},
                                   {"anim.gif", true},
                                   {"old.bmp", true},
                                   {"nodotpng", true},
                                   {"scan.tiff", false},
                                   {"pictures.png.zip", false},
                                   {"", false}}) {
    SCOPED_TRACE(c.name);
    CardFileData file;
    file.fileName = QString::fromUtf8(c.name);
    EXPECT_EQ(file.isImageFile(), c.image);
  }
  EXPECT_FALSE(CardFileData::initWithJSONDic(QJsonObject())->isImageFile());
}

class CardDescriptionTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs and replaces the override,
  // which is set through a static call and would otherwise outlast this fixture.
  void SetUp() override {
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
    vectors = fixture(QStringLiteral("card-cipher-vectors.json"));
    // Without the vectors every text() would be null, and comparisons of one missing text with
    // another could pass.
    ASSERT_FALSE(vectors.isEmpty());
  }
  void TearDown() override { platform::Deployment::overrideConfigurationFile(QString()); }

  // Builds a card from two named vectors. The room id is set after parsing. An absent payload key
  // leaves the card without a payload, and an absent room key gives a null roomId.
  CardDataPtr card(const char* payloadKey, const char* roomKey) {
    QJsonObject data{{QStringLiteral("cardId"), 1}};
    data.insert(QStringLiteral("payload"), vectors.value(QLatin1String(payloadKey)));
    CardDataPtr record = CardData::initWithData(data);
    record->roomId = vectors.value(QLatin1String(roomKey)).toString();
    return record;
  }
  QString text(const char* key) const { return vectors.value(QLatin1String(key)).toString(); }

  QJsonObject vectors;
};

// After one successful read the text is cached, so a later change to payload no longer shows in
// displayPayload().
TEST_F(CardDescriptionTest, DecryptedOnceThenCached) {
  const CardDataPtr record = card("foreignPayload", "room1234");
  EXPECT_EQ(record->displayPayload(), text("foreignDescription"));
  // From now on the payload is not read again.
  record->payload = text("payloadNotJson");
  EXPECT_EQ(record->displayPayload(), text("foreignDescription"));
}

// Only a successful read is cached. Each failing payload is read twice to show that the null
// result is stable, then replaced by a good one, which must be decrypted on the third read.
TEST_F(CardDescriptionTest, NoTextIsTriedAgain) {
  for (const char* failing : {"payloadWithoutMsg", "payloadWithNullMsg", "payloadNotJson"}) {
    SCOPED_TRACE(failing);
    const CardDataPtr record = card(failing, "room1234");
    EXPECT_TRUE(record->displayPayload().isNull());
    EXPECT_TRUE(record->displayPayload().isNull());
    record->payload = text("foreignPayload");
    EXPECT_EQ(record->displayPayload(), text("foreignDescription"));
  }
  // Read before the room is known, then again once it is.
  const CardDataPtr early = card("foreignPayload", "none");
  // This comparison accepts a null as well as an empty text. What matters is that the result isn't
  // kept: setting roomId is enough for the next read to succeed.
  EXPECT_EQ(early->displayPayload(), QStringLiteral(""));
  early->roomId = text("room1234");
  EXPECT_EQ(early->displayPayload(), text("foreignDescription"));
}

// Payloads that aren't sealed give an empty but non-null text, unlike the null of the failing
// vectors above. Clear text is not passed through as the description, and a JSON object with
// hash_content alone doesn't count as sealed.
TEST_F(CardDescriptionTest, UnsealedPayloadsShowEmpty) {
  for (const QString& payload : {QString(), QStringLiteral(""), QStringLiteral("a description in the clear"),
                                 QStringLiteral("{\"hash_content\":\"OUHt6oqVn61EbYL0xib43A==\"}")}) {
    SCOPED_TRACE(payload.toStdString());
    CardData record;
    record.payload = payload;
    record.roomId = text("room1234");
    const QString shown = record.displayPayload();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(shown.isNull());
  }
}

TEST_F(CardDescriptionTest, RoundTripThroughTheModelsEncryption) {
  const QString room = QStringLiteral("4242");
  // The emoji takes two UTF-16 units in a QString, and the line break, quotes and backslash all
  // need escaping in JSON, so a slip in encoding or escaping on either side changes the result.
  const QString description = QString::fromUtf8("Plan \xF0\x9F\x9A\x80 Q3\n\"quoted\" \\ back");
  CardData record;
  record.payload = CardContentCipher::encodePayload(description, QStringLiteral("alice01"), room);
  // The record gets the same room that was passed to encodePayload.
  record.roomId = room;
  EXPECT_EQ(record.displayPayload(), description);
}

}  // namespace
