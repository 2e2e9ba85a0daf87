// The emulator's kept state: with a state file, a restart brings back what a signed-in client
// relies on (its login token and JWT, messages not yet fetched and the fetch position, the group
// key pair, the names given to contacts, stored files), and the certificate authority the client
// trusts stays the same. Stored files live beside the state file, and a state file of the
// earlier form (files and all inside it) still loads.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/calls/ContactCalls.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EmulatorState : public apitest::EmulatorTest, public ::testing::WithParamInterface<bool> {
 protected:
  EmulatorState() { emulatorOptions.keepState = GetParam(); }

  // A call of the check area with the headers; the account name the service read from them, or
  // the error code when it refused.
  QString check(const QString& path, const api::HeaderMap& headers) {
    apitest::Capture capture;
    api::CallRequest request;
    request.method = api::kHttpPost;
    request.path = path;
    request.headers = headers;
    request.params = QVariantMap{{"n", 1}};
    AccountSysAPI::send(request, capture.completion());
    if (!capture.wait()) return QStringLiteral("no answer");
    const apitest::CallResult result = capture.result();
    if (result.error) return QStringLiteral("refused %1").arg(result.error->code);
    return result.data.object().value("account").toString();
  }
  // The payloads of the account's messages after the sequence id.
  QStringList fetch(qint64 after) {
    const apitest::CallResult result = run([&](api::DataCompletion c) {
      AccountSysAPI::instance().message_getMessage("alice", kToken, kUserId, "alice_bob", after, "0", std::move(c));
    });
    if (result.error) return {QStringLiteral("refused %1").arg(result.error->code)};
    QStringList payloads;
    for (const QJsonValue& m : result.data.object().value("new_messages").toArray())
      payloads << m.toObject().value("payload").toString();
    return payloads;
  }
};

TEST_P(EmulatorState, ARestartKeepsTokensQueuedMessagesAndTheAuthorityOnlyWithAStateFile) {
  const bool kept = GetParam();
  emulator->addAccount("alice", kToken, kUserId, {{"uuid", "alice-device"}});
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  ASSERT_FALSE(jwt.isEmpty());
  for (const char* payload : {"first", "second", "third"})
    emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", payload}});
  // The client fetched the first message before the restart.
  ASSERT_EQ(fetch(0), QStringList({"first", "second", "third"}));
  const QByteArray authority = contentsOf(emulator->caFile());
  ASSERT_FALSE(authority.isEmpty());
  const int port = emulator->port();

  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(emulator->port(), port);
  EXPECT_EQ(contentsOf(emulator->caFile()), authority) << "a client trusting the old authority still connects";
  if (kept) {
    EXPECT_EQ(check("/checks/jwt", AccountSysAPI::jwtHeaders(jwt)), "alice");
    EXPECT_EQ(check("/checks/token", AccountSysAPI::tokenHeaders(kToken)), "alice");
    EXPECT_EQ(fetch(1), QStringList({"second", "third"}));
    // New messages continue the account's sequence.
    emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", "fourth"}});
    EXPECT_EQ(fetch(3), QStringList({"fourth"}));
  } else {
    EXPECT_EQ(check("/checks/jwt", AccountSysAPI::jwtHeaders(jwt)), "refused 401");
    EXPECT_EQ(check("/checks/token", AccountSysAPI::tokenHeaders(kToken)), "refused 401");
  }
}

INSTANTIATE_TEST_SUITE_P(StateFile, EmulatorState, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Kept" : "Fresh"; });

QJsonObject readJson(const QString& path) {
  return QJsonDocument::fromJson(contentsOf(path)).object();
}

bool writeJson(const QString& path, const QJsonObject& json) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(json).toJson()) > 0;
}

// The state as earlier runs wrote it: every stored file back inside as Base64.
QJsonValue inlineFiles(const QJsonValue& value, const QDir& files) {
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& v : value.toArray()) out.append(inlineFiles(v, files));
    return out;
  }
  if (!value.isObject()) return value;
  QJsonObject object = value.toObject();
  if (object.value("$snapshot") == QJsonValue("file")) {
    const QByteArray bytes = contentsOf(files.filePath(object.value("name").toString()));
    return QJsonObject{{"$snapshot", "bytes"}, {"base64", QString::fromLatin1(bytes.toBase64())}};
  }
  for (auto it = object.begin(); it != object.end(); ++it) it.value() = inlineFiles(it.value(), files);
  return object;
}

