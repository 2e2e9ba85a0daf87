#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "PostsFixture.h"
#include "core/posts/Post.h"
#include "core/posts/PostPayload.h"

using namespace posts;

namespace {

// The pair-room vector of PostPayloadTest: text "Hallo 世界 👋" and a zip password.
const QString kPairPayload = QStringLiteral(
    "{\"hash_content\":\"pRipgKXe62Z3Q+gKOtIwsZ+ZKBbt15JyNgNeQyWpyKt0ZJ80ZgvcQWvdw6pQ1rIfK14Vhqdf54RNkuJHEtBMTSoO91h1"
    "zhWQisN9VJr7/MmPFkbVHfXrzc+0gwbIePftQWsQ68eo0f2Vkhv7qYRZbFlgVF4lQn2+c7GNDN8q1F0=\",\"hash_content_key\":"
    "\"9d12d7d9b02e192cfd1cfc51e4017965a5cee71d\"}");
const QString kZip = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QJsonObject fileJson(const char* name, qint64 created) {
  return {{"noteId", 40},          {"objectId", "obj-1"}, {"creatorId", 7},  {"filename", name},       {"size", 1234},
          {"createTime", created}, {"imgHeight", 480},    {"imgWidth", 640}, {"thumbObjId", "thumb-1"}};
}

QJsonObject postJson(const QString& room, const QString& payload) {
  return {{"noteId", 40},
          {"roomId", room},
          {"payload", payload},
          {"creatorId", 7},
          {"creatorName", "alice"},
          {"type", "album"},
          {"createTime", qint64(1767225600000)},
          {"modifyTime", qint64(1767225601000)},
          {"expireTime", qint64(1767830400000)},
          {"coverObject", fileJson("cover.jpg", 5)},
          {"files", QJsonArray{fileJson("a.png", 1), fileJson("b.MOV", 2)}},
          {"replies", QJsonArray{QJsonObject{{"replyId", 2}, {"createTime", 300}},
                                 QJsonObject{{"replyId", 1}, {"createTime", 100}},
                                 QJsonObject{{"replyId", 3}, {"createTime", 200}}}},
          {"likeCount", 3},
          {"isLiked", true},
          {"creatorPhotoKey", "pk-alice"},
          {"creatorDisplayname", "Alice A."},
          {"replyCount", 9},
          {"receivers", QJsonArray{12, 13}},
          {"uploadUsers", QJsonArray{QJsonObject{
                              {"userName", "bob"}, {"userId", 12}, {"displayname", "Bob"}, {"photokey", "pk-bob"}}}}};
}

}  // namespace

TEST_F(PostsTest, PostReadsEveryFieldOfItsJson) {
  const PostPtr post = Post::initWithJSONDic(postJson("7-12", kPairPayload));
  EXPECT_EQ(post->noteID, 40);
  EXPECT_EQ(post->roomID, QStringLiteral("7-12"));
  EXPECT_EQ(post->creatorID, 7);
  EXPECT_EQ(post->creatorName, QStringLiteral("alice"));
  EXPECT_TRUE(post->isAlbum());
  EXPECT_EQ(post->createTime, 1767225600000);
  EXPECT_EQ(post->modifyTime, 1767225601000);
  EXPECT_EQ(post->expireTime, 1767830400000);
  EXPECT_EQ(post->likeCount, 3);
  EXPECT_TRUE(post->isLiked());
  EXPECT_EQ(post->photoKey(), QStringLiteral("pk-alice"));
  EXPECT_EQ(post->displayName(), QStringLiteral("Alice A."));
  EXPECT_EQ(post->replyCount, 9);
  EXPECT_EQ(post->receivers, (QList<qint64>{12, 13}));
  ASSERT_EQ(post->uploadUsers.size(), 1);
  EXPECT_EQ(post->uploadUsers[0]->accountName, QStringLiteral("bob"));
  EXPECT_EQ(post->uploadUsers[0]->userId, 12);
  EXPECT_EQ(post->uploadUsers[0]->displayName, QStringLiteral("Bob"));
  EXPECT_EQ(post->uploadUsers[0]->photoKey, QStringLiteral("pk-bob"));
  ASSERT_EQ(post->files.size(), 2);
  const PostFilePtr& file = post->files[0];
  EXPECT_EQ(file->noteID, 40);
  EXPECT_EQ(file->objectID, QStringLiteral("obj-1"));
  EXPECT_EQ(file->creatorID, 7);
  EXPECT_EQ(file->fileName, QStringLiteral("a.png"));
  EXPECT_EQ(file->size, 1234);
  EXPECT_EQ(file->createTime, 1);
  EXPECT_EQ(file->imgHeight, 480);
  EXPECT_EQ(file->imgWidth, 640);
  EXPECT_EQ(file->thumbObjectID, QStringLiteral("thumb-1"));
  ASSERT_TRUE(post->coverObject);
  EXPECT_EQ(post->coverObject->fileName, QStringLiteral("cover.jpg"));
}

