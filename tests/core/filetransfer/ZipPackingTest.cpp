// One-file password archives: packing with the deployment's method, reading the traditional and
// AES methods, and refusing archives whose entry names are not bare file names.
#include "core/filetransfer/ZipPacking.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"

using filetransfer::ZipPacking;

namespace {

const QString kPassword = QStringLiteral("zip-pass-7f3a");

// Replaces the deployment's "zipEncryptionMethod" (a null text removes it) for one test.
class MethodSetting {
 public:
  explicit MethodSetting(const QString& method) {
    quint64 generation = 0;
    QVariantMap settings = platform::Deployment::allSettings(generation);
    if (method.isNull())
      settings.remove(QString::fromLatin1(ZipPacking::kMethodSetting));
    else
      settings.insert(QString::fromLatin1(ZipPacking::kMethodSetting), method);
    const QString file = testsupport::writeFreshFile(
        QStringLiteral("deployment"), QStringLiteral("deployment.json"),
        QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson(QJsonDocument::Compact));
    ok_ = platform::Deployment::overrideConfigurationFile(file);
  }
  ~MethodSetting() { platform::Deployment::overrideConfigurationFile(QString()); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

QString writeSource(const QByteArray& content, const QString& name = QStringLiteral("photo.jpg")) {
  return testsupport::writeFreshFile(QStringLiteral("zip-source"), name, content);
}

// What libzip reports of an archive's entries: (name, encryption method).
std::vector<std::pair<QString, int>> entriesOf(const QByteArray& archiveBytes) {
  std::vector<std::pair<QString, int>> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    entries.emplace_back(QString::fromUtf8(st.name), int(st.encryption_method));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return entries;
}

// An archive made by libzip directly, with entry names of the test's choosing.
QByteArray craftArchive(const std::vector<std::pair<QByteArray, QByteArray>>& entries, int method = ZIP_EM_NONE,
                        const char* password = nullptr) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    zip_source_t* data = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0) << name.constData();
    if (method != ZIP_EM_NONE) zip_file_set_encryption(archive, zip_uint64_t(index), zip_uint16_t(method), password);
  }
  EXPECT_EQ(zip_close(archive), 0);
  QByteArray bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
    bytes.resize(qsizetype(st.size));
    zip_source_read(target, bytes.data(), st.size);
    zip_source_close(target);
  }
  zip_source_free(target);
  zip_error_fini(&error);
  return bytes;
}

QByteArray someContent() {
  QByteArray content;
  for (int i = 0; i < 50000; ++i) content.append(char(i * 7 % 251));
  return content;
}

}  // namespace

TEST(ZipPackingTest, RoundTripUsesTheDeploymentMethodAndRefusesAWrongPassword) {
  const struct {
    const char* setting;
    int method;
  } cases[] = {{"aes256", ZIP_EM_AES_256}, {"traditional", ZIP_EM_TRAD_PKWARE}, {"aes128", ZIP_EM_AES_128}};
  const QByteArray content = someContent();
  const QString source = writeSource(content);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    MethodSetting setting(QString::fromLatin1(c.setting));
    ASSERT_TRUE(setting.ok());
    const std::optional<QByteArray> archive = ZipPacking::zipFileToUploadData(source, kPassword);
    ASSERT_TRUE(archive.has_value());
    // One entry, named as the file, protected by the configured method.
    const auto entries = entriesOf(*archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, QStringLiteral("photo.jpg"));
    EXPECT_EQ(entries[0].second, c.method);
    EXPECT_FALSE(archive->contains(content.left(64)));

    EXPECT_EQ(ZipPacking::unzipData(*archive, kPassword), content);
    EXPECT_FALSE(ZipPacking::unzipData(*archive, QStringLiteral("wrong-password")).has_value());
    EXPECT_FALSE(ZipPacking::unzipData(*archive, QString()).has_value());
  }
}

TEST(ZipPackingTest, AbsentMethodSettingWritesAes256AndAnUnknownOneWritesNothing) {
  const QString source = writeSource("content");
  {
    MethodSetting setting{QString()};
    ASSERT_TRUE(setting.ok());
    const auto archive = ZipPacking::zipFileToUploadData(source, kPassword);
    ASSERT_TRUE(archive.has_value());
    ASSERT_EQ(entriesOf(*archive).size(), 1u);
    EXPECT_EQ(entriesOf(*archive)[0].second, ZIP_EM_AES_256);
  }
  {
    MethodSetting setting(QStringLiteral("rot13"));
    ASSERT_TRUE(setting.ok());
    EXPECT_FALSE(ZipPacking::zipFileToUploadData(source, kPassword).has_value());
    EXPECT_TRUE(ZipPacking::zipFileToUploadWithFilePath(source, kPassword).isNull());
  }
}

