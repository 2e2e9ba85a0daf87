// Album events inside chat messages (710 to 715): the files under the album's password, the event
// lines as the signed-in account sees them, and the cover through the registered file loader.
#include <QBuffer>
#include <QImage>

#include "PostsFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/posts/NoteMessageInfo.h"
#include "core/posts/PostPayload.h"

using namespace posts;

namespace {

// Builds album events as JSON and reads them back through NoteMessageInfo to check the fields, the
// announcement lines and the cover. The payload helper encrypts under this room id and event()
// writes the same id as "roomId"; the two must agree, or neither the album name nor its password
// can be read. For covers, a Loads object replaces the static file loader for the length of its
// scope, so it has to exist before the record whose request it should catch.
const QString kRoom = QStringLiteral("3-5");

// The album name takes the place of the post text, with the zip password beside it in the same
// encrypted content. A null result means the encoding failed, and reporting it here keeps that
// apart from a reading error later.
QString albumPayload(const QString& name, const QString& zip = QStringLiteral("album-zip")) {
  const QString payload = PostPayload::encodePayload(PostPayload::postContent(name, zip), kRoom,
                                                     PostPayload::createHashContentKey(QStringLiteral("xena"), kRoom));
  EXPECT_FALSE(payload.isNull());
  return payload;
}

// The entry has no zip password, so one found on the file read from it must have come from the
// event's payload.
QJsonObject albumFile(const char* objectId, const char* name) {
  return {{"objectId", objectId}, {"thumbObjId", "thumb-9"}, {"creatorId", 5}, {"filename", name}, {"size", 10}};
}

QJsonObject event(const QJsonObject& more = {}) {
  QJsonObject e{{"noteId", 77},
                {"roomId", kRoom},
                {"creatorName", "xena"},
                {"creatorDisplayName", "Xena X"},
                {"creatorPhotoKey", "pk"},
                {"payload", albumPayload(QStringLiteral("Trip"))}};
  // insert() replaces a key that is already there, so more can override a default as well as add a
  // field.
  for (auto it = more.begin(); it != more.end(); ++it) e.insert(it.key(), it.value());
  return e;
}

QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Records the loads asked for and answers them with a picture.
struct Loads {
  struct Load {
    QString objectID;
    std::optional<qint64> creatorID;
    QString zipPassword;
  };
  QList<Load> asked;
  // Read anew at each load, so a test may change it after the loader is installed.
  QByteArray answer;
  Loads() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer(&answer);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The lambda keeps this, so the object must stay where it is until the destructor takes the
    // loader out again.
    NoteMessageInfo::setFileDataLoader([this](const QString& objectID, std::optional<qint64> creatorID,
                                              const QString& zip, NoteMessageInfo::FileDataCallback done) {
      asked.append({objectID, creatorID, zip});
      // Answers before the loader returns, so a test can look at the result straight away without
      // running an event loop.
      done(answer);
    });
  }
  // The loader is static and outlives this scope; left in place, the next load would append to a
  // destroyed object.
  ~Loads() { NoteMessageInfo::setFileDataLoader({}); }
};

}  // namespace

TEST_F(PostsTest, AnAlbumEventReadsEveryFieldAndItsFileTakesThePayloadsPassword) {
  // "file" and "public_file" are both given, and the checks on obj-1 below show that "file" wins.
  // The three payloads carry different names, so each text shows its source: the call without
  // arguments reads "payload" (Trip), while currentPayload holds "newPayload" (New).
  const NoteMessageInfoPtr info = NoteMessageInfo::fromJSON(event({{"file", albumFile("obj-1", "a.jpg")},
                                                                   {"public_file", QJsonObject{{"object_id", "p"}}},
                                                                   {"oldPayload", albumPayload("Old")},
                                                                   {"newPayload", albumPayload("New")}}));
  EXPECT_EQ(info->noteID, 77);
  EXPECT_EQ(info->roomId, kRoom);
  EXPECT_EQ(info->creatorPhotoKey, QStringLiteral("pk"));
  EXPECT_EQ(info->getPayloadContent(), QStringLiteral("Trip"));
  EXPECT_EQ(info->getPayloadContent(info->currentPayload, QStringLiteral("msg")), QStringLiteral("New"));
  ASSERT_TRUE(info->file);
  EXPECT_EQ(info->file->objectID, QStringLiteral("obj-1"));
  EXPECT_EQ(info->file->thumbObjectID, QStringLiteral("thumb-9"));
  EXPECT_EQ(info->file->zipPassword, QStringLiteral("album-zip")) << "the entry carries none of its own";
  EXPECT_FALSE(info->img);
  EXPECT_FALSE(info->fileCount);

  // Without "file", "public_file" in the chat-notice form with its own password; "public_img"
  // likewise into img.
  const NoteMessageInfoPtr shared = NoteMessageInfo::fromJSON(
      event({{"public_file", QJsonObject{{"object_id", "pf"}, {"creator_id", 5}, {"zip_password", "own"}}},
             {"public_img", QJsonObject{{"object_id", "pi"}, {"creator_id", 5}, {"file_name", "c.png"}}}}));
  ASSERT_TRUE(shared->file && shared->img);
  // A password in the entry itself goes before the payload's "album-zip".
  EXPECT_EQ(shared->file->zipPassword, QStringLiteral("own"));
  EXPECT_EQ(shared->img->objectID, QStringLiteral("pi"));

  // A payload of another room does not decrypt: no name, no password.
  QJsonObject elsewhere = event({{"file", albumFile("obj-1", "a.jpg")}});
  // Only the room id changes; the payload stays encrypted for "3-5". The key is derived from the
  // room id, so "4-5" gives a different one. The record and its file are still created, just
  // without name and password.
  elsewhere.insert("roomId", "4-5");
  const NoteMessageInfoPtr wrong = NoteMessageInfo::fromJSON(elsewhere);
  EXPECT_TRUE(wrong->getPayloadContent().isNull());
  EXPECT_TRUE(wrong->file->zipPassword.isNull());

  const NoteMessageInfoPtr copy = info->copy();
  EXPECT_EQ(copy->getPayloadContent(), QStringLiteral("Trip"));
  // The copy points to the same file record, so a change made through one is seen through the
  // other.
  EXPECT_EQ(copy->file, info->file);
}

