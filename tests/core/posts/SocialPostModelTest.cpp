// The feed model against the service emulator, signed in as alice with bob as her friend: the
// paths of first and later pages, the newest-first order, who sees which post, the next cursor,
// likes and their failures, the row dictionary, deleting and re-reading one post, and answers
// dropped once their model is gone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QThread>
#include <memory>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/calls/PostCalls.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostPayload.h"
#include "core/posts/SocialPostModel.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"

namespace {

using posts::PostPtr;
using PostList = SocialPostModel::PostList;

const QString kNotes = QStringLiteral("/message/v2/note/");

class SocialPostModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    aliceId = LoginManager::instance().user_id();
    bobId = emulator->control("account", {{"name", "bob"}}).toObject().value("userId").toInteger();
    ASSERT_GT(aliceId, 0);
    ASSERT_GT(bobId, 0);
    befriend("alice", "bob");
    model = std::make_unique<SocialPostModel>();
  }
  void TearDown() override {
    ASSERT_TRUE(testsupport::drainWithNetwork());
    model.reset();
    EngineTest::TearDown();
  }

  void befriend(const QString& reader, const QString& author) {
    emulator->control("contacts.setList",
                      {{"account", reader}, {"contacts", QJsonArray{QJsonObject{{"name", author}, {"status", 1}}}}});
  }
  // A feed post of bob's with its text; answers its id.
  qint64 bobPosts(const QString& text, const QString& room = QStringLiteral("0"), const QJsonArray& receivers = {}) {
    const QString payload =
        posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), room,
                                          posts::PostPayload::createHashContentKey(QStringLiteral("bob"), room));
    const apitest::CallResult result = run([&](auto c) {
      api::PostCalls::instance().createPostWithUserID(QString::number(bobId), tokenOf("bob"), room, std::nullopt,
                                                      payload, {}, std::nullopt, receivers, c);
    });
    EXPECT_FALSE(result.error) << result.error->description().toStdString();
    return result.data.object().value("data").toObject().value("noteId").toString().toLongLong();
  }
  // Runs a page load and answers what its callback got; nullopt inside when it called back with
  // nothing.
  std::optional<PostList> loadAll(std::optional<qint64> cursor) {
    bool called = false;
    std::optional<PostList> got;
    model->loadAllPostList(cursor, [&](const std::optional<PostList>& list) {
      called = true;
      got = list;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return called; }, 15000));
    return got;
  }
  std::optional<PostList> loadPersonal(std::optional<qint64> cursor, qint64 target) {
    bool called = false;
    std::optional<PostList> got;
    model->loadPersonalPostList(cursor, target, [&](const std::optional<PostList>& list) {
      called = true;
      got = list;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return called; }, 15000));
    return got;
  }
  // The next reply of a path is the given JSON (or HTTP status).
  void script(const QString& method, const QString& path, const QJsonObject& json, int status = 200) {
    emulator->control("respond", {{"method", method}, {"path", path}, {"status", status}, {"json", json}});
  }
  QString base(qint64 userId) const { return kNotes + QString::number(userId) + QLatin1Char('/'); }
  static QList<qint64> idsOf(const PostList& list) {
    QList<qint64> ids;
    for (const PostPtr& post : list) ids.append(post->noteID.value_or(-1));
    return ids;
  }
  // Likes or unlikes and answers the completion's value.
  bool like(qint64 noteID, bool liked, int timeoutMs = 15000) {
    std::optional<bool> done;
    model->postModel_likeOrUnlikeByNoteID(noteID, liked, [&](bool ok) { done = ok; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done.has_value(); }, timeoutMs));
    return done.value_or(false);
  }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  std::unique_ptr<SocialPostModel> model;
};

