// The log archives that leave the machine carry none of the account's secrets: the collected
// files are redacted before zipping, each archive is scanned before its upload, and one that
// still holds a secret (or cannot be read back) is deleted instead of uploaded.
#include "core/foundation/LogArchiveScan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <zip.h>
#include <map>
#include <mutex>

#include "common/TestSupport.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/RollingFileSink.h"

namespace {

const QString kToken = QStringLiteral("tok-9f8e7d6c5b4a39281706");
// A key as the keychain keeps it (Base64); logs might show its bytes as hex.
const QString kKey = QStringLiteral("MHcCAQEEIBm7k2Y0c1Qx+Zt/aP9sLw3v8QwR2nH5eXy0aB1cD4eF");
// Its 28 bytes are the length that the Base64 offsets worked out in the tests below depend on.
const QString kPassPhrase = QStringLiteral("correct horse battery staple");
// The moon lies outside ASCII and takes four bytes in UTF-8, so this text also checks that
// matching is done on the encoded bytes a log file holds.
const QString kMessageText = QStringLiteral("meet me at the old mill at nine 🌙");

// Serves both as the manager's secret provider and as direct input for the pattern test. The flag
// is true just for the key, the one value whose decoded bytes the tests also write as hex.
QList<logscan::Secret> plantedSecrets() {
  return {{logscan::kKindToken, kToken, false},
          {logscan::kKindKey, kKey, true},
          {logscan::kKindPassPhrase, kPassPhrase, false},
          {logscan::kKindMessageText, kMessageText, false},
          // Too short to look for: it would match ordinary log text.
          {logscan::kKindMessageText, QStringLiteral("ok"), false}};
}

// An existing file is emptied first, and a write that takes fewer bytes than given counts as a
// failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, just like an empty one, so a test has to look for
// expected content before it trusts that something is absent.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of an archive, joined.
QByteArray archiveText(const QByteArray& archiveBytes) {
  // The archive is opened by path here, so the recorded bytes first go into a file in a fresh
  // folder.
  const QString path = testsupport::freshDir(QStringLiteral("copy")) + QStringLiteral("/copy.zip");
  if (!writeBytes(path, archiveBytes)) return QByteArray();
  QByteArray all;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return QByteArray();
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    // stat.size is the uncompressed length, so the buffer holds the whole entry as it comes out of
    // the decompression.
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      zip_fread(file, data.data(), stat.size);
      zip_fclose(file);
    }
    all += data;
  }
  zip_close(archive);
  return all;
}

// A zip archive of one entry, written where the manager keeps archives waiting for upload.
bool writeArchive(const QString& path, const QByteArray& content) {
  int error = 0;
  // With ZIP_EXCL an archive that already exists is an error, so a test cannot add to a leftover
  // by mistake.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) return false;
  // The last argument of zip_source_buffer is 0, so libzip neither copies nor frees these bytes.
  // It reads them when the archive is written in zip_close, which is why they are deleted only
  // after that.
  QByteArray* kept = new QByteArray(content);
  zip_source_t* source = zip_source_buffer(archive, kept->constData(), kept->size(), 0);
  const bool added = source && zip_file_add(archive, "old.log", source, 0) >= 0;
  const bool closed = added && zip_close(archive) == 0;
  // A failed zip_close leaves the archive open, and a failed add never gets that far; in both
  // cases zip_discard releases the handle without writing.
  if (!closed) zip_discard(archive);
  delete kept;
  return closed;
}

// The service's log upload as a recording: every archive it was handed, accepted.
struct RecordingUpload {
  // Guards uploads, which the upload call fills and the test thread reads.
  std::mutex mutex;
  std::map<QString, QByteArray> uploads;
  // Goes up after reply() has returned, so a test that sees the count knows the manager's reply
  // handler has already run.
  std::atomic<int> replies{0};
  // The installed call and each queued answer share ownership of the recording, so a late answer
  // still finds it after the fixture has let go.
  static std::shared_ptr<RecordingUpload> install() {
    auto upload = std::make_shared<RecordingUpload>();
    DNMRLogManager::setUploadCall(
        [upload](const QByteArray& data, const QString& name, DNMRLogManager::UploadReply reply) {
          {
            std::lock_guard lock(upload->mutex);
            upload->uploads[name] = data;
          }
          // The answer comes from another queue after the upload call may have returned, as a
          // network reply would. The lock is released by then, so the reply handler never runs
          // under it.
          platform::DispatchQueue::global()->async([upload, reply] {
            reply(QJsonObject{{QStringLiteral("status"), 1}}, 200, std::nullopt);
            ++upload->replies;
          });
        });
    return upload;
  }
  // Gives an empty array for no upload as well as for two or more, so the caller's check for
  // non-empty content also proves that exactly one archive went out.
  QByteArray only() {
    std::lock_guard lock(mutex);
    return uploads.size() == 1 ? uploads.begin()->second : QByteArray();
  }
};

