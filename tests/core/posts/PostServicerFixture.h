#pragma once
// The post servicer against the emulator's post storage: the signed-in account "alice" with her
// keyed database, a servicer of hers made as the engine makes it, post files kept by the emulator
// under a creator and object id, and an empty temporary folder for every test.
#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace postservicertest {

constexpr qint64 kCreator = 501;
constexpr qint64 kOtherCreator = 502;

// What one file request's callback received.
template <typename T>
struct Answer {
  int calls = 0;
  std::optional<T> value;
  bool beforeReturn = false;  // delivered before the operation returned
  bool onMain = true;         // every delivery on the GUI thread
};

class PostServicerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    QDir(tempFolder()).removeRecursively();
    servicer = makeServicer(QStringLiteral("alice"));
  }
  void TearDown() override {
    if (servicer) servicer->terminateSchedule();
    if (emulator) emulator->control(QStringLiteral("clearResponses"));
    testsupport::drainWithNetwork();
    servicer.reset();
    EngineTest::TearDown();
  }

  static DNMRPostServicer::Ptr makeServicer(const QString& account) {
    auto made = std::make_shared<DNMRPostServicer>();
    made->setUserName(account);
    made->setToken(tokenOf(account));
    made->setUser_id(AccountPreferenceManager::instance().getAccountID(account));
    made->launchSchedule();
    return made;
  }

  static QString tempFolder() {
    return QFileInfo(DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("probe"))).absolutePath();
  }
  static QString bytesFile(const DNMRPostServicer& s, const QString& objectID, qint64 creator) {
    return DNMRMediaFileManager::getTempPathForFileName(s.createCacheKey(objectID, creator));
  }

  void putFile(qint64 creator, const QString& objectID, const QByteArray& bytes) {
    emulator->control(
        QStringLiteral("postfiles.put"),
        {{"creatorId", creator}, {"objectId", objectID}, {"base64", QString::fromLatin1(bytes.toBase64())}});
  }
  static QString storagePath(qint64 creator, const QString& objectID) {
    return QStringLiteral("/%1/%2").arg(creator).arg(objectID);
  }
  QJsonArray fileLog() { return emulator->control(QStringLiteral("postfiles.log")).toArray(); }
  int requestsFor(qint64 creator, const QString& objectID) {
    int n = 0;
    for (const QJsonValue& entry : fileLog())
      if (entry.toObject().value("path").toString() == storagePath(creator, objectID)) ++n;
    return n;
  }
  // The next request of the path waits until released under the name.
  void holdNext(qint64 creator, const QString& objectID, const QString& name) {
    emulator->respond({{"path", storagePath(creator, objectID)}, {"hold", name}, {"times", 1}});
  }
  bool waitHeld(const QString& name, int count = 1) {
    return testsupport::spinUntil(
        [&] {
          return emulator->control(QStringLiteral("held"), {{"name", name}}).toInt() >= count;
        },
        15000);
  }
  void release(const QString& name) { emulator->control(QStringLiteral("release"), {{"name", name}}); }

  static bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

  using DataAnswer = std::shared_ptr<Answer<QByteArray>>;
  using URLAnswer = std::shared_ptr<Answer<QUrl>>;

  DataAnswer fetchData(const DNMRPostServicer::Ptr& s, const QString& objectID, std::optional<qint64> creator,
                       const QString& password = {}) {
    auto answer = std::make_shared<Answer<QByteArray>>();
    auto returned = std::make_shared<bool>(false);
    s->getPostFileImageData(objectID, creator, password, [answer, returned](const std::optional<QByteArray>& data) {
      ++answer->calls;
      answer->value = data;
      answer->beforeReturn = !*returned;
      answer->onMain = answer->onMain && onMainThread();
    });
    *returned = true;
    return answer;
  }
  DataAnswer fetchData(const QString& objectID, std::optional<qint64> creator, const QString& password = {}) {
    return fetchData(servicer, objectID, creator, password);
  }
  URLAnswer fetchCopy(const DNMRPostServicer::Ptr& s, const QString& objectID, std::optional<qint64> creator,
                      const QString& password, const QString& fileName) {
    auto answer = std::make_shared<Answer<QUrl>>();
    auto returned = std::make_shared<bool>(false);
    s->getPostFileTempPathURL(objectID, creator, password, fileName,
                              [answer, returned](const std::optional<QUrl>& url) {
                                ++answer->calls;
                                answer->value = url;
                                answer->beforeReturn = !*returned;
                                answer->onMain = answer->onMain && onMainThread();
                              });
    *returned = true;
    return answer;
  }
  template <typename T>
  static bool waitAnswered(const std::shared_ptr<Answer<T>>& answer, int timeoutMs = 15000) {
    return testsupport::spinUntil([&] { return answer->calls > 0; }, timeoutMs);
  }

  // A one-file archive as the post editor makes it for upload.
  static QByteArray zipped(const QByteArray& bytes, const QString& entry, const QString& password) {
    const auto archive = filetransfer::ZipPacking::zipDataToUploadData(bytes, entry, password);
    EXPECT_TRUE(archive.has_value());
    return archive.value_or(QByteArray());
  }
  // An AES-256 archive of the named entries, as written by any zip tool.
  static QByteArray archiveOf(const QList<QPair<QString, QByteArray>>& entries, const QString& password) {
    const QString path = testsupport::freshDir(QStringLiteral("zip")) + QStringLiteral("/made.zip");
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    if (!archive) return {};
    QList<QByteArray> keep;  // the sources read the bytes when the archive closes
    for (const auto& [name, bytes] : entries) {
      keep << bytes;
      zip_source_t* source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(bytes.size()), 0);
      const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
      EXPECT_GE(index, 0);
      EXPECT_EQ(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()),
                0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  DNMRPostServicer::Ptr servicer;
};

}  // namespace postservicertest
