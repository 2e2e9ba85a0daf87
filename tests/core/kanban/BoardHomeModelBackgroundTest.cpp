// The kanban window model's background against the emulator: a built-in background by number, a
// picture stored through presigned forms in the emulator's storage, and the failures of each
// step reported to the user and to the caller.
#include <QBuffer>
#include <QImage>

#include "BoardHomeModelFixture.h"

namespace boardhometest {
namespace {

using Result = std::optional<std::pair<bool, QString>>;

// Sets backgrounds and uploads files through the model, with the emulator's replies scripted
// before the call that uses them. A test arranges the replies with presign or refuseNext;
// setPicture or setNumber then starts the call, spins the event loop until the completion has run,
// and drains the network. What was sent is read back from the emulator's request log, and what the
// model made of it from its kanban, the recorder's events and the errors and loadings lists. The
// tests rely on SetUp's freshly seeded kanban, which has no cover and background 0.
class BoardHomeModelBackgroundTest : public BoardHomeModelTest {
 protected:
  void SetUp() override {
    BoardHomeModelTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the seeding would go on with a model that may not exist.
    if (HasFatalFailure()) return;
    seed("930", {"Todo"});
    load("930");
    settle();
  }
  QString presignPath() const { return QStringLiteral("/user_service/v3/kanban/presigned/%1").arg(aliceId); }
  // The next presign reply holds signed forms for these keys.
  void presign(const QStringList& keys) {
    // The links keep the order of the keys, and the upload test relies on it: the file at index i
    // is expected under the key at index i.
    QJsonArray links;
    for (const QString& key : keys) links.append(emulator->control("storage.form", {{"key", key}}).toObject());
    emulator->control(
        "respond", {{"method", "GET"}, {"path", presignPath()}, {"json", QJsonObject{{"status", 1}, {"data", links}}}});
  }
  static QImage picture() {
    QImage image(64, 48, QImage::Format_RGB32);
    // A QImage built from a size holds uninitialised pixels until it is filled.
    image.fill(Qt::red);
    return image;
  }
  Result setPicture() {
    // Empty until the completion runs, which tells "not answered yet" from an answer of false.
    Result result;
    model->doSetBGByImage(picture(), [&](bool ok, const QString& m) { result = {ok, m}; });
    // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value. After a timeout the empty result is returned, which equals no expected pair.
    EXPECT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }, 15000));
    settle();
    return result;
  }
  Result setNumber(qint64 number) {
    Result result;
    model->doSetBG(number, [&](bool ok, const QString& m) { result = {ok, m}; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }, 15000));
    settle();
    return result;
  }
  // The kanban changes asked (not the loads).
  QJsonArray changes() const { return only("PUT", requests(kanbanPath("/info"))); }
  // The uploads sent to the storage.
  QJsonArray stored() const { return only("POST", requests("/"), "/"); }
  // Keeps the requests with this method and, unless path is null, with exactly this path.
  // requests() matches by prefix, so stored() asking for "/" gets requests to other paths too, and
  // the exact comparison drops them.
  static QJsonArray only(const QString& method, const QJsonArray& all, const QString& path = QString()) {
    QJsonArray out;
    for (const QJsonValue& r : all) {
      const QJsonObject o = r.toObject();
      if (o.value("method").toString() == method && (path.isNull() || o.value("path").toString() == path))
        out.append(o);
    }
    return out;
  }
};

TEST_F(BoardHomeModelBackgroundTest, APictureIsStoredThenBecomesTheCover) {
  presign({"kanban/alice/cover"});
  EXPECT_EQ(setPicture(), std::make_pair(true, QString()));
  const QJsonObject object = emulator->control("storage.object", {{"key", "kanban/alice/cover"}}).toObject();
  const QByteArray jpeg = QByteArray::fromBase64(object.value("base64").toString().toLatin1());
  // FF D8 is the marker every JPEG file starts with.
  EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "stored as JPEG";
  ASSERT_EQ(stored().size(), 1);
  // The order ignores case: a plain byte-wise sort would put "Policy" and the "X-Amz-" names
  // before "bucket".
  EXPECT_EQ(
      emulator->control("storage.log").toArray().at(0).toObject().value("fields").toArray(),
      QJsonArray({"bucket", "key", "Policy", "X-Amz-Algorithm", "X-Amz-Credential", "X-Amz-Date", "X-Amz-Signature"}))
      << "fields by name, case aside, before the file";
  EXPECT_EQ(changes().last().toObject().value("json").toObject(),
            QJsonObject({{"kanbanId", *model->kanban()->kanbanId}, {"coverObject", "kanban/alice/cover"}}));
  EXPECT_EQ(model->kanban()->coverObject, "kanban/alice/cover");
  ASSERT_EQ(recorder->count(BoardHomeModelEventType::BackgroundChanged), 1);
  // The event carries a QImage for a picture and a qint64 for a built-in background; std::get
  // throws if the parameter holds the other type.
  EXPECT_EQ(std::get<QImage>(recorder->events.back().para1).size(), QSize(64, 48));
  // One pair for the whole chain: presigning, upload and change do not report loading separately.
  EXPECT_EQ(loadings, QList<bool>({true, false}));

  // A built-in background replaces the cover; choosing the same number again still asks.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(setNumber(3), std::make_pair(true, QString()));
    EXPECT_EQ(changes().last().toObject().value("json").toObject(),
              QJsonObject({{"kanbanId", *model->kanban()->kanbanId}, {"background", 3}}));
  }
  // One change for the picture and two for the number.
  EXPECT_EQ(changes().size(), 3);
  // The cover goes although the last request named only the background.
  EXPECT_TRUE(model->kanban()->coverObject.isNull());
  EXPECT_EQ(model->kanban()->background, 3);
  EXPECT_EQ(std::get<qint64>(recorder->events.back().para1), 3);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Every step that fails is shown and reported to the caller as a failure; nothing changes.
