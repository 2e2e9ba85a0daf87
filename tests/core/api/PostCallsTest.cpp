// Post and album calls against the service emulator: the multipart post with its numbered file
// and thumbnail parts, album posts of the signed-in account, the read and paging paths, edits,
// likes and deletions, replies, the room state, service errors, HTTP failures and time-outs, and
// outside values in paths and queries.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-login-token");
const QString kNasty = QStringLiteral("a/b?c#d&e f..");
const QString kNotes = QStringLiteral("/message/v2/note/");

using apitest::bearer;

class PostCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7);
    emulator->addAccount("bob", kBobToken, 8);
    dir_ = testsupport::freshDir(QStringLiteral("posts"));
  }
  void TearDown() override {
    if (signedIn_) LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
  }

  QUrl file(const QString& name, const QByteArray& bytes) {
    QFile out(dir_ + QLatin1Char('/') + name);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(out.fileName());
  }
  static QVariantMap image(const QUrl& url, const QVariant& width, const QVariant& height, const QUrl& thumb = {}) {
    QVariantMap description{{api::postfile::kURL, url}, {api::postfile::kFileName, QStringLiteral("holiday.jpg")}};
    if (width.isValid()) description.insert(api::postfile::kSizeW, width);
    if (height.isValid()) description.insert(api::postfile::kSizeH, height);
    if (!thumb.isEmpty()) description.insert(api::postfile::kThumbURL, thumb);
    return description;
  }
  void signIn() {
    signedIn_ = true;
    LoginManager::instance().setLoginAccountName("alice");
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(kToken, AccountPreferenceManager::kToken, "alice"));
    ASSERT_TRUE(prefs.setAccountPreference(7, AccountPreferenceManager::kAccountID, "alice"));
  }
  // A post of alice's in room "room-1"; answers its note id.
  QString createNote(const QString& payload = "p", const QString& room = "room-1") {
    const apitest::CallResult result = run(
        [&](auto c) { api_.createPostWithUserID("7", kToken, room, std::nullopt, payload, {}, std::nullopt, {}, c); });
    EXPECT_FALSE(result.error);
    return result.data.object().value("data").toObject().value("noteId").toString();
  }
  QString createReply(const QString& noteId, const QString& payload, const QString& refer = {}) {
    const apitest::CallResult result =
        run([&](auto c) { api_.createPostReplyWithUserID("7", kToken, noteId, payload, QUrl(), refer, {}, c); });
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    return result.data.object().value("data").toObject().value("replyId").toString();
  }
  static QJsonObject headersOf(const QJsonObject& seen) { return seen.value("headers").toObject(); }
  static QStringList partNames(const QJsonObject& seen) {
    QStringList names;
    for (const QJsonValue& part : seen.value("multipart").toArray())
      names.append(part.toObject().value("name").toString());
    names.sort();  // the part order is the transport's
    return names;
  }
  static QJsonObject part(const QJsonObject& seen, const QString& name) {
    for (const QJsonValue& p : seen.value("multipart").toArray())
      if (p.toObject().value("name").toString() == name) return p.toObject();
    return {};
  }
  static QByteArray bytesOf(const QJsonObject& part) {
    return QByteArray::fromBase64(part.value("base64").toString().toLatin1());
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
  QString dir_;
  bool signedIn_ = false;
};