TEST(ZipPackingTest, ShippedDeploymentNamesAes256) {
  QFile shipped(testsupport::sourcePath(QStringLiteral("config/deployment.json")));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QJsonObject settings = QJsonDocument::fromJson(shipped.readAll()).object();
  EXPECT_EQ(settings.value(QString::fromLatin1(ZipPacking::kMethodSetting)).toString(), QStringLiteral("aes256"));
}

TEST(ZipPackingTest, PackingToThePathWritesTheFixedArchiveOrNothing) {
  const QString archivePath =
      DNMRMediaFileManager::getTempPathForFileName(QString::fromLatin1(ZipPacking::kUploadArchiveName));
  const QByteArray content = someContent();
  const QString source = writeSource(content, QStringLiteral("voice.m4a"));

  // No password: an unprotected archive anyone can read.
  const QString plain = ZipPacking::zipFileToUploadWithFilePath(source, QString());
  ASSERT_EQ(plain, archivePath);
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray plainArchive = file.readAll();
  file.close();
  ASSERT_EQ(entriesOf(plainArchive).size(), 1u);
  EXPECT_EQ(entriesOf(plainArchive)[0].second, ZIP_EM_NONE);
  EXPECT_EQ(ZipPacking::unzipData(plainArchive, QString()), content);

  // A path that does not exist gives no path and leaves no archive from before.
  EXPECT_TRUE(ZipPacking::zipFileToUploadWithFilePath(source + QStringLiteral(".missing"), kPassword).isNull());
  EXPECT_FALSE(QFile::exists(archivePath));
  EXPECT_TRUE(ZipPacking::zipFileToUploadWithFilePath(QDir::tempPath(), kPassword).isNull());  // a folder
  EXPECT_FALSE(QFile::exists(archivePath));
}

TEST(ZipPackingTest, ArchivesWithUnsafeEntryNamesAreRefused) {
  const QByteArray names[] = {"../escape.jpg", "folder/photo.jpg", "/etc/photo.jpg", "..",
                              "folder/",       "a\\b.jpg",         "C:photo.jpg"};
  for (const QByteArray& name : names) {
    SCOPED_TRACE(name.constData());
    const QByteArray archive = craftArchive({{name, "payload"}}, ZIP_EM_AES_256, "pw");
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_FALSE(ZipPacking::unzipData(archive, QStringLiteral("pw")).has_value());
    // One bad name among good ones refuses the whole archive, whichever would be chosen.
    const QByteArray mixed = craftArchive({{"a.jpg", "good"}, {name, "bad"}, {"z.jpg", "good"}}, ZIP_EM_AES_256, "pw");
    EXPECT_FALSE(ZipPacking::unzipData(mixed, QStringLiteral("pw")).has_value());
  }
  // The same archive with a bare name reads.
  EXPECT_EQ(ZipPacking::unzipData(craftArchive({{"photo.jpg", "payload"}}, ZIP_EM_AES_256, "pw"), QStringLiteral("pw")),
            QByteArray("payload"));
}

TEST(ZipPackingTest, ReadingChecksProtectionAndPicksTheLastName) {
  // A password given but the entry not protected: refused; no password but a protected entry: refused.
  EXPECT_FALSE(ZipPacking::unzipData(craftArchive({{"a.jpg", "plain"}}), QStringLiteral("pw")).has_value());
  EXPECT_FALSE(ZipPacking::unzipData(craftArchive({{"a.jpg", "x"}}, ZIP_EM_AES_256, "pw"), QString()).has_value());
  // Several files: the one whose name sorts last, whatever the order inside.
  const QByteArray several =
      craftArchive({{"b.jpg", "second"}, {"c.jpg", "third"}, {"a.jpg", "first"}}, ZIP_EM_TRAD_PKWARE, "pw");
  EXPECT_EQ(ZipPacking::unzipData(several, QStringLiteral("pw")), QByteArray("third"));
  // Absent, empty and damaged data.
  EXPECT_FALSE(ZipPacking::unzipData(QByteArray(), QStringLiteral("pw")).has_value());
  EXPECT_FALSE(ZipPacking::unzipData(QByteArray(""), QStringLiteral("pw")).has_value());
  QByteArray damaged = craftArchive({{"a.jpg", someContent()}}, ZIP_EM_AES_256, "pw");
  damaged[damaged.size() / 3] = char(damaged[damaged.size() / 3] ^ 0x5a);
  EXPECT_FALSE(ZipPacking::unzipData(damaged, QStringLiteral("pw")).has_value());
}
