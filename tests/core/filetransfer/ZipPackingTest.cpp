// One-file password archives: packing with the deployment's method, reading the traditional and
// AES methods into memory or a file, refusing archives whose entry names are not bare file names
// and files that unpack beyond their cap.
#include "core/filetransfer/ZipPacking.h"
#include "support/filestore/FileStoreTestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"

using filetransfer::ZipPacking;

namespace {

using filestoretest::craftArchive;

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

// Reads an archive under a cap far above every file these tests pack.
std::optional<QByteArray> unzip(const QByteArray& archive, const QString& password) {
  return ZipPacking::unzipData(archive, password, filetransfer::archivecaps::kThumbnail);
}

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
  const QDir temporary = QFileInfo(DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("probe"))).dir();
  const auto archivesThere = [&] { return temporary.entryList({QStringLiteral("*.zip*")}, QDir::Files); };
  const QStringList before = archivesThere();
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

    EXPECT_EQ(unzip(*archive, kPassword), content);
    EXPECT_FALSE(unzip(*archive, QStringLiteral("wrong-password")).has_value());
    EXPECT_FALSE(unzip(*archive, QString()).has_value());
  }
  // Each archive is made in a file of its own in the temporary folder: none is left behind.
  EXPECT_EQ(archivesThere(), before);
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
  EXPECT_EQ(unzip(plainArchive, QString()), content);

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
    EXPECT_FALSE(unzip(archive, QStringLiteral("pw")).has_value());
    // One bad name among good ones refuses the whole archive, whichever would be chosen.
    const QByteArray mixed = craftArchive({{"a.jpg", "good"}, {name, "bad"}, {"z.jpg", "good"}}, ZIP_EM_AES_256, "pw");
    EXPECT_FALSE(unzip(mixed, QStringLiteral("pw")).has_value());
  }
  // The same archive with a bare name reads.
  EXPECT_EQ(unzip(craftArchive({{"photo.jpg", "payload"}}, ZIP_EM_AES_256, "pw"), QStringLiteral("pw")),
            QByteArray("payload"));
}

TEST(ZipPackingTest, ReadingChecksProtectionAndPicksTheLastName) {
  // A password given but the entry not protected: refused; no password but a protected entry: refused.
  EXPECT_FALSE(unzip(craftArchive({{"a.jpg", "plain"}}), QStringLiteral("pw")).has_value());
  EXPECT_FALSE(unzip(craftArchive({{"a.jpg", "x"}}, ZIP_EM_AES_256, "pw"), QString()).has_value());
  // Several files: the one whose name sorts last, whatever the order inside.
  const QByteArray several =
      craftArchive({{"b.jpg", "second"}, {"c.jpg", "third"}, {"a.jpg", "first"}}, ZIP_EM_TRAD_PKWARE, "pw");
  EXPECT_EQ(unzip(several, QStringLiteral("pw")), QByteArray("third"));
  // Absent, empty and damaged data.
  EXPECT_FALSE(unzip(QByteArray(), QStringLiteral("pw")).has_value());
  EXPECT_FALSE(unzip(QByteArray(""), QStringLiteral("pw")).has_value());
  QByteArray damaged = craftArchive({{"a.jpg", someContent()}}, ZIP_EM_AES_256, "pw");
  damaged[damaged.size() / 3] = char(damaged[damaged.size() / 3] ^ 0x5a);
  EXPECT_FALSE(unzip(damaged, QStringLiteral("pw")).has_value());
}

// A few kilobytes that unpack to many times their size: the cap decides to the byte, whether the
// file is read into memory or streamed into a file we name.
TEST(ZipPackingTest, AFileIsReadUpToItsCapAndRefusedBeyondIt) {
  constexpr qint64 kCap = 256 * 1024;
  const struct {
    qint64 size;
    ZipPacking::Unzip outcome;
  } cases[] = {{kCap - 1, ZipPacking::Unzip::Done},
               {kCap, ZipPacking::Unzip::Done},
               {kCap + 1, ZipPacking::Unzip::TooLarge},
               {16 * kCap, ZipPacking::Unzip::TooLarge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const QByteArray content(qsizetype(c.size), '\0');
    const QByteArray archive = craftArchive({{"voice.m4a", content}}, ZIP_EM_AES_256, "pw");
    ASSERT_LT(archive.size(), 16 * 1024);
    const bool done = c.outcome == ZipPacking::Unzip::Done;

    ZipPacking::Unzip outcome = ZipPacking::Unzip::Failed;
    const std::optional<QByteArray> read = ZipPacking::unzipData(archive, QStringLiteral("pw"), kCap, &outcome);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(read.has_value(), done);
    if (read) {
      EXPECT_EQ(*read, content);
    }

    const QString folder = testsupport::freshDir(QStringLiteral("unzip-cap"));
    const QString path = QDir(folder).filePath(QStringLiteral("ours.m4a"));
    EXPECT_EQ(ZipPacking::unzipDataToFile(archive, QStringLiteral("pw"), kCap, path), c.outcome);
    QFile file(path);
    if (done) {
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), content);
    }
    // Nothing is left behind a refusal, not even a partly written file beside the path.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), done ? 1 : 0);
  }
}

// The sizes an entry declares are the maker's word: one that claims a few bytes but inflates far
// beyond the cap is stopped by the bytes actually inflated, and a file already at the path stays.
TEST(ZipPackingTest, AnEntryThatInflatesPastWhatItDeclaresIsRefused) {
  constexpr qint64 kCap = 64 * 1024;
  QByteArray archive = craftArchive({{"a.gif", QByteArray(qsizetype(8 * kCap), 'x')}});
  // Declare 100 bytes in the local header (offset 22) and the central directory (offset 24).
  const QByteArray declared("\x64\x00\x00\x00", 4);
  const qsizetype local = archive.indexOf("PK\x03\x04");
  const qsizetype central = archive.indexOf("PK\x01\x02");
  ASSERT_EQ(local, 0);
  ASSERT_GT(central, 0);
  archive.replace(local + 22, 4, declared);
  archive.replace(central + 24, 4, declared);

  ZipPacking::Unzip outcome = ZipPacking::Unzip::Done;
  EXPECT_FALSE(ZipPacking::unzipData(archive, QString(), kCap, &outcome).has_value());
  EXPECT_NE(outcome, ZipPacking::Unzip::Done);

  const QString path = testsupport::writeFreshFile(QStringLiteral("unzip-declared"), QStringLiteral("a.gif"), "before");
  EXPECT_NE(ZipPacking::unzipDataToFile(archive, QString(), kCap, path), ZipPacking::Unzip::Done);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("before"));
  EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden).size(), 1);
}
