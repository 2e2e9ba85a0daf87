// File-server and file-link calls against the service emulator: presigned links and file copies
// through the transport, the group photo, background, log and feedback uploads on upload tasks
// of their own (parts, headers, no request id), their completion forms and time-out, and
// outside values in paths, headers and part names.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <functional>
#include <mutex>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/api/UploadTask.h"
#include "platform/Deployment.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;
const QString kNasty = QStringLiteral("a/b?c#d&e f..");

using apitest::bearer;

struct StatusResult {
  qint64 code = 0;
  std::optional<QJsonObject> reply;
  std::optional<platform::Error> error;
};

class FileServerCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
  }
  static StatusResult runStatus(const std::function<void(api::UploadStatusCompletion)>& call) {
    auto state = std::make_shared<std::pair<std::mutex, std::optional<StatusResult>>>();
    call([state](qint64 code, const std::optional<QJsonObject>& reply, const std::optional<platform::Error>& error) {
      std::lock_guard lock(state->first);
      state->second = StatusResult{code, reply, error};
    });
    EXPECT_TRUE(testsupport::spinUntil(
        [state] {
          std::lock_guard lock(state->first);
          return state->second.has_value();
        },
        15000));
    std::lock_guard lock(state->first);
    return state->second.value_or(StatusResult{});
  }
  QJsonObject fileState() { return emulator->control("fileserver.state").toObject(); }
  static QJsonObject headersOf(const QJsonObject& seen) { return seen.value("headers").toObject(); }
  static QByteArray bytesOf(const QJsonObject& part) {
    return QByteArray::fromBase64(part.value("base64").toString().toLatin1());
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(FileServerCallsTest, PresignedLinksAndFileCopies) {
  apitest::CallResult result =
      run([&](auto c) { api_.file_getPresignLinkWithFolder("file", QString::number(kUserId), kToken, 3, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QJsonObject seen = emulator->lastRequest("/user_service/v3/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v3/file/presigned/7");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"num", "3"}}));
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  const QJsonArray links = result.data.object().value("data").toArray();
  ASSERT_EQ(links.size(), 3);
  QStringList keys;
  for (const QJsonValue& link : links) {
    EXPECT_FALSE(link.toObject().value("url").toString().isEmpty());
    keys.append(link.toObject().value("fields").toObject().value("key").toString());
  }

  // Copies: the storage keys only, no user id; a key the store lacks is listed as failed.
  result = run([&](auto c) {
    api_.file_forwardFile("alice", kToken, "7", QStringList{keys[0], keys[1], "missing"}, c);
  });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/user_service/v2/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/fileforward/alice");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"files", QJsonArray{keys[0], keys[1], "missing"}}}));
  EXPECT_EQ(result.data.object().value("failedList").toArray(), QJsonArray{"missing"});
  EXPECT_EQ(result.data.object().value("copied").toArray().size(), 2);

  // Another account's user id or name: refused.
  result = run([&](auto c) { api_.file_getPresignLinkWithFolder("file", "8", kToken, 1, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = run([&](auto c) { api_.file_forwardFile("bob", kToken, "7", QStringList{keys[2]}, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(FileServerCallsTest, OutsideValuesInLinkPathsArriveIntact) {
  apitest::CallResult result = run([&](auto c) { api_.file_getPresignLinkWithFolder(kNasty, "7", kToken, 1, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(fileState().value("presigned").toArray().at(0).toObject().value("folder").toString(), kNasty);
  EXPECT_EQ(emulator->lastRequest("/user_service/v3/").value("query").toObject(), (QJsonObject{{"num", "1"}}));

  // A user id that tries to climb out of its segment stays one segment.
  result = run([&](auto c) { api_.file_getPresignLinkWithFolder("file", "../../v2/fileforward/alice", kToken, 1, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(emulator->lastRequest("/user_service/v3/").value("path").toString(),
            "/user_service/v3/file/presigned/../../v2/fileforward/alice");

  emulator->addAccount(kNasty, "odd-token", 8);
  result = run([&](auto c) { api_.file_forwardFile(kNasty, "odd-token", "8", QStringList{}, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(emulator->lastRequest("/user_service/v2/").value("path").toString(),
            "/user_service/v2/fileforward/" + kNasty);
}

TEST_F(FileServerCallsTest, GroupPhotoUploadCarriesItsHeadersAndOnePart) {
  const QByteArray jpeg = QByteArray("\xff\xd8\xff", 3) + QByteArray(20000, '\x01');
  const qint64 groupId = 9007199254740993LL;  // beyond a double's exact integers
  const apitest::CallResult result =
      run([&](auto c) { api_.file_uploadChatRoomPhoto(jpeg, "alice", kToken, groupId, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  EXPECT_TRUE(result.data.object().value("key").toString().startsWith("group-photo-"));

  const QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/RuvFileServer/dunmar/chatroom_service/photo_upload");
  const QJsonObject headers = headersOf(seen);
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(headers.value("token").toString(), kToken);
  EXPECT_EQ(headers.value("user_name").toString(), "alice");
  EXPECT_EQ(headers.value("file_type").toString(), "1");
  EXPECT_EQ(headers.value("chatroom").toString(), "9007199254740993");
  EXPECT_EQ(headers.value("client_ver").toString(), AccountSysAPI::getDefaultHeaders().value("client_ver"));
  EXPECT_FALSE(headers.contains("x-request-id"));
  EXPECT_TRUE(headers.value("content-type").toString().startsWith("multipart/form-data"));
  const QJsonArray parts = seen.value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts.at(0).toObject().value("name").toString(), "upload_file");
  EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), "chatroom_photo.jpg");
  EXPECT_EQ(parts.at(0).toObject().value("contentType").toString(), "image/jpeg");
  EXPECT_EQ(bytesOf(parts.at(0).toObject()), jpeg);

  // The upload reply form hands an HTTP failure on as a response, not an error.
  emulator->respond({{"path", "/RuvFileServer/dunmar/chatroom_service/photo_upload"},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 0}}}});
  const apitest::CallResult failed = run([&](auto c) { api_.file_uploadChatRoomPhoto(jpeg, "alice", kToken, 5, c); });
  EXPECT_FALSE(failed.error);
  EXPECT_EQ(failed.response.statusCode, 500);
  EXPECT_EQ(failed.data.object().value("status").toInt(), 0);
}

TEST_F(FileServerCallsTest, BackgroundUploadDeliversACodeAReplyAndAnError) {
  const QByteArray image(3000, '\x02');
  StatusResult result = runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto(image, "alice", kToken, 42, c); });
  EXPECT_EQ(result.code, 1);
  ASSERT_TRUE(result.reply);
  EXPECT_TRUE(result.reply->value("key").toString().startsWith("background-"));
  EXPECT_FALSE(result.error);
  QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  QJsonObject headers = headersOf(seen);
  EXPECT_EQ(headers.value("user_name").toString(), "alice");
  EXPECT_EQ(headers.value("chatroom").toString(), "42");
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  EXPECT_FALSE(headers.contains("token"));
  EXPECT_FALSE(headers.contains("x-request-id"));
  const QJsonObject part = seen.value("multipart").toArray().at(0).toObject();
  EXPECT_EQ(part.value("name").toString(), "upload_file");
  EXPECT_EQ(part.value("filename").toString(), "chatroom_photo.jpg");
  EXPECT_EQ(part.value("contentType").toString(), "image/jpeg");
  EXPECT_EQ(bytesOf(part), image);

  const QString path = QStringLiteral("/RuvFileServer/dunmar/chatroom_service/info/background/image");
  // 403 without an error of the client: the status as code and as an error, no reply.
  emulator->respond({{"path", path}, {"method", "POST"}, {"status", 403}, {"json", QJsonObject{{"status", 31}}}});
  result = runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto(image, "alice", kToken, 42, c); });
  EXPECT_EQ(result.code, 403);
  EXPECT_FALSE(result.reply);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 403);

  // The client's own error: its code.
  // (The client may send again once on a connection the server closed: drop every attempt.)
  emulator->respond({{"path", path}, {"method", "POST"}, {"drop", true}, {"times", -1}});
  result = runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto(image, "alice", kToken, 42, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, platform::urlerror::kDomain);
  EXPECT_EQ(result.code, result.error->code);
  EXPECT_LT(result.code, 0);
  EXPECT_FALSE(result.reply);

  emulator->control("clearResponses");

  // 200 with a body that is not JSON: no reply, the decoding error, code 0.
  emulator->respond(
      {{"path", path}, {"method", "POST"}, {"status", 200}, {"body", "<html>"}, {"contentType", "text/html"}});
  result = runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto(image, "alice", kToken, 42, c); });
  EXPECT_EQ(result.code, 0);
  EXPECT_FALSE(result.reply);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kJsonDecodingErrorDomain);

  // A reply without "status": code 0 with the reply.
  emulator->respond({{"path", path}, {"method", "POST"}, {"json", QJsonObject{{"key", "k"}}}});
  result = runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto(image, "alice", kToken, 42, c); });
  EXPECT_EQ(result.code, 0);
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->value("key").toString(), "k");
}

TEST_F(FileServerCallsTest, UploadFailuresNeverMoveTheApiHost) {
  api::DomainConfig& config = api::DomainConfig::instance();
  const QString first = config.accountSystemDomain();
  ASSERT_TRUE(testsupport::spinUntil([&] { return config.apiDomainController()->validDomains().size() == 3; }));
  // A server failure and a dropped connection on the current host, which would move a
  // transport call on to the next host.
  emulator->respond({{"path", "/RuvFileServer/dunmar/chatroom_service/photo_upload"},
                     {"status", 503},
                     {"json", QJsonObject{{"status", 0}}}});
  const apitest::CallResult failed = run([&](auto c) { api_.file_uploadChatRoomPhoto("jpeg", "alice", kToken, 5, c); });
  EXPECT_EQ(failed.response.statusCode, 503);
  emulator->respond({{"path", "/RuvFileServer/dunmar/user_service/log_upload"}, {"drop", true}, {"times", -1}});
  const apitest::CallResult dropped = run([&](auto c) { api_.file_uploadLog("bytes", "a.zip", c); });
  ASSERT_TRUE(dropped.error);
  EXPECT_EQ(config.accountSystemDomain(), first);
}

TEST_F(FileServerCallsTest, PhotoAndBackgroundDeletionsNameTheGroupInHeaders) {
  runStatus([&](auto c) { api_.uploadChatroomBackgroundPhoto("img", "alice", kToken, 42, c); });
  apitest::CallResult result =
      run([&](auto c) { api_.deleteChatroomBackgroundPhotoByUserName("alice", kToken, 42, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/RuvFileServer/dunmar/chatroom_service/info/background/image");
  EXPECT_EQ(seen.value("rawQuery").toString(), "");
  EXPECT_EQ(headersOf(seen).value("user_name").toString(), "alice");
  EXPECT_EQ(headersOf(seen).value("chatroom").toString(), "42");
  EXPECT_TRUE(headersOf(seen).contains("x-request-id"));  // through the transport
  EXPECT_TRUE(fileState().value("backgrounds").toObject().isEmpty());

  result = run([&](auto c) { api_.deleteChatRoomPhotoWithChatRoomID(77, "alice", kToken, false, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/RuvFileServer/dunmar/chatroom_service/photo_delete");
  EXPECT_EQ(seen.value("body").toString(), "");
  EXPECT_TRUE(headersOf(seen).value("content-type").toString().startsWith("application/x-www-form-urlencoded"));
  EXPECT_EQ(headersOf(seen).value("chatroom").toString(), "77");
  EXPECT_EQ(headersOf(seen).value("token").toString(), kToken);
  EXPECT_EQ(headersOf(seen).value("user_name").toString(), "alice");
  EXPECT_FALSE(headersOf(seen).contains("anonymous-chatroom"));

  result = run([&](auto c) { api_.deleteChatRoomPhotoWithChatRoomID(78, "alice", kToken, true, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(headersOf(emulator->lastRequest("/RuvFileServer/")).value("anonymous-chatroom").toString(), "78");
  const QJsonArray deleted = fileState().value("deletedPhotos").toArray();
  ASSERT_EQ(deleted.size(), 2);
  EXPECT_FALSE(deleted.at(0).toObject().value("anonymous").toBool());
  EXPECT_TRUE(deleted.at(1).toObject().value("anonymous").toBool());

  // The plain token header must be the account's own.
  result = run([&](auto c) { api_.deleteChatRoomPhotoWithChatRoomID(77, "bob", kToken, false, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(FileServerCallsTest, LogUploadCarriesNoAccountAndTheFileName) {
  const QByteArray archive = QByteArray("PK\x03\x04", 4) + QByteArray(4096, 'z');
  const QString name = QStringLiteral("Feedback_macos_alice_2026-12-17_01:02:03.4560.zip");
  const apitest::CallResult result = run([&](auto c) { api_.file_uploadLog(archive, name, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  const QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/RuvFileServer/dunmar/user_service/log_upload");
  const QJsonObject headers = headersOf(seen);
  EXPECT_FALSE(headers.contains("authorization"));
  EXPECT_FALSE(headers.contains("token"));
  EXPECT_FALSE(headers.contains("user_name"));
  EXPECT_FALSE(headers.contains("x-request-id"));
  EXPECT_EQ(headers.value("file_name").toString(), name);
  EXPECT_EQ(headers.value("device").toString(), "desktop");
  const QJsonObject part = seen.value("multipart").toArray().at(0).toObject();
  EXPECT_EQ(part.value("name").toString(), "upload_file");
  EXPECT_EQ(part.value("filename").toString(), name);
  EXPECT_EQ(part.value("contentType").toString(), "text/x-log");
  EXPECT_EQ(bytesOf(part), archive);
}

TEST_F(FileServerCallsTest, FileNamesCannotStartHeadersOrPartsOfTheirOwn) {
  // A name with a quote and a line break: it stays inside its header and its part.
  const QString name = QStringLiteral("a\"b\r\nx-injected: 1\r\n\r\nc.log");
  const apitest::CallResult result = run([&](auto c) { api_.file_uploadLog("bytes", name, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_FALSE(headersOf(seen).contains("x-injected"));
  EXPECT_EQ(headersOf(seen).value("file_name").toString(), "a\"b%0D%0Ax-injected: 1%0D%0A%0D%0Ac.log");
  const QJsonArray parts = seen.value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), "a%22b%0D%0Ax-injected: 1%0D%0A%0D%0Ac.log");
  EXPECT_EQ(bytesOf(parts.at(0).toObject()), "bytes");
}

TEST_F(FileServerCallsTest, FeedbackSendsTheCommentAndNumberedAttachments) {
  const QList<api::FeedbackAttachment> attachments{{QByteArray(70000, 'a'), "first.log"},
                                                   {"second bytes", "second.log"}};
  std::mutex lock;
  std::vector<std::pair<qint64, qint64>> progress;
  bool progressOffMain = false;
  apitest::Capture capture;
  const std::shared_ptr<api::UploadTask> task = api_.file_sendFeedbackToServer(
      "alice", kToken, "the subject line", QStringLiteral("It crashed — twice"), attachments,
      [&](qint64 completed, qint64 total) {
        std::lock_guard guard(lock);
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) progressOffMain = true;
        progress.emplace_back(completed, total);
      },
      capture.completion());
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(capture.wait());
  ASSERT_FALSE(capture.result().error) << capture.result().error->description().toStdString();
  EXPECT_EQ(capture.result().data.object().value("status").toInt(), 1);

  const QJsonObject seen = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/RuvFileServer/dunmar/user_service/comment_upload");
  const QJsonObject headers = headersOf(seen);
  EXPECT_EQ(headers.value("token").toString(), kToken);
  EXPECT_EQ(headers.value("user_name").toString(), "alice");
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(headers.value("file_name0").toString(), "first.log");
  EXPECT_EQ(headers.value("file_name1").toString(), "second.log");
  EXPECT_FALSE(headers.contains("x-request-id"));
  const QJsonArray parts = seen.value("multipart").toArray();
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(parts.at(0).toObject().value("name").toString(), "comment");
  EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), "comment");
  EXPECT_EQ(parts.at(0).toObject().value("contentType").toString(), "text/plain;charset=utf-8");
  EXPECT_EQ(QString::fromUtf8(bytesOf(parts.at(0).toObject())), QStringLiteral("It crashed — twice"));
  EXPECT_EQ(parts.at(1).toObject().value("name").toString(), "upload_file0");
  EXPECT_EQ(parts.at(1).toObject().value("filename").toString(), "first.log");
  EXPECT_EQ(parts.at(1).toObject().value("contentType").toString(), "text/x-log");
  EXPECT_EQ(bytesOf(parts.at(1).toObject()), attachments[0].data);
  EXPECT_EQ(parts.at(2).toObject().value("name").toString(), "upload_file1");
  EXPECT_EQ(bytesOf(parts.at(2).toObject()), attachments[1].data);
  // The subject goes nowhere.
  EXPECT_FALSE(seen.value("body").toString().contains("the subject line"));
  for (const QString& key : headers.keys()) EXPECT_NE(headers.value(key).toString(), "the subject line");

  // Progress on the main queue, ending with everything sent.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard guard(lock);
    return !progress.empty() && progress.back().first == progress.back().second && progress.back().second > 70000;
  })) <<
      [&] {
        std::lock_guard guard(lock);
        std::string text;
        for (const auto& [done, total] : progress) text += std::to_string(done) + "/" + std::to_string(total) + " ";
        return text;
      }();
  EXPECT_FALSE(progressOffMain);

  // Without a comment the attachments come first.
  apitest::Capture second;
  api_.file_sendFeedbackToServer("alice", kToken, "s", QString(), {{"x", "only.log"}}, nullptr, second.completion());
  ASSERT_TRUE(second.wait());
  const QJsonArray secondParts = emulator->lastRequest("/RuvFileServer/").value("multipart").toArray();
  ASSERT_EQ(secondParts.size(), 1);
  EXPECT_EQ(secondParts.at(0).toObject().value("name").toString(), "upload_file0");
  EXPECT_EQ(secondParts.at(0).toObject().value("filename").toString(), "only.log");
}

TEST_F(FileServerCallsTest, UploadsHaveATimeOutOfTheirOwn) {
  EXPECT_EQ(api::UploadTask::uploadTimeoutSeconds(),
            platform::Deployment::objectForKey("uploadTimeoutSeconds").toDouble());
  emulator->setDeployment({{"uploadTimeoutSeconds", 1}});
  EXPECT_EQ(api::UploadTask::uploadTimeoutSeconds(), 1.0);

  emulator->respond({{"path", "/RuvFileServer/dunmar/user_service/log_upload"},
                     {"delayMs", 4000},
                     {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result = run([&](auto c) { api_.file_uploadLog("bytes", "slow.zip", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_LT(timer.elapsed(), 3500);
  EXPECT_TRUE(result.data.isNone());

  // A time-out from the caller's own task, and cancelling.
  emulator->setDeployment({{"uploadTimeoutSeconds", 0}});
  EXPECT_EQ(api::UploadTask::uploadTimeoutSeconds(), api::UploadTask::kDefaultUploadTimeoutSeconds);
  emulator->respond({{"path", "/RuvFileServer/dunmar/user_service/log_upload"},
                     {"delayMs", 4000},
                     {"json", QJsonObject{{"status", 1}}}});
  apitest::Capture cancelled;
  auto task =
      api::UploadTask::create(AccountSysAPI::buildAccSysURLWithAPIName("/RuvFileServer/dunmar/user_service/log_upload"),
                              AccountSysAPI::getDefaultHeaders(), {{"upload_file", "x.zip", "text/x-log", "x"}},
                              nullptr, cancelled.completion());
  task->resume();
  ASSERT_TRUE(emulator->waitForRequests("/RuvFileServer/dunmar/user_service/log_upload", 2));
  task->cancel();
  ASSERT_TRUE(cancelled.wait(3000));
  ASSERT_TRUE(cancelled.result().error);
  EXPECT_EQ(cancelled.result().error->code, platform::urlerror::kCancelled);
}

}  // namespace
