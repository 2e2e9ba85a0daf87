// Posts of the post edit model against the emulator: room ids, audience and keep period of new
// posts, files zipped under the payload's password, the notice of a room post, failures told to
// the caller, the edit chain and the two album edits.
#include <QRegularExpression>

#include "PostEditFixture.h"
#include "core/crypto/HashKey.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/posts/PostMessageInfo.h"
#include "core/rooms/ChatRoom.h"

namespace postedittest {
namespace {

using posts::PostPayload;

class PostCreateEditTest : public PostEditTest {
 protected:
  static QJsonObject jsonOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
  static QList<GroupChatPtr> groupRows(qint64 groupId, int kind) {
    QList<GroupChatPtr> out;
    for (const GroupChatPtr& row : GroupChat::listAll())
      if (row->groupID() == groupId && row->messageType == kind) out << row;
    return out;
  }
  static ContactPtr contactOf(const QString& name, qint64 userId) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->userId = userId;
    return contact;
  }
  // The bytes of a file part of the note as the service stored it.
  static QByteArray partData(const QJsonObject& note, int index) {
    return QByteArray::fromBase64(
        note["files"].toArray()[index].toObject()["file"].toObject()["base64"].toString().toLatin1());
  }
  bool create(const QString& text, const QList<PostFilePtr>& files, const QList<qint64>& receivers = {},
              std::optional<qint64> keep = std::nullopt, bool isPrivate = false) {
    return result([&](auto done) { model->createPost(text, files, receivers, keep, isPrivate, done); }) == true;
  }
};

// Where the editor files its posts: the feed, a one-to-one room ordered by number (9 before
// 10), the own secret base twice, a group; nothing for an unknown usage.
TEST_F(PostCreateEditTest, RoomIdsOfEveryUsage) {
  const qint64 own = me();
  const qint64 other = own >= 10 ? 9 : 10;
  struct Case {
    qint32 usage;
    ContactPtr contact;
    qint64 group;
    QString room;
  };
  const QList<Case> cases{
      {posts::PostUsageTypeFeed, nullptr, 0, "0"},
      {posts::PostUsageTypeSingleRoom, contactOf("bob", other), 0,
       other < own ? QString("%1-%2").arg(other).arg(own) : QString("%1-%2").arg(own).arg(other)},
      {posts::PostUsageTypeSingleAlbum, contactOf("#alice", 0), 0, QString("%1-%1").arg(own)},
      {posts::PostUsageTypeGroupAlbum, nullptr, 41, "41"},
      {7, nullptr, 41, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    model->usageType = c.usage;
    model->contact = c.contact;
    auto group = std::make_shared<GroupInfo>();
    group->groupId = c.group;
    model->roomInfo = group;
    EXPECT_EQ(model->createRoomIDString(), c.room);
  }
}

// A feed post with specific friends and the private flag is filed under "1" with its receivers;
// without either under "0" with none. Keep periods become milliseconds, forever 0; feed posts
// carry no zip password and their files go up as they are.
TEST_F(PostCreateEditTest, FeedPostsAudienceKeepPeriodAndPlainFiles) {
  model->usageType = posts::PostUsageTypeFeed;
  Posted posted({foundation::kPostViewReloadTableNotification});
  ASSERT_TRUE(create("hi friends", {photo(30, 20)}, {idOf("bob")}, 86400, true));
  QJsonObject note = lastNote();
  EXPECT_EQ(note["roomId"].toString(), "1");
  EXPECT_EQ(note["receivers"].toArray(), (QJsonArray{idOf("bob")}));
  EXPECT_EQ(note["expireTime"].toInteger(), 86400000);
  EXPECT_EQ(note["class"].toInt(), 0);
  const PostPayload::Decoded decoded = PostPayload::decode(note["payload"].toString(), "1");
  EXPECT_EQ(decoded.msg, "hi friends");
  EXPECT_TRUE(decoded.zipPassword.isNull());
  EXPECT_EQ(QImage::fromData(partData(note, 0)).size(), QSize(30, 20));  // a JPEG, no archive
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return posted.objectsOf(foundation::kPostViewReloadTableNotification).size() == 1; }));

  ASSERT_TRUE(create("everyone", {}, {}, BVPostEditModel::kKeepForever, false));
  note = lastNote();
  EXPECT_EQ(note["roomId"].toString(), "0");
  EXPECT_EQ(note["receivers"].toArray(), QJsonArray());
  EXPECT_EQ(note["expireTime"].toInteger(), 0);
  ASSERT_TRUE(create("mine", {}, {}, std::nullopt, true));
  EXPECT_EQ(lastNote()["roomId"].toString(), "2");
  EXPECT_EQ(lastNote()["expireTime"].toInteger(), 0);
  EXPECT_EQ(loading, (QList<bool>{true, false, true, false, true, false}));
}

