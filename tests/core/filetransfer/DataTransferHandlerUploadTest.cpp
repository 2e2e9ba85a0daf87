// Presigned batch uploads of the transfer hub against the emulator's file server and storage:
// stored bytes and keys, the form as the storage reads it, result codes, release of the caller,
// the retry back-off, and one completion per batch on every path.
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <atomic>

#include "FileTransferTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/UrlSession.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "platform/DispatchQueue.h"

// The global name is the engine's interface; this is the hub that implements it.
using TransferHub = filetransfer::DataTransferHandler;
using filetransfer::kUploadBatchFailed;
using filetransfer::kUploadBatchStored;
using filetransfer::kUploadBatchUnanswered;
using filetransfer::UploadObject;
using filetransfer::UploadObjectPtr;

namespace {

using BatchRecorder = filetransfertest::CallRecorder<qint64, const std::optional<QList<UploadObjectPtr>>&>;

UploadObjectPtr makeObject(const QByteArray& data, const QString& field, const QString& name, const QString& mime) {
  auto object = std::make_shared<UploadObject>();
  object->fileData = data;
  object->fields = field;
  object->fileName = name;
  object->mime = mime;
  return object;
}

QString keyName(const QString& storedKey) {
  QString name = storedKey;
  name.chop(3);  // "@v2"
  return name;
}

class DataTransferHandlerUploadTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    handler = TransferHub::create();
  }

  QString presignPath(const QString& folder = QStringLiteral("file")) const {
    return QStringLiteral("/user_service/v3/%1/presigned/%2").arg(folder).arg(LoginManager::instance().user_id());
  }
  // Scripts the next presign reply of the folder.
  void scriptPresign(const QJsonObject& reply, int status = 200, const QString& folder = QStringLiteral("file")) {
    emulator->respond({{"method", "GET"}, {"path", presignPath(folder)}, {"status", status}, {"json", reply}});
  }
  // Runs the batch the way callers do: on the hub's internal queue.
  void upload(const QList<UploadObjectPtr>& objects, const BatchRecorder& done,
              const QString& folder = QStringLiteral("file"), const QString& postfix = QStringLiteral("@v2"),
              filetransfer::UploadProgressCallback progress = nullptr) {
    auto h = handler;
    auto callback = done.callback();
    h->internalQueue()->async([h, objects, folder, postfix, progress, callback] {
      h->uploadFileV5(objects, folder, postfix, progress, callback);
    });
  }
  // Waits for the batch's completion and checks that it came exactly once; answers its code.
  qint64 awaitOnce(const BatchRecorder& done) {
    EXPECT_TRUE(done.waitFor(1));
    filetransfertest::settle();
    EXPECT_EQ(done.count(), 1);
    return done.count() ? std::get<0>(done.at(0)) : 0;
  }
  // The multipart parts of the recorded storage POSTs, oldest first.
  QList<QJsonArray> storagePosts() {
    QList<QJsonArray> posts;
    for (const QJsonValue& r : emulator->requests()) {
      const QJsonObject request = r.toObject();
      if (request.value("method").toString() == "POST" && request.value("path").toString() == "/")
        posts.append(request.value("multipart").toArray());
    }
    return posts;
  }

  std::shared_ptr<TransferHub> handler;
};

