// The signed-in account's secrets reach the log archive scan from the services that keep them,
// and an archive made while they are in the logs carries none of them.
#include "app/LogArchiveScanSecrets.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>
#include <mutex>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/RollingFileSink.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

// Puts known secrets where the account keeps them, checks that accountSecrets() finds them under
// the right kind, then logs some of them and inspects the archive handed to the upload call.
// payload() gives messages their stored JSON form, and entriesOf() unpacks the archive so that its
// contents can be searched. The provider and the upload call are static hooks of the log manager,
// set before the archive is made and cleared after the test.
QString payload(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"msg", text}}).toJson(QJsonDocument::Compact));
}

// Returns the unpacked contents of all readable entries joined together, without their names. The
// bytes are compressed in the archive, so searching them directly would prove nothing. The archive
// goes through a file because zip_open() takes a path. A failure to write or open it gives an
// empty result.
QByteArray entriesOf(const QByteArray& archiveBytes) {
  const QString path = testsupport::freshDir(QStringLiteral("copy")) + QStringLiteral("/a.zip");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(archiveBytes) != archiveBytes.size()) return {};
  file.close();
  QByteArray all;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return {};
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    // stat.size is the unpacked size, so one buffer holds the whole entry.
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    if (zip_file_t* entry = zip_fopen_index(archive, i, 0)) {
      zip_fread(entry, data.data(), stat.size);
      zip_fclose(entry);
    }
    all += data;
  }
  zip_close(archive);
  return all;
}

class LogArchiveScanSecrets : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    // Cleared before the base class ends the session the provider reads from; the upload call also
    // refers to locals of the test body that are gone by now.
    DNMRLogManager::setSecretProvider(nullptr);
    DNMRLogManager::setUploadCall(nullptr);
    enginetest::EngineTest::TearDown();
  }
};

TEST_F(LogArchiveScanSecrets, TheAccountsSecretsAreCollectedAndKeptOutOfTheArchive) {
  const QString account = LoginManager::instance().loginAccountName();
  ASSERT_FALSE(account.isEmpty());
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  const QString key = QStringLiteral("MC4CAQAwBQYDK2VuBCIEIHBhc3N3b3JkLWxpa2Uta2V5LWJ5dGVzLTAxMjM0NTY3");
  ASSERT_TRUE(prefs.setAccountKeyChainPassword(key, QString::fromLatin1(AccountPreferenceManager::kECPrikey), account));
  ASSERT_TRUE(prefs.setAccountKeyChainPassword(QStringLiteral("keep-this-safe-42"),
                                               QString::fromLatin1(AccountPreferenceManager::kKeepPassword), account));
  messagerows::chat(3).text(payload(QStringLiteral("the spare key is under the mat"))).store();
  messagerows::group(7).text(payload(QStringLiteral("vote moved to friday night"))).store();
  messagerows::chat(3).text(payload(QStringLiteral("ok"))).store();

  const QList<logscan::Secret> secrets = logsecrets::accountSecrets();
  // Kind and value must both match, so a secret filed under the wrong kind is not found.
  const auto has = [&](const QString& kind, const QString& value) {
    for (const logscan::Secret& s : secrets)
      if (s.kind == kind && s.value == value) return true;
    return false;
  };
  EXPECT_TRUE(has(logscan::kKindToken, LoginManager::instance().token()));
  EXPECT_TRUE(has(logscan::kKindKey, key));
  // The database's id is expected among the keys, the same kind as the account's private key.
  EXPECT_TRUE(has(logscan::kKindKey, DataBaseManager::getSecureUUID()));
  EXPECT_TRUE(has(logscan::kKindPassPhrase, QStringLiteral("keep-this-safe-42")));
  // The stored text is JSON, but the secret is the bare message inside it, as that is the form a
  // log line would show.
  EXPECT_TRUE(has(logscan::kKindMessageText, QStringLiteral("the spare key is under the mat")));
  EXPECT_TRUE(has(logscan::kKindMessageText, QStringLiteral("vote moved to friday night")));
  // The stored "ok" must not become a search pattern, since so short a text would match ordinary
  // log lines. The check is on the patterns, so the list of secrets itself may still hold it.
  for (const logscan::Pattern& pattern : logscan::patternsFor(secrets)) EXPECT_NE(pattern.bytes, "ok");

  // The same secrets, planted in a log, never reach the upload.
  std::mutex lock;
  QByteArray uploaded;
  DNMRLogManager::setUploadCall([&](const QByteArray& data, const QString&, DNMRLogManager::UploadReply reply) {
    {
      // The upload call may come on another thread than the test's. The lock is released before
      // reply() runs, so nothing the reply sets off happens while it is held.
      std::lock_guard guard(lock);
      uploaded = data;
    }
    reply(QJsonObject{{"status", 1}}, 200, std::nullopt);
  });
  DNMRLogManager::setSecretProvider(&logsecrets::accountSecrets);
  auto manager = DNMRLogManager::create(testsupport::freshDir(QStringLiteral("logs")));
  DLogInfo("token=%@ key=%@", LoginManager::instance().token(), key);
  DLogInfo("db %@ / said: %@", DataBaseManager::getSecureUUID(), QStringLiteral("the spare key is under the mat"));
  DLogInfo("an ordinary line");
  // The archive is made from the log files, so the lines have to be on disk first; otherwise the
  // secrets could be absent just because they were not written yet.
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  manager->zipArchiveAndUploadDDLogFileToServer();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard guard(lock);
        return !uploaded.isEmpty();
      },
      15000));
  QByteArray sent;
  {
    std::lock_guard guard(lock);
    sent = entriesOf(uploaded);
  }
  // This line must come through, which shows that the archive was unpacked and holds this log. An
  // empty result would pass all the absence checks below.
  ASSERT_TRUE(sent.contains("an ordinary line"));
  EXPECT_FALSE(sent.contains(LoginManager::instance().token().toUtf8()));
  EXPECT_FALSE(sent.contains(key.toUtf8()));
  EXPECT_FALSE(sent.contains(DataBaseManager::getSecureUUID().toUtf8()));
  EXPECT_FALSE(sent.contains("the spare key is under the mat"));
  // The manager ends here, while the mutex, the buffer and the hooks that its work may use still
  // exist.
  manager.reset();
}

}  // namespace