// Staged names share one time stamp, photos and thumbnails counted apart; two picked files of
// the same name each go up with their own bytes.
TEST_F(PostCreateEditTest, StagedFilesKeepTheirOwnNamesAndBytes) {
  model->usageType = posts::PostUsageTypeFeed;
  ASSERT_TRUE(create("many", {photo(), video("a.mp4", "va"), photo(), video("b.mp4", "vb"), photo(),
                              picked("same.txt", "first"), picked("same.txt", "second")}));
  const QJsonArray files = notes().last().toObject()["files"].toArray();
  ASSERT_EQ(files.size(), 7);
  QStringList names;
  QStringList thumbs;
  for (const QJsonValue& f : files) {
    names << f["file"]["filename"].toString();
    if (f["thumb"].isObject()) thumbs << f["thumb"]["filename"].toString();
  }
  static const QRegularExpression photoName(R"(^JPEG_(\d{8}_\d{6})_(\d)\.jpg$)");
  static const QRegularExpression thumbName(R"(^THUMB_(\d{8}_\d{6})_(\d)\.jpg$)");
  const QString stamp = photoName.match(names[0]).captured(1);
  ASSERT_FALSE(stamp.isEmpty()) << names[0].toStdString();
  EXPECT_EQ(names[2], "JPEG_" + stamp + "_1.jpg");
  EXPECT_EQ(names[4], "JPEG_" + stamp + "_2.jpg");
  EXPECT_EQ(names[1], "a.mp4");
  EXPECT_EQ(thumbs, (QStringList{"THUMB_" + stamp + "_0.jpg", "THUMB_" + stamp + "_1.jpg"}));
  EXPECT_TRUE(thumbName.match(thumbs.value(0)).hasMatch());
  EXPECT_EQ(names[5], "same.txt");
  EXPECT_EQ(partData(notes().last().toObject(), 5), QByteArray("first"));
  EXPECT_EQ(partData(notes().last().toObject(), 6), QByteArray("second"));
}

// A group post: its text encrypted, its photo and file zipped under the password the payload
// carries, its notice in the group, the room's list told to reload.
TEST_F(PostCreateEditTest, GroupPostZipsFilesAndSendsItsNotice) {
  const GroupInfoPtr group = storeGroup({.id = 42});
  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  Posted posted({foundation::kPostCreateOrUpdateNotification});
  const QString text = QString(149, QChar('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
  ASSERT_TRUE(create(text, {photo(50, 40), picked("report.pdf", "pdf bytes")}));
  const QJsonObject note = lastNote();
  EXPECT_EQ(note["roomId"].toString(), "42");
  // Four letters can come by chance in a cipher text's encoding; the text's run of 149 cannot.
  EXPECT_FALSE(note["payload"].toString().contains(QString(32, QChar('a'))));
  const PostPayload::Decoded decoded = PostPayload::decode(note["payload"].toString(), "42");
  ASSERT_TRUE(decoded.decrypted);
  EXPECT_EQ(decoded.msg, text);
  ASSERT_EQ(decoded.zipPassword.size(), HashKey::createRandomAESKeyString().size());
  ASSERT_EQ(note["files"].toArray().size(), 2);
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(partData(note, 1), decoded.zipPassword, 1024), QByteArray("pdf bytes"));
  const auto jpeg = filetransfer::ZipPacking::unzipData(partData(note, 0), decoded.zipPassword, 1 << 24);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(QImage::fromData(*jpeg).size(), QSize(50, 40));

  ASSERT_TRUE(testsupport::spinUntil([] { return groupRows(42, foundation::kTypePostAdded).size() == 1; }, 20000));
  const QJsonObject notice = jsonOf(groupRows(42, foundation::kTypePostAdded).first()->text());
  EXPECT_EQ(notice["note_id"].toVariant().toLongLong(), note["noteId"].toString().toLongLong());
  EXPECT_EQ(notice["msg"].toString(), QString(149, QChar('a')));  // the emoji is not split
  EXPECT_EQ(notice["file_count"].toInt(), 2);
  EXPECT_EQ(notice["creator_name"].toString(), "alice");
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return posted.objectsOf(foundation::kPostCreateOrUpdateNotification).size() == 1; }));
}

