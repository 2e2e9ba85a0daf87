// A forward against the emulator: an album of photos whose files are stored on the service,
// forwarded to a person and to a group, arrives whole in both, in album order, naming the
// service's new copies of the files; a forward to several targets reports exactly the target whose
// messages the service did not take.
#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>

#include "../groupsending/GroupSendTestSupport.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/forward/ForwardModel.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

// Runs real forwards through ForwardModel and checks what the emulator then holds. The fixture
// plants the source files and message rows, and the tests decrypt the resulting envelopes with
// bob's contact key or the group's table key. Image bytes carry the album index, so a copy can be
// matched to its position even though its key is new. Forwarding finishes asynchronously, so each
// test waits on the model, the envelopes or the failure report before it compares anything.
class ForwardEndToEnd : public groupsendtest::GroupSendTest {
 protected:
  void SetUp() override {
    GroupSendTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    filetransfer::DataTransferHandler::registerWithHub();
    bob = roomOf(QStringLiteral("bob"));
    ASSERT_TRUE(bob && bob->ownContact);
    bobKey = giveContactKey(bob->ownContact, 222);
  }

  // Returns the bare file name, not the path. The random name keeps photos with equal bytes, such
  // as the thumbnails, in separate files.
  static QString localFile(const QByteArray& bytes) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return name;
  }
  // An album photo received earlier, its files stored on the service under v2 keys.
  std::shared_ptr<AlbumMedia> storedPhoto(qint64 index, double serverTime) {
    // The content depends on the index, which lets expectWholeAlbum notice two swapped copies.
    const QByteArray image = QStringLiteral("image %1").arg(index).toUtf8();
    const QString imageName = QStringLiteral("img-%1-%2").arg(index).arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString thumbName = imageName + "-thumb";
    // The service stores the object without the key's version suffix: the message key "N@v2"
    // belongs to the object "file/N".
    emulator->control("storage.put", {{"key", "file/" + imageName}, {"base64", QString(image.toBase64())}});
    emulator->control("storage.put",
                      {{"key", "file/" + thumbName}, {"base64", QString(QByteArray("thumb").toBase64())}});
    // Recorded with the suffix, so a key taken from a received payload can be looked up directly.
    originals.insert(imageName + "@v2", image);
    auto photo = std::make_shared<AlbumMedia>();
    photo->messageType = 2;
    photo->album_id = QStringLiteral("SRC-ALBUM");
    photo->album_index = index;
    photo->server_time = serverTime;
    photo->sender = QStringLiteral("bob");
    photo->setText(MiscUtil::dictionaryToString(QJsonObject{{"image_key", imageName + "@v2"},
                                                            {"thumb_key", thumbName + "@v2"},
                                                            {"image_path", localFile(image)},
                                                            {"thumb_path", localFile("thumb")}}));
    return photo;
  }
  QByteArray storedBytes(const QString& v2Key) {
    // Dropping three characters removes "@v2", so "abc@v2" is looked up as "file/abc".
    const QJsonValue object = emulator->control("storage.object", {{"key", "file/" + v2Key.chopped(3)}});
    // A missing object falls through the JSON conversions to an empty array, so the caller's byte
    // comparison fails instead of crashing.
    return QByteArray::fromBase64(object.toObject().value("base64").toString().toLatin1());
  }
  // The photos among decrypted payloads, in arrival order.
  static QList<QJsonObject> photosOf(const QList<QJsonObject>& payloads) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : payloads)
      if (p.contains("image_key")) out << p;
    return out;
  }
  void expectWholeAlbum(const QList<QJsonObject>& photos, const char* where) {
    // Fatal because the loop indexes three entries. It leaves only this helper; the calling test
    // carries on.
    ASSERT_EQ(photos.size(), 3) << where;
    for (int i = 0; i < 3; ++i) {
      const QJsonObject& p = photos[i];
      // The default of -1 matters for the first photo: with 0, a missing album_index would pass as
      // position 0.
      EXPECT_EQ(p.value("album_index").toInt(-1), i) << where;
      EXPECT_EQ(p.value("album_id").toString(), photos[0].value("album_id").toString()) << where;
      const QString key = p.value("image_key").toString();
      EXPECT_FALSE(originals.contains(key)) << where << ": a new key, not the source's";
      EXPECT_TRUE(key.endsWith("@v2")) << key.toStdString();
      EXPECT_EQ(storedBytes(key), QStringLiteral("image %1").arg(i).toUtf8()) << where;
      EXPECT_EQ(p.value("forward_from").toString(), "bob") << where;
    }
  }

  ChatRoomPtr bob;
  QString bobKey;
  QMap<QString, QByteArray> originals;
};

