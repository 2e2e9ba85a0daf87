// Card attachments of the download servicer against the emulator's file store: cache key and
// address, the memory cache and local file before any download, replaced downloads, and one
// callback on every path.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "FileTransferTestSupport.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/transfer/DNMRMediaFileManager.h"

using filetransfer::DNMRIMDownloadFileServicer;

namespace {

using DataCalls = filetransfertest::CallRecorder<const std::optional<QByteArray>&, bool>;
using UrlCalls = filetransfertest::CallRecorder<const std::optional<QUrl>&, bool>;

// Records (result, ran on the GUI thread).
DNMRIMDownloadFileServicer::CardDataCallback dataCallback(const DataCalls& calls) {
  auto record = calls.callback();
  return [record](const std::optional<QByteArray>& data) {
    record(data, QThread::currentThread() == QCoreApplication::instance()->thread());
  };
}
DNMRIMDownloadFileServicer::CardFileCallback urlCallback(const UrlCalls& calls) {
  auto record = calls.callback();
  return [record](const std::optional<QUrl>& url) {
    record(url, QThread::currentThread() == QCoreApplication::instance()->thread());
  };
}

class CardDownloadTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    settleStorageDomains();
    servicer = makeServicer();
  }
  void TearDown() override {
    servicer.reset();
    FileTransferTest::TearDown();
  }
  static std::shared_ptr<DNMRIMDownloadFileServicer> makeServicer() {
    auto made = DNMRIMDownloadFileServicer::create();
    made->setUserName(QStringLiteral("alice"));
    made->launchSchedule();
    return made;
  }
  QString localPath(const QString& key, std::optional<qint64> creator) const {
    return servicer->cardFile_localPath(key, creator);
  }
  int cardGets(const QString& key) {
    int n = 0;
    for (const QJsonValue& r : emulator->requests(QStringLiteral("/") + key)) n += r["method"].toString() == "GET";
    return n;
  }

  std::shared_ptr<DNMRIMDownloadFileServicer> servicer;
};

TEST_F(CardDownloadTest, CacheKeyAndAddress) {
  auto abc = DNMRIMDownloadFileServicer::create();
  abc->setUserName(QStringLiteral("abc"));
  EXPECT_EQ(abc->cardFile_createCacheKey("a/b/c.png", 7), "CARD_FILE_CACHE_abc_a_b_c.png_7");
  EXPECT_EQ(abc->cardFile_createCacheKey("a/b/c.png", std::nullopt), "CARD_FILE_CACHE_abc_a_b_c.png_0");
  const QString url = DNMRIMDownloadFileServicer::getDownloadURLString("a/b/c.png", 7);
  EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
  EXPECT_TRUE(url.contains(api::DomainConfig::instance().awsS3ServerV2Domain()));
  EXPECT_TRUE(url.endsWith("/a/b/c.png")) << url.toStdString();
  EXPECT_EQ(url, DNMRIMDownloadFileServicer::getDownloadURLString("a/b/c.png", std::nullopt));
  // Outside text cannot add a query or fragment.
  EXPECT_TRUE(DNMRIMDownloadFileServicer::getDownloadURLString("k/a?b#c", 1).endsWith("/k/a%3Fb%23c"));
}

// A download calls back later on the main queue and leaves a local file; then the memory cache
// answers before the call returns, and a fresh servicer finds the local file.
TEST_F(CardDownloadTest, BytesAreDownloadedOnceThenServedLocally) {
  const QString key = QStringLiteral("kanban/1001/cover-1.png");
  const QByteArray bytes("card attachment bytes \x01\x02", 24);
  putObject(key, bytes);

  DataCalls first;
  servicer->cardFile_getFileData(key, 1001, dataCallback(first));
  EXPECT_EQ(first.count(), 0);  // not before the download ended
  ASSERT_TRUE(first.waitFor(1));
  EXPECT_EQ(std::get<0>(first.at(0)), bytes);
  EXPECT_TRUE(std::get<1>(first.at(0)));
  EXPECT_EQ(DNMRMediaFileManager::instance().getDatabyPath(localPath(key, 1001)), bytes);

  DataCalls cached;
  servicer->cardFile_getFileData(key, 1001, dataCallback(cached));
  ASSERT_EQ(cached.count(), 1);  // before the call returned
  EXPECT_EQ(std::get<0>(cached.at(0)), bytes);

  auto fresh = makeServicer();
  DataCalls local;
  fresh->cardFile_getFileData(key, 1001, dataCallback(local));
  ASSERT_EQ(local.count(), 1);
  EXPECT_EQ(std::get<0>(local.at(0)), bytes);
  filetransfertest::settle();
  EXPECT_EQ(cardGets(key), 1);
  EXPECT_EQ(first.count(), 1);
}