// A cursor below 1 asks for the first page; 57 is appended to the path. The personal list of a
// person id below 1 is the account's own.
TEST_F(SocialPostModelTest, CursorsAndPersonIdsNameThePaths) {
  struct Case {
    const char* name;
    std::function<void()> load;
    QString path;
  };
  const std::vector<Case> cases = {
      {"no cursor", [&] { loadAll(std::nullopt); }, base(aliceId) + "all/contact"},
      {"cursor -1", [&] { loadAll(-1); }, base(aliceId) + "all/contact"},
      {"cursor 0", [&] { loadAll(0); }, base(aliceId) + "all/contact"},
      {"cursor 57", [&] { loadAll(57); }, base(aliceId) + "all/contact/57"},
      {"bob, first page", [&] { loadPersonal(0, bobId); }, base(aliceId) + "all/personal/" + QString::number(bobId)},
      {"bob, cursor 57", [&] { loadPersonal(57, bobId); },
       base(aliceId) + "all/personal/" + QString::number(bobId) + "/57"},
      {"person 0 is alice", [&] { loadPersonal(-1, 0); }, base(aliceId) + "all/personal/" + QString::number(aliceId)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->control("clearRequests");
    c.load();
    EXPECT_EQ(emulator->lastRequest(kNotes).value("rawPath").toString(), c.path);
  }
}

// What the service lists is sorted by creation time, newest first, whatever its order.
TEST_F(SocialPostModelTest, PageComesNewestFirst) {
  QJsonArray notes;
  for (const auto& [id, time] : std::vector<std::pair<int, int>>{{11, 3}, {12, 9}, {13, 5}})
    notes.append(QJsonObject{{"noteId", id}, {"createTime", time}, {"roomId", "0"}, {"creatorName", "bob"}});
  script("GET", base(aliceId) + "all/contact", {{"status", 1}, {"notes", notes}});
  const auto page = loadAll(std::nullopt);
  ASSERT_TRUE(page);
  EXPECT_EQ(idsOf(*page), (QList<qint64>{12, 13, 11}));
  QList<qint64> times;
  for (const PostPtr& post : *page) times.append(post->createTime.value_or(-1));
  EXPECT_EQ(times, (QList<qint64>{9, 5, 3}));
}

// The feed holds what alice may see: her friend's public post, the post for chosen friends that
// names her, her own private one; not bob's private post, nor one for friends that leaves her out.
// Bob's personal list is the same without alice's.
TEST_F(SocialPostModelTest, FeedShowsWhatTheReaderMaySee) {
  const qint64 shown = bobPosts("hello friends");
  const qint64 chosen = bobPosts("for alice", "1", QJsonArray{aliceId});
  bobPosts("not for alice", "1", QJsonArray{bobId + 1000});
  bobPosts("bob only", "2");
  const qint64 own = [&] {
    const apitest::CallResult r = run([&](auto c) {
      api::PostCalls::instance().createPostWithUserID(QString::number(aliceId), tokenOf("alice"), "2", std::nullopt, "",
                                                      {}, std::nullopt, {}, c);
    });
    return r.data.object().value("data").toObject().value("noteId").toString().toLongLong();
  }();

  const auto feed = loadAll(std::nullopt);
  ASSERT_TRUE(feed);
  EXPECT_EQ(idsOf(*feed), (QList<qint64>{own, chosen, shown}));
  ASSERT_EQ(feed->size(), 3);
  EXPECT_EQ(feed->at(2)->getMsg(), "hello friends");
  EXPECT_EQ(feed->at(2)->creatorName, "bob");
  EXPECT_EQ(feed->at(2)->creatorID, bobId);

  const auto bobs = loadPersonal(std::nullopt, bobId);
  ASSERT_TRUE(bobs);
  EXPECT_EQ(idsOf(*bobs), (QList<qint64>{chosen, shown}));

  // No longer friends: bob's posts are gone from her feed.
  emulator->control("contacts.setList", {{"account", "alice"}, {"contacts", QJsonArray{}}});
  const auto after = loadAll(std::nullopt);
  ASSERT_TRUE(after);
  EXPECT_EQ(idsOf(*after), QList<qint64>{own});
}

// The name alice gave bob in her contact book is what the feed shows for him; it is read off the
// GUI thread, which never waits for the database.
TEST_F(SocialPostModelTest, ContactBookNameBecomesTheDisplayName) {
  DNMRIMRetainMessageServicer::install();
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("bob");
  contact->displayName = QStringLiteral("Bobby from work");
  contact->isFriend = true;
  ASSERT_TRUE(contact->create());
  ASSERT_TRUE(startEngineUntilIdle(QStringLiteral("alice")));
  ASSERT_TRUE(DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice")));
  bobPosts("named");
  model->allPostList = loadAll(std::nullopt).value_or(PostList{});
  ASSERT_EQ(model->allPostList.size(), 1);
  EXPECT_EQ(model->allPostList.first()->displayName(), "Bobby from work");
  EXPECT_EQ(model->getPostDataByRow(0).value("PostCreatorDisplayName").toString(), "Bobby from work");
  EXPECT_EQ(model->getPostDataByRow(0).value("PostCreatorName").toString(), "bob");
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
                                                          nullptr);
}

// A refusal and a failed request both call back with nothing.
TEST_F(SocialPostModelTest, FailedPagesCallBackWithNothing) {
  script("GET", base(aliceId) + "all/contact", {{"status", 2}});
  EXPECT_FALSE(loadAll(std::nullopt).has_value());
  script("GET", base(aliceId) + "all/contact", {{"status", 0}, {"message", "down"}}, 500);
  EXPECT_FALSE(loadAll(std::nullopt).has_value());
}

TEST_F(SocialPostModelTest, NextCursorIsTheSmallestId) {
  PostList list;
  for (qint64 id : {120, 98, 101}) list.append(posts::Post::initWithJSONDic(QJsonObject{{"noteId", id}}));
  EXPECT_EQ(SocialPostModel::getLatestNoteID(list), 98);
  // Compared as numbers, not texts: "1000" is larger than "999".
  list = {posts::Post::initWithJSONDic(QJsonObject{{"noteId", "999"}}),
          posts::Post::initWithJSONDic(QJsonObject{{"noteId", "1000"}})};
  EXPECT_EQ(SocialPostModel::getLatestNoteID(list), 999);
  EXPECT_FALSE(SocialPostModel::getLatestNoteID({}).has_value());
}

// A like counts one up and marks the post; an unlike undoes it; the service keeps alice's like.
TEST_F(SocialPostModelTest, LikeAndUnlikeChangeTheListedPost) {
  const qint64 note = bobPosts("like me");
  const auto feed = loadAll(std::nullopt);
  ASSERT_TRUE(feed && feed->size() == 1);
  model->allPostList = *feed;
  const PostPtr post = model->allPostList.first();
  post->likeCount = 4;  // as if three others had liked it too

  EXPECT_TRUE(like(note, true));
  EXPECT_EQ(post->likeCount, 5);
  EXPECT_TRUE(post->isLiked());
  const QJsonObject stored = emulator->control("posts.state").toObject().value("notes").toArray().at(0).toObject();
  EXPECT_TRUE(stored.value("likes").toObject().contains(QString::number(aliceId)));

  EXPECT_TRUE(like(note, false));
  EXPECT_EQ(post->likeCount, 4);
  EXPECT_FALSE(post->isLiked());
  EXPECT_TRUE(emulator->control("posts.state")
                  .toObject()
                  .value("notes")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("likes")
                  .toObject()
                  .isEmpty());

  // A post not in the list is left alone; the call still succeeds.
  model->allPostList.clear();
  EXPECT_TRUE(like(note, true));
  EXPECT_EQ(post->likeCount, 4);
}

// A refusal leaves count and state, reports the unknown-error text with the status, and still
// completes with true.
TEST_F(SocialPostModelTest, RefusedLikeReportsTheStatus) {
  const qint64 note = bobPosts("like me");
  model->allPostList = loadAll(std::nullopt).value_or(PostList{});
  ASSERT_EQ(model->allPostList.size(), 1);
  const PostPtr post = model->allPostList.first();
  post->likeCount = 4;
  QStringList refusals;
  int others = 0;
  model->userUnKnownError = [&](const QString& text) { refusals << text; };
  model->apiTimeOut = [&] { ++others; };
  model->apiNoNetwork = [&] { ++others; };
  model->apiUnKnownError = [&](const platform::Error&) { ++others; };

  script("POST", base(aliceId) + "like/" + QString::number(note) + "/0", {{"status", 2}});
  EXPECT_TRUE(like(note, true));
  EXPECT_EQ(refusals, QStringList{"Unknown error (2)"});
  EXPECT_EQ(others, 0);
  EXPECT_EQ(post->likeCount, 4);
  EXPECT_FALSE(post->isLiked());
}

// Transport failures: a time-out calls only apiTimeOut, an HTTP error only apiUnKnownError with
// it; both complete with false and change nothing.
TEST_F(SocialPostModelTest, FailedLikeCallsOnlyItsCallback) {
  const qint64 note = bobPosts("like me");
  model->allPostList = loadAll(std::nullopt).value_or(PostList{});
  ASSERT_EQ(model->allPostList.size(), 1);
  QStringList calls;
  std::optional<qint64> unknownCode;
  model->apiTimeOut = [&] { calls << "timeOut"; };
  model->apiNoNetwork = [&] { calls << "noNetwork"; };
  model->apiUnKnownError = [&](const platform::Error& e) {
    calls << "unknown";
    unknownCode = e.code;
  };
  model->userUnKnownError = [&](const QString&) { calls << "user"; };
  const QString path = base(aliceId) + "like/" + QString::number(note) + "/0";

  // Held past the request's own time limit: the transport reports -1001.
  emulator->control("respond", {{"method", "POST"}, {"path", path}, {"hold", "like"}});
  EXPECT_FALSE(like(note, true, 30000));
  EXPECT_EQ(calls, QStringList{"timeOut"});
  emulator->control("release", {{"name", "like"}});

  calls.clear();
  script("POST", path, {{"status", 0}}, 500);
  EXPECT_FALSE(like(note, true));
  EXPECT_EQ(calls, QStringList{"unknown"});
  EXPECT_EQ(unknownCode, 500);
  EXPECT_EQ(model->allPostList.first()->likeCount, 0);
  EXPECT_FALSE(model->allPostList.first()->isLiked());

  // Without callbacks set only the completion runs.
  model->apiUnKnownError = nullptr;
  script("POST", path, {{"status", 0}}, 500);
  EXPECT_FALSE(like(note, true));
}

// The 13 keys of a full post; a post without reply count shows 0; absent values are left out.
TEST_F(SocialPostModelTest, RowDictionaryOfAPost) {
  const qint64 note = bobPosts("row text");
  ASSERT_TRUE(run([&](auto c) {
                api::PostCalls::instance().createPostReplyWithUserID(
                    QString::number(aliceId), tokenOf("alice"), QString::number(note), "p", QUrl(), QString(), {}, c);
              })
                  .data.object()
                  .value("status")
                  .toInt() == 1);
  model->allPostList = loadAll(std::nullopt).value_or(PostList{});
  ASSERT_EQ(model->allPostList.size(), 1);
  const QVariantMap row = model->getPostDataByRow(0);
  EXPECT_EQ(row.keys().size(), 13) << row.keys().join(", ").toStdString();
  EXPECT_EQ(row.value("PostMessage").toString(), "row text");
  EXPECT_EQ(row.value("PostCreatorName").toString(), "bob");
  EXPECT_EQ(row.value("PostUserID").toLongLong(), bobId);
  EXPECT_EQ(row.value("PostNoteID").toLongLong(), note);
  EXPECT_EQ(row.value("PostRoomID").toString(), "0");
  EXPECT_EQ(row.value("PostLikeCount").toLongLong(), 0);
  EXPECT_EQ(row.value("PostIsLiked").toBool(), false);
  EXPECT_EQ(row.value("PostReplyCount").toLongLong(), 1);
  EXPECT_EQ(row.value("PostFileCount").toLongLong(), 0);
  EXPECT_EQ(row.value("PostCreatorDisplayName").toString(), "bob");
  EXPECT_GT(row.value("PostCreateTime").toLongLong(), 0);

  model->allPostList = {posts::Post::initWithJSONDic(QJsonObject{{"noteId", 5}, {"payload", "%%"}})};
  const QVariantMap bare = model->getPostDataByRow(0);
  EXPECT_EQ(bare.value("PostReplyCount").toLongLong(), 0);
  EXPECT_TRUE(bare.contains("PostReplyCount"));
  EXPECT_EQ(bare.value("PostMessage").toString(), "");
  for (const char* key : {"PostCreatorName", "PostCreateTime", "PostLikeCount", "PostUserID", "PostRoomID"})
    EXPECT_FALSE(bare.contains(key)) << key;
  EXPECT_TRUE(model->getPostDataByRow(1).isEmpty());
  EXPECT_TRUE(model->getPostDataByRow(-1).isEmpty());
}

// 1 and 800 are success, 31 not allowed, anything else refused; a real delete empties the feed.
TEST_F(SocialPostModelTest, DeleteStatuses) {
  const qint64 note = bobPosts("to go");
  const auto remove = [&](qint64 id, qint64 user) {
    bool called = false;
    std::optional<platform::Error> got;
    model->deleteSinglePostByNoteID(id, user, [&](const std::optional<platform::Error>& e) {
      called = true;
      got = e;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return called; }, 15000));
    return got;
  };
  const QString path = base(aliceId) + "note/" + QString::number(note);
  script("DELETE", path, {{"status", 800}});
  EXPECT_FALSE(remove(note, aliceId).has_value());
  script("DELETE", path, {{"status", 31}});
  auto refused = remove(note, aliceId);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 31);
  EXPECT_TRUE(refused->domain.isEmpty());
  // Not the author: the service refuses with its own status.
  refused = remove(note, aliceId);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 9999);
  script("DELETE", path, {{"status", 0}}, 500);
  refused = remove(note, aliceId);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 500);

  const qint64 own = [&] {
    const apitest::CallResult r = run([&](auto c) {
      api::PostCalls::instance().createPostWithUserID(QString::number(aliceId), tokenOf("alice"), "0", std::nullopt, "",
                                                      {}, std::nullopt, {}, c);
    });
    EXPECT_FALSE(r.error) << r.error->description().toStdString();
    return r.data.object().value("data").toObject().value("noteId").toString().toLongLong();
  }();
  ASSERT_GT(own, 0);
  EXPECT_FALSE(remove(own, aliceId).has_value());
  // A failed load calls back with nothing; its error is in the log.
  const std::optional<PostList> listed = loadAll(std::nullopt);
  ASSERT_TRUE(listed) << "the list after the deletes failed";
  EXPECT_EQ(idsOf(*listed), QList<qint64>{note});
}

