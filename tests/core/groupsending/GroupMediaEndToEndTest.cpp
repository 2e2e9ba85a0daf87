// Groups made through the group manager, between three people on the emulator, each client in a
// process of its own: every kind of media alice sends to the group arrives whole at bob and carol,
// and bob's forward into a temporary group reaches carol with files of its own; members are
// invited, removed, leave and come back, and each change shows at the member; a group photo whose
// sender was killed during its upload is finished by the reconnect pass of the next start.
#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include "GroupConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "TestClips.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

using namespace grouptest;
using namespace mediatest;

namespace {

using MediaRow = GroupIMManager::MediaRowPtr;
// Sets the length of the album alice sends and the number of items a member waits for. The
// manifest keys follow it too: with 3 they run from album0 to album2, so both sides have to use
// the same value.
constexpr int kAlbumSize = 3;
// Mark that carries file digests as JSON. In the media test alice writes it, keyed by kind
// ("photo", "video", "album0"). In the resume test the restarted bob writes it and the digests of
// his one photo stand at the top level, so the two layouts are read differently.
const QString kManifest = QStringLiteral("manifest.json");
// Mark that carries the group ids as JSON: "group" in every test here and also "temp" in the media
// test. The ids come from the service at creation, so a peer can learn them only through this
// mark.
const QString kGroups = QStringLiteral("groups.json");

// Finished statuses of own rows once the service took them, and of received rows once shown.
constexpr int kSentPhoto = 3, kSentVideo = 4, kSentFile = 2, kSentVoice = 2, kSentSticker = 1, kSentCard = 1,
              kSentGifKey = 0;
// The same kind can end at different numbers on the two sides: an image row stands at 3 for its
// sender and at 0 for a receiver. A wait therefore has to pick the constant by whose database it
// reads, not by the kind alone.
constexpr int kReceivedPhoto = 0, kReceivedVideo = 0, kReceivedFile = 2, kReceivedGif = 0, kReceivedSticker = 1;
// Used for the album row as well as for each of its photos on the receiving side. A single
// received photo ends at 0 instead, so album items can't share kReceivedPhoto.
constexpr int kReceivedAlbum = 3;

// Passed as the install step to peertest::childBringUp, so a child process gets the media parts
// and the group manager. The fixture's SetUp makes the last two calls itself for alice's process.
void installGroupMedia() {
  installAreas();
  installMedia();
  GroupIMManager::install();
}

// The children in this file come up through here rather than through bringUpChild, because they
// send or receive media and need installGroupMedia run in their own process.
bool bringUpMediaChild(const Share& share, const QString& name) {
  return peertest::childBringUp(share, name, installGroupMedia);
}

// Fills in nothing but the account name. That is what the invitations, removals and group
// creations below pass for a person.
GroupIMManager::ContactPtr contact(const QString& name) {
  auto c = std::make_shared<Contact>();
  c->accountName = name;
  return c;
}

// The group of the id and its key, once this client's list synchronisations stored both.
GroupInfoPtr waitForKeyedGroup(qint64 id) {
  // Filled by the lambda on each try, so after the loop it holds the last row read. That row may
  // exist without a key if the time ran out, which is why the return line tests the key again and
  // gives null in that case.
  GroupInfoPtr group;
  syncGroupsUntil([&] {
    group = GroupInfo::readByGroupID(id);
    return group && !group->getGroupEncrypt().isEmpty();
  });
  return group && !group->getGroupEncrypt().isEmpty() ? group : nullptr;
}

// Asks for the row alone and not for a key, unlike waitForKeyedGroup. It is used for the temporary
// group. On a timeout the last read was null, and null is returned.
GroupInfoPtr waitForListedGroup(qint64 id) {
  GroupInfoPtr group;
  syncGroupsUntil([&] { return (group = GroupInfo::readByGroupID(id)) != nullptr; });
  return group;
}

// Shown rows of the signed-in account's database of a sender and kind in one group.
QList<GroupChatPtr> rowsOf(const QString& sender, int kind, qint64 groupId) {
  // Reads the whole table again on each call, so a polling caller sees new states. A row whose
  // show value is missing counts as 0 and is left out, just like a hidden one.
  QList<GroupChatPtr> out;
  for (const GroupChatPtr& row : GroupChat::listAll())
    if (row->sender == sender && row->messageType == kind && row->groupID() == groupId && row->show.value_or(0) == 1)
      out << row;
  return out;
}

// Waits until exactly `count` rows of the sender and kind in the group stand at `status`.
QList<GroupChatPtr> waitForRows(const QString& sender, int kind, qint64 groupId, int count, int status,
                                int timeoutMs = 60000) {
  // Declared outside the lambda so that the failure text below can list the statuses seen in the
  // last poll.
  QList<GroupChatPtr> rows;
  const bool reached = testsupport::spinUntil(
      [&] {
        rows = rowsOf(sender, kind, groupId);
        // The count has to match exactly. If one photo is expected and a duplicate row appears, 2
        // != 1 keeps the wait going until it times out, so a double delivery fails the test
        // instead of passing unnoticed.
        if (rows.size() != count) return false;
        for (const GroupChatPtr& row : rows)
          if (row->sendStatus.value_or(-100) != status) return false;
        return true;
      },
      timeoutMs);
  // From here on the time ran out. The failure is recorded without stopping, and the empty list
  // makes the caller's own size check fail. In the message, -100 stands for a row without a
  // status.
  if (reached) return rows;
  QStringList found;
  for (const GroupChatPtr& row : rows) found << QString::number(row->sendStatus.value_or(-100));
  ADD_FAILURE() << "rows of " << sender.toStdString() << " of kind " << kind << " at status " << status
                << ": found statuses [" << found.join(',').toStdString() << "]";
  return {};
}

// The album row of the sender in the group once its album id is written, and its photos.
GroupChatPtr waitForAlbumRow(const QString& sender, qint64 groupId) {
  // An album is one row in the group's chat plus separate items found through its unique_id. The
  // wait lasts until that id is written, because waitForAlbumItems needs it to look up the photos.
  QList<GroupChatPtr> albums;
  testsupport::spinUntil(
      [&] {
        albums = rowsOf(sender, GroupChat::kTypeAlbum, groupId);
        return albums.size() == 1 && !albums.first()->unique_id.isEmpty();
      },
      60000);
  return albums.size() == 1 ? albums.first() : nullptr;
}

// Everything alice sent to the group arrived at this member complete: rows decoded at their
// kind's status, and the files alice stored.
void expectEverythingArrives(const Share& share, qint64 groupId) {
  // Alice writes the manifest before she sets "sent", so once this wait returns the manifest can
  // be read without a wait of its own.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  const QJsonObject manifest = share.readMark(kManifest);
  ASSERT_FALSE(manifest.isEmpty());
  const QString from = QStringLiteral("alice");

  // The photo and the GIF photo are both rows of kTypeImage, hence the count of 2. Which one comes
  // first is not assumed: photoAndGif tells them apart, and the captions confirm the choice.
  const QList<GroupChatPtr> images = waitForRows(from, GroupChat::kTypeImage, groupId, 2, kReceivedPhoto);
  ASSERT_EQ(images.size(), 2);
  const auto [photo, gif] = photoAndGif(images);
  ASSERT_TRUE(photo && gif);
  EXPECT_EQ(field(photo, "msg"), QStringLiteral("a photo"));
  EXPECT_EQ(field(gif, "msg"), QStringLiteral("a gif"));
  // Decoded with the group's own key, the one its creator handed in.
  const GroupInfoPtr group = GroupInfo::readByGroupID(groupId);
  // Both have to exist before the comparison below. Otherwise a missing version on the group and a
  // missing hash_id on the message could match each other.
  ASSERT_TRUE(group && group->keyVer);
  EXPECT_EQ(photo->hash_type, GroupIMManager::kHashTypeGroupKey);
  EXPECT_EQ(photo->hash_id, group->keyVer);
  expectImageArrives(photo, manifest.value("photo").toObject(), QStringLiteral("photo"));
  expectImageArrives(gif, manifest.value("gif").toObject(), QStringLiteral("gif photo"));

  // The album row comes first, because its unique_id is the key to the items. The items then have
  // to reach their own status, as the row can exist before its photos are complete.
  const QList<GroupChatPtr> albums = waitForRows(from, GroupChat::kTypeAlbum, groupId, 1, kReceivedAlbum);
  ASSERT_EQ(albums.size(), 1);
  const QList<AlbumMediaPtr> items = waitForAlbumItems(albums.first()->unique_id, kAlbumSize, kReceivedAlbum);
  ASSERT_EQ(items.size(), kAlbumSize);
  // Position, album_index and manifest key have to agree: items[1] must have index 1 and the
  // digests under album1. Photos that arrive whole but in another order therefore fail.
  for (int i = 0; i < kAlbumSize; ++i) {
    EXPECT_EQ(items[i]->album_index, i);
    expectImageArrives(items[i], manifest.value(QStringLiteral("album%1").arg(i)).toObject(),
                       QStringLiteral("album photo %1").arg(i));
  }

  const QList<GroupChatPtr> videos = waitForRows(from, GroupChat::kTypeVideo, groupId, 1, kReceivedVideo);
  ASSERT_EQ(videos.size(), 1);
  expectVideoArrives(videos.first(), manifest.value("video").toObject());

  const QList<GroupChatPtr> files = waitForRows(from, GroupChat::kTypeFile, groupId, 1, kReceivedFile);
  ASSERT_EQ(files.size(), 1);
  expectFileArrives(files.first(), manifest.value("file").toObject());

  const QList<GroupChatPtr> stickers = waitForRows(from, GroupChat::kTypeSticker, groupId, 1, kReceivedSticker);
  ASSERT_EQ(stickers.size(), 1);
  EXPECT_EQ(field(stickers.first(), "stickerId"), QStringLiteral("st-7"));
  // A voice note is shown once the download servicer stored its file.
  QList<GroupChatPtr> voices;
  // Waits for the file path instead of a status, since the path is what the digest below needs.
  // waitForRows would not look at it.
  testsupport::spinUntil(
      [&] {
        voices = rowsOf(from, GroupChat::kTypeVoice, groupId);
        return voices.size() == 1 && !field(voices.first(), "voice_path").isEmpty();
      },
      60000);
  ASSERT_EQ(voices.size(), 1);
  EXPECT_EQ(mediaDigest(field(voices.first(), "voice_path")),
            manifest.value("voice").toObject().value("voice").toString());
  const QList<GroupChatPtr> gifKeys = waitForRows(from, GroupChat::kTypeGif, groupId, 1, kReceivedGif);
  ASSERT_EQ(gifKeys.size(), 1);
  // A GIF sent by key has no file of its own to digest, so the key itself is compared.
  EXPECT_EQ(field(gifKeys.first(), "gif_key"), QStringLiteral("gif-search-key-1"));
  QList<GroupChatPtr> cards;
  // Accepts any status from 0 upwards rather than one fixed value. A row without a status counts
  // as -100 and keeps the wait going.
  testsupport::spinUntil(
      [&] {
        cards = rowsOf(from, GroupChat::kTypeContactCard, groupId);
        return cards.size() == 1 && cards.first()->sendStatus.value_or(-100) >= 0;
      },
      60000);
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(field(cards.first(), "user_name"), QStringLiteral("carol"));
}

// Collects the answer of a group creation. The completion copies the two shared pointers, so it
// can still write to them if it is called after the waiting test gave up and this object is gone.
struct Created {
  std::shared_ptr<std::atomic<qint64>> result = std::make_shared<std::atomic<qint64>>(0);
  std::shared_ptr<std::atomic<qint64>> id = std::make_shared<std::atomic<qint64>>(0);
  GroupIMManager::CreateGroupCompletion completion() const {
    return [result = result, id = id](qint64 code, const GroupInfoPtr& group, const QString&, int) {
      // The id is stored before the result. The waiter watches the result and reads the id right
      // after it changes, so the other order could hand it an id of 0 for a group that was made.
      if (group && group->groupId) *id = *group->groupId;
      *result = code == 0 ? -999 : code;
    };
  }
};

// Turns a call that answers through a completion into one that returns its code. The calls below
// expect 1 for success. If no completion comes within 30 seconds, a failure is recorded and the
// starting value -999 is returned.
qint64 awaitCode(const std::function<void(GroupIMManager::MembershipCompletion)>& call) {
  auto code = std::make_shared<std::atomic<qint64>>(-999);
  auto calls = std::make_shared<std::atomic<int>>(0);
  call([code, calls](qint64 c, const QJsonValue&) {
    *code = c;
    // Counted after the code is stored, because the waiter reads the code as soon as the count is
    // above 0. The count is kept apart from the code so that no code value has to stand for "not
    // yet".
    ++*calls;
  });
  EXPECT_TRUE(testsupport::spinUntil([&] { return calls->load() > 0; }, 30000)) << "the completion came";
  return code->load();
}

// A voice note as the phone clients send one, in the group.
void sendGroupVoiceNote(qint64 groupId) {
  // The upload comes first, since the row is built from what it returned. Sending then goes by the
  // id of the stored row, so the row has to exist and have a chat id before the last call.
  const QJsonObject info = uploadVoiceNote();
  ASSERT_FALSE(info.isEmpty());
  auto& groups = GroupIMManager::instance();
  const GroupChatPtr row = groups.createGroupChatWithMediaInfo(info, 1, GroupChat::kTypeVoice, groupId,
                                                               groups.getGroupInfoFromCacheOrDB(groupId));
  ASSERT_TRUE(row && row->chatId());
  groups.sendVoiceMessageInfoByChatID(*row->chatId());
}

// The text of alice in the group once the service took it.
GroupChatPtr sendAndWaitDelivered(qint64 groupId, const QString& text) {
  // Sending gives back no row, so the row is looked up by its text. This is why each text used
  // with this function is different within a test. It counts as delivered once its global_id is
  // above 0, and null is returned when that never happens.
  GroupIMManager::instance().sendMessage(text, groupId);
  const GroupChatPtr row = waitForGroupText(QStringLiteral("alice"), text);
  GroupChatPtr delivered;
  if (row)
    testsupport::spinUntil([&] {
      delivered = reread(row);
      return delivered && delivered->global_id.value_or(0) > 0;
    });
  return delivered && delivered->global_id.value_or(0) > 0 ? delivered : nullptr;
}

// Envelopes of `sender` the service put into the account's message box.
int boxEntriesFrom(testsupport::ServiceEmulator& emulator, const QString& account, const QString& sender) {
  // The box maps each topic to a list of envelopes. The comparison below adds 1 for a match and 0
  // otherwise, so the result is a sum over all topics and not just over the group's own.
  const QJsonObject topics =
      emulator.control("message.box", {{"account", account}}).toObject().value("topics").toObject();
  int count = 0;
  for (const QJsonValue& topic : topics)
    for (const QJsonValue& entry : topic.toArray()) count += entry.toObject().value("sender") == sender;
  return count;
}

class GroupMediaConversation : public GroupConversation {
 protected:
  // The service keys its members by account name. Asking it directly shows whether a change took
  // effect there, independently of what any client stored.
  QStringList serviceMembers(qint64 id) {
    return emulator->control("groups.state", {{"id", id}}).toObject().value("members").toObject().keys();
  }
  void SetUp() override {
    // The media parts and the group manager are installed before the base class runs its own
    // set-up, and the account token is stored only after it, because that step needs the emulator.
    installMedia();
    GroupIMManager::install();
    GroupConversation::SetUp();
    // A fatal failure in the base class leaves only that function. Without this check the code
    // below would go on and use an emulator that may not have come up.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tempDir.isValid());
    // Temporary groups are made through the newer area, signed for the account of its token.
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, QStringLiteral("alice")));
  }
  void TearDown() override {
    // The empty block has to take its turn on the hub's internal queue, which holds the teardown
    // back until that queue has got to it. Only then does the base class take down what queued
    // work may still use.
    if (const auto hub = Hub::hubHandler()) hub->internalQueue()->sync([] {});
    GroupConversation::TearDown();
    // The default IM system is shared by the whole process, so a factory left registered would
    // carry over into the next test that runs here.
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                            nullptr);
  }

  // A group of alice with the members, made through the group manager; its id, 0 on failure.
  qint64 createGroup(const QStringList& members, bool temporary = false) {
    // In this fixture the name hides the base class's createGroup, so the tests below go through
    // the group manager. The returned id is the one the service gave, not the fixed kGroupId.
    GroupIMManager::CreateGroupOptions options;
    options.title = temporary ? QStringLiteral("for now") : QStringLiteral("crew");
    for (const QString& name : members) options.invitees << contact(name);
    Created created;
    // A temporary group also takes the moment it ends, in milliseconds: now plus 86,400,000, which
    // is one day and far longer than a test runs.
    if (temporary)
      GroupIMManager::instance().createTempGroupWithTitle(options, QDateTime::currentMSecsSinceEpoch() + 86400000,
                                                          created.completion());
    else
      GroupIMManager::instance().createGroupWithTitle(options, std::nullopt, false, created.completion());
    // These are EXPECT checks because the ASSERT macros can't be used in a function that returns a
    // value. On failure the function returns 0, and the callers stop on that.
    EXPECT_TRUE(testsupport::spinUntil([&] { return created.result->load() != 0; }, 30000));
    EXPECT_EQ(created.result->load(), 1);
    return created.result->load() == 1 ? created.id->load() : 0;
  }

  // Holds the clip and the report alice sends. The folder is deleted with the fixture, after the
  // test body has waited for both to be published.
  QTemporaryDir tempDir;
};

}  // namespace