QByteArray randomBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// The inode of a file, 0 when it is missing: a file written anew gets another.
ino_t inodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class KeptState : public apitest::EmulatorTest {
 protected:
  KeptState() { emulatorOptions.keepState = true; }
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", "bob-login-token", 8);
  }
  QString filesDir() const { return emulator->stateFile() + QStringLiteral(".files"); }

  // A group public key and its request id.
  std::pair<QString, QString> groupPublicKey() {
    const apitest::CallResult reply =
        run([&](auto c) { AccountSysAPI::instance().chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
    EXPECT_FALSE(reply.error);
    return {reply.data.object().value("publicKey").toString(), reply.data.object().value("requestId").toString()};
  }
  // Creates a group with a key wrapped for the service; empty, or the refusal's status.
  QString createWithKey(const QString& requestId) {
    const QString wrapped = emulator->control("groups.wrap", {{"text", "a-group-key"}}).toString();
    const apitest::CallResult result = run([&](auto c) {
      AccountSysAPI::instance().createChatroomWithUserName("alice", kToken, "Trip", {"bob"}, 0, 0, QString(), QString(),
                                                           std::nullopt, true, 1, wrapped, requestId, std::nullopt,
                                                           false, c);
    });
    if (result.error) return QStringLiteral("refused %1").arg(result.data.object().value("status").toInt());
    return QString();
  }
  // The contact list's entry of a name.
  QJsonObject listed(const QString& name) {
    const apitest::CallResult reply = run([&](auto c) {
      api::ContactCalls::instance().getUserContactsFromServerAccountName("alice", kToken, std::move(c));
    });
    for (const QJsonValue& entry : reply.data.object().value("contacts").toArray())
      if (entry["name"].toString() == name) return entry.toObject();
    return {};
  }
  void setNames(const QString& displayName, const QString& remark) {
    const apitest::CallResult reply = run([&](auto c) {
      api::ContactCalls::instance().editContactPersonSetting("alice", kToken, "bob", displayName, remark, std::nullopt,
                                                             std::nullopt, std::nullopt, std::move(c));
    });
    ASSERT_FALSE(reply.error);
  }
};

// The group key pair survives a restart, so keys wrapped with its public key still unwrap; a
// state of earlier runs, whose private half was lost, gets a new pair.
TEST_F(KeptState, GroupsAreCreatedWithAKeyAfterARestart) {
  const auto [publicKey, requestId] = groupPublicKey();
  ASSERT_FALSE(publicKey.isEmpty());
  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(createWithKey(requestId), QString());
  EXPECT_EQ(groupPublicKey().first, publicKey);

  ASSERT_TRUE(emulator->restart([&] {
    QJsonObject state = readJson(emulator->stateFile());
    QJsonObject groups = state.value("groups").toObject();
    QJsonObject pair = groups.value("keyPair").toObject();
    pair.insert("privateKey", QJsonObject());
    groups.insert("keyPair", pair);
    state.insert("groups", groups);
    ASSERT_TRUE(writeJson(emulator->stateFile(), state));
  })) << emulator->problem().toStdString();
  const auto [newKey, newRequest] = groupPublicKey();
  EXPECT_NE(newKey, publicKey);
  EXPECT_EQ(createWithKey(newRequest), QString());
}

// The name and note the account gave a contact are in its contact list, after a restart too; a
// cleared name is listed empty, and a note not sent again stays.
TEST_F(KeptState, TheContactListCarriesTheNamesGivenToContacts) {
  emulator->control("contacts.setList",
                    {{"account", "alice"}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  EXPECT_FALSE(listed("bob").contains("displayName"));
  EXPECT_FALSE(listed("bob").contains("remark"));
  setNames("Bobby", "met at the lake");
  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  QJsonObject bob = listed("bob");
  EXPECT_EQ(bob.value("displayName").toString(), "Bobby");
  EXPECT_EQ(bob.value("remark").toString(), "met at the lake");

  setNames(QStringLiteral(""), QString());
  bob = listed("bob");
  EXPECT_EQ(bob.value("displayName"), QJsonValue(""));
  EXPECT_EQ(bob.value("remark").toString(), "met at the lake");
}

// Large stored files are files of their own beside the state, written once; the state file stays
// small, files no longer stored go, and a state file with the files inside loads and is written
// in the new form.
TEST_F(KeptState, StoredFilesLiveBesideTheStateFile) {
  const QByteArray big = randomBytes(300 * 1024);
  const QByteArray small = randomBytes(40);
  const auto put = [&](const QString& key, const QByteArray& bytes) {
    emulator->control("storage.put", {{"key", key}, {"base64", QString::fromLatin1(bytes.toBase64())}});
  };
  const auto stored = [&](const QString& key) {
    return QByteArray::fromBase64(emulator->control("storage.object", {{"key", key}})["base64"].toString().toLatin1());
  };
  const auto filesBeside = [&] { return QDir(filesDir()).entryList(QDir::Files); };
  put("file/big", big);
  put("file/small", small);
  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(stored("file/big"), big);
  EXPECT_EQ(stored("file/small"), small);
  EXPECT_LT(QFileInfo(emulator->stateFile()).size(), 64 * 1024);
  ASSERT_EQ(filesBeside().size(), 1);
  const QString bigFile = QDir(filesDir()).filePath(filesBeside().first());
  EXPECT_EQ(contentsOf(bigFile), big);

  // Further writes leave the file as it is.
  const ino_t written = inodeOf(bigFile);
  put("file/other", small);
  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(inodeOf(bigFile), written);
  EXPECT_EQ(stored("file/big"), big);

  // A state file of the earlier form.
  ASSERT_TRUE(emulator->restart([&] {
    const QJsonValue inlined = inlineFiles(readJson(emulator->stateFile()), QDir(filesDir()));
    ASSERT_TRUE(writeJson(emulator->stateFile(), inlined.toObject()));
    ASSERT_TRUE(QDir(filesDir()).removeRecursively());
  })) << emulator->problem().toStdString();
  EXPECT_EQ(stored("file/big"), big);
  EXPECT_EQ(contentsOf(bigFile), big) << "written in the new form at start";
  EXPECT_LT(QFileInfo(emulator->stateFile()).size(), 64 * 1024);

  // Replaced: the old file goes.
  const QByteArray replaced = randomBytes(200 * 1024);
  put("file/big", replaced);
  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(stored("file/big"), replaced);
  ASSERT_EQ(filesBeside().size(), 1);
  EXPECT_NE(QDir(filesDir()).filePath(filesBeside().first()), bigFile);
}

}  // namespace