TEST_F(ForwardEndToEnd, AnAlbumReachesAPersonAndAGroupWholeWithNewFileKeysInOrder) {
  storeGroup({.id = 91});
  const auto group = GroupInfo::readByGroupID(91);
  ASSERT_TRUE(group);
  const auto first = storedPhoto(0, 100);
  const auto second = storedPhoto(1, 101);
  const auto third = storedPhoto(2, 102);

  auto model = std::make_shared<ForwardModel>();
  // Handed over out of order, with server times 102, 100, 101, so the result is right only if the
  // forward sorts them.
  model->setMessages({third, first, second});
  // True shows the source, which is why the payloads must name "bob" in forward_from; a hidden
  // source would give "*".
  model->forwardMessageWithContact({bob->ownContact, group}, true);
  // Without this, a forward that never started would satisfy the next wait at once.
  ASSERT_TRUE(model->forwarding());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->forwarding(); }, 30000));

  QList<QJsonObject> toBob;
  // The model becoming free does not prove that bob's envelopes have arrived, so they are awaited
  // separately.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bobsEnvelopes().size() >= 3; }, 30000));
  for (const QJsonObject& e : bobsEnvelopes()) {
    toBob << QJsonDocument::fromJson(HashKey::decodeStr(e.value("hash_content").toString(),
                                                        e.value("hash_content_key").toString(), bobKey,
                                                        e.value("hash_type").toInt())
                                         .toUtf8())
                 .object();
  }
  expectWholeAlbum(photosOf(toBob), "to bob");

  QList<QJsonObject> toGroup;
  for (const QJsonObject& e : waitForEnvelopes(topicOf(91), 3)) toGroup << decrypt(e, tableKey(91));
  expectWholeAlbum(photosOf(toGroup), "to the group");
  // Two missing ids would compare equal, so this also fails if neither payload carries one.
  EXPECT_NE(photosOf(toBob).value(0).value("album_id"), photosOf(toGroup).value(0).value("album_id"))
      << "each target gets an album of its own";
}

// A text to the person, a group alice may speak in and one where she is banned from speaking: only
// the banned group is reported, once every target was answered. A forward where all went out
// before it reports nothing.
TEST_F(ForwardEndToEnd, AForwardReportsExactlyTheTargetWhoseMessagesTheServiceRefused) {
  storeGroup({.id = 95});
  storeGroup({.id = 96});
  ASSERT_TRUE(
      emulator->control("groups.member", {{"id", 96}, {"account", "alice"}, {"banExpiredTime", 9999}}).toBool());
  const auto open = GroupInfo::readByGroupID(95);
  const auto banned = GroupInfo::readByGroupID(96);
  ASSERT_TRUE(open && banned);
  auto text = [](const QString& msg, double serverTime) {
    auto row = std::make_shared<Chat>();
    row->messageType = 0;
    row->server_time = serverTime;
    row->sender = QStringLiteral("bob");
    row->setText(MiscUtil::dictionaryToString(QJsonObject{{"msg", msg}}));
    return row;
  };

  auto model = std::make_shared<ForwardModel>();
  QList<QList<ForwardModel::Target>> reports;
  // Each call adds one list: the outer size counts reports, the inner size the failed targets in
  // one report.
  model->setFailedTargetsHandler([&](const QList<ForwardModel::Target>& failed) { reports << failed; });

  model->setMessages({text(QStringLiteral("all of you"), 100)});
  model->forwardMessageWithContact({bob->ownContact, open}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->forwarding(); }, 30000));
  ASSERT_EQ(waitForEnvelopes(topicOf(95), 1).size(), 1);
  // Lets the first forward settle before the second starts: the group row needs a nonzero
  // global_id, with unset and 0 both counting as unanswered, and bob needs his envelope.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const auto rows = rowsOf(95);
        return !rows.isEmpty() && rows.last()->global_id.value_or(0) != 0 && bobsEnvelopes().size() == 1;
      },
      30000));

  model->setMessages({text(QStringLiteral("once more"), 101)});
  // The banned group stands between two accepting targets, so a refusal that stopped the forward
  // would leave the open group without its message.
  model->forwardMessageWithContact({bob->ownContact, banned, open}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reports.isEmpty(); }, 30000));
  ASSERT_EQ(reports.size(), 1) << "the forward where all went out reports nothing";
  ASSERT_EQ(reports[0].size(), 1);
  // A target holds either a contact or a group. The pointer is null for a contact, so the next
  // line checks the alternative first and then the shared pointer inside it.
  const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&reports[0][0]);
  ASSERT_TRUE(group && *group);
  EXPECT_EQ((*group)->groupId, 96);

  // The others got it; the banned group's members did not.
  EXPECT_EQ(waitForEnvelopes(topicOf(95), 2).size(), 2);
  EXPECT_TRUE(testsupport::spinUntil([&] { return bobsEnvelopes().size() == 2; }, 30000));
  EXPECT_TRUE(envelopesIn(QStringLiteral("bob"), topicOf(96)).isEmpty());
}

}  // namespace