TEST_F(BoardHomeModelBackgroundTest, FailuresAreShownAndReportedAsFailures) {
  // arrange scripts the replies, act runs the call, and error is the text expected both in the
  // completion and in the error alert.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<Result()> act;
    QString error;
    // Whether a post reached the storage, even if it was then turned down or a later step failed.
    bool uploaded;
  };
  const std::vector<Case> cases = {
      {"the storage answers 200 instead of 204",
       [&] {
         presign({"kanban/alice/a"});
         // Presigning succeeds here, so the failure comes from the storage step: 200 is a success
         // in HTTP, but the upload accepts 204.
         emulator->control("respond", {{"method", "POST"}, {"path", "/"}, {"status", 200}, {"json", QJsonObject{}}});
       },
       [&] { return setPicture(); }, "Upload failed", true},
      {"the presign call is refused",
       [&] {
         emulator->control("respond",
                           {{"method", "GET"}, {"path", presignPath()}, {"json", QJsonObject{{"status", 7}}}});
       },
       [&] { return setPicture(); }, "Unknown error (7)", false},
      {"the picture change is refused",
       [&] {
         // The upload itself succeeds and the refusal hits the change after it, so a post is
         // recorded although the background stays as it was.
         presign({"kanban/alice/b"});
         refuseNext("PUT /info", 3);
       },
       [&] { return setPicture(); }, "Unknown error (3)", true},
      {"the built-in background is refused", [&] { refuseNext("PUT /info", 3); }, [&] { return setNumber(5); },
       "Unknown error (3)", false},
  };
  for (const Case& c : cases) {
    // The cases share one model and one recorder, and each expects exactly one error and no
    // BackgroundChanged event.
    errors.clear();
    loadings.clear();
    recorder->events.clear();
    emulator->control("clearRequests");
    const int storedBefore = stored().size();
    c.arrange();
    const Result result = c.act();
    EXPECT_EQ(result, std::make_pair(false, c.error)) << c.name;
    EXPECT_EQ(errors, QStringList({c.error})) << c.name;
    EXPECT_EQ(stored().size() > storedBefore, c.uploaded) << c.name;
    EXPECT_EQ(recorder->count(BoardHomeModelEventType::BackgroundChanged), 0) << c.name;
    // Only the balance matters here: a true without its false would leave the user with an endless
    // loading state.
    EXPECT_EQ(loadings.count(true), loadings.count(false)) << c.name;
    EXPECT_TRUE(model->kanban()->coverObject.isNull()) << c.name;
    EXPECT_EQ(model->kanban()->background, 0) << c.name;
  }
}

TEST_F(BoardHomeModelBackgroundTest, AnUploadEndsOnceEveryFileIsAnswered) {
  const auto files = [](int count) {
    QList<BoardUploadFile> list;
    for (int i = 0; i < count; ++i) {
      BoardUploadFile file;
      // Each file gets its own content, so a stored object can be traced to its index: index 1
      // holds "file 1".
      file.data = QByteArray("file ") + QByteArray::number(i);
      file.size = file.data.size();
      list << file;
    }
    return list;
  };
  // Counts over the whole test: 1 after the first batch, 2 after the second, and still 2 after the
  // empty one.
  int calls = 0;
  std::optional<std::pair<bool, QList<BoardUploadFile>>> got;
  const auto completion = [&](bool stored, const QList<BoardUploadFile>& list, const QString&) {
    ++calls;
    got = {stored, list};
  };

  presign({"kanban/alice/1", "kanban/alice/2", "kanban/alice/3"});
  model->uploadFile(files(3), completion);
  ASSERT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000));
  settle();
  // Checked after settle(), so a second completion for the same batch would be counted.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got->first);
  QStringList keys;
  for (const BoardUploadFile& f : got->second) {
    keys << f.key;
    EXPECT_EQ(f.status, 1);
  }
  EXPECT_EQ(keys, QStringList({"kanban/alice/1", "kanban/alice/2", "kanban/alice/3"}));
  // The second key holds the second file's content, so forms and files were paired by index.
  EXPECT_EQ(QByteArray::fromBase64(emulator->control("storage.object", {{"key", "kanban/alice/2"}})
                                       .toObject()
                                       .value("base64")
                                       .toString()
                                       .toLatin1()),
            "file 1");

  // Fewer forms than files: the batch fails before anything is sent.
  got.reset();
  const int storedBefore = stored().size();
  presign({"kanban/alice/4"});
  model->uploadFile(files(2), completion);
  // This waits for the second batch only because got was emptied; the earlier result would end the
  // wait at once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return got.has_value(); }, 15000));
  settle();
  EXPECT_FALSE(got->first);
  EXPECT_EQ(errors, QStringList({"Upload failed"}));
  EXPECT_EQ(stored().size(), storedBefore);

  // No files: nothing at all.
  const int asked = requests(presignPath()).size();
  // The completion is not called for an empty list, so a caller must not wait for it.
  model->uploadFile({}, completion);
  settle();
  EXPECT_EQ(requests(presignPath()).size(), asked);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace boardhometest