// Alice's side of a conversation that three processes keep in step through marks: the group ids,
// then "bob-up" and "carol-up", then the manifest and "sent", then bob's "forwarded" and last
// carol's "carol-done". A process that stops early leaves the others waiting for its mark until
// their time runs out.
TEST_F(GroupMediaConversation, EveryKindOfMediaReachesBothMembersWholeAndAForwardReachesATemporaryGroup) {
  const qint64 groupId = createGroup({"bob", "carol"});
  const qint64 tempId = createGroup({"bob", "carol"}, true);
  ASSERT_TRUE(groupId && tempId);
  // The creator's own copy of the key arrives with the group's data.
  ASSERT_TRUE(waitForKeyedGroup(groupId));
  // Alice's stored key version has to be the one the service keeps. The members later compare the
  // messages' hash_id with their own copy of that version.
  const QJsonObject kept = emulator->control("groups.state", {{"id", groupId}}).toObject();
  EXPECT_EQ(GroupInfo::readByGroupID(groupId)->keyVer, kept.value("keyVer").toVariant().toLongLong());
  // Written before the children start; they wait for this mark first, since they can't look for a
  // group without its id.
  share().mark(kGroups, QJsonDocument(QJsonObject{{"group", groupId}, {"temp", tempId}}).toJson());
  QProcess* bobProcess = startPeer(QStringLiteral("GroupMediaPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupMediaPeer.Carol"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  const QString clip = tempDir.filePath(QStringLiteral("clip.mp4"));
  ASSERT_TRUE(testclips::writeClip(clip, testclips::Clip{}));
  const QString filePath = tempDir.filePath(QStringLiteral("report.txt"));
  {
    // The inner block closes the file, and so flushes it, before sendFile reads it from disk.
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileContent());
  }
  auto& groups = GroupIMManager::instance();
  // The pictures differ in size and colour so that mixed-up files show as a digest mismatch. The
  // album photos are 600, 640 and 680 wide, with green at 0, 60 and 120.
  groups.sendPhoto(picture(900, 700, QColor(200, 40, 40)), groupId, QStringLiteral("a photo"));
  QList<filetransfer::MediaUploadObjectPtr> album;
  for (int i = 0; i < kAlbumSize; ++i)
    album << filetransfer::MediaUploadObject::createPhotoObject(picture(600 + 40 * i, 400, QColor(30, 60 * i, 200)),
                                                                QString());
  groups.sendMediaObjects(album, groupId, false);
  groups.sendGIFPhoto(picture(320, 240, QColor(10, 200, 10)), gifContent(), QStringLiteral("a gif"), groupId);
  groups.sendGIF(QStringLiteral("gif-search-key-1"), groupId);
  groups.sendVideo(QUrl::fromLocalFile(clip), groupId);
  groups.sendFile(QUrl::fromLocalFile(filePath), groupId);
  groups.sendSticker(QJsonObject{{"productId", "pack-3"}, {"stickerId", "st-7"}, {"name", "wave"}}, nullptr, groupId);
  groups.sendContactInfoWithContactAccountName(QStringLiteral("carol"), groupId);
  sendGroupVoiceNote(groupId);
  // An ASSERT inside sendGroupVoiceNote leaves only that function, so its failure has to be picked
  // up here to stop the test.
  ASSERT_FALSE(HasFatalFailure());

  const QString me = QStringLiteral("alice");
  // Each wait from here on is for the sender's final status. The digests below are taken from
  // alice's stored files, so those files have to be finished first.
  const QList<GroupChatPtr> images = waitForRows(me, GroupChat::kTypeImage, groupId, 2, kSentPhoto);
  ASSERT_EQ(images.size(), 2) << "photo and GIF photo published";
  const auto [photo, gif] = photoAndGif(images);
  ASSERT_TRUE(photo && gif);
  const GroupChatPtr albumRow = waitForAlbumRow(me, groupId);
  ASSERT_TRUE(albumRow);
  const QList<AlbumMediaPtr> items = waitForAlbumItems(albumRow->unique_id, kAlbumSize, kSentPhoto);
  ASSERT_EQ(items.size(), kAlbumSize) << "every album photo published";
  // Gets 90 seconds instead of the default 60, because the clip is converted before it is
  // uploaded.
  const QList<GroupChatPtr> videos = waitForRows(me, GroupChat::kTypeVideo, groupId, 1, kSentVideo, 90000);
  ASSERT_EQ(videos.size(), 1) << "video converted, uploaded and published";
  const QList<GroupChatPtr> files = waitForRows(me, GroupChat::kTypeFile, groupId, 1, kSentFile);
  ASSERT_EQ(files.size(), 1) << "file published";
  EXPECT_EQ(waitForRows(me, GroupChat::kTypeSticker, groupId, 1, kSentSticker).size(), 1);
  EXPECT_EQ(waitForRows(me, GroupChat::kTypeContactCard, groupId, 1, kSentCard).size(), 1);
  EXPECT_EQ(waitForRows(me, GroupChat::kTypeGif, groupId, 1, kSentGifKey).size(), 1);
  EXPECT_EQ(waitForRows(me, GroupChat::kTypeVoice, groupId, 1, kSentVoice).size(), 1) << "voice note published";

  const GroupChatPtr video = videos.first();
  // For pictures and the video the digests come from the files alice's client stored, not from the
  // pictures passed in. For the report and the voice note they come from the original content, so
  // those two must arrive byte for byte.
  QJsonObject manifest{{"photo", imageDigests(photo)},
                       {"gif", imageDigests(gif)},
                       {"video", QJsonObject{{"thumb", mediaDigest(field(video, "thumb_path"))},
                                             {"video", mediaDigest(field(video, "video_path"))},
                                             {"videoSize", textOf(video).value("video_size").toInteger()}}},
                       {"file", QJsonObject{{"file", digestOf(fileContent())}, {"name", "report.txt"}}},
                       {"voice", QJsonObject{{"voice", digestOf(voiceContent())}}}};
  for (int i = 0; i < kAlbumSize; ++i) manifest.insert(QStringLiteral("album%1").arg(i), imageDigests(items[i]));
  // An empty digest here would equal the empty digest of a file that is missing at a member, and
  // the comparison there would pass. videoSize is a number and not a string, so the check skips
  // it.
  for (auto it = manifest.begin(); it != manifest.end(); ++it)
    for (const QJsonValue& digest : it.value().toObject())
      EXPECT_FALSE(digest.isString() && digest.toString().isEmpty()) << "alice's file of " << it.key().toStdString();
  EXPECT_EQ(mediaDigest(field(files.first(), "file_path")), digestOf(fileContent()));
  // The manifest goes out before "sent". A member reads it as soon as "sent" appears, so the
  // reverse order could give it an empty one.
  share().mark(kManifest, QJsonDocument(manifest).toJson());
  share().mark(QStringLiteral("sent"));

  // Bob's forward of the photo into the temporary group reaches alice too, its files whole.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("forwarded")));
  const QList<GroupChatPtr> forwarded =
      waitForRows(QStringLiteral("bob"), GroupChat::kTypeImage, tempId, 1, kReceivedPhoto);
  ASSERT_EQ(forwarded.size(), 1);
  EXPECT_EQ(field(forwarded.first(), "forward_from"), me);
  expectImageArrives(forwarded.first(), manifest.value("photo").toObject(), QStringLiteral("forwarded photo"));

  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

namespace {

// Bob or carol: the group and its key and the temporary group reached this member.
std::pair<qint64, qint64> memberUp(const Share& share, const QString& name) {
  // Failures here are recorded without stopping, because the function returns a value. The callers
  // therefore check HasFailure and not HasFatalFailure, which would miss them.
  EXPECT_TRUE(share.waitForMark(kGroups));
  const QJsonObject ids = share.readMark(kGroups);
  const qint64 groupId = ids.value("group").toInteger(), tempId = ids.value("temp").toInteger();
  EXPECT_TRUE(bringUpMediaChild(share, name));
  EXPECT_TRUE(waitForKeyedGroup(groupId)) << "the group and its key reached " << name.toStdString();
  EXPECT_TRUE(waitForListedGroup(tempId)) << "the temporary group reached " << name.toStdString();
  share.mark(name + QStringLiteral("-up"));
  return {groupId, tempId};
}

}  // namespace

TEST(GroupMediaPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const auto [groupId, tempId] = memberUp(share, QStringLiteral("bob"));
  ASSERT_FALSE(HasFailure());
  // Has to finish before the forward: the forward starts from the photo and sticker rows, and from
  // the photo's file, that bob has received by then.
  expectEverythingArrives(share, groupId);
  if (HasFatalFailure()) return;

  // Bob forwards alice's photo and sticker into the temporary group.
  auto& groups = GroupIMManager::instance();
  const QString alice = QStringLiteral("alice");
  const GroupChatPtr photo = photoAndGif(rowsOf(alice, GroupChat::kTypeImage, groupId)).first;
  ASSERT_TRUE(photo);
  // Read again so that the paths and keys in the forwarded content are the stored ones. The same
  // row serves below as the source that the copy is compared with.
  const MediaRow source = reread(MediaRow(photo));
  groups.sendImageTypeMessageToReceiverGroupID(tempId, 2, textOf(source), alice);
  // The sticker takes the other way into the group: a row is created from the received content
  // with forward_from set, and is then published as a batch of one.
  const GroupChatPtr sticker = groups.createMessage(QString(), tempId, GroupChat::kTypeSticker,
                                                    textOf(rowsOf(alice, GroupChat::kTypeSticker, groupId).first()),
                                                    QJsonObject{{"forward_from", alice}}, 0);
  ASSERT_TRUE(sticker);
  // Counts only successful answers. A batch that reports failure leaves it at 0, and the wait near
  // the end of this test fails.
  auto batch = std::make_shared<std::atomic<int>>(0);
  groups.publishChatsToServer({sticker}, true, [batch](bool success, const QString&) { *batch += success ? 1 : 0; });

  const QString bob = QStringLiteral("bob");
  const QList<GroupChatPtr> images = waitForRows(bob, GroupChat::kTypeImage, tempId, 1, kSentPhoto);
  ASSERT_EQ(images.size(), 1);
  // The forward's files are copies: another name, the same bytes, the source's still there.
  EXPECT_NE(field(images.first(), "image_path"), field(source, "image_path"));
  EXPECT_EQ(mediaDigest(field(images.first(), "image_path")), mediaDigest(field(source, "image_path")));
  EXPECT_FALSE(mediaDigest(field(source, "image_path")).isEmpty());
  EXPECT_EQ(field(images.first(), "image_key"), field(source, "image_key")) << "nothing uploaded again";
  EXPECT_EQ(waitForRows(bob, GroupChat::kTypeSticker, tempId, 1, kSentSticker).size(), 1)
      << "a forwarded sticker ends sent";
  EXPECT_TRUE(testsupport::spinUntil([&] { return batch->load() > 0; }, 30000));
  // Set once both the photo and the sticker stand as sent in bob's database, so alice and carol
  // don't start their waits while the upload side is still at work.
  share.mark(QStringLiteral("forwarded"));
  // Keeps bob's client running until carol has checked the forwarded rows and their files.
  EXPECT_TRUE(share.waitForMark(QStringLiteral("carol-done")));
  conversationtest::bringDown();
}

TEST(GroupMediaPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const auto [groupId, tempId] = memberUp(share, QStringLiteral("carol"));
  ASSERT_FALSE(HasFailure());
  expectEverythingArrives(share, groupId);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(share.waitForMark(QStringLiteral("forwarded")));
  const QString bob = QStringLiteral("bob");
  const QList<GroupChatPtr> images = waitForRows(bob, GroupChat::kTypeImage, tempId, 1, kReceivedPhoto);
  ASSERT_EQ(images.size(), 1);
  EXPECT_EQ(field(images.first(), "forward_from"), QStringLiteral("alice"));
  // Compared with alice's manifest and not with anything from bob, so the photo has to be
  // unchanged after both hops, from alice to bob and from bob to carol.
  expectImageArrives(images.first(), share.readMark(kManifest).value("photo").toObject(),
                     QStringLiteral("forwarded photo"));
  const QList<GroupChatPtr> stickers = waitForRows(bob, GroupChat::kTypeSticker, tempId, 1, kReceivedSticker);
  ASSERT_EQ(stickers.size(), 1);
  EXPECT_EQ(field(stickers.first(), "stickerId"), QStringLiteral("st-7"));
  share.mark(QStringLiteral("carol-done"));
  conversationtest::bringDown();
}

// ---- membership ----

namespace {

// The texts are looked up by content, so each step needs its own. Alice sends the first five in
// the order listed here, each in a different state of the membership; bob sends the last one.
const QString kBeforeCarol = QStringLiteral("before carol joined");
const QString kWelcome = QStringLiteral("welcome carol");
const QString kAfterRemoval = QStringLiteral("after carol was removed");
const QString kAfterLeave = QStringLiteral("while bob was away");
const QString kAfterRejoin = QStringLiteral("bob is back");
const QString kBobAgain = QStringLiteral("hello again from bob");

// Returns 0 when the mark has no group id. A missing mark is recorded as a failure but doesn't
// stop the caller.
qint64 groupOf(const Share& share) {
  EXPECT_TRUE(share.waitForMark(kGroups));
  return share.readMark(kGroups).value("group").toInteger();
}

}  // namespace

// Alice's side drives the steps. Each change of membership is confirmed by a mark from the member
// concerned before the next text goes out, so it is certain who was in the group when a text was
// sent.
TEST_F(GroupMediaConversation, MembersAreInvitedLeaveRejoinAndAreRemovedAndEachStepShowsAtTheMember) {
  const qint64 groupId = createGroup({"bob"});
  ASSERT_TRUE(groupId);
  const GroupInfoPtr group = waitForKeyedGroup(groupId);
  ASSERT_TRUE(group);
  share().mark(kGroups, QJsonDocument(QJsonObject{{"group", groupId}}).toJson());
  QProcess* bobProcess = startPeer(QStringLiteral("GroupMembershipPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupMembershipPeer.Carol"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  // Has to be delivered before the invitation. Carol's process is already running, but it doesn't
  // bring its client up until "carol-invited" is set.
  ASSERT_TRUE(sendAndWaitDelivered(groupId, kBeforeCarol));

  // Carol is invited and reads what is sent from then on.
  auto& groups = GroupIMManager::instance();
  EXPECT_EQ(awaitCode([&](auto done) { groups.inviteUser({contact("carol")}, group, done); }), 1);
  // Set after the invitation was accepted by the service, so the group can already be in carol's
  // list at her first synchronisation.
  share().mark(QStringLiteral("carol-invited"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));
  ASSERT_TRUE(sendAndWaitDelivered(groupId, kWelcome));
  share().mark(QStringLiteral("welcomed"));

  // Bob leaves; the group goes on without him; invited again he comes back.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-left")));
  // Asked after bob's own mark, so his call to leave has been answered by then.
  EXPECT_FALSE(serviceMembers(groupId).contains("bob"));
  // Waits until the service took the text before inviting bob again. Otherwise the invitation
  // could overtake it and bob would be a member when it is handed out.
  ASSERT_TRUE(sendAndWaitDelivered(groupId, kAfterLeave));
  share().mark(QStringLiteral("leave-sent"));
  EXPECT_EQ(awaitCode([&](auto done) { groups.inviteUser({contact("bob")}, group, done); }), 1);
  share().mark(QStringLiteral("bob-invited"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-back")));
  ASSERT_TRUE(sendAndWaitDelivered(groupId, kAfterRejoin));
  share().mark(QStringLiteral("rejoin-sent"));
  // What bob writes after coming back goes out under the group's own key again.
  const GroupChatPtr fromBob = waitForGroupText(QStringLiteral("bob"), kBobAgain);
  ASSERT_TRUE(fromBob);
  EXPECT_EQ(fromBob->hash_type, GroupIMManager::kHashTypeGroupKey);
  // The version was read when the test began, so this also shows that leaving and coming back did
  // not move bob to another key version.
  EXPECT_EQ(fromBob->hash_id, group->keyVer);

  // Carol is removed: the group leaves her list and she gets nothing sent after.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-read")));
  // Comes after "carol-read", because a removal before that could cost carol texts she is still
  // meant to receive.
  EXPECT_EQ(awaitCode([&](auto done) { groups.kickUser({contact("carol")}, group, done); }), 1);
  EXPECT_FALSE(serviceMembers(groupId).contains("carol"));
  share().mark(QStringLiteral("carol-removed"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-gone")));
  ASSERT_TRUE(sendAndWaitDelivered(groupId, kAfterRemoval));
  share().mark(QStringLiteral("removal-sent"));

  // Both children end before the boxes are counted, so no step of theirs is still open at that
  // point.
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
  // What the service handed each one: carol the texts of her time in the group, bob all but the
  // one of his time away.
  EXPECT_EQ(boxEntriesFrom(*emulator, "carol", "alice"), 3);
  // Alice sent five texts. Bob misses only the one from his time away, which leaves 4. Carol
  // misses the one before she joined and the one after her removal, which leaves 3. Bob's own text
  // has another sender and is not counted.
  EXPECT_EQ(boxEntriesFrom(*emulator, "bob", "alice"), 4);
}

TEST(GroupMembershipPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const qint64 groupId = groupOf(share);
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("bob")));
  const GroupInfoPtr group = waitForKeyedGroup(groupId);
  ASSERT_TRUE(group) << "the group and its key reached bob";
  share.mark(QStringLiteral("bob-up"));
  const QString alice = QStringLiteral("alice");
  ASSERT_TRUE(share.waitForMark(QStringLiteral("welcomed")));
  ASSERT_TRUE(waitForGroupText(alice, kWelcome));

  // Bob leaves: the service drops him and his group row goes.
  EXPECT_EQ(awaitCode([&](auto done) { GroupIMManager::instance().selfLeaveGroup(group, done); }), 1);
  // Read at once, without a wait: the local row has to be gone by the time the completion reports
  // success.
  EXPECT_FALSE(GroupInfo::readByGroupID(groupId));
  share.mark(QStringLiteral("bob-left"));

  // Invited again, he finds the group in his list, accepts it and reads what is sent from then on.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("bob-invited")));
  // The old row was deleted when bob left, so a row found now was stored anew by a list
  // synchronisation, together with its key.
  const GroupInfoPtr again = waitForKeyedGroup(groupId);
  ASSERT_TRUE(again) << "the group came back to bob's list";
  EXPECT_EQ(awaitCode([&](auto done) { GroupIMManager::instance().acceptGroup(again, done); }), 1);
  EXPECT_EQ(GroupInfo::readByGroupID(groupId)->relation, 1);
  share.mark(QStringLiteral("bob-back"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("rejoin-sent")));
  ASSERT_TRUE(waitForGroupText(alice, kAfterRejoin));
  GroupIMManager::instance().sendMessage(kBobAgain, groupId);
  // Bob stays up through carol's removal so that he can show the group still works for the members
  // who remain.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("removal-sent")));
  ASSERT_TRUE(waitForGroupText(alice, kAfterRemoval)) << "the group goes on without carol";
  // Checked at the very end, after two later texts from alice have arrived, so that the absence of
  // this one isn't merely a matter of being early.
  EXPECT_FALSE(findGroupText(alice, kAfterLeave)) << "a text of his time away reached bob";
  conversationtest::bringDown();
}

TEST(GroupMembershipPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const qint64 groupId = groupOf(share);
  // Carol's client starts only after the invitation. Until then the process is idle and holds no
  // connection that could receive the text from before her join.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("carol-invited")));
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("carol")));
  ASSERT_TRUE(waitForKeyedGroup(groupId)) << "the group and its key reached carol";
  share.mark(QStringLiteral("carol-up"));
  const QString alice = QStringLiteral("alice");
  ASSERT_TRUE(share.waitForMark(QStringLiteral("welcomed")));
  ASSERT_TRUE(waitForGroupText(alice, kWelcome));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("leave-sent")));
  ASSERT_TRUE(waitForGroupText(alice, kAfterLeave)) << "the group goes on without bob";
  ASSERT_TRUE(share.waitForMark(QStringLiteral("rejoin-sent")));
  ASSERT_TRUE(waitForGroupText(alice, kAfterRejoin));
  // Comes after three later texts have been read, which gives the earlier one time to show up if
  // it had been sent to her.
  EXPECT_FALSE(findGroupText(alice, kBeforeCarol)) << "a text from before the join reached carol";
  share.mark(QStringLiteral("carol-read"));

  // Removed, carol's list no longer has the group and her row goes.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("carol-removed")));
  // Synchronises the list again and again until the row is gone. The removal was made by alice, so
  // carol's client has to learn of it from the service.
  EXPECT_TRUE(syncGroupsUntil([&] { return GroupInfo::readByGroupID(groupId) == nullptr; }))
      << "the group left carol's list";
  share.mark(QStringLiteral("carol-gone"));
  // Carol's client is still running while the text after her removal is sent. Alice then counts
  // carol's box and finds that it was not handed to her.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("removal-sent")));
  conversationtest::bringDown();
}

// ---- a send killed during its upload ----

TEST_F(GroupMediaConversation, AGroupPhotoKilledDuringItsUploadIsFinishedByTheReconnectPass) {
  const qint64 groupId = createGroup({"bob"});
  ASSERT_TRUE(groupId);
  ASSERT_TRUE(waitForKeyedGroup(groupId));
  share().mark(kGroups, QJsonDocument(QJsonObject{{"group", groupId}}).toJson());
  // The storage holds every upload: bob's photo is stored and its upload under way, never ended.
  emulator->respond({{"method", "POST"}, {"path", "/"}, {"delayMs", 60000}, {"status", 204}, {"times", -1}});
  // Started only after the held response is in place, so that even a quick upload can't finish
  // before the kill.
  QProcess* killed = startPeer(QStringLiteral("GroupResumePeer.BobSends"));
  const bool held = testsupport::spinUntil(
      [&] {
        // Looks for a POST to exactly "/", the request that is being held. Seeing it proves that
        // the photo is stored and its upload has begun, which is the state the kill has to hit.
        for (const QJsonValue& request : emulator->requests(QStringLiteral("/")))
          if (request.toObject().value("method").toString() == QStringLiteral("POST") &&
              request.toObject().value("path").toString() == QStringLiteral("/"))
            return true;
        return false;
      },
      60000);
  ASSERT_TRUE(held) << "bob's upload reached the storage";
  killed->kill();
  const peertest::ChildResult dead = peertest::finishPeer(*killed);
  // CrashExit shows that the process died from the kill. A normal exit would mean the child ended
  // by itself and the upload was not cut off as intended.
  EXPECT_EQ(dead.status, QProcess::CrashExit) << qPrintable(dead.output);
  EXPECT_EQ(boxEntriesFrom(*emulator, "alice", "bob"), 0) << "nothing was published";
  // Has to come before bob starts again, or the resumed upload would run into the same 60 second
  // delay.
  emulator->control(QStringLiteral("clearResponses"));

  // Bob starts again; the reconnect pass uploads and publishes the photo, and alice gets it whole.
  QProcess* restarted = startPeer(QStringLiteral("GroupResumePeer.BobRestarts"));
  const QList<GroupChatPtr> rows =
      waitForRows(QStringLiteral("bob"), GroupChat::kTypeImage, groupId, 1, kReceivedPhoto, 90000);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(field(rows.first(), "msg"), QStringLiteral("interrupted"));
  // The rows can reach alice before bob has written his digests. He writes the manifest first and
  // this mark second, so it can be read right after the wait.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-published")));
  expectImageArrives(rows.first(), share().readMark(kManifest), QStringLiteral("resumed photo"));
  share().mark(QStringLiteral("alice-checked"));
  peertest::expectPassed(peertest::finishPeer(*restarted));
}

TEST(GroupResumePeer, BobSends) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const qint64 groupId = groupOf(share);
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("bob")));
  ASSERT_TRUE(waitForKeyedGroup(groupId));
  GroupIMManager::instance().sendPhoto(picture(800, 600, QColor(120, 20, 160)), groupId, QStringLiteral("interrupted"));
  // The parent kills this process while the upload is held.
  testsupport::spinUntil([] { return false; }, 90000);
  ADD_FAILURE() << "bob was not killed";
}