TEST_F(DataTransferHandlerUploadTest, BatchStoresTheBytesUnderTheReturnedKeys) {
  const QByteArray big(300 * 1024, 'z');
  const QByteArray small("thumbnail bytes");
  auto video = makeObject(big, "video_key", "clip.zip", "application/zip");
  video->isProgessCallbackTarget = true;
  auto thumb = makeObject(small, "thumb_key", "thumb.zip", "image/jpeg");

  filetransfertest::CallRecorder<qint64, qint64> progress;
  BatchRecorder done;
  upload({video, thumb}, done, "file", "@v2", progress.callback());
  ASSERT_EQ(awaitOnce(done), kUploadBatchStored);

  const auto objects = std::get<1>(done.at(0));
  ASSERT_TRUE(objects.has_value());
  ASSERT_EQ(objects->size(), 2);
  EXPECT_EQ(objects->at(0), video);
  EXPECT_EQ(objects->at(1), thumb);
  for (const auto& [object, bytes] : {std::pair{video, big}, std::pair{thumb, small}}) {
    EXPECT_EQ(object->status, std::optional<qint64>(1));
    // A v2 key: the name without the leading "file/", then "@v2".
    ASSERT_TRUE(object->s3Key.endsWith("@v2")) << object->s3Key.toStdString();
    EXPECT_FALSE(object->s3Key.startsWith("file/"));
    EXPECT_EQ(storedObject("file/" + keyName(object->s3Key)), std::optional<QByteArray>(bytes));
  }
  EXPECT_NE(video->s3Key, thumb->s3Key);
  const QJsonObject stored = emulator->control("storage.object", {{"key", "file/" + keyName(thumb->s3Key)}}).toObject();
  EXPECT_EQ(stored.value("filename").toString(), "thumb.zip");
  EXPECT_EQ(stored.value("contentType").toString(), "image/jpeg");

  // One presign request for the whole batch.
  const QJsonArray presigns = emulator->requests("/user_service/v3/");
  ASSERT_EQ(presigns.size(), 1);
  EXPECT_EQ(presigns.at(0).toObject().value("query").toObject(), (QJsonObject{{"num", "2"}}));
  EXPECT_EQ(presigns.at(0).toObject().value("path").toString(), presignPath());

  // Progress only from the object that reports it (the big one).
  ASSERT_GE(progress.count(), 1);
  for (int i = 0; i < progress.count(); ++i) EXPECT_GT(std::get<1>(progress.at(i)), big.size());
}

// The forms are posted on one thread while the answers of those already posted come on others:
// an answer that copied the batch's list (which the caller's list shares) left the posting
// thread reading storage the caller then freed, a crash under load. The list the completion gets
// is still the caller's.
TEST_F(DataTransferHandlerUploadTest, TheAnswersLeaveTheBatchListTheFormsAreReadFrom) {
  const QList<UploadObjectPtr> objects{makeObject("first", "thumb_key", "a.zip", "image/jpeg"),
                                       makeObject("second", "image_key", "b.zip", "image/jpeg"),
                                       makeObject("third", "gif_key", "c.zip", "image/gif")};
  BatchRecorder done;
  upload(objects, done);
  ASSERT_EQ(awaitOnce(done), kUploadBatchStored);
  const auto result = std::get<1>(done.at(0));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, objects);
  EXPECT_EQ(result->constData(), objects.constData()) << "an answer copied the batch's list";
}

TEST_F(DataTransferHandlerUploadTest, WithoutPostfixTheKeyIsStoredAsItCame) {
  auto file = makeObject("avatar", "avatar_key", "a.jpg", "image/jpeg");
  BatchRecorder done;
  upload({file}, done, "file", QString());
  ASSERT_EQ(awaitOnce(done), kUploadBatchStored);
  EXPECT_TRUE(file->s3Key.startsWith("file/")) << file->s3Key.toStdString();
  EXPECT_FALSE(file->s3Key.endsWith("@v2"));
  EXPECT_EQ(storedObject(file->s3Key), std::optional<QByteArray>("avatar"));
}