class LogArchiveScanTest : public ::testing::Test {
 protected:
  // The recording is in place before a test calls start(), so an upload made by the starting
  // manager would be recorded too. The manager itself is left to the tests, which choose when the
  // secret provider is set.
  void SetUp() override {
    folder_ = testsupport::freshDir(QStringLiteral("logs"));
    upload_ = RecordingUpload::install();
  }
  void TearDown() override {
    // The manager goes first, while its hooks are still set. Both hooks are static and would
    // otherwise carry over into the next test.
    manager_.reset();
    DNMRLogManager::setUploadCall(nullptr);
    DNMRLogManager::setSecretProvider(nullptr);
  }
  void start() { manager_ = DNMRLogManager::create(folder_); }
  bool linesWritten() { return manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)); }
  QString archiveFolder() const { return manager_->getDDLogZipFolder(); }

  QString folder_;
  std::shared_ptr<RecordingUpload> upload_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(LogArchiveScanTest, PlantedSecretsInEveryEncodingNeverReachTheUpload) {
  DNMRLogManager::setSecretProvider(plantedSecrets);
  start();
  const QByteArray keyBytes = QByteArray::fromBase64(kKey.toUtf8());
  DLogInfo("session token %@ accepted", kToken);
  DLogInfo("key material hex %@", QString::fromLatin1(keyBytes.toHex()));
  // Some JSON writers escape a slash, so the key's "/" becomes "\/" here and a plain search for
  // the key would miss it.
  DLogInfo("key as JSON {\"k\":\"%@\"}", QString(kKey).replace(QStringLiteral("/"), QStringLiteral("\\/")));
  DLogInfo("archive password=%@", kPassPhrase);
  DLogInfo("draft text: %@", kMessageText);
  // Inside a longer encoded value, one byte in: only the secret's own characters are fixed.
  DLogInfo("payload %@", QString::fromLatin1(("x" + kPassPhrase.toUtf8() + "yz").toBase64()));
  // Two bytes in front put the token at offset 2 of a three-byte group, where its Base64
  // characters differ from those at offsets 0 and 1.
  DLogInfo("payload url %@", QString::fromLatin1(("ab" + kToken.toUtf8()).toBase64(QByteArray::Base64UrlEncoding)));
  DLogInfo("ok thanks, status line kept");
  ASSERT_TRUE(linesWritten());
  manager_->zipArchiveAndUploadDDLogFileToServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return upload_->replies.load() == 1; }, 10000));

  const QByteArray sent = archiveText(upload_->only());
  // Without this check an unreadable or missing upload would pass the searches below, since an
  // empty text contains no secret.
  ASSERT_FALSE(sent.isEmpty());
  // The mid(4, 30) entry is cut so that it depends on the pass phrase alone. "x", the 28 bytes and
  // "yz" make 31 bytes with the phrase at bytes 1 to 28; skipping four characters skips bytes 0 to
  // 2, and the next 30 characters end within byte 25.
  const QByteArray forbidden[] = {kToken.toUtf8(),
                                  kKey.toUtf8(),
                                  keyBytes.toHex(),
                                  kPassPhrase.toUtf8(),
                                  kMessageText.toUtf8(),
                                  kPassPhrase.toUtf8().toBase64(),
                                  QByteArray("x" + kPassPhrase.toUtf8() + "yz").toBase64().mid(4, 30),
                                  kToken.toUtf8().toBase64(QByteArray::Base64UrlEncoding).left(20)};
  for (const QByteArray& secret : forbidden) EXPECT_FALSE(sent.contains(secret)) << secret.constData();
  // What is no secret stays readable, and the redactions show where they were made.
  EXPECT_TRUE(sent.contains("ok thanks, status line kept"));
  // The words on both sides of the marker show that just the secret was replaced and not the whole
  // line.
  EXPECT_TRUE(sent.contains("session token " + logscan::kRedactionMarker + " accepted"));
  EXPECT_TRUE(sent.contains("draft text: " + logscan::kRedactionMarker));
}

TEST_F(LogArchiveScanTest, ALogWithoutSecretsGoesOutUnchanged) {
  DNMRLogManager::setSecretProvider(plantedSecrets);
  start();
  DLogInfo("nothing secret here: 42 rows loaded");
  DLogInfo("room list refreshed");
  ASSERT_TRUE(linesWritten());
  // Read before the archive request, which takes the log files out of the folder.
  const QByteArray before = readBytes(manager_->fileLogger()->currentLogFilePath());
  ASSERT_TRUE(before.contains("room list refreshed"));
  manager_->zipArchiveAndUploadDDLogFileToServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return upload_->replies.load() == 1; }, 10000));
  const QByteArray sent = archiveText(upload_->only());
  // A prefix is compared and not the whole text, because further lines may be logged after the
  // file was read above.
  EXPECT_TRUE(sent.startsWith(before));
  EXPECT_FALSE(sent.contains(logscan::kRedactionMarker));
}