// The re-read post replaces its entry in a copy of the list; the model's list stays. A post not
// listed, or one the service no longer has, gives no callback.
TEST_F(SocialPostModelTest, ReloadReplacesTheEntryInACopy) {
  const qint64 first = bobPosts("first");
  const qint64 second = bobPosts("second");
  model->allPostList = loadAll(std::nullopt).value_or(PostList{});
  ASSERT_EQ(idsOf(model->allPostList), (QList<qint64>{second, first}));
  const PostList before = model->allPostList;
  ASSERT_EQ(run([&](auto c) {
              api::PostCalls::instance().addPostLikeWithUserID(QString::number(bobId), tokenOf("bob"),
                                                               QString::number(first), "0", c);
            })
                .data.object()
                .value("status")
                .toInt(),
            1);

  std::optional<std::pair<PostList, int>> got;
  model->reloadSinglePostByNoteId(first, [&](const PostList& list, int index) { got = {list, index}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000));
  EXPECT_EQ(got->second, 1);
  EXPECT_EQ(idsOf(got->first), (QList<qint64>{second, first}));
  EXPECT_EQ(got->first.at(1)->likeCount, 1);
  EXPECT_EQ(got->first.at(0), before.at(0));
  EXPECT_EQ(model->allPostList, before);
  EXPECT_EQ(before.at(1)->likeCount, 0);

  int calls = 0;
  emulator->control("clearRequests");
  model->reloadSinglePostByNoteId(first + second + 100, [&](const PostList&, int) { ++calls; });
  model->reloadSinglePostByNoteId(std::nullopt, [&](const PostList&, int) { ++calls; });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(kNotes).isEmpty());
  script("GET", base(aliceId) + QString::number(first), {{"status", 800}});
  model->reloadSinglePostByNoteId(first, [&](const PostList&, int) { ++calls; });
  script("GET", base(aliceId) + QString::number(second), {{"status", 1}});
  model->reloadSinglePostByNoteId(second, [&](const PostList&, int) { ++calls; });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(calls, 0);
}