TEST_F(PostsTest, TheEventLinesNameTheActorAndTheAlbumOfEachKind) {
  // With the default payload "Trip" there are three names, which show what each kind reads: 711 to
  // 713 use the payload, 714 goes from old to new, and 715 uses the old one.
  const NoteMessageInfoPtr info =
      NoteMessageInfo::fromJSON(event({{"oldPayload", albumPayload("A")}, {"newPayload", albumPayload("B")}}));
  const QString self = tr("msg_last_message_sender_self");
  struct Case {
    int kind;
    QString byOther;
    QString bySelf;
  };
  const QList<Case> cases{
      {710, "Xena X Post an album", self + " Post an album"},
      {711, "Xena X added an item to the album Trip", self + " added an item to the album Trip"},
      {712, "Xena X deleted an item from the album Trip", self + " deleted an item from the album Trip"},
      {713, "Xena X deleted the album Trip", self + " deleted the album Trip"},
      {714, "Xena X renamed the album A to B", self + " renamed the album A to B"},
      // The cover change names the album by its old payload.
      {715, "Xena X changed the cover photo of the album \"A\"", self + " changed the cover photo of the album \"A\""},
      {716, "", ""},
      {700, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The second argument is the signed-in account. The event's creator is xena, so "someone.else"
    // gets her display name and "xena" gets the self wording. Kinds outside 710 to 715 give an
    // empty text either way.
    EXPECT_EQ(info->getNoteAnnounceStringWithType(c.kind, QStringLiteral("someone.else")), c.byOther);
    EXPECT_EQ(info->getNoteAnnounceStringWithType(c.kind, QStringLiteral("xena")), c.bySelf);
  }
  // Every format is a key of the language tables.
  for (const char* key :
       {"%@ %@", "Post an album", "%@ add item to %@ album", "%@ deleted item from %@ album", "%@ deleted %@ album",
        "%@ changed %@ album name to %@", "%@ Changed Cover Photo for Album \"%@\"", "msg_last_message_sender_self"}) {
    EXPECT_NE(tr(key), QString()) << key;
  }
}

TEST_F(PostsTest, TheCoverIsThePictureOrTheThumbnailAndArrivesInTheRecord) {
  struct Case {
    const char* what;
    QJsonObject file;
    QString asked;  // empty: nothing asked
  };
  // The kind of file is told by the name's ending, whatever its case: "a.JPG" counts as a picture
  // and asks for obj-1, "v.mp4" asks for its thumbnail instead. The last two rows must stop before
  // the loader is called at all.
  const QList<Case> cases{
      {"a picture: its object", albumFile("obj-1", "a.JPG"), "obj-1"},
      {"a video: its thumbnail", albumFile("obj-2", "v.mp4"), "thumb-9"},
      {"an id unfit for a path", albumFile("../etc", "a.jpg"), ""},
      {"no creator", QJsonObject{{"objectId", "obj-3"}, {"filename", "a.jpg"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loads loads;
    // Unlike fromJSON(), initWithJSONDic() also asks for the cover. The loader answers within the
    // call, so coverImage is already filled when the record is returned.
    const NoteMessageInfoPtr info = NoteMessageInfo::initWithJSONDic(event({{"file", c.file}}));
    if (c.asked.isEmpty()) {
      EXPECT_TRUE(loads.asked.isEmpty());
      EXPECT_TRUE(info->coverImage.isNull());
      continue;
    }
    ASSERT_EQ(loads.asked.size(), 1);
    EXPECT_EQ(loads.asked.first().objectID, c.asked);
    EXPECT_EQ(loads.asked.first().creatorID, 5);
    EXPECT_EQ(loads.asked.first().zipPassword, QStringLiteral("album-zip"));
    EXPECT_EQ(info->coverImage.size(), QSize(4, 3));
  }

  // Reading for the texts loads nothing; bytes that are no picture give nothing.
  Loads loads;
  NoteMessageInfo::fromJSON(event({{"file", albumFile("obj-1", "a.jpg")}}));
  EXPECT_TRUE(loads.asked.isEmpty());
  loads.answer = QByteArrayLiteral("not a picture");
  // The outer optional tells whether the callback ran, the inner one whether it brought a picture.
  // A callback that never came would otherwise look the same as one without an image.
  std::optional<std::optional<QImage>> got;
  NoteMessageInfo::fromJSON(event({{"file", albumFile("obj-1", "a.jpg")}}))
      ->getCoverImageCompletionBlock([&](const std::optional<QImage>& image) { got = image; });
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
}