// A one-to-one post is filed under the pair of ids and its notice goes into the chat with bob.
TEST_F(PostCreateEditTest, OneToOnePostSendsItsNoticeToThePeer) {
  ChatRoomPtr room;
  ASSERT_TRUE(db()->inDatabase([&](database::Connection& c) {
    Contact::autoAddContact("bob", idOf("bob"), c);
    room = ChatRoom::getOrCreateChatRoomByAccountName("bob", 0, c);
  }));
  ASSERT_TRUE(room);
  model->usageType = posts::PostUsageTypeSingleRoom;
  model->contact = Contact::readByAccountName("bob");
  ASSERT_TRUE(model->contact);
  ASSERT_TRUE(create("for bob", {}));
  EXPECT_EQ(lastNote()["roomId"].toString(), PostPayload::roomIDForPair(me(), idOf("bob")));
  auto notices = [&] {
    QList<ChatPtr> out;
    for (const ChatPtr& row : Chat::listAll())
      if (row->chatroomId == room->chatRoomId() && row->messageType == foundation::kTypePostAdded) out << row;
    return out;
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return notices().size() == 1; }, 20000));
  EXPECT_EQ(jsonOf(notices().first()->text())["msg"].toString(), "for bob");
}

// The notice of a new post from the service's answer: a video before any photo stands in with
// its thumbnail, the first plain file is the file, every file counts.
TEST_F(PostCreateEditTest, NoticeOfANewPostFromTheAnswer) {
  const QJsonObject answer{
      {"status", 1},
      {"data",
       QJsonObject{{"noteId", "321"},
                   {"files", QJsonArray{QJsonObject{{"objectId", "v1"}, {"thumbObjId", "t1"}, {"filename", "a.mp4"}},
                                        QJsonObject{{"objectId", "d1"}, {"filename", "b.pdf"}},
                                        QJsonObject{{"objectId", "p1"}, {"filename", "c.jpg"}}}}}}};
  const auto info = BVPostEditModel::postAddMessageInfo(answer, QString(150, QChar('x')), "pw");
  EXPECT_EQ(info->noteID, 321);
  EXPECT_EQ(info->msg.size(), 150);
  EXPECT_EQ(info->fileCount, 3);
  EXPECT_EQ(info->likeCount, 0);
  ASSERT_TRUE(info->img && info->file);
  EXPECT_EQ(info->img->objectID, "t1");
  EXPECT_EQ(info->img->fileName, "a.mp4.jpg");
  EXPECT_EQ(info->img->zipPassword, "pw");
  EXPECT_EQ(info->file->objectID, "d1");
}

// Failures reach the caller as false: a picked file that is gone (nothing is sent), a refusal
// for lack of rights (its text shown), a missing sign-in.
TEST_F(PostCreateEditTest, FailedPostsAreReportedToTheCaller) {
  const GroupInfoPtr group = storeGroup({.id = 43});
  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  const PostFilePtr gone = picked("gone.pdf", "gone");
  ASSERT_TRUE(QFile::remove(gone->localURL.toLocalFile()));
  emulator->clearRequests();
  EXPECT_FALSE(create("x", {photo(), gone}));
  EXPECT_EQ(errors, QStringList{"A picked file could not be read."});
  EXPECT_TRUE(emulator->requests(base() + "43").isEmpty());
  EXPECT_EQ(loading, (QList<bool>{true, false}));

  errors.clear();
  emulator->respond({{"path", base() + "43"}, {"json", QJsonObject{{"status", 31}}}});
  EXPECT_FALSE(create("x", {}));
  EXPECT_EQ(errors, QStringList{"Only group admin and creator have permissions"});
  EXPECT_TRUE(groupRows(43, foundation::kTypePostAdded).isEmpty());

  model->usageType = 9;  // no room
  EXPECT_FALSE(create("x", {}));
}