// The file-URL form downloads into the named local file; the bytes form then reads that file
// and keeps it in memory.
TEST_F(CardDownloadTest, FileURLThenBytesFromTheLocalFile) {
  const QString key = QStringLiteral("kanban/1001/report-2.pdf");
  const QByteArray bytes("%PDF-1.4 card file");
  putObject(key, bytes);

  UrlCalls url;
  servicer->cardFile_getFileTempPathURL(key, 1001, "ignored-name.pdf", urlCallback(url));
  ASSERT_TRUE(url.waitFor(1));
  const std::optional<QUrl> got = std::get<0>(url.at(0));
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(std::get<1>(url.at(0)));
  EXPECT_EQ(got->toLocalFile(), localPath(key, 1001));
  // Named by a hash: neither the key nor the name the caller gave shows in it.
  const QString name = QFileInfo(got->toLocalFile()).fileName();
  EXPECT_TRUE(QRegularExpression("^CARD_FILE_CACHE_[0-9a-f]{64}$").match(name).hasMatch()) << name.toStdString();

  UrlCalls again;
  servicer->cardFile_getFileTempPathURL(key, 1001, QString(), urlCallback(again));
  ASSERT_EQ(again.count(), 1);
  EXPECT_EQ(std::get<0>(again.at(0)), got);

  DataCalls data;
  servicer->cardFile_getFileData(key, 1001, dataCallback(data));
  ASSERT_EQ(data.count(), 1);
  EXPECT_EQ(std::get<0>(data.at(0)), bytes);
  // Now in memory: answered without the file.
  ASSERT_TRUE(QFile::remove(localPath(key, 1001)));
  DataCalls memory;
  servicer->cardFile_getFileData(key, 1001, dataCallback(memory));
  ASSERT_EQ(memory.count(), 1);
  EXPECT_EQ(std::get<0>(memory.at(0)), bytes);
  EXPECT_EQ(cardGets(key), 1);
}

// Keys whose flattened cache keys agree ("/" against "_"), and one of another account, each
// keep their own bytes in memory and on disk.
TEST_F(CardDownloadTest, KeysThatFlattenAlikeKeepTheirOwnFiles) {
  const QString slashed = QStringLiteral("kanban/7/a/b.png");
  const QString underscored = QStringLiteral("kanban/7/a_b.png");
  ASSERT_EQ(servicer->cardFile_createCacheKey(slashed, 7), servicer->cardFile_createCacheKey(underscored, 7));
  putObject(slashed, "bytes of a/b");
  putObject(underscored, "bytes of a_b");

  DataCalls first;
  servicer->cardFile_getFileData(slashed, 7, dataCallback(first));
  ASSERT_TRUE(first.waitFor(1));
  EXPECT_EQ(std::get<0>(first.at(0)), QByteArray("bytes of a/b"));
  DataCalls second;
  servicer->cardFile_getFileData(underscored, 7, dataCallback(second));
  ASSERT_TRUE(second.waitFor(1));
  EXPECT_EQ(std::get<0>(second.at(0)), QByteArray("bytes of a_b"));

  EXPECT_NE(localPath(slashed, 7), localPath(underscored, 7));
  EXPECT_EQ(DNMRMediaFileManager::instance().getDatabyPath(localPath(slashed, 7)), QByteArray("bytes of a/b"));
  EXPECT_EQ(DNMRMediaFileManager::instance().getDatabyPath(localPath(underscored, 7)), QByteArray("bytes of a_b"));

  // The file form finds each one's own file.
  UrlCalls slashedUrl;
  servicer->cardFile_getFileTempPathURL(underscored, 7, QString(), urlCallback(slashedUrl));
  ASSERT_EQ(slashedUrl.count(), 1);
  EXPECT_EQ(std::get<0>(slashedUrl.at(0)), QUrl::fromLocalFile(localPath(underscored, 7)));

  // Account names are part of the hash too: "alice_x" with "y" is not "alice" with "x_y".
  auto other = DNMRIMDownloadFileServicer::create();
  other->setUserName(QStringLiteral("alice_kanban"));
  EXPECT_NE(other->cardFile_localPath(QStringLiteral("7/a/b.png"), 7), localPath(slashed, 7));
  EXPECT_EQ(cardGets(slashed), 1);
  EXPECT_EQ(cardGets(underscored), 1);
}