TEST(DataTransferHandlerStoredKey, PostfixDecidesTheStoredKey) {
  const struct {
    const char* formKey;
    QString postfix;
    const char* stored;
  } cases[] = {
      {"file/abc", QStringLiteral("@v2"), "abc@v2"},
      {"file/abc", QStringLiteral("anything"), "abc@v2"},  // any postfix means "@v2"
      {"file/abc", QString(), "file/abc"},
      {"file/abc", QStringLiteral(""), "file/abc"},
      {"schedule/abc", QStringLiteral("@v2"), "schedule/abc@v2"},
      // Only a leading "file/" goes; one further in stays where it is.
      {"note/file/abc", QStringLiteral("@v2"), "note/file/abc@v2"},
      {"abcfile/x", QStringLiteral("@v2"), "abcfile/x@v2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransferHub::storedKeyFor(QString::fromLatin1(c.formKey), c.postfix), QString::fromLatin1(c.stored))
        << c.formKey << " " << c.postfix.toStdString();
  }
}

TEST_F(DataTransferHandlerUploadTest, FormFieldsGoInCaseInsensitiveOrderWithTheFileLast) {
  // A granted entry with fields of every kind the service may send.
  QJsonObject entry = presignedEntry("file/ordered");
  QJsonObject fields = entry.value("fields").toObject();
  fields.insert("x-ignore-count", 7);
  fields.insert("x-ignore-flag", true);
  fields.insert("x-ignore-ratio", 1.5);
  fields.insert("x-ignore-object", QJsonObject{{"a", 1}});
  fields.insert("x-ignore-null", QJsonValue::Null);
  entry.insert("fields", fields);
  scriptPresign({{"status", 1}, {"data", QJsonArray{entry}}});

  auto file = makeObject("ordered bytes", "file_key", "report.pdf.zip", "application/zip");
  BatchRecorder done;
  upload({file}, done);
  ASSERT_EQ(awaitOnce(done), kUploadBatchStored);
  EXPECT_EQ(file->s3Key, "ordered@v2");
  EXPECT_EQ(storedObject("file/ordered"), std::optional<QByteArray>("ordered bytes"));

  const QList<QJsonArray> posts = storagePosts();
  ASSERT_EQ(posts.size(), 1);
  QStringList names;
  QJsonObject texts;
  for (const QJsonValue& p : posts.at(0)) {
    names << p.toObject().value("name").toString();
    texts.insert(p.toObject().value("name").toString(), p.toObject().value("text"));
  }
  // Capitals are not put before the lower-case names; numbers go as decimal text, other kinds not
  // at all.
  EXPECT_EQ(names, (QStringList{"bucket", "key", "Policy", "X-Amz-Algorithm", "X-Amz-Credential", "X-Amz-Date",
                                "X-Amz-Signature", "x-ignore-count", "x-ignore-flag", "x-ignore-ratio", "file"}));
  EXPECT_EQ(texts.value("x-ignore-count").toString(), "7");
  EXPECT_EQ(texts.value("x-ignore-flag").toString(), "1");
  EXPECT_EQ(texts.value("x-ignore-ratio").toString(), "1.5");
  EXPECT_EQ(texts.value("key").toString(), "file/ordered");
  const QJsonObject filePart = posts.at(0).last().toObject();
  EXPECT_EQ(filePart.value("filename").toString(), "report.pdf.zip");
  EXPECT_EQ(filePart.value("contentType").toString(), "application/zip");
  // The fields are plain fields: no file name.
  for (qsizetype i = 0; i + 1 < posts.at(0).size(); ++i)
    EXPECT_TRUE(posts.at(0).at(i).toObject().value("filename").isNull());
}

TEST_F(DataTransferHandlerUploadTest, AGrantThatCannotCoverTheBatchFailsItWithoutUploading) {
  const struct {
    const char* name;
    QJsonArray data;
  } cases[] = {
      {"fewer entries than files", QJsonArray{presignedEntry("file/only-one")}},
      {"no entries", QJsonArray{}},
      {"an entry without a key",
       QJsonArray{presignedEntry("file/a"), QJsonObject{{"url", "https://127.0.0.1/"}, {"fields", QJsonObject{}}}}},
      {"an entry that is no object", QJsonArray{presignedEntry("file/b"), "file/c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    scriptPresign({{"status", 1}, {"data", c.data}});
    auto first = makeObject("one", "image_key", "1.zip", "application/zip");
    auto second = makeObject("two", "thumb_key", "2.zip", "application/zip");
    BatchRecorder done;
    upload({first, second}, done);
    EXPECT_EQ(awaitOnce(done), kUploadBatchFailed);
    EXPECT_FALSE(std::get<1>(done.at(0)).has_value());
    EXPECT_TRUE(storagePosts().isEmpty());
    EXPECT_FALSE(first->status.has_value());
    EXPECT_FALSE(second->status.has_value());
    // The caller was released: the hub's queue runs again.
    EXPECT_TRUE(handler->internalQueue()->sync([] {}));
  }
}

TEST_F(DataTransferHandlerUploadTest, APresignFailureReportsItsCodeAndUploadsNothing) {
  const struct {
    const char* name;
    int httpStatus;
    QJsonObject reply;
    qint64 code;
  } cases[] = {
      {"reply status 5", 200, QJsonObject{{"status", 5}}, 5},
      {"reply without status", 200, QJsonObject{{"data", QJsonArray{}}}, 0},
      {"refused request", 403, QJsonObject{{"status", 0}}, 403},
      {"server error", 500, QJsonObject{{"status", 0}}, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    scriptPresign(c.reply, c.httpStatus);
    auto object = makeObject("bytes", "image_key", "i.zip", "application/zip");
    BatchRecorder done;
    upload({object}, done);
    EXPECT_EQ(awaitOnce(done), c.code);
    EXPECT_FALSE(std::get<1>(done.at(0)).has_value());
    EXPECT_FALSE(object->status.has_value());
    EXPECT_TRUE(storagePosts().isEmpty());
  }
}

TEST_F(DataTransferHandlerUploadTest, AFailedPostMarksItsObjectAndFailsTheBatchOnce) {
  // Second form expired: the storage refuses it with 403; the first file is still stored.
  scriptPresign({{"status", 1}, {"data", QJsonArray{presignedEntry("file/kept"), presignedEntry("file/refused")}}});
  expire("file/refused");
  auto first = makeObject("first", "image_key", "1.zip", "application/zip");
  auto second = makeObject("second", "thumb_key", "2.zip", "application/zip");
  BatchRecorder done;
  upload({first, second}, done);
  EXPECT_EQ(awaitOnce(done), kUploadBatchFailed);
  EXPECT_FALSE(std::get<1>(done.at(0)).has_value());
  EXPECT_EQ(first->status, std::optional<qint64>(1));
  EXPECT_EQ(first->s3Key, "kept@v2");
  EXPECT_EQ(second->status, std::optional<qint64>(403));
  EXPECT_TRUE(second->s3Key.isNull());
  EXPECT_EQ(storedObject("file/kept"), std::optional<QByteArray>("first"));
  EXPECT_FALSE(storedObject("file/refused").has_value());
}

// A refusal fails the batch; a form that got no answer at all ends it with the code callers retry.
TEST_F(DataTransferHandlerUploadTest, EveryStorageAnswerButNoContentIsAFailureWithItsStatus) {
  const QString host = api::DomainConfig::instance().awsS3ServerV2Domain();
  const struct {
    const char* name;
    std::function<void()> arrange;
    qint64 status;
    qint64 batchCode;
  } cases[] = {
      {"200 instead of 204",
       [&] {
         emulator->respond({{"method", "POST"}, {"path", "/"}, {"status", 200}, {"json", QJsonObject{}}});
       },
       200, kUploadBatchFailed},
      {"201 instead of 204",
       [&] {
         emulator->respond({{"method", "POST"}, {"path", "/"}, {"status", 201}, {"body", ""}});
       },
       201, kUploadBatchFailed},
      {"host failing with 503", [&] { failHost(host, 503); }, 503, kUploadBatchFailed},
      {"connection dropped", [&] { failHost(host, 0); }, 0, kUploadBatchUnanswered},
      {"file beyond the form's size range",
       [&] {
         scriptPresign(
             {{"status", 1},
              {"data",
               QJsonArray{emulator->control("storage.form", {{"key", "file/big"}, {"maxBytes", 4}}).toObject()}}});
       },
       400, kUploadBatchFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto object = makeObject("more than four bytes", "file_key", "f.zip", "application/zip");
    BatchRecorder done;
    upload({object}, done);
    EXPECT_EQ(awaitOnce(done), c.batchCode);
    EXPECT_EQ(object->status, std::optional<qint64>(c.status));
    EXPECT_TRUE(object->s3Key.isNull());
    restoreHost(host);
    emulator->control("clearResponses");
  }
}

// The storage took the file but its answer never came back: whether the connection closes or the
// answer is waited for past the time-out, the batch ends as unanswered, once.
TEST_F(DataTransferHandlerUploadTest, AnUploadWhoseAnswerNeverComesEndsUnanswered) {
  const QJsonValue timeout = emulator->deployment().value("uploadTimeoutSeconds");
  for (const bool timesOut : {false, true}) {
    SCOPED_TRACE(timesOut ? "waited for past the time-out" : "connection closed");
    // The product's own time-out is what this case is about: a short one.
    if (timesOut) emulator->setDeployment({{"uploadTimeoutSeconds", 1}});
    emulator->control("storage.holdAnswers");
    auto object = makeObject(QByteArray("held answer ").repeated(1000), "file_key", "f.zip", "application/zip");
    BatchRecorder done;
    upload({object}, done);
    ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("storage.heldAnswers").toInt() == 1; }, 20000));
    if (!timesOut) {
      // Stored, and still waiting for its answer.
      const QJsonArray log = storageLog();
      ASSERT_FALSE(log.isEmpty());
      EXPECT_EQ(log.last().toObject().value("status").toInt(), 204);
      EXPECT_EQ(done.count(), 0);
      EXPECT_EQ(emulator->control("storage.dropAnswers").toInt(), 1);
    }
    EXPECT_EQ(awaitOnce(done), filetransfer::kUploadBatchUnanswered);
    EXPECT_EQ(object->status, std::optional<qint64>(0));
    emulator->control("storage.answerAgain");
    emulator->setDeployment({{"uploadTimeoutSeconds", timeout.isUndefined() ? QJsonValue(0) : timeout}});
  }
}

TEST_F(DataTransferHandlerUploadTest, TheCallerIsHeldUntilAOneFileBatchEnded) {
  // On a worker queue the call returns only after the completion ran.
  for (const bool presignFails : {false, true}) {
    SCOPED_TRACE(presignFails ? "presign fails" : "file stored");
    if (presignFails) scriptPresign({{"status", 2}});
    auto object = makeObject("held", "image_key", "h.zip", "application/zip");
    BatchRecorder done;
    std::atomic<int> countAtReturn{-1};
    auto h = handler;
    auto callback = done.callback();
    h->internalQueue()->async([h, object, callback, &done, &countAtReturn] {
      h->uploadFileV5({object}, "file", "@v2", nullptr, callback);
      countAtReturn = done.count();
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return countAtReturn >= 0; }, 20000));
    EXPECT_EQ(countAtReturn.load(), 1);
    EXPECT_EQ(awaitOnce(done), presignFails ? 2 : kUploadBatchStored);
  }

  // The main queue is never held: the call returns at once and the completion comes later.
  auto object = makeObject("main", "image_key", "m.zip", "application/zip");
  BatchRecorder done;
  handler->uploadFileV5({object}, "file", "@v2", nullptr, done.callback());
  EXPECT_EQ(awaitOnce(done), kUploadBatchStored);
}

TEST_F(DataTransferHandlerUploadTest, UploadByFileDictReportsStoredOrFailed) {
  QMap<QString, UploadObjectPtr> files{{"image_key", makeObject("image", "image_key", "i.zip", "application/zip")},
                                       {"thumb_key", makeObject("thumb", "thumb_key", "t.zip", "application/zip")}};
  BatchRecorder stored;
  handler->uploadByFileDict(files, "file", "@v2", stored.callback());
  ASSERT_EQ(awaitOnce(stored), kUploadBatchStored);
  ASSERT_TRUE(std::get<1>(stored.at(0)).has_value());
  EXPECT_EQ(std::get<1>(stored.at(0))->size(), 2);
  for (const auto& object : files) EXPECT_EQ(storedObject("file/" + keyName(object->s3Key)), object->fileData);

  // A presign failure is reported as -999 too.
  scriptPresign({{"status", 7}});
  BatchRecorder failed;
  handler->uploadByFileDict({{"image_key", makeObject("x", "image_key", "x.zip", "application/zip")}}, "file", "@v2",
                            failed.callback());
  EXPECT_EQ(awaitOnce(failed), kUploadBatchFailed);
}

TEST_F(DataTransferHandlerUploadTest, RetriesFollowTheSharedBackOff) {
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
  handler->setRetryScheduler([&scheduled](std::chrono::milliseconds delay, std::function<void()> task) {
    scheduled.emplace_back(delay, task);
  });
  std::atomic<int> runs{0};
  const auto action = [&runs] { ++runs; };

  QStringList keys;
  for (int i = 0; i < 7; ++i) keys << handler->addBlockToUploadTimoutRetryCaches(action);
  EXPECT_EQ(keys.removeDuplicates(), 0);
  std::vector<long> seconds;
  for (const auto& s : scheduled) seconds.push_back(static_cast<long>(s.first.count() / 1000));
  EXPECT_EQ(seconds, (std::vector<long>{5, 8, 11, 14, 17, 20, 20}));
  EXPECT_EQ(handler->waitingRetryCount(), 7);

  // Each retry runs once, when its time comes; a second firing does nothing.
  scheduled.at(0).second();
  scheduled.at(0).second();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(handler->waitingRetryCount(), 6);

  // One success or definite failure resets the back-off for every message.
  handler->setRetySecyToBase();
  handler->addBlockToUploadTimoutRetryCaches(action);
  EXPECT_EQ(scheduled.back().first, std::chrono::seconds(5));
  handler->addBlockToUploadTimoutRetryCaches(action);
  EXPECT_EQ(scheduled.back().first, std::chrono::seconds(8));

  // Cleared retries do nothing when their time comes.
  handler->clearUploadTimoutRetryCache();
  EXPECT_EQ(handler->waitingRetryCount(), 0);
  for (const auto& s : scheduled) s.second();
  EXPECT_EQ(runs.load(), 1);
  handler->addBlockToUploadTimoutRetryCaches(action);
  EXPECT_EQ(scheduled.back().first, std::chrono::seconds(5));

  // No action, no retry.
  const size_t before = scheduled.size();
  EXPECT_TRUE(handler->addBlockToUploadTimoutRetryCaches(nullptr).isNull());
  EXPECT_EQ(scheduled.size(), before);

  // A retry whose hub is gone does nothing.
  const auto orphan = scheduled.back().second;
  handler.reset();
  orphan();
  EXPECT_EQ(runs.load(), 1);
}

TEST_F(DataTransferHandlerUploadTest, ARetryRunsOnTheHubQueueAfterItsDelay) {
  std::atomic<bool> ran{false};
  QString label;
  handler->addBlockToUploadTimoutRetryCaches([&] {
    label = platform::DispatchQueue::currentLabel();
    ran = true;
  });
  EXPECT_EQ(handler->waitingRetryCount(), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return ran.load(); }, 20000));
  EXPECT_EQ(label, "dnmr.data.handler");
  EXPECT_EQ(handler->waitingRetryCount(), 0);
}

