// The log manager's archives going up through the service API's log upload: the zip of the log
// files reaches the file server as the one part of a multipart upload without any account,
// accepted archives are deleted, refused ones stay and go up with the next start.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <zip.h>
#include <map>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/api/calls/LogUpload.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"

namespace {

const QString kUploadPath = QStringLiteral("/RuvFileServer/dunmar/user_service/log_upload");

// Entry name -> contents of a zip held in memory.
std::map<QString, QByteArray> zipEntries(const QByteArray& bytes) {
  std::map<QString, QByteArray> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
  if (!source) return entries;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    zip_source_free(source);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      zip_fread(file, data.data(), stat.size);
      zip_fclose(file);
    }
    entries[QString::fromUtf8(stat.name)] = data;
  }
  zip_close(archive);
  return entries;
}

class LogUploadTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = testsupport::freshDir(QStringLiteral("logs"));
    DNMRLogManager::setAccountNameProvider([] { return QStringLiteral("alice"); });
    api::installLogUpload();
  }
  void TearDown() override {
    manager_.reset();
    DNMRLogManager::setUploadCall(nullptr);
    DNMRLogManager::setAccountNameProvider(nullptr);
    apitest::EmulatorTest::TearDown();
  }
  QStringList archives() const {
    return QDir(folder_ + QStringLiteral("/Archives")).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
  }
  QJsonArray uploadedLogs() { return emulator->control("fileserver.state").toObject().value("logs").toArray(); }
  // What a failed step shows: the uploads the service saw (name, time), the archives left, the
  // names the service took and the hosts in use.
  std::string trail() {
    QStringList seen;
    for (const QJsonValue& request : emulator->requests(kUploadPath)) {
      const QJsonObject r = request.toObject();
      seen.append(r.value("headers").toObject().value("file_name").toString() + QLatin1Char('@') +
                  QString::number(r.value("time").toDouble(), 'f', 0));
    }
    QStringList taken;
    for (const QJsonValue& log : uploadedLogs()) taken.append(log.toObject().value("fileName").toString());
    QStringList hosts;
    for (const auto& controller :
         {api::DomainConfig::instance().apiDomainController(), api::DomainConfig::instance().s3DomainController()})
      if (controller)
        hosts.append(controller->currentDomain() + QLatin1Char('/') +
                     controller->validDomains().join(QLatin1Char('|')));
    return QStringLiteral("requests [%1]; archives [%2]; taken [%3]; hosts [%4]")
        .arg(seen.join(QStringLiteral(", ")), archives().join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")),
             hosts.join(QStringLiteral(", ")))
        .toStdString();
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(LogUploadTest, FeedbackArchiveReachesTheFileServerAndIsDeleted) {
  manager_ = DNMRLogManager::create(folder_);
  DLogDebug("%s upload marker", __func__);
  manager_->zipArchiveAndUploadDDLogFileToServer();

  ASSERT_TRUE(testsupport::spinUntil([&] { return uploadedLogs().size() == 1; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return archives().isEmpty(); }));

  const QJsonObject log = uploadedLogs().at(0).toObject();
  const QString name = log.value("fileName").toString();
  EXPECT_TRUE(
      QRegularExpression(R"(^Feedback_macos_alice_\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d\.\d{4}\.zip$)").match(name).hasMatch())
      << name.toStdString();
  EXPECT_EQ(log.value("partName").toString(), "upload_file");
  EXPECT_EQ(log.value("filename").toString(), name);
  EXPECT_EQ(log.value("contentType").toString(), "text/x-log");

  const QJsonObject seen = emulator->lastRequest(kUploadPath);
  const QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("file_name").toString(), name);
  EXPECT_FALSE(headers.contains("authorization"));
  EXPECT_FALSE(headers.contains("user_name"));
  EXPECT_FALSE(headers.contains("x-request-id"));

  const auto entries = zipEntries(QByteArray::fromBase64(log.value("data").toString().toLatin1()));
  ASSERT_FALSE(entries.empty());
  bool found = false;
  for (const auto& [entry, data] : entries) {
    EXPECT_TRUE(entry.endsWith(".log")) << entry.toStdString();
    if (data.contains("TestBody upload marker")) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(LogUploadTest, RefusedArchivesStayAndGoUpAtTheNextStart) {
  manager_ = DNMRLogManager::create(folder_);
  // Generous waits: on a loaded two-core machine the uploads queue behind other tests' work.
  constexpr int kWait = 60000;
  // One refusal by status, one by HTTP status: both archives stay.
  emulator->respond({{"path", kUploadPath}, {"json", QJsonObject{{"status", 0}}}});
  DLogDebug("%s first", __func__);
  manager_->zipArchiveAndUploadDDLogFileToServer();
  ASSERT_TRUE(emulator->waitForRequests(kUploadPath, 1, kWait)) << trail();
  ASSERT_TRUE(testsupport::spinUntil([&] { return archives().size() == 1; }, kWait)) << trail();

  emulator->respond({{"path", kUploadPath}, {"times", 2}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  DLogDebug("%s second", __func__);
  manager_->zipArchiveAndUploadDDLogFileToServer();
  // The new archive and the one left before both go up again, and both are refused.
  ASSERT_TRUE(emulator->waitForRequests(kUploadPath, 3, kWait)) << trail();
  ASSERT_TRUE(testsupport::drainWithNetwork(kWait)) << trail();
  EXPECT_EQ(archives().size(), 2) << trail();
  EXPECT_TRUE(uploadedLogs().isEmpty()) << trail();

  // A new start uploads what was left; the service takes both now.
  manager_.reset();
  manager_ = DNMRLogManager::create(folder_);
  ASSERT_TRUE(testsupport::spinUntil([&] { return uploadedLogs().size() == 2; }, kWait)) << trail();
  ASSERT_TRUE(testsupport::spinUntil([&] { return archives().isEmpty(); }, kWait)) << trail();
  QStringList names;
  for (const QJsonValue& log : uploadedLogs()) names.append(log.toObject().value("fileName").toString());
  EXPECT_NE(names[0], names[1]);
}

}  // namespace
