// Safe-box calls against the service emulator: kept messages with their files, keeps made from
// uploaded files and copied back (through the transport, or with an image on an upload of its
// own), paging and reading (the raw reply), the signed batch delete with the stored JWT, the key
// backup with its secrets kept out of the log files, service errors, HTTP failures and time-outs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "RequestMatch.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/api/LogMask.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/settings/AccountPreferenceManager.h"

using api::AccountSysAPI;

namespace {

// SetUp registers this token for account alice with user id 7, which is why calls for "7" succeed
// and a call for "8" is refused. The backup test also searches the log files for this text.
const QString kToken = QStringLiteral("alice-login-token");
// A file key full of characters that mean something in a URL: slash, question mark, hash,
// ampersand, blank and at sign. Put into a path unencoded, it would split the path or start a
// query or fragment.
const QString kNasty = QStringLiteral("a/b?c#d&e f..@v2");
// Prefix of the user-service paths, handed to lastRequest and requests to pick out these calls.
// The batch delete lives under /api/v5/keep/ and has to be looked up there instead.
const QString kKeeps = QStringLiteral("/user_service/v2/");

using apitest::bearer;

// Description of a keep in the map form of the calls. It mixes numbers and strings on purpose, as
// every value must arrive as text, and its last key must not arrive at all. With "g-1" the fields
// sent have to equal kSentFields.
QVariantMap keepInfo(const QString& globalId) {
  return {{"global_id", globalId},
          {"chatroom_id", 42},
          {"is_group", 1},
          {"sender", "bob"},
          {"msg_type", 3},
          {"msg", "ENCRYPTED-TEXT"},
          {"server_time", 1700000000123LL},
          {"time_ms", 1700000000456LL},
          {"hash_id", 99},
          {"not_read", "ignored"}};
}

// Fixture for the safe-box tests: alice's account on the emulator, a fresh folder for files to
// upload, and helpers that upload keeps and take recorded requests apart. Each test gets a new
// fixture object, while api_ and the preference manager are process-wide and outlive it.
class SafeBoxCallsTest : public apitest::EmulatorTest {
 protected:
  // The base goes first because it provides the emulator used below. A fatal assertion in the base
  // returns from the base function alone, so HasFatalFailure has to be asked here before emulator
  // is touched.
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7);
    dir_ = testsupport::freshDir(QStringLiteral("safebox"));
  }
  // The stored JWT sits in a singleton, so it would leak from the batch-delete test into later
  // ones. It is cleared after every test, whether or not one was stored, hence the ignored result.
  void TearDown() override {
    AccountPreferenceManager::instance().API_setV5BackendJWTToken(QString(), "alice");
    apitest::EmulatorTest::TearDown();
  }
  // Writes the bytes to a file in the test's folder and returns its local URL. QFile closes and
  // flushes when the function ends, so the caller gets a complete file. An existing file of the
  // same name is overwritten.
  QUrl file(const QString& name, const QByteArray& bytes) {
    QFile out(dir_ + QLatin1Char('/') + name);
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(out.fileName());
  }
  // Uploads a keep as user 7, notes its keep id and returns its object id. Without a URL the keep
  // is text only. A failed upload is recorded as a test failure but does not stop the test, and
  // the returned id is then empty.
  QString uploadKeep(const QString& globalId, const QUrl& zip = {}) {
    const apitest::CallResult result =
        run([&](auto c) { api_.uploadKeepWithUserID("7", kToken, keepInfo(globalId), zip, c); });
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonObject keep = result.data.object().value("keep").toObject();
    // Paging goes by keep id while the other calls go by object id, so the pair is kept. The id is
    // read through QVariant as 64 bits, since toInt gives 0 for a number that does not fit an int.
    keepIds_.insert(keep.value("object_id").toString(), keep.value("keep_id").toVariant().toLongLong());
    return keep.value("object_id").toString();
  }
  static QJsonObject headersOf(const QJsonObject& seen) { return seen.value("headers").toObject(); }
  // The text fields of a recorded multipart request as name and value, so that a whole form can be
  // compared at once. File parts are left out, and of two fields with the same name the later one
  // wins.
  static QJsonObject texts(const QJsonObject& seen) {
    QJsonObject out;
    // A text part is known by a filename that is JSON null. A part with no filename key at all
    // would give an undefined value, for which isNull is false, and would be skipped.
    for (const QJsonValue& p : seen.value("multipart").toArray())
      if (p.toObject().value("filename").isNull())
        out.insert(p.toObject().value("name").toString(), p.toObject().value("text"));
    return out;
  }
  // The first part with this name, text or file. An empty object means there is none, which the
  // upload test uses to show that a text-only keep sends no file.
  static QJsonObject part(const QJsonObject& seen, const QString& name) {
    for (const QJsonValue& p : seen.value("multipart").toArray())
      if (p.toObject().value("name").toString() == name) return p.toObject();
    return {};
  }

  // The process-wide instance, so settings changed through it or its configuration are seen by
  // later tests as well.
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
  QString dir_;
  // Filled by uploadKeep. An id that was never uploaded reads as 0, which would ask for the first
  // page.
  QHash<QString, qint64> keepIds_;  // object id -> keep id of the uploads
};