TEST_F(PostsTest, ChatRoomPostGivesItsPasswordToEveryFileAndItsRoomToEveryReply) {
  const PostPtr post = Post::initWithJSONDic(postJson("7-12", kPairPayload));
  EXPECT_EQ(post->getMsg(), QString::fromUtf8("Hallo \u4e16\u754c \U0001F44B"));
  for (const PostFilePtr& file : post->files) EXPECT_EQ(file->zipPassword, kZip);
  EXPECT_EQ(post->coverObject->zipPassword, kZip);
  QList<qint64> order;
  for (const PostReplyPtr& reply : post->replies) {
    order.append(*reply->replyID);
    EXPECT_EQ(reply->roomID, QStringLiteral("7-12"));
  }
  EXPECT_EQ(order, (QList<qint64>{1, 3, 2}));
  EXPECT_FALSE(post->isPublicPost());
}

TEST_F(PostsTest, FeedPostHasNoZipPassword) {
  const QString payload = PostPayload::encodePayload(PostPayload::postContent("to friends", kZip), "1",
                                                     QStringLiteral("9d12d7d9b02e192cfd1cfc51e4017965a5cee71d"));
  const PostPtr post = Post::initWithJSONDic(postJson("1", payload));
  EXPECT_TRUE(post->isPublicPost());
  EXPECT_EQ(post->getMsg(), QStringLiteral("to friends"));
  EXPECT_TRUE(post->getZipPassword().isNull());
  for (const PostFilePtr& file : post->files) EXPECT_TRUE(file->zipPassword.isNull());
}