TEST_F(DataTransferHandlerUploadTest, TheMessageHubMakesItsHandlerThroughTheRegisteredFactory) {
  TransferHub::registerWithHub();
  const auto hub = TransferHub::hubHandler();
  ASSERT_TRUE(hub);
  EXPECT_EQ(TransferHub::hubHandler(), hub);
  EXPECT_EQ(std::dynamic_pointer_cast<TransferHub>(IMManager::instance().dataHandler()), hub);
  // Every hub has its own back-off.
  std::vector<std::chrono::milliseconds> delays;
  hub->setRetryScheduler([&delays](std::chrono::milliseconds d, std::function<void()>) { delays.push_back(d); });
  handler->setRetryScheduler([&delays](std::chrono::milliseconds d, std::function<void()>) { delays.push_back(d); });
  hub->addBlockToUploadTimoutRetryCaches([] {});
  handler->addBlockToUploadTimoutRetryCaches([] {});
  EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(5), std::chrono::seconds(5)}));
  hub->clearUploadTimoutRetryCache();
  hub->setRetryScheduler(nullptr);
}

}  // namespace

// The emulator's storage serves what was uploaded back to plain GETs, with the answers the
// downloads depend on (404 missing, 403 expired, a failing host).
class StorageEmulatorTest : public DataTransferHandlerUploadTest {
 protected:
  // (HTTP status, body) of a GET, 0 without an HTTP answer.
  std::pair<int, QByteArray> get(const QString& host, const QString& path) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(api::UrlSession::makeRequest(
        QUrl(QStringLiteral("https://%1:%2%3").arg(host).arg(emulator->port()).arg(path))));
    EXPECT_TRUE(testsupport::spinUntil([reply] { return reply->isFinished(); }, 15000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return {status, body};
  }
};

TEST_F(StorageEmulatorTest, StoredObjectsOfBothGenerationsAreServedBack) {
  auto file = makeObject("uploaded bytes", "file_key", "f.zip", "application/zip");
  BatchRecorder done;
  upload({file}, done);
  ASSERT_EQ(awaitOnce(done), kUploadBatchStored);
  const QString host = emulator->hosts().at(1);
  const QString v2Path = "/file/" + keyName(file->s3Key);
  EXPECT_EQ(get(host, v2Path), std::make_pair(200, QByteArray("uploaded bytes")));

  putObject("old-key", "first generation", "v1");
  emulator->control("storage.put", {{"key", "face"},
                                    {"generation", "v1"},
                                    {"folder", "user_photo"},
                                    {"base64", QString::fromLatin1(QByteArray("avatar").toBase64())}});
  EXPECT_EQ(get(host, "/brisvane_file/old-key"), std::make_pair(200, QByteArray("first generation")));
  EXPECT_EQ(get(host, "/user_photo/face"), std::make_pair(200, QByteArray("avatar")));
  EXPECT_EQ(get(host, "/chatroom_photo/face").first, 404);
  EXPECT_EQ(get(host, "/file/old-key").first, 404);

  // Expired: 403; a failing host answers its status while the others still serve.
  expire("file/" + keyName(file->s3Key));
  EXPECT_EQ(get(host, v2Path).first, 403);
  failHost(host, 500);
  EXPECT_EQ(get(host, "/brisvane_file/old-key").first, 500);
  EXPECT_EQ(get(emulator->hosts().at(2), "/brisvane_file/old-key").first, 200);
  failHost(host, 0);
  EXPECT_EQ(get(host, "/brisvane_file/old-key").first, 0);
  restoreHost(host);
  EXPECT_EQ(get(host, "/brisvane_file/old-key").first, 200);

  const QJsonArray log = storageLog();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_EQ(log.at(0).toObject().value("method").toString(), "POST");
  EXPECT_EQ(log.at(0).toObject().value("status").toInt(), 204);
}