TEST_F(LogArchiveScanTest, AWaitingArchiveThatHoldsASecretOrCannotBeReadIsDeletedNotUploaded) {
  // The manager starts while no archive is waiting, so the three files below are left for the
  // direct upload call.
  start();
  QDir().mkpath(archiveFolder());
  const QString leaky = archiveFolder() + QStringLiteral("/Feedback_macos_alice_1.zip");
  const QString broken = archiveFolder() + QStringLiteral("/Feedback_macos_alice_2.zip");
  const QString clean = archiveFolder() + QStringLiteral("/Feedback_macos_alice_3.zip");
  ASSERT_TRUE(writeArchive(leaky, "line with " + kPassPhrase.toUtf8() + "\n"));
  ASSERT_TRUE(writeBytes(broken, "PK not really an archive"));
  ASSERT_TRUE(writeArchive(clean, "an ordinary line\n"));
  DNMRLogManager::setSecretProvider(plantedSecrets);

  manager_->uploadDDLogFileToServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return upload_->replies.load() == 1; }, 10000));
  {
    std::lock_guard lock(upload_->mutex);
    ASSERT_EQ(upload_->uploads.size(), 1u);
    EXPECT_EQ(upload_->uploads.begin()->first, QFileInfo(clean).fileName());
  }
  EXPECT_FALSE(QFileInfo::exists(leaky));
  EXPECT_FALSE(QFileInfo::exists(broken));
  // The log names the kind of secret, never the secret.
  ASSERT_TRUE(linesWritten());
  const QByteArray log = testsupport::allLogBytes(folder_);
  EXPECT_TRUE(log.contains("Feedback_macos_alice_1.zip withheld and deleted: it still holds pass phrase"));
  EXPECT_TRUE(log.contains("Feedback_macos_alice_2.zip withheld and deleted: it cannot be read back"));
  EXPECT_FALSE(log.contains(kPassPhrase.toUtf8()));
}

TEST(LogArchivePatterns, EachEncodingOfASecretIsRedactedWhereverItSits) {
  const QByteArray phrase = kPassPhrase.toUtf8();
  const QByteArray keyBytes = QByteArray::fromBase64(kKey.toUtf8());
  struct Case {
    const char* what;
    QByteArray line;
  };
  // Base64 turns three bytes into four characters, so the same phrase looks different at each of
  // the three offsets: "h" shifts it by one, "he" by two. In the Base64url case "?" is byte 29,
  // the last of its group; its low six bits are all ones, which gives "_" where plain Base64 has
  // "/".
  const Case cases[] = {
      {"plain", "a " + phrase + " b"},
      {"Base64 at offset 0", (phrase + "tail").toBase64()},
      {"Base64 at offset 1", ("h" + phrase + "tail").toBase64()},
      {"Base64 at offset 2", ("he" + phrase).toBase64()},
      {"Base64url at offset 1", ("h" + phrase + "?>").toBase64(QByteArray::Base64UrlEncoding)},
      {"key hex lower", "k=" + keyBytes.toHex()},
      {"key hex upper", "k=" + keyBytes.toHex().toUpper()},
      {"key JSON-escaped", "{\"k\":\"" + kKey.toUtf8().replace("/", "\\/") + "\"}"},
  };
  const QList<logscan::Pattern> patterns = logscan::patternsFor(plantedSecrets());
  for (const Case& c : cases) {
    // redactFile changes the file in place, so each case gets its own fresh copy.
    const QString path = testsupport::writeFreshFile(QStringLiteral("redact"), QStringLiteral("a.log"), c.line);
    const QStringList kinds = logscan::redactFile(path, patterns);
    EXPECT_FALSE(kinds.isEmpty()) << c.what;
    const QByteArray after = readBytes(path);
    // For the Base64 lines this is the telling check, as the plain phrase was never in them.
    EXPECT_TRUE(after.contains(logscan::kRedactionMarker)) << c.what;
    EXPECT_FALSE(after.contains(phrase)) << c.what;
    EXPECT_FALSE(after.contains(keyBytes.toHex())) << c.what;
  }
  // "ok" is below the length worth looking for; a file without secrets is not touched.
  const QString quiet = testsupport::writeFreshFile(QStringLiteral("redact"), QStringLiteral("b.log"), "ok ok ok");
  // An empty list of kinds means that nothing was found, and the bytes must then be the same as
  // before.
  EXPECT_TRUE(logscan::redactFile(quiet, patterns).isEmpty());
  EXPECT_EQ(readBytes(quiet), QByteArray("ok ok ok"));
}

}  // namespace