TEST_F(PostsTest, UnreadablePostPayloads) {
  struct Case {
    const char* name;
    QString room;
    QString payload;
    QString msg;  // null: absent
  };
  const QList<Case> cases{
      {"not json", "7-12", "not json", ""},
      {"group room without content key", "4821", R"({"hash_content":"NPmj6roaSOQyK/JxrGYjJmAfpw2k1LiwOHZQ2qWgMSw="})",
       ""},
      {"wrong key: decryption fails", "7-12",
       R"({"hash_content":"NPmj6roaSOQyK/JxrGYjJmAfpw2k1LiwOHZQ2qWgMSw=","hash_content_key":"15f9bd990ff4eb36c5d50f5b4abc8f196c4391cd"})",
       QString()},
      {"feed post, content not base64 json", "0", R"({"hash_content":"!!!","hash_content_key":"x"})", ""},
      {"absent payload", "7-12", QString(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject json = postJson(c.room, c.payload);
    if (c.payload.isNull()) json.remove("payload");
    const PostPtr post = Post::initWithJSONDic(json);
    EXPECT_EQ(post->getMsg(), c.msg);
    EXPECT_EQ(post->getMsg().isNull(), c.msg.isNull());
    EXPECT_TRUE(post->getZipPassword().isNull());
    EXPECT_TRUE(post->files[0]->zipPassword.isNull());
  }
}

TEST_F(PostsTest, FailedDecryptionIsRetriedNotCached) {
  const PostPtr post = Post::initWithJSONDic(postJson("7-12", kPairPayload));
  post->msg = QString();
  post->roomID = QStringLiteral("12-7");
  EXPECT_TRUE(post->getMsg().isNull());
  post->roomID = QStringLiteral("7-12");
  EXPECT_EQ(post->getMsg(), QString::fromUtf8("Hallo \u4e16\u754c \U0001F44B"));
}

TEST_F(PostsTest, AbsentOptionalFieldsOfAPost) {
  const PostPtr post = Post::initWithJSONDic(QJsonObject{{"creatorName", "carol"},
                                                         {"coverObject", QJsonValue::Null},
                                                         {"creatorPhotoKey", QJsonValue::Null},
                                                         {"files", 5}});
  EXPECT_FALSE(post->coverObject);
  EXPECT_TRUE(post->files.isEmpty());
  EXPECT_EQ(post->photoKey(), QStringLiteral(""));
  EXPECT_FALSE(post->photoKey().isNull());
  EXPECT_EQ(post->displayName(), QStringLiteral("carol"));
  EXPECT_FALSE(post->isLiked());
  EXPECT_FALSE(post->isLikedValue().has_value());
  EXPECT_FALSE(post->isPublicPost());
  EXPECT_FALSE(post->noteID.has_value());
  EXPECT_FALSE(Post::initWithJSONDic(QJsonObject{{"coverObject", 3}})->coverObject);
  // Without a signed-in account the server's display name is shown.
  EXPECT_EQ(post->getPostCreatorDisplayName(), QStringLiteral("carol"));
  EXPECT_EQ(Post::initWithJSONDic(QJsonObject{})->getPostCreatorDisplayName(), QStringLiteral(""));
}

TEST_F(PostsTest, RepliesReadTheirKeysAndDecodeUnderTheirRoom) {
  const QString payload = PostPayload::encodePayload(PostPayload::commentContent("nice"), "4821",
                                                     QStringLiteral("15f9bd990ff4eb36c5d50f5b4abc8f196c4391cd"));
  const PostReplyPtr reply = PostReply::initWithJSONDic(
      QJsonObject{{"replyId", 5},
                  {"payload", payload},
                  {"creatorId", 12},
                  {"creatorName", "bob"},
                  {"objectId", "o"},
                  {"createTime", 10},
                  {"modifyTime", 11},
                  {"photoKey", "pk"},
                  {"displayname", "Bob"},
                  {"referReplies", QJsonArray{QJsonObject{{"replyId", 6}, {"payload", payload}}}}});
  EXPECT_EQ(reply->replyID, 5);
  EXPECT_EQ(reply->creatorID, 12);
  EXPECT_EQ(reply->creatorName, QStringLiteral("bob"));
  EXPECT_EQ(reply->objectID, QStringLiteral("o"));
  EXPECT_EQ(reply->createTime, 10);
  EXPECT_EQ(reply->modifyTime, 11);
  EXPECT_EQ(reply->photoKey, QStringLiteral("pk"));
  EXPECT_EQ(reply->displayName, QStringLiteral("Bob"));
  ASSERT_EQ(reply->referReplies.size(), 1);
  EXPECT_EQ(reply->referReplies[0]->replyID, 6);
  EXPECT_TRUE(reply->referReplies[0]->roomID.isNull());
  // No room id: no text, nothing cached.
  EXPECT_TRUE(reply->getMsg().isNull());
  reply->roomID = QStringLiteral("4821");
  EXPECT_EQ(reply->getMsg(), QStringLiteral("nice"));
  EXPECT_EQ(PostReply::getMsgByContent(payload, "4821"), QStringLiteral("nice"));
  EXPECT_TRUE(PostReply::getMsgByContent(payload, "4822").isNull());
  EXPECT_TRUE(PostReply::getMsgByContent("not json", "4821").isNull());
  EXPECT_EQ(PostReply::postKeyWithRoomID("4821"), PostPayload::getPostKeyWithRoomID("4821"));
}

TEST_F(PostsTest, FileKindsAndTheNoticeForms) {
  PostFile file;
  file.fileName = QStringLiteral("Clip.MOV");
  EXPECT_FALSE(file.isVideoFile());
  file.thumbObjectID = QStringLiteral("t");
  EXPECT_TRUE(file.isVideoFile());
  EXPECT_FALSE(file.isImageFile());
  EXPECT_TRUE(file.isLocalFile());
  file.objectID = QStringLiteral("o");
  EXPECT_FALSE(file.isLocalFile());
  file.fileName = QStringLiteral("photo.JPEG");
  EXPECT_TRUE(file.isImageFile());
  const PostFilePtr copy = file.copy();
  EXPECT_EQ(copy->fileName, file.fileName);
  EXPECT_EQ(copy->objectID, file.objectID);
  EXPECT_TRUE(copy->thumbObjectID.isNull());
  EXPECT_TRUE(PostFile::initWithLocalImage(QImage(2, 2, QImage::Format_RGB32))->isImageFile());

  const PostFilePtr notice = PostFile::initWithMessageInfoJSONDic(
      {{"object_id", "o1"}, {"creator_id", 7}, {"file_name", "f.zip"}, {"size", 9}, {"zip_password", "zp"}});
  EXPECT_EQ(notice->objectID, QStringLiteral("o1"));
  EXPECT_EQ(notice->creatorID, 7);
  EXPECT_EQ(notice->fileName, QStringLiteral("f.zip"));
  EXPECT_EQ(notice->size, 9);
  EXPECT_EQ(notice->zipPassword, QStringLiteral("zp"));
  const PostFilePtr album = PostFile::initWithNoteMessageInfoJSONDic(
      {{"objectId", "o2"}, {"thumbObjId", "t2"}, {"creatorId", 8}, {"filename", "v.mp4"}, {"size", 10}}, "pw");
  EXPECT_EQ(album->objectID, QStringLiteral("o2"));
  EXPECT_EQ(album->thumbObjectID, QStringLiteral("t2"));
  EXPECT_EQ(album->creatorID, 8);
  EXPECT_EQ(album->fileName, QStringLiteral("v.mp4"));
  EXPECT_EQ(album->size, 10);
  EXPECT_EQ(album->zipPassword, QStringLiteral("pw"));
  EXPECT_TRUE(album->isVideoFile());
}

TEST_F(PostsTest, LocalFilesExistOrGiveNoRecord) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("note.txt"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("12345");
  out.close();
  const PostFilePtr file = PostFile::initWithLocalURL(QUrl::fromLocalFile(path));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->fileName, QStringLiteral("note.txt"));
  EXPECT_EQ(file->size, 5);
  EXPECT_EQ(file->localURL, QUrl::fromLocalFile(path));
  EXPECT_FALSE(PostFile::initWithLocalURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")))));
}

TEST_F(PostsTest, LikesAreEqualByPostAndAccount) {
  const PostLikePtr a = PostLike::initWithJSONDic({{"noteId", 40},
                                                   {"userId", 12},
                                                   {"userName", "bob"},
                                                   {"type", 1},
                                                   {"photoKey", "pk"},
                                                   {"displayname", "Bob"},
                                                   {"serverTime", 100}});
  EXPECT_EQ(a->noteID, 40);
  EXPECT_EQ(a->userID, 12);
  EXPECT_EQ(a->userName, QStringLiteral("bob"));
  EXPECT_EQ(a->likeType, 1);
  EXPECT_EQ(a->photoKey, QStringLiteral("pk"));
  EXPECT_EQ(a->displayName, QStringLiteral("Bob"));
  EXPECT_EQ(a->serverTime, 100);
  const PostLikePtr later = PostLike::initWithJSONDic({{"noteId", 40}, {"userName", "bob"}, {"serverTime", 900}});
  EXPECT_TRUE(*a == *later);
  EXPECT_FALSE(*a == *PostLike::initWithJSONDic({{"noteId", 41}, {"userName", "bob"}}));
  EXPECT_FALSE(*a == *PostLike::initWithJSONDic({{"noteId", 40}, {"userName", "carol"}}));
  EXPECT_FALSE(a->isEqual(nullptr));
}