// An answer that arrives after its model is gone is dropped.
TEST_F(SocialPostModelTest, AnswersForAGoneModelAreDropped) {
  const qint64 note = bobPosts("late");
  emulator->control("clearRequests");
  emulator->control("respond", {{"prefix", kNotes}, {"times", -1}, {"hold", "late"}});
  int calls = 0;
  model->loadAllPostList(std::nullopt, [&](const auto&) { ++calls; });
  model->postModel_likeOrUnlikeByNoteID(note, true, [&](bool) { ++calls; });
  model->deleteSinglePostByNoteID(note, aliceId, [&](const auto&) { ++calls; });
  ASSERT_TRUE(emulator->waitForRequests(kNotes, 3));
  model.reset();
  emulator->control("release", {{"name", "late"}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(calls, 0);
  emulator->control("clearResponses");
}

// Pictures come through alice's post servicer: a picture file's own object, a video's thumbnail;
// several pictures are handed over together once all have come, an unreadable one as a null image.
TEST_F(SocialPostModelTest, PicturesComeThroughThePostServicer) {
  DNMRPostServicer::install();
  ASSERT_TRUE(startEngineUntilIdle(QStringLiteral("alice")));
  ASSERT_TRUE(DNMRPostServicer::current());
  const QString dir = testsupport::freshDir(QStringLiteral("feed-pictures"));
  const auto file = [&](const QString& name, const QByteArray& bytes) {
    QFile out(dir + QLatin1Char('/') + name);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(out.fileName());
  };
  const auto png = [](int w, int h, const QColor& colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  const QVariantList files{
      QVariantMap{{api::postfile::kURL, file("red.png", png(30, 20, Qt::red))},
                  {api::postfile::kSizeW, 30},
                  {api::postfile::kSizeH, 20}},
      QVariantMap{{api::postfile::kURL, file("blue.png", png(40, 10, Qt::blue))},
                  {api::postfile::kSizeW, 40},
                  {api::postfile::kSizeH, 10}},
      QVariantMap{{api::postfile::kURL, file("clip.MOV", "not a picture")},
                  {api::postfile::kThumbURL, file("thumb.png", png(16, 16, Qt::green))}},
      QVariantMap{{api::postfile::kURL, file("notes.txt", "plain words")}},
  };
  const apitest::CallResult created = run([&](auto c) {
    api::PostCalls::instance().createPostWithUserID(QString::number(bobId), tokenOf("bob"), "0", std::nullopt, "",
                                                    files, std::nullopt, {}, c);
  });
  ASSERT_FALSE(created.error);
  const auto feed = loadAll(std::nullopt);
  ASSERT_TRUE(feed && feed->size() == 1);
  const QList<posts::PostFilePtr> postFiles = feed->first()->files;
  ASSERT_EQ(postFiles.size(), 4);

  const auto single = [&](const posts::PostFilePtr& f) {
    std::optional<QImage> got;
    model->getPostImageBySingleFile(f, [&](const QImage& image) { got = image; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000));
    return got.value_or(QImage());
  };
  const QImage red = single(postFiles.at(0));
  EXPECT_EQ(red.size(), QSize(30, 20));
  EXPECT_EQ(red.pixelColor(5, 5), QColor(Qt::red));
  ASSERT_TRUE(postFiles.at(2)->isVideoFile());
  const QImage thumb = single(postFiles.at(2));
  EXPECT_EQ(thumb.size(), QSize(16, 16)) << "a video shows its thumbnail";
  EXPECT_TRUE(single(postFiles.at(3)).isNull()) << "a file that is no picture gives nothing";

  std::optional<QList<QImage>> all;
  int calls = 0;
  model->getPostImageByFile(postFiles, 2, [&](const QList<QImage>& images) {
    ++calls;
    all = images;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return all.has_value(); }, 15000));
  ASSERT_EQ(all->size(), 2);
  QList<QSize> sizes{all->at(0).size(), all->at(1).size()};
  std::sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
  EXPECT_EQ(sizes, (QList<QSize>{QSize(30, 20), QSize(40, 10)}));

  // The objects themselves, no thumbnail test: the video's own bytes are no picture.
  all.reset();
  model->getPostImageByFile({postFiles.at(2), postFiles.at(0)}, 2, [&](const QList<QImage>& images) {
    ++calls;
    all = images;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return all.has_value(); }, 15000));
  int nulls = 0;
  for (const QImage& image : *all) nulls += image.isNull() ? 1 : 0;
  EXPECT_EQ(nulls, 1);

  model->getPostImageByFile(postFiles, 0, [&](const QList<QImage>&) { ++calls; });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(calls, 2);
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kPostServicer), nullptr);
}

// alice has no avatar: the loader answers at once on a background queue, the model on the GUI
// thread.
TEST_F(SocialPostModelTest, OwnAvatarAnswersOnTheGuiThread) {
  std::optional<bool> onGui;
  QImage got(1, 1, QImage::Format_RGB32);
  model->getSelfAvatarImage([&](const QImage& image) {
    onGui = QThread::currentThread() == qApp->thread();
    got = image;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return onGui.has_value(); }));
  EXPECT_TRUE(*onGui);
  EXPECT_TRUE(got.isNull());
}

TEST(SocialPostModelNames, VideoFileNames) {
  for (const char* name : {"a.mp4", "B.MOV", "c.m4p", "d.M4v", "e.3gp", "mp4"})
    EXPECT_TRUE(SocialPostModel::isVideoFile(name)) << name;
  for (const char* name : {"a.jpg", "b.mp3", "c", "", "d.mp4.txt"})
    EXPECT_FALSE(SocialPostModel::isVideoFile(name)) << name;
}

TEST(SocialPostModelNames, OneModelForTheApplication) {
  EXPECT_EQ(&SocialPostModel::instance(), &SocialPostModel::instance());
}

}  // namespace
