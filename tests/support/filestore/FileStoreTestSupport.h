#pragma once
// Files on the emulator's store over HTTPS: archives made by libzip directly (entry names and
// encryption of the test's choosing), a small photo, and the engine fixture with the store's
// hosts set to the emulator's and a way to serve a key.
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"

namespace filestoretest {

// An archive of the entries (name, content), each encrypted with `method` under `password`.
inline QByteArray craftArchive(const std::vector<std::pair<QByteArray, QByteArray>>& entries, int method = ZIP_EM_NONE,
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

// One entry sealed with AES-256 under the password, as a message's attachment is stored.
inline QByteArray sealedArchive(const QByteArray& name, const QByteArray& content, const char* password) {
  return craftArchive({{name, content}}, ZIP_EM_AES_256, password);
}

// A 64 x 48 JPEG of one colour.
inline QByteArray jpeg(const QColor& colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

class FileStoreTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    auto controller = api::DomainConfig::instance().s3V2DomainController();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !controller->validDomains().isEmpty(); }, 20000));
    controller->setValidDomains(emulator->hosts());
  }
  // The store answers every GET of the key with the status and body.
  void serve(const QString& key, int status, const QByteArray& body = {}) {
    emulator->respond({{"method", "GET"},
                       {"path", "/" + key},
                       {"status", status},
                       {"bodyBase64", QString::fromLatin1(body.toBase64())},
                       {"times", -1}});
  }
  void serve(const QString& key, const QByteArray& body) { serve(key, 200, body); }
};

}  // namespace filestoretest
