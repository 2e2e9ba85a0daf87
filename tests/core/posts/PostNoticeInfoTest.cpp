// The post notices of chat messages (700 to 702): reading with the public fallbacks, the written
// forms and their required fields, and the share form filled from a post.
#include <QJsonArray>
#include <QJsonDocument>

#include "LogCapture.h"
#include "PostsFixture.h"
#include "core/foundation/TextCut.h"
#include "core/posts/Post.h"
#include "core/posts/PostMessageInfo.h"
#include "core/posts/PostPayload.h"

using namespace posts;

namespace {

// Reads chat notices into records, writes them back as JSON and fills them from posts. entry()
// builds a file in the notice's own form, with "zip_password" only when one is passed;
// serverFile() builds the differently keyed form in which a post's files arrive. fromPost() puts
// the files of a chat room into img and file with the post's password, and those of a feed into
// public_img and public_file without one. Reading a notice turns the public entries back into img
// and file, so the receiving side has one pair to look at.
QJsonObject entry(const char* objectId, const char* name, const QJsonValue& zip = QJsonValue::Undefined) {
  QJsonObject o{{"creator_id", 7}, {"file_name", name}, {"object_id", objectId}, {"size", 99}};
  if (!zip.isUndefined()) o.insert("zip_password", zip);
  return o;
}

// Without a thumb the key is left out instead of being written empty.
QJsonObject serverFile(const char* objectId, const char* name, const char* thumb = nullptr) {
  QJsonObject o{{"objectId", objectId}, {"creatorId", 7}, {"filename", name}, {"size", 99}};
  if (thumb) o.insert("thumbObjId", thumb);
  return o;
}

// A post of a chat room whose payload carries the text and the zip password.
PostPtr roomPost(const QString& room, const QString& text, const QJsonArray& files) {
  // The password "zp" stands in the encrypted payload and in none of the file entries, so a shared
  // file that carries it got it from here.
  const QString payload = PostPayload::encodePayload(PostPayload::postContent(text, QStringLiteral("zp")), room,
                                                     PostPayload::createHashContentKey(QStringLiteral("alice"), room));
  EXPECT_FALSE(payload.isNull());
  return Post::initWithJSONDic({{"noteId", 40},
                                {"roomId", room},
                                {"payload", payload},
                                {"creatorId", 7},
                                {"creatorName", "alice"},
                                {"creatorDisplayname", "Alice A."},
                                {"files", files}});
}

}  // namespace

TEST_F(PostsTest, ANoticeReadsItsFilesWithThePublicFallbacks) {
  // Only "public_img": it becomes img; "file" wins over "public_file".
  const PostMessageInfoPtr share = PostMessageInfo::initWithJSONDic({{"note_id", 5},
                                                                     {"creator_name", "alice"},
                                                                     {"msg", "hi"},
                                                                     {"file_count", 2},
                                                                     {"like_count", 1},
                                                                     {"public_img", entry("pub-img", "a.jpg")},
                                                                     {"file", entry("f1", "a.pdf", "zz")},
                                                                     {"public_file", entry("pub-f", "b.pdf")}});
  ASSERT_TRUE(share->img);
  EXPECT_EQ(share->img->objectID, QStringLiteral("pub-img"));
  EXPECT_TRUE(share->img->zipPassword.isNull());
  ASSERT_TRUE(share->file);
  EXPECT_EQ(share->file->objectID, QStringLiteral("f1"));
  EXPECT_EQ(share->file->zipPassword, QStringLiteral("zz"));
  // Reading leaves both public members empty: "public_img" has become img, and "public_file" is
  // dropped because "file" was present.
  EXPECT_FALSE(share->public_img);
  EXPECT_FALSE(share->public_file);
  EXPECT_EQ(share->noteID, 5);
  EXPECT_EQ(share->fileCount, 2);
  EXPECT_TRUE(share->creatorDisplayName.isNull());

  const PostMessageInfoPtr copy = share->copy();
  // Equal forms say nothing about the picture: img has no zip password, so toSharePostDict()
  // leaves it out on both sides. That is why img is compared by itself next.
  EXPECT_EQ(copy->toSharePostDict(), share->toSharePostDict());
  EXPECT_EQ(copy->img, share->img);

  const PostMessageCommentInfoPtr comment = PostMessageCommentInfo::initWithJSONDic(
      {{"note_id", 5}, {"creator_name", "alice"}, {"creator_display_name", "Alice"}, {"comment_msg", "nice"}});
  // QJsonObject keeps its keys sorted, so the text comes out in this order whatever the order of
  // the input and can be compared as a string.
  EXPECT_EQ(
      comment->toJsonString(),
      QStringLiteral(R"({"comment_msg":"nice","creator_display_name":"Alice","creator_name":"alice","note_id":5})"));
  const PostMessageCommentInfoPtr commentCopy = comment->copy();
  EXPECT_EQ(commentCopy->commentMsg, QStringLiteral("nice"));
  EXPECT_TRUE(commentCopy->creatorDisplayName.isNull()) << "the copy keeps the id, creator and comment";
}