TEST_F(PostCallsTest, CreatePostSendsFieldsNumberedFilesAndThumbnails) {
  QVariantList files;
  QList<QByteArray> contents;
  for (int i = 0; i < 3; ++i) {
    contents.append(QByteArray(1000 + i, char('a' + i)));
    files.append(image(file(QString("f%1.zip").arg(i), contents.last()), 640, 480,
                       file(QString("t%1.zip").arg(i), "thumb" + QByteArray::number(i))));
  }
  const apitest::CallResult result = run([&](auto c) {
    api_.createPostWithUserID("7", kToken, "room-1", 2, "enc-payload", files, 86400000, QJsonArray{8}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);

  const QJsonObject seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/room-1");
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  EXPECT_TRUE(headersOf(seen).contains("x-request-id"));
  EXPECT_EQ(partNames(seen),
            (QStringList{"class", "expire_time", "note_file_0_w640h480", "note_file_1_w640h480", "note_file_2_w640h480",
                         "note_thumb_0", "note_thumb_1", "note_thumb_2", "payload", "receivers"}));
  EXPECT_EQ(part(seen, "class").value("text").toString(), "2");
  EXPECT_EQ(part(seen, "expire_time").value("text").toString(), "86400000");
  EXPECT_EQ(part(seen, "payload").value("text").toString(), "enc-payload");
  EXPECT_EQ(part(seen, "receivers").value("text").toString(), "[8]");
  for (int i = 0; i < 3; ++i) {
    const QJsonObject filePart = part(seen, QString("note_file_%1_w640h480").arg(i));
    EXPECT_EQ(filePart.value("filename").toString(), QString("f%1.zip").arg(i));
    EXPECT_EQ(bytesOf(filePart), contents[i]);
    EXPECT_EQ(bytesOf(part(seen, QString("note_thumb_%1").arg(i))), "thumb" + QByteArray::number(i));
  }
  EXPECT_FALSE(seen.value("body").toString().contains("holiday.jpg"));  // the picked name stays home

  // The service kept three files with their sizes and thumbnails.
  const QJsonArray stored = result.data.object().value("data").toObject().value("files").toArray();
  ASSERT_EQ(stored.size(), 3);
  for (const QJsonValue& f : stored) {
    EXPECT_EQ(f.toObject().value("width").toInt(), 640);
    EXPECT_TRUE(f.toObject().value("hasThumb").toBool());
  }
  const QString noteId = result.data.object().value("data").toObject().value("noteId").toString();

  // Adding files numbers them from 1; a missing height names the part without the size; a
  // description without a URL sends nothing of its own.
  const apitest::CallResult added = run([&](auto c) {
    api_.addPostFileWithUserID("7", kToken, noteId,
                               {image(file("g1.zip", "g1"), 640, 480), image(file("g2.zip", "g2"), 640, 480),
                                image(file("g3.zip", "g3"), 320, QVariant()), QVariantMap{{api::postfile::kSizeW, 5}}},
                               c);
  });
  ASSERT_FALSE(added.error) << added.error->description().toStdString();
  EXPECT_EQ(added.data.object().value("status").toInt(), 1);
  const QJsonObject addSeen = emulator->lastRequest(kNotes);
  EXPECT_EQ(addSeen.value("rawPath").toString(), "/message/v2/note/7/file/" + noteId);
  EXPECT_EQ(partNames(addSeen), (QStringList{"note_file3", "note_file_1_w640h480", "note_file_2_w640h480"}));
  EXPECT_EQ(bytesOf(part(addSeen, "note_file3")), "g3");

  // Nothing optional given: no class, expiry, payload or receivers at all.
  const apitest::CallResult bare = run([&](auto c) {
    api_.createPostWithUserID("7", kToken, "room-1", std::nullopt, QString(), {image(file("b.zip", "b"), 1, 2)},
                              std::nullopt, QJsonArray{}, c);
  });
  ASSERT_FALSE(bare.error);
  EXPECT_EQ(partNames(emulator->lastRequest(kNotes)), QStringList{"note_file_0_w1h2"});

  // A one-element receiver list of texts is the JSON text of that list.
  run([&](auto c) {
    api_.createPostWithUserID("7", kToken, "r", std::nullopt, "x", {}, std::nullopt, QJsonArray{"8"}, c);
  });
  EXPECT_EQ(part(emulator->lastRequest(kNotes), "receivers").value("text").toString(), "[\"8\"]");
}

TEST_F(PostCallsTest, AlbumAndFileInfoBelongToTheSignedInAccount) {
  signIn();
  if (HasFatalFailure()) return;
  const QJsonArray uploaded{QJsonObject{{"objectKey", "note/a1"}, {"width", 10}},
                            QJsonObject{{"objectKey", "note/a2"}}};
  apitest::CallResult result = run([&](auto c) {
    api_.createAlbumWithRoomID("room-9", "album-payload", uploaded, 3600000, QJsonArray{8, 9}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/album/room-9");
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(
      seen.value("json").toObject(),
      (QJsonObject{
          {"payload", "album-payload"}, {"expire_time", 3600000}, {"noteFiles", uploaded}, {"receivers", "[8,9]"}}));
  const QString noteId = result.data.object().value("data").toObject().value("noteId").toString();

  // Empty lists and absent values are left out.
  result = run([&](auto c) { api_.createAlbumWithRoomID("room-9", "only", {}, std::nullopt, {}, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest(kNotes).value("json").toObject(), (QJsonObject{{"payload", "only"}}));

  result = run([&](auto c) {
    api_.addFileInfoWithNoteID(noteId, QJsonArray{QJsonObject{{"objectKey", "note/a3"}}}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/fileinfo/" + noteId);
  EXPECT_EQ(seen.value("json").toObject(),
            (QJsonObject{{"noteFiles", QJsonArray{QJsonObject{{"objectKey", "note/a3"}}}}}));
  EXPECT_EQ(result.data.object().value("data").toObject().value("noteFiles").toArray().size(), 3);

  result = run([&](auto c) { api_.addFileInfoWithNoteID(noteId, {}, c); });
  EXPECT_EQ(emulator->lastRequest(kNotes).value("json").toObject(), QJsonObject{});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
}

// Reads and pages: every path as the service expects it, and a reply it accepted.
TEST_F(PostCallsTest, ReadAndPagingCallsNameTheirPaths) {
  const QString note = createNote();
  const QString reply = createReply(note, "r1");
  const QString subReply = createReply(note, "r2", reply);
  ASSERT_EQ(
      run([&](auto c) { api_.addPostLikeWithUserID("7", kToken, note, "3", c); }).data.object().value("status").toInt(),
      1);
  const QString base = "/message/v2/note/7/";

  struct Row {
    const char* name;
    QString rawPath;
    QJsonObject query;
    std::function<void(api::DataCompletion)> call;
    std::function<void(const QJsonValue& data)> check;
  };
  const auto ids = [](const QJsonValue& data, const char* key) {
    QStringList out;
    for (const QJsonValue& item : data.toArray()) out.append(item.toObject().value(key).toString());
    return out;
  };
  const std::vector<Row> rows = {
      {"post",
       base + note,
       {},
       [&](auto c) { api_.getPostWithUserID("7", kToken, note, c); },
       [&](const QJsonValue& d) { EXPECT_EQ(d.toObject().value("noteId").toString(), note); }},
      {"room list",
       base + "room-1/notelist/0",
       {{"type", "1"}},
       [&](auto c) { api_.getPostListWithUserID("7", kToken, 1, "room-1", "0", QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "noteId"), QStringList{note}); }},
      {"room list page",
       base + "room-1/notelist/0/" + note,
       {{"type", "1"}},
       [&](auto c) { api_.getPostListWithUserID("7", kToken, 1, "room-1", "0", note, c); },
       [&](const QJsonValue& d) { EXPECT_TRUE(d.toArray().isEmpty()); }},
      {"contact feed",
       base + "all/contact",
       {},
       [&](auto c) { api_.getAllPostListWithUserID("7", kToken, QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "noteId"), QStringList{note}); }},
      {"contact feed page",
       base + "all/contact/99999",
       {},
       [&](auto c) { api_.getAllPostListWithUserID("7", kToken, "99999", c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "noteId"), QStringList{note}); }},
      {"personal",
       base + "all/personal/7",
       {},
       [&](auto c) { api_.getPersonalPostListWithUserID("7", "7", kToken, QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "noteId"), QStringList{note}); }},
      {"personal page",
       base + "all/personal/8/5",
       {},
       [&](auto c) { api_.getPersonalPostListWithUserID("7", "8", kToken, "5", c); },
       [&](const QJsonValue& d) { EXPECT_TRUE(d.toArray().isEmpty()); }},
      {"replies",
       base + "reply/" + note,
       {},
       [&](auto c) { api_.getPostReplyListWithUserID("7", kToken, note, QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "replyId"), QStringList{reply}); }},
      {"replies page",
       base + "reply/" + note + "/" + reply,
       {},
       [&](auto c) { api_.getPostReplyListWithUserID("7", kToken, note, reply, c); },
       [&](const QJsonValue& d) { EXPECT_TRUE(d.toArray().isEmpty()); }},
      {"replies, older form",
       base + note + "/reply",
       {},
       [&](auto c) { api_.getPostReplyListWithUserID("7", kToken, note, c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "replyId"), QStringList{reply}); }},
      {"sub-replies",
       base + "referReply/" + reply,
       {},
       [&](auto c) { api_.getPostSubReplyListWithUserID("7", kToken, reply, QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "replyId"), QStringList{subReply}); }},
      {"sub-replies page",
       base + "referReply/" + reply + "/" + subReply,
       {},
       [&](auto c) { api_.getPostSubReplyListWithUserID("7", kToken, reply, subReply, c); },
       [&](const QJsonValue& d) { EXPECT_TRUE(d.toArray().isEmpty()); }},
      {"around a reply",
       base + "midReply/" + note + "/down/" + reply,
       {},
       [&](auto c) { api_.getMidPostReplyListWithUserID("7", kToken, note, reply, "down", c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "replyId"), QStringList{reply}); }},
      {"around a sub-reply",
       base + "midReferReply/" + note + "/" + subReply + "/up/" + reply,
       {},
       [&](auto c) { api_.getMidPostSubReplyListWithUserID("7", kToken, note, reply, subReply, "up", c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "replyId"), QStringList{subReply}); }},
      {"likes",
       base + "like/" + note,
       {},
       [&](auto c) { api_.getPostLikeListWithUserID("7", kToken, note, QString(), c); },
       [&](const QJsonValue& d) { EXPECT_EQ(ids(d, "userId"), QStringList{"7"}); }},
      {"likes after a time",
       base + "like/" + note + "/99999999999999",
       {},
       [&](auto c) { api_.getPostLikeListWithUserID("7", kToken, note, "99999999999999", c); },
       [&](const QJsonValue& d) { EXPECT_TRUE(d.toArray().isEmpty()); }},
      {"like detail",
       base + "like/" + note,
       {},
       [&](auto c) { api_.getPostLikeDetailWithUserID("7", kToken, note, c); },
       [&](const QJsonValue& d) { EXPECT_EQ(d.toArray().at(0).toObject().value("type").toString(), "3"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << QJsonDocument(result.data.object()).toJson().toStdString();
    const QJsonArray seen = emulator->requests(kNotes);
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject request = seen.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "GET");
    EXPECT_EQ(request.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(request.value("query").toObject(), row.query);
    EXPECT_EQ(request.value("body").toString(), "");
    EXPECT_EQ(headersOf(request).value("authorization").toString(), bearer(kToken));
    row.check(result.data.object().value("data"));
  }
}

TEST_F(PostCallsTest, EditsLikesAndDeletions) {
  const apitest::CallResult created = run([&](auto c) {
    api_.createPostWithUserID("7", kToken, "room-1", std::nullopt, "p0",
                              {image(file("c1.zip", "c1"), 2, 2), image(file("c2.zip", "c2"), 2, 2)}, std::nullopt, {},
                              c);
  });
  const QJsonObject data = created.data.object().value("data").toObject();
  const QString note = data.value("noteId").toString();
  const QString firstObject = data.value("files").toArray().at(0).toObject().value("objectId").toString();
  const QString secondObject = data.value("files").toArray().at(1).toObject().value("objectId").toString();
  ASSERT_FALSE(note.isEmpty());

  // Payload and cover as a form; an absent value is left out.
  apitest::CallResult result = run([&](auto c) { api_.updateNoteWithUserID("7", kToken, note, "p1", firstObject, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QJsonObject seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/" + note);
  EXPECT_TRUE(headersOf(seen).value("content-type").toString().startsWith("application/x-www-form-urlencoded"));
  EXPECT_EQ(seen.value("form").toObject(), (QJsonObject{{"payload", "p1"}, {"coverObjectId", firstObject}}));
  EXPECT_EQ(result.data.object().value("data").toObject().value("coverObjectId").toString(), firstObject);
  run([&](auto c) { api_.updateNoteWithUserID("7", kToken, note, "p2", QString(), c); });
  EXPECT_EQ(emulator->lastRequest(kNotes).value("form").toObject(), (QJsonObject{{"payload", "p2"}}));

  // Likes.
  result = run([&](auto c) { api_.addPostLikeWithUserID("7", kToken, note, "1", c); });
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/like/" + note + "/1");
  EXPECT_EQ(result.data.object().value("data").toObject().value("likeCount").toInt(), 1);
  result = run([&](auto c) { api_.deletePostLikeWithUserID("7", kToken, note, c); });
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/like/" + note);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);

  // Without a list of file objects nothing is sent and the completion never runs.
  emulator->clearRequests();
  apitest::Capture never;
  EXPECT_EQ(api_.deletePostFileWithUserID("7", kToken, note, std::nullopt, never.completion()), nullptr);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(never.count(), 0);
  EXPECT_TRUE(emulator->requests().isEmpty());
  result = run([&](auto c) { api_.deletePostFileWithUserID("7", kToken, note, QStringList{secondObject}, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/deletefiles");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"note_id", note}, {"object_id", QJsonArray{secondObject}}}));
  EXPECT_EQ(result.data.object().value("data").toObject().value("removed").toInt(), 1);

  // Replies go with their post; a group admin removes a member's post.
  const QString reply = createReply(note, "r");
  result = run([&](auto c) { api_.deletePostReplyWithUserID("7", kToken, reply, c); });
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/reply/" + reply);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);

  result = run([&](auto c) { api_.deletePostByGroupAdminWithUserID("8", kBobToken, "room-1", note, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 3);  // bob is no admin yet: the service says no
  emulator->control("posts.setAdmin", {{"roomId", "room-1"}, {"userId", "8"}});
  result = run([&](auto c) { api_.deletePostByGroupAdminWithUserID("8", kBobToken, "room-1", note, c); });
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/8/note/admin/room-1/" + note);
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kBobToken));
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);

  const QString own = createNote();
  result = run([&](auto c) { api_.deletePostWithUserID("7", kToken, own, c); });
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/note/" + own);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  EXPECT_TRUE(emulator->control("posts.state").toObject().value("notes").toArray().isEmpty());
}

TEST_F(PostCallsTest, RepliesCarryTheirPartsAndMentions) {
  const QString note = createNote();
  const QString first = createReply(note, "r1");
  apitest::CallResult result = run([&](auto c) {
    api_.createPostReplyWithUserID("7", kToken, note, "r2", file("voice.zip", "VOICE"), first, QJsonArray{8}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/reply/" + note);
  EXPECT_EQ(partNames(seen), (QStringList{"mentionUserIds", "note_file", "payload", "referReplyId"}));
  EXPECT_EQ(part(seen, "mentionUserIds").value("text").toString(), "[8]");
  EXPECT_EQ(part(seen, "referReplyId").value("text").toString(), first);
  EXPECT_EQ(part(seen, "note_file").value("filename").toString(), "voice.zip");
  EXPECT_EQ(bytesOf(part(seen, "note_file")), "VOICE");
  const QString second = result.data.object().value("data").toObject().value("replyId").toString();

  // No mentions, no file, no refer reply: only the payload.
  createReply(note, "r3");
  EXPECT_EQ(partNames(emulator->lastRequest(kNotes)), QStringList{"payload"});

  // The edits of a reply share one path.
  result =
      run([&](auto c) { api_.replacePostReplyFileWithUserID("7", kToken, note, first, file("new.zip", "NEW"), c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/" + note + "/" + first);
  EXPECT_EQ(partNames(seen), QStringList{"note_file"});
  EXPECT_EQ(result.data.object().value("data").toObject().value("file").toObject().value("filename").toString(),
            "new.zip");

  result = run([&](auto c) { api_.updatePostReplyPayloadWithUserID("7", kToken, note, second, "edited", c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/note/7/" + note + "/" + second);
  EXPECT_EQ(partNames(seen), QStringList{"payload"});
  EXPECT_EQ(result.data.object().value("data").toObject().value("payload").toString(), "edited");
}

TEST_F(PostCallsTest, RoomStateNamesTheAccountAndGivenIdsOnly) {
  emulator->control("posts.setRoomState",
                    {{"roomId", kNasty}, {"noteId", "n1"}, {"state", QJsonObject{{"uploaded", 2}}}});
  apitest::CallResult result = run([&](auto c) { api_.getNoteStateWithAccountName("alice", kToken, kNasty, "n1", c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QJsonObject seen = emulator->lastRequest("/api/v4/note/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/api/v4/note/room/state");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"roomId", kNasty}, {"noteId", "n1"}}));
  EXPECT_EQ(headersOf(seen).value("x-username").toString(), "alice");
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(result.data.object().value("data").toArray().at(0).toObject().value("uploaded").toInt(), 2);

  result = run([&](auto c) { api_.getNoteStateWithAccountName("alice", kToken, QString(), "n1", c); });
  EXPECT_EQ(emulator->lastRequest("/api/v4/note/").value("query").toObject(), (QJsonObject{{"noteId", "n1"}}));
  EXPECT_EQ(result.data.object().value("data").toArray().size(), 1);

  // Another account's name with alice's token is refused.
  result = run([&](auto c) { api_.getNoteStateWithAccountName("bob", kToken, "r", "n", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(PostCallsTest, ServiceErrorsAndHttpFailuresReachTheCompletion) {
  // A reply whose status is not 1 is handed on as it is.
  apitest::CallResult result = run([&](auto c) { api_.getPostWithUserID("7", kToken, "424242", c); });
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_EQ(result.data.object().value("status").toInt(), 800);

  const QString bobs = [&] {
    const apitest::CallResult created = run([&](auto c) {
      api_.createPostWithUserID("8", kBobToken, "room-1", std::nullopt, "b", {}, std::nullopt, {}, c);
    });
    return created.data.object().value("data").toObject().value("noteId").toString();
  }();
  result = run([&](auto c) { api_.deletePostWithUserID("7", kToken, bobs, c); });
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 3);

  // Another user's id in the path: 401 with the service's body.
  result = run([&](auto c) { api_.getAllPostListWithUserID("8", kToken, QString(), c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);

  emulator->respond({{"prefix", "/message/v2/note/7/like/"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.getPostLikeListWithUserID("7", kToken, bobs, QString(), c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 503);
}

TEST_F(PostCallsTest, MultipartPostsTimeOutAfterTheUploadTimeOut) {
  emulator->setDeployment({{"uploadTimeoutSeconds", 1}});
  emulator->respond({{"path", "/message/v2/note/7/room-1"}, {"delayMs", 4000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result = run([&](auto c) {
    api_.createPostWithUserID("7", kToken, "room-1", 1, "slow", {image(file("s.zip", "s"), 1, 1)}, std::nullopt, {}, c);
  });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_LT(timer.elapsed(), 3500);
  EXPECT_TRUE(result.data.isNone());
}

TEST_F(PostCallsTest, OutsideValuesStayOneSegmentOrQueryValue) {
  // A note in a room with an awkward id, found again by that id.
  const QString note = createNote("n", kNasty);
  ASSERT_FALSE(note.isEmpty());
  QJsonObject seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("path").toString(), "/message/v2/note/7/" + kNasty);
  EXPECT_EQ(seen.value("rawPath").toString().count('/'), 5);
  apitest::CallResult result =
      run([&](auto c) { api_.getPostListWithUserID("7", kToken, kNasty, kNasty, kNasty, kNasty, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  seen = emulator->lastRequest(kNotes);
  EXPECT_EQ(seen.value("path").toString(), QString("/message/v2/note/7/%1/notelist/%1/%1").arg(kNasty));
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"type", kNasty}}));
  EXPECT_EQ(result.data.object().value("searchPublic").toString(), kNasty);

  // An id that tries to leave its segment reaches the service as one id.
  result = run([&](auto c) { api_.getPostWithUserID("7", kToken, "../../7/all/contact", c); });
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 800);
  EXPECT_EQ(emulator->lastRequest(kNotes).value("path").toString(), "/message/v2/note/7/../../7/all/contact");
  result = run([&](auto c) { api_.getMidPostSubReplyListWithUserID("7", kToken, note, kNasty, "1", "u p", c); });
  EXPECT_EQ(emulator->lastRequest(kNotes).value("path").toString(),
            QString("/message/v2/note/7/midReferReply/%1/1/u p/%2").arg(note, kNasty));
}

}  // namespace

namespace {

// Every call hands a service error (a reply whose status is not 1) and an HTTP failure on to its
// completion unchanged.
TEST_F(PostCallsTest, EveryCallHandsOnServiceErrorsAndHttpFailures) {
  signIn();
  if (HasFatalFailure()) return;
  const QUrl zip = file("e.zip", "e");
  const QVariantList files{image(zip, 1, 1)};
  struct Row {
    const char* method;
    QString path;
    std::function<void(api::DataCompletion)> call;
  };
  const QString b = "/message/v2/note/7/";
  const std::vector<Row> rows = {
      {"POST", b + "room", [&](auto c) { api_.createPostWithUserID("7", kToken, "room", 1, "p", files, 5, {8}, c); }},
      {"POST", b + "album/room", [&](auto c) { api_.createAlbumWithRoomID("room", "p", {QJsonObject{}}, 5, {8}, c); }},
      {"POST", b + "fileinfo/n1", [&](auto c) { api_.addFileInfoWithNoteID("n1", {QJsonObject{}}, c); }},
      {"POST", b + "file/n1", [&](auto c) { api_.addPostFileWithUserID("7", kToken, "n1", files, c); }},
      {"PUT", b + "n1", [&](auto c) { api_.updateNoteWithUserID("7", kToken, "n1", "p", "o", c); }},
      {"GET", b + "n1", [&](auto c) { api_.getPostWithUserID("7", kToken, "n1", c); }},
      {"GET", b + "room/notelist/1",
       [&](auto c) { api_.getPostListWithUserID("7", kToken, 0, "room", "1", QString(), c); }},
      {"GET", b + "all/contact/n1", [&](auto c) { api_.getAllPostListWithUserID("7", kToken, "n1", c); }},
      {"GET", b + "all/personal/8",
       [&](auto c) { api_.getPersonalPostListWithUserID("7", "8", kToken, QString(), c); }},
      {"DELETE", b + "note/n1", [&](auto c) { api_.deletePostWithUserID("7", kToken, "n1", c); }},
      {"DELETE", b + "note/admin/room/n1",
       [&](auto c) { api_.deletePostByGroupAdminWithUserID("7", kToken, "room", "n1", c); }},
      {"PUT", b + "deletefiles",
       [&](auto c) { api_.deletePostFileWithUserID("7", kToken, "n1", QStringList{"o"}, c); }},
      {"POST", b + "reply/n1",
       [&](auto c) { api_.createPostReplyWithUserID("7", kToken, "n1", "p", zip, "r0", {8}, c); }},
      {"DELETE", b + "reply/r1", [&](auto c) { api_.deletePostReplyWithUserID("7", kToken, "r1", c); }},
      {"GET", b + "reply/n1/r1", [&](auto c) { api_.getPostReplyListWithUserID("7", kToken, "n1", "r1", c); }},
      {"GET", b + "n1/reply", [&](auto c) { api_.getPostReplyListWithUserID("7", kToken, "n1", c); }},
      {"GET", b + "referReply/r1",
       [&](auto c) { api_.getPostSubReplyListWithUserID("7", kToken, "r1", QString(), c); }},
      {"GET", b + "midReply/n1/0/r1",
       [&](auto c) { api_.getMidPostReplyListWithUserID("7", kToken, "n1", "r1", "0", c); }},
      {"GET", b + "midReferReply/n1/r2/1/r1",
       [&](auto c) { api_.getMidPostSubReplyListWithUserID("7", kToken, "n1", "r1", "r2", "1", c); }},
      {"GET", b + "like/n1/5", [&](auto c) { api_.getPostLikeListWithUserID("7", kToken, "n1", "5", c); }},
      {"POST", b + "like/n1/2", [&](auto c) { api_.addPostLikeWithUserID("7", kToken, "n1", "2", c); }},
      {"DELETE", b + "like/n1", [&](auto c) { api_.deletePostLikeWithUserID("7", kToken, "n1", c); }},
      {"GET", "/api/v4/note/room/state",
       [&](auto c) { api_.getNoteStateWithAccountName("alice", kToken, "room", "n1", c); }},
      {"PUT", b + "n1/r1", [&](auto c) { api_.replacePostReplyFileWithUserID("7", kToken, "n1", "r1", zip, c); }},
      {"PUT", b + "n1/r2", [&](auto c) { api_.updatePostReplyPayloadWithUserID("7", kToken, "n1", "r2", "p", c); }},
      {"GET", b + "like/n1", [&](auto c) { api_.getPostLikeDetailWithUserID("7", kToken, "n1", c); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"json", QJsonObject{{"status", 7}, {"message", "busy"}}}});
    apitest::CallResult result = run(row.call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object(), (QJsonObject{{"status", 7}, {"message", "busy"}}));

    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 502}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 502);
    EXPECT_EQ(result.data.object(), (QJsonObject{{"status", 0}}));
  }
}

}  // namespace