// An edit adds files, removes files and writes the text, in that order, each step only when it
// has work; a post gone from the service is reported as such and the edit fails.
TEST_F(PostCreateEditTest, EditChainAddsRemovesAndUpdates) {
  const GroupInfoPtr group = storeGroup({.id = 44});
  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  ASSERT_TRUE(create("before", {photo(), picked("old.txt", "old")}));
  const QJsonObject created = lastNote();
  const qint64 noteId = created["noteId"].toString().toLongLong();
  PostPtr post = postOf(noteId, "44", created["payload"].toString());
  auto oldFile = std::make_shared<PostFile>();
  oldFile->objectID = created["files"].toArray()[1].toObject()["objectId"].toString();
  const QString password = post->getZipPassword();
  ASSERT_FALSE(password.isEmpty());

  emulator->clearRequests();
  const QString id = QString::number(noteId);
  EXPECT_EQ(
      result([&](auto done) { model->editPost("after", {picked("new.txt", "new")}, {oldFile}, post, "44", {}, done); }),
      true);
  EXPECT_EQ(postRequests(), (QStringList{"POST file/" + id, "PUT deletefiles", "PUT " + id}));
  QJsonObject edited = lastNote();
  ASSERT_EQ(edited["files"].toArray().size(), 2);
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(partData(edited, 1), password, 1024), QByteArray("new"));
  const PostPayload::Decoded decoded = PostPayload::decode(edited["payload"].toString(), "44");
  EXPECT_EQ(decoded.msg, "after");
  EXPECT_EQ(decoded.zipPassword, password);  // the post keeps its password

  emulator->clearRequests();
  EXPECT_EQ(result([&](auto done) { model->editPost("text only", {}, {}, post, "44", {}, done); }), true);
  EXPECT_EQ(postRequests(), QStringList{"PUT " + id});

  emulator->clearRequests();
  emulator->respond({{"method", "PUT"}, {"path", base() + id}, {"json", QJsonObject{{"status", 800}}}});
  EXPECT_EQ(result([&](auto done) { model->editPost("late", {}, {oldFile}, post, "44", {}, done); }), false);
  EXPECT_EQ(postRequests(), (QStringList{"PUT deletefiles", "PUT " + id}));
  EXPECT_EQ(notFound, 1);
}

// Renaming an album and removing its items succeed only when the service says so.
TEST_F(PostCreateEditTest, AlbumEditsSucceedOnlyWhenTheServiceAccepts) {
  const GroupInfoPtr group = storeGroup({.id = 45});
  model->usageType = posts::PostUsageTypeGroupRoom;
  model->roomInfo = group;
  ASSERT_TRUE(create("album", {photo()}));
  const QJsonObject created = lastNote();
  const qint64 noteId = created["noteId"].toString().toLongLong();
  const PostPtr album = postOf(noteId, "45", created["payload"].toString());
  auto item = std::make_shared<PostFile>();
  item->objectID = created["files"].toArray()[0].toObject()["objectId"].toString();

  emulator->respond(
      {{"method", "PUT"}, {"path", base() + QString::number(noteId)}, {"json", QJsonObject{{"status", 2}}}});
  EXPECT_EQ(result([&](auto done) { model->editNotePayload("album", album, "Renamed", done); }), false);
  EXPECT_EQ(PostPayload::decode(lastNote()["payload"].toString(), "45").msg, "album");
  EXPECT_EQ(result([&](auto done) { model->editNotePayload("album", album, "Renamed", done); }), true);
  EXPECT_EQ(PostPayload::decode(lastNote()["payload"].toString(), "45").msg, "Renamed");

  emulator->respond({{"path", base() + "deletefiles"}, {"json", QJsonObject{{"status", 3}}}});
  EXPECT_EQ(result([&](auto done) { model->deleteNoteFiles("album", album, {item}, done); }), false);
  EXPECT_EQ(lastNote()["files"].toArray().size(), 1);
  EXPECT_EQ(result([&](auto done) { model->deleteNoteFiles("album", album, {item}, done); }), true);
  EXPECT_EQ(lastNote()["files"].toArray().size(), 0);
}

}  // namespace
}  // namespace postedittest