TEST_F(PostsTest, AFormMissingARequiredFieldIsNothingAndAnIncompleteFileIsLeftOut) {
  PostMessageInfo info;
  info.noteID = 5;
  info.msg = QStringLiteral("");
  info.creatorName = QStringLiteral("alice");
  info.fileCount = 1;
  EXPECT_FALSE(info.toAddPostDict()) << "no like count";
  EXPECT_TRUE(info.toAddPostJsonString().isNull());
  // Zero is a value, while an unset count is a missing field. The empty msg likewise counts as
  // present, so the form is now complete.
  info.likeCount = 0;
  ASSERT_TRUE(info.toAddPostDict());

  // A file without its zip password is logged and left out of a room's notice; a post to friends'
  // file travels without one.
  info.img = PostFile::initWithMessageInfoJSONDic(entry("i1", "a.jpg"));
  info.public_file = PostFile::initWithMessageInfoJSONDic(entry("pf", "b.pdf"));
  // Has to exist before the call whose log line it should catch.
  testlog::LogCapture log;
  // The required fields are the ones asserted complete above, and an unfit file costs only its own
  // key, so the optional still holds a form.
  const QJsonObject added = *info.toAddPostDict();
  EXPECT_FALSE(added.contains("img"));
  EXPECT_TRUE(log.contains(QStringLiteral("postFileToDict ERROR ")));
  const QJsonObject shared = *info.toSharePostDict();
  EXPECT_FALSE(shared.contains("img"));
  // A picture without its password is not moved to the public key either; it drops out altogether.
  EXPECT_FALSE(shared.contains("public_img"));
  EXPECT_EQ(shared.value("public_file").toObject(), entry("pf", "b.pdf"));
  PostFilePtr noSize = PostFile::initWithMessageInfoJSONDic(entry("pf", "b.pdf"));
  // The public form does without a password but not without a size: with it unset, no entry is
  // written at all.
  noSize->size.reset();
  EXPECT_FALSE(PostMessageInfo::publicPostFileToDict(noSize));

  PostMessageCommentInfo comment;
  comment.noteID = 5;
  comment.commentMsg = QStringLiteral("x");
  EXPECT_FALSE(comment.toDict()) << "no creator";
  EXPECT_TRUE(comment.toJsonString().isNull());
}