// A second request for the key replaces the first download, whose callback gets none.
TEST_F(CardDownloadTest, NewRequestReplacesRunningDownload) {
  const QString key = QStringLiteral("kanban/1001/slow-3.png");
  const QByteArray bytes("slow bytes");
  putObject(key, bytes);
  emulator->respond({{"method", "GET"}, {"path", "/" + key}, {"delayMs", 3000}, {"body", "stale"}});

  DataCalls first;
  DataCalls second;
  servicer->cardFile_getFileData(key, 1001, dataCallback(first));
  ASSERT_TRUE(emulator->waitForRequests("/" + key, 1));
  servicer->cardFile_getFileData(key, 1001, dataCallback(second));
  ASSERT_TRUE(first.waitFor(1));
  ASSERT_TRUE(second.waitFor(1));
  EXPECT_FALSE(std::get<0>(first.at(0)).has_value());
  EXPECT_EQ(std::get<0>(second.at(0)), bytes);
  filetransfertest::settle();
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 1);
}

// Failures call back once with none and write no local file.
TEST_F(CardDownloadTest, FailuresCallBackWithNone) {
  const QString missing = QStringLiteral("kanban/1001/missing-4.png");
  DataCalls notFound;
  servicer->cardFile_getFileData(missing, 1001, dataCallback(notFound));
  ASSERT_TRUE(notFound.waitFor(1));
  EXPECT_FALSE(std::get<0>(notFound.at(0)).has_value());
  EXPECT_TRUE(std::get<1>(notFound.at(0)));
  EXPECT_FALSE(QFile::exists(localPath(missing, 1001)));

  UrlCalls urlNotFound;
  servicer->cardFile_getFileTempPathURL(missing, 1001, QString(), urlCallback(urlNotFound));
  ASSERT_TRUE(urlNotFound.waitFor(1));
  EXPECT_FALSE(std::get<0>(urlNotFound.at(0)).has_value());

  const QString failing = QStringLiteral("kanban/1001/down-5.png");
  putObject(failing, "x");
  for (const QString& host : emulator->hosts()) failHost(host, 503);
  DataCalls serverError;
  servicer->cardFile_getFileData(failing, 1001, dataCallback(serverError));
  ASSERT_TRUE(serverError.waitFor(1));
  EXPECT_FALSE(std::get<0>(serverError.at(0)).has_value());
  for (const QString& host : emulator->hosts()) restoreHost(host);

  // Known at once: no key; no creator for the file form.
  DataCalls noKey;
  servicer->cardFile_getFileData(QString(), 1001, dataCallback(noKey));
  ASSERT_EQ(noKey.count(), 1);
  EXPECT_FALSE(std::get<0>(noKey.at(0)).has_value());
  UrlCalls noCreator;
  servicer->cardFile_getFileTempPathURL(failing, std::nullopt, QString(), urlCallback(noCreator));
  ASSERT_EQ(noCreator.count(), 1);
  EXPECT_FALSE(std::get<0>(noCreator.at(0)).has_value());
  filetransfertest::settle();
  EXPECT_EQ(notFound.count() + urlNotFound.count() + serverError.count(), 3);
}

}  // namespace