// What keepInfo("g-1") becomes on the wire: nine fields, all of them strings because form fields
// carry text. Both the multipart upload and the URL-encoded file-to-keep call are compared with
// it.
const QJsonObject kSentFields{{"global_id", "g-1"},
                              {"chatroom_id", "42"},
                              {"is_group", "1"},
                              {"sender", "bob"},
                              {"type", "3"},
                              {"msg", "ENCRYPTED-TEXT"},
                              {"server_time", "1700000000123"},
                              {"time_ms", "1700000000456"},
                              {"hash_id", "99"}};

TEST_F(SafeBoxCallsTest, UploadKeepSendsTheDescriptionAndTheFile) {
  // 5004 bytes, the first four not all printable. The length is given explicitly so the array does
  // not depend on a terminating zero, and the bytes have to come back unchanged.
  const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(5000, 'k');
  apitest::CallResult result =
      run([&](auto c) { api_.uploadKeepWithUserID("7", kToken, keepInfo("g-1"), file("keep.zip", zip), c); });
  // The text after the stream operator is evaluated only when the assertion fails, so error is
  // dereferenced only when it is set. The same pattern is used throughout.
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest(kKeeps);
  // The map form has to yield a POST to the keep path of the user id given as the first argument,
  // with the token as bearer authorization.
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keep");
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  EXPECT_TRUE(headersOf(seen).contains("x-request-id"));
  // "msg_type" travels as "type"; keys outside the description are not read.
  EXPECT_EQ(texts(seen), kSentFields);
  // The emulator records file content as base64, so it is decoded before the comparison with the
  // bytes written to disk.
  EXPECT_EQ(QByteArray::fromBase64(part(seen, "keep_file").value("base64").toString().toLatin1()), zip);
  EXPECT_EQ(part(seen, "keep_file").value("filename").toString(), "keep.zip");
  // Nine text fields from kSentFields plus the one file part make ten. An extra field such as
  // "not_read" would raise the count.
  EXPECT_EQ(seen.value("multipart").toArray().size(), 10);

  // A text-only keep has no file part; absent values are left out; the long form says the same.
  QVariantMap partial = keepInfo("g-2");
  partial.remove("hash_id");
  // An invalid QVariant under an existing key must count as absent, just like the removed
  // "hash_id". Otherwise an empty "sender" field would be sent.
  partial.insert("sender", QVariant());
  result = run([&](auto c) { api_.uploadKeepWithUserID("7", kToken, partial, QUrl(), c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest(kKeeps);
  EXPECT_TRUE(part(seen, "keep_file").isEmpty());
  EXPECT_FALSE(texts(seen).contains("hash_id"));
  EXPECT_FALSE(texts(seen).contains("sender"));
  // Nine fields less "hash_id" and "sender" leave seven.
  EXPECT_EQ(texts(seen).size(), 7);

  // The positional form with gaps: sender, server time and time are invalid QVariants and the URL
  // is empty. Of the nine fields six remain, and false has to travel as "0", not be taken for an
  // absent value.
  result = run([&](auto c) {
    api_.uploadKeepWithUserID("7", kToken, "g-3", 5, false, QVariant(), 1, "m", QVariant(), QVariant(), QUrl(), 4, c);
  });
  EXPECT_EQ(texts(emulator->lastRequest(kKeeps)), (QJsonObject{{"global_id", "g-3"},
                                                               {"chatroom_id", "5"},
                                                               {"is_group", "0"},
                                                               {"type", "1"},
                                                               {"msg", "m"},
                                                               {"hash_id", "4"}}));
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
}

// Follows one file through the whole circle: file to keep, keep back to a file without and with an
// image, then the expiry of the new file. Each step uses an id returned by an earlier one, so the
// order matters.
TEST_F(SafeBoxCallsTest, FileToKeepAndBackToAFile) {
  // A file uploaded for a message, with a key that needs encoding.
  emulator->control("safebox.addFile", {{"fileKey", kNasty}, {"userId", "7"}});
  apitest::CallResult result = run([&](auto c) { api_.fileToKeepWithUserID("7", kToken, keepInfo("g-1"), kNasty, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  // "path" holds the decoded form, so the key must read back exactly as it was given.
  EXPECT_EQ(seen.value("path").toString(), "/user_service/v2/7/file2keep/" + kNasty);
  // The encoded path has one slash each before user_service, v2, 7, file2keep and the key: five.
  // If the slash inside the key were not encoded, there would be six.
  EXPECT_EQ(seen.value("rawPath").toString().count('/'), 5);
  EXPECT_TRUE(headersOf(seen).value("content-type").toString().startsWith("application/x-www-form-urlencoded"));
  // The same nine fields as in the upload, but URL-encoded, as there is no file to send. The file
  // key travels in the path and is not among them.
  EXPECT_EQ(seen.value("form").toObject(), kSentFields);
  const QString keepKey = result.data.object().value("keep").toObject().value("object_id").toString();
  ASSERT_FALSE(keepKey.isEmpty());

  // Back to a message file without an image: an empty multipart form through the transport.
  result = run([&](auto c) { api_.keepToFileWithUserID("7", kToken, keepKey, QByteArray(), c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keep2file/" + keepKey);
  EXPECT_TRUE(headersOf(seen).value("content-type").toString().startsWith("multipart/form-data"));
  // The content type says multipart although there is not a single part: the form is sent even
  // when it is empty.
  EXPECT_EQ(seen.value("multipart").toArray().size(), 0);
  EXPECT_TRUE(headersOf(seen).contains("x-request-id"));
  // This road identifies the caller by the authorization header alone. The upload with an image,
  // further down, adds a "token" header.
  EXPECT_FALSE(headersOf(seen).contains("token"));
  // Key of the message file made by this copy, needed for the expiry query at the end. The copy
  // with an image returns a further key for the image, which must be missing here.
  const QString fileKey = result.data.object().value("object_id").toString();
  EXPECT_FALSE(result.data.object().contains("attach_object_id"));

  // With an image: its own upload, the plain token header, no request id.
  const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(3000, '\x07');
  result = run([&](auto c) { api_.keepToFileWithUserID("7", kToken, keepKey, jpeg, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  // On this road an HTTP failure does not set error, so the status code has to be checked by
  // itself.
  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_FALSE(result.data.object().value("attach_object_id").toString().isEmpty());
  seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keep2file/" + keepKey);
  EXPECT_EQ(headersOf(seen).value("token").toString(), kToken);
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(headersOf(seen).value("device").toString(), "desktop");
  EXPECT_FALSE(headersOf(seen).contains("x-request-id"));
  const QJsonArray parts = seen.value("multipart").toArray();
  // The image is the sole part. Its part name, file name and type are set by the client, as the
  // caller passes nothing but bytes.
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts.at(0).toObject().value("name").toString(), "attach_file");
  EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), "attach_file.jpg");
  EXPECT_EQ(parts.at(0).toObject().value("contentType").toString(), "image/jpeg");
  EXPECT_EQ(QByteArray::fromBase64(parts.at(0).toObject().value("base64").toString().toLatin1()), jpeg);

  // The file's expiry; a file the service does not know is its error, not the client's.
  result = run([&](auto c) { api_.getFileExpireWithUserID("7", kToken, fileKey, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/fileExpire/" + fileKey);
  EXPECT_EQ(seen.value("body").toString(), "");
  // Read as a double because toInt gives 0 for a number beyond the int range, and a large time
  // would then look like no time.
  EXPECT_GT(result.data.object().value("data").toObject().value("expireTime").toDouble(), 0);
  result = run([&](auto c) { api_.fileToKeepWithUserID("7", kToken, keepInfo("g-9"), "unknown", c); });
  EXPECT_FALSE(result.error);
  // The HTTP exchange succeeded, so error stays empty. The refusal shows in the status of the
  // reply, 2 where a success has 1.
  EXPECT_EQ(result.data.object().value("status").toInt(), 2);
}

// Uploads three keeps, reads one and then runs a table of calls that list, count and delete them.
// The state on the service carries over from row to row.
TEST_F(SafeBoxCallsTest, PagingReadingAndDeletingKeeps) {
  // The one upload with a file, four bytes long. The size row later expects a count of 3 and a
  // size of 4, as the text-only keeps add nothing to the size.
  const QString first = uploadKeep("g-1", file("a.zip", "AAAA"));
  const QString second = uploadKeep("g-2");
  const QString third = uploadKeep("g-3");

  // The raw reply: the stored archive's bytes.
  apitest::CallResult result = run([&](auto c) { api_.getKeepWithUserID("7", kToken, first, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  // Has to be fatal, since the optional is dereferenced below. The reply is passed on as bytes and
  // the JSON side stays undefined, so callers must not look for a status here.
  ASSERT_TRUE(result.data.bytes.has_value());
  EXPECT_TRUE(result.data.json.isUndefined());
  EXPECT_EQ(*result.data.bytes, QByteArray("AAAA"));
  EXPECT_EQ(emulator->lastRequest(kKeeps).value("rawPath").toString(), "/user_service/v2/7/keep/" + first);

  // One call with the request it must cause and a check of its reply. The checks shared by all
  // rows are in the loop below.
  struct Row {
    const char* name;
    const char* method;
    QString rawPath;
    std::function<void(api::DataCompletion)> call;
    std::function<void(const QJsonObject& reply)> check;
  };
  // The items of a page, and its deletion markers by type.
  const auto keys = [](const QJsonObject& reply) {
    // Without the filter the deletion markers would be listed as keeps, and the last row could not
    // find the page empty.
    QStringList out;
    for (const QJsonValue& k : reply.value("keep").toArray())
      if (k.toObject().value("type").toInt() != 70 && k.toObject().value("type").toInt() != 73)
        out.append(k.toObject().value("object_id").toString());
    return out;
  };
  const auto markers = [](const QJsonObject& reply) {
    QList<int> out;
    for (const QJsonValue& k : reply.value("keep").toArray())
      if (k.toObject().value("type").toInt() == 70 || k.toObject().value("type").toInt() == 73)
        out.append(k.toObject().value("type").toInt());
    return out;
  };
  // The order of the rows is part of the test: three keeps are listed and counted, one is deleted,
  // "delete all" then reports 2, and the last page holds just markers. Moving a row changes the
  // numbers. The lambdas capture locals by reference, so the rows must not outlive this test.
  const std::vector<Row> rows = {
      {"first page", "GET", "/user_service/v2/7/keeplist/0",
       [&](auto c) { api_.getKeepListWithUserID("7", kToken, 0, c); },
       [&](const QJsonObject& r) {
         EXPECT_EQ(keys(r), (QStringList{first, second, third}));
       }},
      {"after a keep id", "GET", "/user_service/v2/7/keeplist/" + QString::number(keepIds_.value(first)),
       [&](auto c) { api_.getKeepListWithUserID("7", kToken, keepIds_.value(first), c); },
       [&](const QJsonObject& r) {
         // The keep whose id is given is itself left out: starting after the first of three leaves
         // the second and third.
         EXPECT_EQ(keys(r), (QStringList{second, third}));
       }},
      {"size", "GET", "/user_service/v2/7/keepsize", [&](auto c) { api_.getKeepSizeWithUserID("7", kToken, c); },
       [&](const QJsonObject& r) {
         EXPECT_EQ(r.value("data").toObject().value("count").toInt(), 3);
         EXPECT_EQ(r.value("data").toObject().value("size").toInt(), 4);
       }},
      {"delete one", "DELETE", "/user_service/v2/7/keep/" + second,
       [&](auto c) { api_.deleteKeepWithUserID("7", kToken, second, c); }, [](const QJsonObject&) {}},
      {"delete all", "DELETE", "/user_service/v2/7/allkeep",
       [&](auto c) { api_.deleteAllKeepWithUserID("7", kToken, c); },
       [&](const QJsonObject& r) { EXPECT_EQ(r.value("data").toObject().value("deleted").toInt(), 2); }},
      {"empty now, with the deletions marked", "GET", "/user_service/v2/7/keeplist/0",
       [&](auto c) { api_.getKeepListWithUserID("7", kToken, "0", c); },
       [&](const QJsonObject& r) {
         // This row passes its starting point as the string "0", the first row as the number 0.
         // Both have to produce the same path.
         EXPECT_TRUE(keys(r).isEmpty());
         // One marker for the single deletion and one for the deletion of the rest, in the order
         // in which the two rows ran.
         EXPECT_EQ(markers(r), (QList<int>{70, 73}));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the requests of the uploads and earlier rows, so that the list read after the call
    // holds this row's requests alone.
    emulator->clearRequests();
    result = run(row.call);
    // Fatal, because later rows count on the effect of this one.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonArray seen = emulator->requests(kKeeps);
    // Exactly one request per call: a repeated or additional request would fail here.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).toObject().value("method").toString(), row.method);
    EXPECT_EQ(seen.at(0).toObject().value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.at(0).toObject().value("body").toString(), "");
    EXPECT_EQ(headersOf(seen.at(0).toObject()).value("authorization").toString(), bearer(kToken));
    row.check(result.data.object());
  }

  // A keep the service does not know: its status, passed on.
  result = run([&](auto c) { api_.deleteKeepWithUserID("7", kToken, first, c); });
  // "delete all" has already removed the first keep, so the service no longer knows it. That is a
  // status of 2 in a normal reply, not an error.
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 2);
}

// Calls the batch delete without a JWT, with one, and without keys. This call goes by account name
// rather than user id and takes its credential from the stored preferences, not from its token
// argument.
TEST_F(SafeBoxCallsTest, BatchDeleteIsSignedAndCarriesTheStoredJwt) {
  const QString first = uploadKeep("g-1");

  // No JWT stored: "Bearer " with nothing after it, and the service refuses.
  AccountPreferenceManager::instance().API_setV5BackendJWTToken(QString(), "alice");  // false when none was stored
  // Precondition for the refusal below: a JWT left in the preferences would let the request
  // through.
  ASSERT_TRUE(AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName("alice").isEmpty());
  // The task is kept to read the headers as the client set them. The recorded request cannot show
  // the blank after "Bearer".
  std::shared_ptr<api::DataTask> task;
  apitest::CallResult result =
      run([&](auto c) { task = api_.deleteKeepBatchWithUserName("alice", "unused-token", QStringList{first}, c); });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->requestHeaders().value("Authorization"), "Bearer ");
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  QJsonObject seen = emulator->lastRequest("/api/v5/keep/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/api/v5/keep/delete/batch");
  // (The server's HTTP parser trims the trailing blank of a header value.)
  EXPECT_EQ(headersOf(seen).value("authorization").toString().trimmed(), "Bearer");
  // The signing headers are sent even when there is no JWT, so signing does not depend on one
  // being stored.
  for (const char* name : {"x-nonce", "x-username", "x-timestamp", "x-signature"})
    EXPECT_TRUE(headersOf(seen).contains(name)) << name;

  // With the account's JWT: signed for the account name, the keys in the body.
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  // The setter's result counts here, since without a stored JWT the next call would be refused
  // with 401 again.
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
  result = run([&](auto c) {
    api_.deleteKeepBatchWithUserName("alice", "unused-token", QStringList{first, "gone"}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  seen = emulator->lastRequest("/api/v5/keep/");
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), "Bearer " + jwt);
  EXPECT_EQ(headersOf(seen).value("x-username").toString(), "alice");
  const QString timestamp = headersOf(seen).value("x-timestamp").toString();
  const QString nonce = headersOf(seen).value("x-nonce").toString();
  // Time stamp and nonce change with every request, so the signature is computed afresh from the
  // values that were sent. With time stamp 5 and nonce n the signed text would be "alice.5.n".
  EXPECT_EQ(headersOf(seen).value("x-signature").toString(),
            AccountSysAPI::createHMACSignature("alice." + timestamp + "." + nonce, emulator->signingKey()));
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"keys", QJsonArray{first, "gone"}}}));
  // The token argument must not appear in the body, and the authorization header checked above
  // carries the JWT in its place.
  EXPECT_FALSE(seen.value("body").toString().contains("unused-token"));
  // A batch can succeed in part: the unknown key is listed under "failed" while the call as a
  // whole reports no error.
  EXPECT_EQ(result.data.object().value("data").toObject().value("deleted").toArray(), QJsonArray{first});
  EXPECT_EQ(result.data.object().value("data").toObject().value("failed").toArray(), QJsonArray{"gone"});

  // Without keys the body is empty, which the service refuses as a bad request.
  result = run([&](auto c) { api_.deleteKeepBatchWithUserName("alice", QString(), std::nullopt, c); });
  EXPECT_EQ(emulator->lastRequest("/api/v5/keep/").value("json").toObject(), QJsonObject{});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
}

// Switches the key backup on, reads it, changes it, switches it off, and then searches the log
// files written meanwhile. The steps build on each other: the change needs the first password
// hash, and the last read needs the backup to be gone.
TEST_F(SafeBoxCallsTest, KeyBackupRoundTripKeepsItsSecretsOutOfTheLogFiles) {
  // The form field names under which the secrets travel below. The log mask has to know every one
  // of them by name.
  for (const char* name : {"encrypted_key", "password_hash", "old_password_hash", "new_password_hash"})
    EXPECT_TRUE(api::logmask::isSecretName(name)) << name;

  const QString folder = testsupport::freshDir(QStringLiteral("safebox-logs"));
  // Created before the first call, so that all the calls of this test are written to the fresh
  // folder.
  std::shared_ptr<DNMRLogManager> logs = DNMRLogManager::create(folder);
  ASSERT_TRUE(logs);
  // Key and password hash for switching on, then key and password hash for the change. All four
  // are distinct and easy to find, so a leak in the log names the value concerned.
  const QStringList secrets = {"ENCRYPTED-BOX-KEY-1", "PASSWORD-HASH-ONE", "ENCRYPTED-BOX-KEY-2", "PASSWORD-HASH-TWO"};

  apitest::CallResult result = run(
      [&](auto c) { api_.turnOnKeepBackupWithUserID("7", kToken, secrets[0], 17, secrets[1], 1700000000000LL, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  // The paths differ in their ending: switching on uses "keepbackup", reading and switching off
  // "keepbackup/", and changing "keepbackup/0". Each is compared exactly.
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keepbackup");
  EXPECT_EQ(seen.value("form").toObject(), (QJsonObject{{"encrypted_key", secrets[0]},
                                                        {"password_hash", secrets[1]},
                                                        {"hash_id", "17"},
                                                        {"last_create_time", "1700000000000"}}));

  result = run([&](auto c) { api_.getKeepBackupKeyWithUserID("7", kToken, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest(kKeeps).value("rawPath").toString(), "/user_service/v2/7/keepbackup/");
  EXPECT_EQ(result.data.object().value("encrypted_key").toString(), secrets[0]);

  // A wrong old password is the service's refusal; the right one replaces key and password.
  result = run([&](auto c) { api_.setKeepBackupKeyWithUserID("7", kToken, secrets[2], 18, "not-it", secrets[3], c); });
  EXPECT_FALSE(result.error);
  // The refused change must leave the backup as it was, because the next call still succeeds with
  // the first password hash.
  EXPECT_EQ(result.data.object().value("status").toInt(), 4);
  result =
      run([&](auto c) { api_.setKeepBackupKeyWithUserID("7", kToken, secrets[2], 18, secrets[1], secrets[3], c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keepbackup/0");
  EXPECT_EQ(seen.value("form").toObject(), (QJsonObject{{"encrypted_key", secrets[2]},
                                                        {"old_password_hash", secrets[1]},
                                                        {"new_password_hash", secrets[3]},
                                                        {"hash_id", "18"}}));
  result = run([&](auto c) { api_.getKeepBackupKeyWithUserID("7", kToken, c); });
  // Reading back shows that the change was stored and not merely acknowledged.
  EXPECT_EQ(result.data.object().value("password_hash").toString(), secrets[3]);

  result = run([&](auto c) { api_.turnOffKeepBackupWithUserID("7", kToken, c); });
  seen = emulator->lastRequest(kKeeps);
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user_service/v2/7/keepbackup/");
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  result = run([&](auto c) { api_.getKeepBackupKeyWithUserID("7", kToken, c); });
  // With the backup switched off, the read still completes as a normal reply, here with status 800
  // and not as an HTTP failure.
  EXPECT_EQ(result.data.object().value("status").toInt(), 800);

  // Has to come before the files are read: lines not yet written would be missed, and the search
  // for secrets would pass without having seen them.
  ASSERT_TRUE(logs->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  // All the log files are joined, as the output may be spread over more than one.
  QByteArray written;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile in(folder + QLatin1Char('/') + name);
    if (in.open(QIODevice::ReadOnly)) written += in.readAll();
  }
  // Guards the checks that follow: in an empty log no secret would be found either, and they would
  // pass without proving anything.
  EXPECT_TRUE(written.contains("/keepbackup")) << "the calls themselves are logged";
  for (const QString& secret : secrets) EXPECT_FALSE(written.contains(secret.toUtf8())) << secret.toStdString();
  // The token went out in the authorization header of each of these calls, so it has to be kept
  // out of the log as well.
  EXPECT_FALSE(written.contains(kToken.toUtf8()));
}

// Covers an HTTP refusal, a server failure and time-outs, and then shows how the image upload
// differs from the transport in reporting them.
TEST_F(SafeBoxCallsTest, FailuresReachTheCompletion) {
  // Another user's id: 401 with the service's body.
  apitest::CallResult result = run([&](auto c) { api_.getKeepListWithUserID("8", kToken, 0, c); });
  // The token belongs to user 7, the path names user 8.
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 401);
  // The error does not replace the reply: its body is still handed over in data, so a caller can
  // read the service's status.
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);

  emulator->respond({{"path", "/user_service/v2/7/keepsize"}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.getKeepSizeWithUserID("7", kToken, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 500);

  // Uploads wait for the upload time-out, the transport's and the image copy's alike.
  emulator->setDeployment({{"uploadTimeoutSeconds", 1}});
  // The reply comes after 4000 ms while uploads may take one second. The limit of 3500 ms checked
  // below lies between the two, so it holds only if the client gave up by itself.
  emulator->respond({{"path", "/user_service/v2/7/keep"}, {"delayMs", 4000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  result = run([&](auto c) { api_.uploadKeepWithUserID("7", kToken, keepInfo("g"), file("z.zip", "z"), c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_LT(timer.elapsed(), 3500);

  // Goes to the same path as the delayed upload. The prepared reply has to be used up by then, or
  // this upload would time out too.
  const QString keep = uploadKeep("g-1");
  // Matched by prefix because the path ends in a keep id that the service assigned.
  emulator->respond(
      {{"prefix", "/user_service/v2/7/keep2file/"}, {"delayMs", 4000}, {"json", QJsonObject{{"status", 1}}}});
  // Restarted so that the upload in between is not counted against the limit.
  timer.restart();
  result = run([&](auto c) { api_.keepToFileWithUserID("7", kToken, keep, "jpeg", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_LT(timer.elapsed(), 3500);
  // After a time-out there is no reply and so no data, unlike an HTTP failure, which brings its
  // body along.
  EXPECT_TRUE(result.data.isNone());

  // On the image road an HTTP failure is the response's, not an error, and the API host stays.
  api::DomainConfig& config = api::DomainConfig::instance();
  // Noted before the failure, to show afterwards that a 503 on this road does not switch the
  // client to another host.
  const QString host = config.accountSystemDomain();
  emulator->respond(
      {{"prefix", "/user_service/v2/7/keep2file/"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.keepToFileWithUserID("7", kToken, keep, "jpeg", c); });
  EXPECT_FALSE(result.error);
  // The same kind of failure that set error for the keep size above is found here in the response
  // alone. Callers that pass an image have to look at the status code.
  EXPECT_EQ(result.response.statusCode, 503);
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  EXPECT_EQ(config.accountSystemDomain(), host);

  // A keep the service does not know: its status, on the same road.
  result = run([&](auto c) { api_.keepToFileWithUserID("7", kToken, "missing-keep", "jpeg", c); });
  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_EQ(result.data.object().value("status").toInt(), 2);
}

}  // namespace

namespace {

// Every call hands a service error (a reply whose status is not 1) and an HTTP failure on to its
// completion unchanged; the raw reply as bytes.
TEST_F(SafeBoxCallsTest, EveryCallHandsOnServiceErrorsAndHttpFailures) {
  // Made before the table, whose first row captures it by reference.
  const QUrl zip = file("e.zip", "e");
  // One call with the method and path it uses, which serve to place the prepared reply. Had the
  // call used another path, that reply would not reach it.
  struct Row {
    const char* method;
    QString path;
    std::function<void(api::DataCompletion)> call;
  };
  const QString b = "/user_service/v2/7/";
  // Each call is made twice, against prepared replies, so ids such as "k1" and "f1" need not exist
  // and the order of rows is free. The copy back to a file passes no image on purpose: with one,
  // the 502 below would not set error.
  const std::vector<Row> rows = {
      {"POST", b + "keep", [&](auto c) { api_.uploadKeepWithUserID("7", kToken, keepInfo("g"), zip, c); }},
      {"POST", b + "keep",
       [&](auto c) { api_.uploadKeepWithUserID("7", kToken, "g", 1, 0, "s", 1, "m", 2, 3, QUrl(), 4, c); }},
      {"PUT", b + "file2keep/f1", [&](auto c) { api_.fileToKeepWithUserID("7", kToken, keepInfo("g"), "f1", c); }},
      {"PUT", b + "file2keep/f1",
       [&](auto c) { api_.fileToKeepWithUserID("7", kToken, "g", 1, 0, "s", 1, "m", 2, 3, "f1", 4, c); }},
      {"PUT", b + "keep2file/k1", [&](auto c) { api_.keepToFileWithUserID("7", kToken, "k1", QByteArray(), c); }},
      {"GET", b + "fileExpire/f1", [&](auto c) { api_.getFileExpireWithUserID("7", kToken, "f1", c); }},
      {"GET", b + "keeplist/k1", [&](auto c) { api_.getKeepListWithUserID("7", kToken, "k1", c); }},
      {"GET", b + "keep/k1", [&](auto c) { api_.getKeepWithUserID("7", kToken, "k1", c); }},
      {"GET", b + "keepbackup/", [&](auto c) { api_.getKeepBackupKeyWithUserID("7", kToken, c); }},
      {"GET", b + "keepsize", [&](auto c) { api_.getKeepSizeWithUserID("7", kToken, c); }},
      {"DELETE", b + "keep/k1", [&](auto c) { api_.deleteKeepWithUserID("7", kToken, "k1", c); }},
      {"DELETE", b + "allkeep", [&](auto c) { api_.deleteAllKeepWithUserID("7", kToken, c); }},
      {"POST", b + "keepbackup", [&](auto c) { api_.turnOnKeepBackupWithUserID("7", kToken, "k", 1, "h", 2, c); }},
      {"DELETE", b + "keepbackup/", [&](auto c) { api_.turnOffKeepBackupWithUserID("7", kToken, c); }},
      {"PUT", b + "keepbackup/0", [&](auto c) { api_.setKeepBackupKeyWithUserID("7", kToken, "k", 1, "o", "n", c); }},
      {"POST", "/api/v5/keep/delete/batch",
       [&](auto c) { api_.deleteKeepBatchWithUserName("alice", kToken, QStringList{"k1"}, c); }},
  };
  // HTTP succeeds while the service reports a status other than 1. The second field shows that the
  // body is passed on whole.
  const QJsonObject busy{{"status", 7}, {"message", "busy"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    // Both method and path are needed for the match, since "keep/k1" and "keepbackup/" each occur
    // with GET and with DELETE.
    emulator->respond({{"method", row.method}, {"path", row.path}, {"json", busy}});
    apitest::CallResult result = run(row.call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response.statusCode, 200);
    // Reading a keep gives the raw reply, so even an error object arrives as bytes and has to be
    // parsed here. Deleting a keep uses the same path, hence the look at the method.
    if (row.path.endsWith("keep/k1") && QString(row.method) == "GET") {
      ASSERT_TRUE(result.data.bytes.has_value());
      EXPECT_EQ(QJsonDocument::fromJson(*result.data.bytes).object(), busy);
    } else {
      EXPECT_EQ(result.data.object(), busy);
    }

    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 502}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 502);
    // For the 502 the body is read as an object in every row, including the reading of a keep,
    // whose successful reply came as bytes.
    EXPECT_EQ(result.data.object(), (QJsonObject{{"status", 0}}));
  }
}

// Each keep filled by name sends what its positional form sends. The values differ from field to
// field, so one taken for another shows.
TEST_F(SafeBoxCallsTest, KeepsByNameSendWhatThePositionalFormsSend) {
  // Captured by both upload forms, so the file parts are the same too.
  const QUrl zip = file("named.zip", "PK-named");
  // Designated initialisers must follow the order in which the fields are declared. The values
  // repeat those of the positional calls below and have to be changed together with them.
  const api::SafeBoxCalls::KeepFields keep{.globalID = "g-7",
                                           .chatroomID = 42,
                                           .isGroup = true,
                                           .sender = "bob",
                                           .type = 3,
                                           .msg = "ENCRYPTED-TEXT",
                                           .serverTime = 1700000000123LL,
                                           .time = 1700000000456LL,
                                           .hashID = 99};
  // The path serves both to find the recorded requests and to be compared with the raw path, so it
  // must be given in encoded form; "f-1" needs no encoding. Replies are not checked, so the
  // service need not know that file.
  const std::vector<apitest::BothForms> forms = {
      {"upload", kKeeps + "7/keep",
       [&](auto c) {
         // Chat room 42, type 3 and hash id 99 are distinct, and the two times differ as well
         // (…123 and …456). Swapping two of them in either form would give unequal requests.
         api_.uploadKeepWithUserID("7", kToken, "g-7", 42, true, "bob", 3, "ENCRYPTED-TEXT", 1700000000123LL,
                                   1700000000456LL, zip, 99, c);
       },
       [&](auto c) { api_.uploadKeepWithUserID({.userID = "7", .token = kToken, .keep = keep, .fileURL = zip}, c); }},
      {"file to keep", kKeeps + "7/file2keep/f-1",
       [&](auto c) {
         api_.fileToKeepWithUserID("7", kToken, "g-7", 42, true, "bob", 3, "ENCRYPTED-TEXT", 1700000000123LL,
                                   1700000000456LL, "f-1", 99, c);
       },
       [&](auto c) { api_.fileToKeepWithUserID({.userID = "7", .token = kToken, .keep = keep, .fileKey = "f-1"}, c); }},
  };
  apitest::expectSameRequests(*emulator, forms);
}

}  // namespace