TEST_F(PostsTest, TheShareTextIsCutAtACharacterBoundary) {
  const QString a150(150, u'a');
  const QString emoji = QStringLiteral("\U0001F600");   // two code units
  const QString combining = QStringLiteral("e\u0301");  // e and a combining acute
  struct Case {
    const char* what;
    QString text;
    QString sent;
  };
  // The limit counts UTF-16 units, not visible characters. In the third row, 149 letters and half
  // the emoji would make 150, so the cut falls back to 149. In the fourth, 148 + 2 is exactly 150,
  // so the emoji stays and only the z goes. In the last, the e is unit 150 and its accent unit
  // 151, so both go.
  const QList<Case> cases{
      {"150 units stay whole", a150, a150},
      {"151 units: the first 150", a150 + u'b', a150},
      {"the 150th unit opens an emoji: cut before it", QString(149, u'a') + emoji + u'z', QString(149, u'a')},
      {"an emoji ending at 150 stays", QString(148, u'a') + emoji + u'z', QString(148, u'a') + emoji},
      {"a combining sequence across 150 is not split", QString(149, u'a') + combining, QString(149, u'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(foundation::cutAtCharacterBoundary(c.text, PostMessageInfo::kMsgMaxLength), c.sent);
  }

  // The text has 152 units, and fromPost() applies the same cut, dropping the emoji whole. No
  // files and no likes give counts of 0 rather than unset ones, which the written forms would
  // refuse.
  const PostMessageInfoPtr info = PostMessageInfo::fromPost(roomPost("7-12", a150 + emoji, {}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->msg, a150);
  EXPECT_EQ(info->fileCount, 0);
  EXPECT_EQ(info->likeCount, 0) << "a post without likes";
  EXPECT_FALSE(info->img);
  EXPECT_FALSE(info->file);
  EXPECT_EQ(info->creatorDisplayName, QStringLiteral("Alice A."));
  EXPECT_FALSE(PostMessageInfo::fromPost(nullptr));
}

TEST_F(PostsTest, AVideoBeforeAnyPictureSharesItsThumbnailAndLeavesThePostsFileAlone) {
  // The order matters: the first picture or video supplies img and the first file that is neither
  // supplies file. So vid-1 goes before img-1, and doc-1 before doc-2.
  const PostPtr post = roomPost("7-12", QStringLiteral("trip"),
                                {serverFile("vid-1", "clip.mp4", "thumb-1"), serverFile("doc-1", "plan.pdf"),
                                 serverFile("img-1", "view.jpg"), serverFile("doc-2", "later.pdf")});
  post->likeCount = 4;
  const PostMessageInfoPtr info = PostMessageInfo::fromPost(post);
  ASSERT_TRUE(info && info->img && info->file);
  EXPECT_EQ(info->img->objectID, QStringLiteral("thumb-1"));
  // The thumbnail keeps the video's name with ".jpg" added, so the name ends like a picture's.
  EXPECT_EQ(info->img->fileName, QStringLiteral("clip.mp4.jpg"));
  EXPECT_EQ(info->file->objectID, QStringLiteral("doc-1"));
  EXPECT_FALSE(info->public_img);
  // Counts all the files of the post, not just the two that travel in the notice.
  EXPECT_EQ(info->fileCount, 4);
  EXPECT_EQ(info->likeCount, 4);
  // The post's own video record is unchanged.
  const PostFilePtr video = post->files.first();
  EXPECT_EQ(video->objectID, QStringLiteral("vid-1"));
  EXPECT_EQ(video->fileName, QStringLiteral("clip.mp4"));
  EXPECT_EQ(video->thumbObjectID, QStringLiteral("thumb-1"));

  // Every entry carries the post's zip password, as the peer's card reads it.
  const QJsonObject shared = *info->toSharePostDict();
  // The size is still the 99 of the video entry; only the id and the name are exchanged. The
  // parentheses around the object keep the macro from splitting it at its commas.
  EXPECT_EQ(shared.value("img").toObject(), (QJsonObject{{"creator_id", 7},
                                                         {"file_name", "clip.mp4.jpg"},
                                                         {"object_id", "thumb-1"},
                                                         {"size", 99},
                                                         {"zip_password", "zp"}}));
  EXPECT_EQ(shared.value("file").toObject().value("zip_password").toString(), QStringLiteral("zp"));
  EXPECT_EQ(shared.value("msg").toString(), QStringLiteral("trip"));

  // A picture before the video is the picture.
  const PostMessageInfoPtr picture = PostMessageInfo::fromPost(roomPost(
      "7-12", QStringLiteral("x"), {serverFile("img-1", "view.PNG"), serverFile("vid-1", "clip.mp4", "thumb-1")}));
  ASSERT_TRUE(picture->img);
  EXPECT_EQ(picture->img->objectID, QStringLiteral("img-1"));
  EXPECT_FALSE(picture->file) << "a video is no plain file";
}

TEST_F(PostsTest, AFeedPostIsSharedUnderThePublicKeys) {
  const QString text = QStringLiteral("hello feed");
  // A feed payload is plain base64 of the content, so it can be put together by hand. The content
  // key plays no part in reading it, so "k" will do.
  const QString payload = QStringLiteral(R"({"hash_content":"%1","hash_content_key":"k"})")
                              .arg(QString::fromLatin1(
                                  QJsonDocument(QJsonObject{{"msg", text}}).toJson(QJsonDocument::Compact).toBase64()));
  const PostPtr post =
      Post::initWithJSONDic({{"noteId", 41},
                             {"roomId", "1"},
                             {"payload", payload},
                             {"creatorName", "alice"},
                             {"files", QJsonArray{serverFile("img-1", "a.jpg"), serverFile("doc-1", "b.pdf")}}});
  const PostMessageInfoPtr info = PostMessageInfo::fromPost(post);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->msg, text);
  EXPECT_FALSE(info->img);
  EXPECT_FALSE(info->file);
  ASSERT_TRUE(info->public_img && info->public_file);
  const QJsonObject shared = *info->toSharePostDict();
  // Comparing the whole object also proves that no "zip_password" key was written, since entry()
  // leaves it out here.
  EXPECT_EQ(shared.value("public_img").toObject(), entry("img-1", "a.jpg"));
  EXPECT_EQ(shared.value("public_file").toObject(), entry("doc-1", "b.pdf"));
  EXPECT_FALSE(shared.contains("img"));
  // The peer reads them back as its card's picture and file.
  const PostMessageInfoPtr read = PostMessageInfo::initWithJSONDic(shared);
  ASSERT_TRUE(read->img && read->file);
  EXPECT_EQ(read->img->objectID, QStringLiteral("img-1"));
  EXPECT_EQ(read->file->objectID, QStringLiteral("doc-1"));
}