TEST(GroupResumePeer, BobRestarts) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const qint64 groupId = groupOf(share);
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("bob")));
  const QString bob = QStringLiteral("bob");
  // Read before the reconnect pass runs, so this is what the killed process left in bob's
  // database. There must be exactly one row for the pass to pick up.
  const QList<GroupChatPtr> stored = rowsOf(bob, GroupChat::kTypeImage, groupId);
  ASSERT_EQ(stored.size(), 1) << "the row survived the kill";
  EXPECT_LT(stored.first()->sendStatus.value_or(-100), 2) << "its upload had not ended";

  // The pass is taken from the handlers registered with LoginManager and called directly, so the
  // test doesn't have to bring about a real reconnect. It is checked first because an empty
  // handler can't be called.
  const auto reprocess = LoginManager::reconnectRedoHandlers().reprocessGroupMessages;
  ASSERT_TRUE(reprocess) << "group sending registered its reconnect pass";
  reprocess();
  // Asks for exactly one row again: the pass has to finish the stored row, and a second row
  // created for the resend would fail here.
  const QList<GroupChatPtr> sent = waitForRows(bob, GroupChat::kTypeImage, groupId, 1, kSentPhoto);
  ASSERT_EQ(sent.size(), 1);
  // These digests are of the files bob has after the resume. The manifest is marked before
  // "bob-published", the mark alice waits for before she reads it.
  share.mark(kManifest, QJsonDocument(imageDigests(sent.first())).toJson());
  share.mark(QStringLiteral("bob-published"));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("alice-checked")));
  conversationtest::bringDown();
}
