// Storage downloads against the emulator's file storage: the URL of each kind of key, result
// codes, domain fail-over per store, the refusal of hosts that are not storage hosts, and one
// download per key with every waiter completed once.
#include "core/filetransfer/StorageDownload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>

#include "FileTransferTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/transfer/DNMRMediaFileManager.h"

using filetransfer::StorageDownload;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

using Recorder = CallRecorder<std::optional<QByteArray>, qint64, QString>;

// Argument 0 of recorded call `i`, by default the first. An empty optional means the callback came
// without data, which is not the same as an empty byte array.
std::optional<QByteArray> dataOf(const Recorder& r, int i = 0) {
  return std::get<0>(r.at(i));
}
// Argument 1, the result code. The tests below expect 1 for success, the HTTP status when the
// server answered with an error, a negative number for a transport failure, and kRefusedCode when
// the request was turned down before it was sent.
qint64 codeOf(const Recorder& r, int i = 0) {
  return std::get<1>(r.at(i));
}
// Argument 2, the transport error text. It is a null string when the server answered, even if that
// answer was a 404.
QString errorOf(const Recorder& r, int i = 0) {
  return std::get<2>(r.at(i));
}

// A new name for each call, so a path found in the storage log can only come from the test that
// asked for it.
QString uniqueName() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Download bodies left in the temporary folder.
QStringList leftoverDownloads() {
  // The probe name serves only to find the folder. QDir::Hidden is needed because entryList leaves
  // hidden files out by default, and such a leftover would go unnoticed.
  const QString folder = QFileInfo(DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("probe"))).path();
  return QDir(folder).entryList({QStringLiteral("download_transfer_*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class StorageDownloadTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // The tests compare with host(0) without moving there first, so both stores have to stand on
    // the first host when setup ends.
    settleStorageDomains();
  }
  QString host(int i) const { return emulator->hosts().at(i); }
  // Each store has its own domain controller inside the shared DomainConfig instance. The tests
  // read both, to see that a failure in one store leaves the other where it was.
  QString v2Current() const { return api::DomainConfig::instance().s3V2DomainController()->currentDomain(); }
  QString v1Current() const { return api::DomainConfig::instance().s3DomainController()->currentDomain(); }

  StorageDownload storage;
};

// The key alone decides the store: "abc@v2" loses its suffix and becomes /file/abc in V2, while
// plain "abc" becomes /brisvane_file/abc in the first generation. Photo keys get a folder of their
// own, also in the first generation.
TEST_F(StorageDownloadTest, KeysBecomeUrlsOnTheCurrentHostOfTheirStore) {
  const QString base = emulator->baseUrl(0);
  ASSERT_EQ(v2Current(), host(0));
  ASSERT_EQ(v1Current(), host(0));
  const struct {
    std::optional<StorageDownload::Location> location;
    QString url;
    StorageDownload::Store store;
  } cases[] = {
      {StorageDownload::locationForKey(QStringLiteral("abc@v2")), base + QStringLiteral("/file/abc"),
       StorageDownload::Store::V2},
      {StorageDownload::locationForKey(QStringLiteral("abc")), base + QStringLiteral("/brisvane_file/abc"),
       StorageDownload::Store::FirstGeneration},
      {StorageDownload::userPhotoLocation(QStringLiteral("p1")), base + QStringLiteral("/user_photo/p1"),
       StorageDownload::Store::FirstGeneration},
      {StorageDownload::chatroomPhotoLocation(QStringLiteral("g1")), base + QStringLiteral("/chatroom_photo/g1"),
       StorageDownload::Store::FirstGeneration},
      // Characters that would start a query or fragment stay inside the key.
      {StorageDownload::locationForKey(QStringLiteral("a?b#c@v2")), base + QStringLiteral("/file/a%3Fb%23c"),
       StorageDownload::Store::V2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    ASSERT_TRUE(c.location.has_value());
    // The fully encoded form is compared, so an escaped ? or # must show as %3F or %23. If either
    // were left raw, the rest of the key would be cut off into a query or fragment.
    EXPECT_EQ(c.location->url.toString(QUrl::FullyEncoded), c.url);
    EXPECT_EQ(c.location->domain, host(0));
    EXPECT_EQ(c.location->store, c.store);
  }
  // Keys that give no location at all, rather than a tidied one: empty, empty before the suffix,
  // parent folder steps, an empty path segment, a leading slash and a line break.
  for (const char* bad : {"", "@v2", "../etc@v2", "a/../b", "a//b", "/abs", "a\nb"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(StorageDownload::locationForKey(QString::fromLatin1(bad)).has_value());
  }
}

TEST_F(StorageDownloadTest, DownloadsReadBothStoresAndLeaveNoFileBehind) {
  const QString name = uniqueName();
  // The length 13 is the 11 characters of text plus the two control bytes, so the comparison
  // further down also covers bytes that are not text.
  const QByteArray v2Bytes("v2 content \x01\x02", 13);
  putObject(QStringLiteral("file/") + name, v2Bytes);
  putObject(name, "first generation", QStringLiteral("v1"));
  // Uses the control call directly because this object belongs in the user_photo folder, where
  // downloadUserPhotoFromS3WithKey looks for it.
  emulator->control(QStringLiteral("storage.put"), {{QStringLiteral("key"), QStringLiteral("p-") + name},
                                                    {QStringLiteral("generation"), QStringLiteral("v1")},
                                                    {QStringLiteral("folder"), QStringLiteral("user_photo")},
                                                    {QStringLiteral("base64"), QStringLiteral("YXZhdGFy")}});

  Recorder v2, v1, avatar;
  CallRecorder<qint64, qint64> progress;
  // The three downloads are started before the first wait, so they may overlap. The V2 one has a
  // progress callback, and the first-generation one shows that a null progress callback is
  // accepted.
  storage.getFileByKey(name + QStringLiteral("@v2"), progress.callback(), v2.callback());
  storage.getFileByKey(name, nullptr, v1.callback());
  storage.downloadUserPhotoFromS3WithKey(QStringLiteral("p-") + name, avatar.callback());
  ASSERT_TRUE(v2.waitFor());
  ASSERT_TRUE(v1.waitFor());
  ASSERT_TRUE(avatar.waitFor());
  ASSERT_TRUE(progress.waitFor());
  // waitFor is satisfied by the first call. Settling before the counts gives a wrong second
  // completion time to arrive, so a count of 1 really means once.
  settle();

  EXPECT_EQ(v2.count(), 1);
  EXPECT_EQ(codeOf(v2), 1);
  EXPECT_EQ(dataOf(v2), v2Bytes);
  EXPECT_TRUE(errorOf(v2).isNull());
  // The last progress call must report the full body, 13 bytes here. Earlier calls are left
  // unchecked, since their number depends on how the body arrives.
  EXPECT_EQ(std::get<0>(progress.at(progress.count() - 1)), v2Bytes.size());
  EXPECT_EQ(v1.count(), 1);
  EXPECT_EQ(codeOf(v1), 1);
  EXPECT_EQ(dataOf(v1), QByteArray("first generation"));
  EXPECT_EQ(avatar.count(), 1);
  EXPECT_EQ(dataOf(avatar), QByteArray("avatar"));

  QStringList paths;
  // Collected as a list and searched with contains, because the order of overlapping requests is
  // not fixed.
  for (const QJsonValue& entry : storageLog()) paths.append(entry[QStringLiteral("path")].toString());
  EXPECT_TRUE(paths.contains(QStringLiteral("/file/") + name)) << paths.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(paths.contains(QStringLiteral("/brisvane_file/") + name));
  EXPECT_TRUE(paths.contains(QStringLiteral("/user_photo/p-") + name));
  // The download key is the key as the caller gave it. It must be released once the download has
  // completed, or a later ask for the same key would join a download that is already over.
  EXPECT_FALSE(storage.checkKeyIsDownloading(name));
  EXPECT_TRUE(leftoverDownloads().isEmpty()) << leftoverDownloads().join(QLatin1Char(' ')).toStdString();
}

TEST_F(StorageDownloadTest, RefusedAndMissingObjectsReportTheStatusAndKeepTheHost) {
  const QString expired = uniqueName();
  putObject(QStringLiteral("file/") + expired, "gone");
  // An expired object is still known to the storage and is answered with 403, while the second key
  // below was never stored and is answered with 404.
  expire(QStringLiteral("file/") + expired);

  Recorder refused, missing;
  storage.getFileByKey(expired + QStringLiteral("@v2"), nullptr, refused.callback());
  storage.getFileByKey(uniqueName() + QStringLiteral("@v2"), nullptr, missing.callback());
  ASSERT_TRUE(refused.waitFor());
  ASSERT_TRUE(missing.waitFor());
  settle();

  EXPECT_EQ(refused.count(), 1);
  EXPECT_EQ(codeOf(refused), 403);
  EXPECT_EQ(missing.count(), 1);
  EXPECT_EQ(codeOf(missing), 404);
  // The server's own answer is handed over; there was no transport error.
  ASSERT_TRUE(dataOf(missing).has_value());
  EXPECT_TRUE(dataOf(missing)->contains("NoSuchKey"));
  EXPECT_TRUE(errorOf(missing).isNull());
  // A 403 or 404 comes from a host that works, so neither store may move on. Compare the 503 in
  // the next test, which does cause a move.
  EXPECT_EQ(v2Current(), host(0));
  EXPECT_EQ(v1Current(), host(0));
  EXPECT_TRUE(leftoverDownloads().isEmpty());
}

TEST_F(StorageDownloadTest, AFailingHostIsSkippedOnlyByTheStoreThatUsedIt) {
  const QString name = uniqueName();
  putObject(QStringLiteral("file/") + name, "v2 bytes");
  putObject(name, "v1 bytes", QStringLiteral("v1"));
  // Both stores stand on host(0) at this point, so the same broken host is met first by a V2 key
  // and later by a first-generation key.
  failHost(host(0), 503);

  Recorder failed;
  storage.getFileByKey(name + QStringLiteral("@v2"), nullptr, failed.callback());
  ASSERT_TRUE(failed.waitFor());
  // The download that met the failure is not repeated on its own: the caller gets the 503, and
  // only the next ask profits from the new host.
  EXPECT_EQ(codeOf(failed), 503);
  EXPECT_EQ(v2Current(), host(1));
  EXPECT_EQ(v1Current(), host(0));

  // The retry goes to the next host and succeeds.
  Recorder retried;
  storage.getFileByKey(name + QStringLiteral("@v2"), nullptr, retried.callback());
  ASSERT_TRUE(retried.waitFor());
  EXPECT_EQ(codeOf(retried), 1);
  EXPECT_EQ(dataOf(retried), QByteArray("v2 bytes"));
  // The last log entry shows which host really served the bytes, which the controller's current
  // domain alone would not prove.
  EXPECT_EQ(storageLog().last()[QStringLiteral("host")].toString(), host(1));

  // A first-generation key moves only the first-generation store.
  Recorder v1Failed;
  storage.getFileByKey(name, nullptr, v1Failed.callback());
  ASSERT_TRUE(v1Failed.waitFor());
  EXPECT_EQ(codeOf(v1Failed), 503);
  EXPECT_EQ(v1Current(), host(1));
  // V2 had already moved to host(1). Had the first-generation failure moved both stores, V2 would
  // now stand on host(2).
  EXPECT_EQ(v2Current(), host(1));

  // A dropped connection is a transport failure: its negative code, no data, and a move.
  failHost(host(1), 0);
  Recorder dropped;
  storage.getFileByKey(name + QStringLiteral("@v2"), nullptr, dropped.callback());
  ASSERT_TRUE(dropped.waitFor());
  settle();
  EXPECT_EQ(dropped.count(), 1);
  EXPECT_LT(codeOf(dropped), 0);
  EXPECT_FALSE(dataOf(dropped).has_value());
  EXPECT_FALSE(errorOf(dropped).isEmpty());
  // The second V2 failure moves one step further, from host(1) to host(2).
  EXPECT_EQ(v2Current(), host(2));
  EXPECT_TRUE(leftoverDownloads().isEmpty());
}

TEST_F(StorageDownloadTest, UrlsOnHostsThatAreNoStorageHostsAreNeverFetched) {
  // Every file store on the first two hosts only; the third still serves the API.
  QJsonObject hosts = emulator->deployment().value(QStringLiteral("serviceHosts")).toObject();
  for (auto it = hosts.begin(); it != hosts.end(); ++it) {
    // toObject() gives a copy, so the edited lists must be assigned back through the iterator at
    // the end of the loop body. The other entries of each service stay as they were.
    QJsonObject lists = it.value().toObject();
    for (const char* store : {"s3", "s3v2", "s3Persistence", "s3Post"})
      lists.insert(QLatin1String(store), QJsonArray{host(0), host(1)});
    *it = lists;
  }
  emulator->setDeployment({{QStringLiteral("serviceHosts"), hosts}});
  // Has to follow setDeployment, so that the domains are built from the shortened host lists.
  rebuildDomains();

  const QString name = uniqueName();
  // The object really exists, so a URL from the list below cannot fail merely because there is
  // nothing to fetch.
  putObject(QStringLiteral("file/") + name, "bytes");
  const QString path = QStringLiteral("/file/") + name;
  const QString port = QString::number(emulator->port());
  // Each of the first four URLs has the right path and breaks one condition: the host, the scheme,
  // the absence of user information, or the port. The last two are not usable URLs at all.
  const QString foreign[] = {
      emulator->baseUrl(2) + path,                                                // served, but no storage host
      QStringLiteral("http://") + host(0) + QLatin1Char(':') + port + path,       // not https
      QStringLiteral("https://u:p@") + host(0) + QLatin1Char(':') + port + path,  // a user name
      QStringLiteral("https://") + host(0) + QStringLiteral(":1") + path,         // another port
      QStringLiteral("https://example.invalid") + path,
      QStringLiteral("not a url"),
      QString(),
  };
  for (const QString& url : foreign) {
    SCOPED_TRACE(url.toStdString());
    Recorder refused;
    storage.downloadFileFromURL(url, nullptr, refused.callback());
    ASSERT_TRUE(refused.waitFor());
    settle();
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(codeOf(refused), StorageDownload::kRefusedCode);
    EXPECT_FALSE(dataOf(refused).has_value());
  }
  // An empty log shows that the refusal happens before a request is made. The result code alone
  // would not tell that.
  EXPECT_TRUE(storageLog().isEmpty());

  Recorder fetched;
  // The counterpart to the refused URLs: host(1) is on the shortened lists, and the file is
  // fetched from the very host the URL names.
  storage.downloadFileFromURL(emulator->baseUrl(1) + path, nullptr, fetched.callback());
  ASSERT_TRUE(fetched.waitFor());
  EXPECT_EQ(codeOf(fetched), 1);
  EXPECT_EQ(dataOf(fetched), QByteArray("bytes"));
  ASSERT_EQ(storageLog().size(), 1);
  EXPECT_EQ(storageLog().at(0)[QStringLiteral("host")].toString(), host(1));
}

TEST_F(StorageDownloadTest, OneDownloadPerKeyCompletesEveryWaiterOnce) {
  const QString name = uniqueName();
  const QString key = name + QStringLiteral("@v2");
  putObject(QStringLiteral("file/") + name, "shared bytes");
  // Slow enough that the second ask finds the first under way.
  emulator->respond({{QStringLiteral("method"), QStringLiteral("GET")},
                     {QStringLiteral("path"), QStringLiteral("/file/") + name},
                     {QStringLiteral("delayMs"), 500},
                     {QStringLiteral("status"), 200},
                     {QStringLiteral("body"), QStringLiteral("shared bytes")}});

  Recorder first, second, other;
  storage.getFileByKey(key, nullptr, first.callback());
  // Checked right after the call and without waiting: the key must be registered before
  // getFileByKey returns, otherwise the second ask could start a request of its own.
  EXPECT_TRUE(storage.checkKeyIsDownloading(key));
  storage.getFileByKey(key, nullptr, second.callback());
  // The same stored key under another download key is a download of its own.
  storage.downloadFileFromS3WithKey(key, QStringLiteral("other"), nullptr, other.callback());
  ASSERT_TRUE(first.waitFor());
  ASSERT_TRUE(second.waitFor());
  ASSERT_TRUE(other.waitFor());
  settle();

  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 1);
  EXPECT_EQ(other.count(), 1);
  // Each waiter gets the full data, whether it started the download or joined it.
  for (const Recorder* r : {&first, &second, &other}) {
    EXPECT_EQ(codeOf(*r), 1);
    EXPECT_EQ(dataOf(*r), QByteArray("shared bytes"));
  }
  // Three callers but two requests: one shared by `first` and `second`, and one for the download
  // key "other".
  EXPECT_EQ(emulator->requests(QStringLiteral("/file/") + name).size(), 2);
  EXPECT_FALSE(storage.checkKeyIsDownloading(key));
  EXPECT_FALSE(storage.checkKeyIsDownloading(QStringLiteral("other")));
}

TEST_F(StorageDownloadTest, AMissingKeyCompletesOnceWithoutARequest) {
  Recorder noKey, noDownloadKey;
  // Here the stored key is missing. In the next call the stored key is valid but the download key
  // is missing, and that must be refused too.
  storage.getFileByKey(QString(), nullptr, noKey.callback());
  storage.downloadFileFromS3WithKey(QStringLiteral("abc@v2"), QString(), nullptr, noDownloadKey.callback());
  // A refusal is still reported through the callback, so a caller that waits for its answer is not
  // left hanging.
  ASSERT_TRUE(noKey.waitFor());
  ASSERT_TRUE(noDownloadKey.waitFor());
  settle();
  EXPECT_EQ(noKey.count(), 1);
  EXPECT_EQ(codeOf(noKey), StorageDownload::kRefusedCode);
  EXPECT_EQ(noDownloadKey.count(), 1);
  EXPECT_EQ(codeOf(noDownloadKey), StorageDownload::kRefusedCode);
  EXPECT_TRUE(storageLog().isEmpty());
  // A refusal says nothing about the host, so it must not count as a host failure.
  EXPECT_EQ(v2Current(), host(0));
}

TEST_F(StorageDownloadTest, APackedFileComesBackThroughTheStorage) {
  // Incompressible and larger than what a reply holds at once: the body comes in many pieces.
  QByteArray content(3 * StorageDownload::kReadBufferBytes + 17, Qt::Uninitialized);
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator generator(20270103);
  for (char& byte : content) byte = static_cast<char>(generator.bounded(256));
  const QString source = testsupport::writeFreshFile(QStringLiteral("packed"), QStringLiteral("clip.mp4"), content);
  const QString password = QStringLiteral("payload-zip-password");
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, password);
  ASSERT_TRUE(archive.has_value());
  const QString name = uniqueName();
  putObject(QStringLiteral("file/") + name, *archive);

  Recorder downloaded;
  storage.getFileByKey(name + QStringLiteral("@v2"), nullptr, downloaded.callback());
  ASSERT_TRUE(downloaded.waitFor());
  // These checks stop the test on failure, because the optional is dereferenced right after them.
  ASSERT_EQ(codeOf(downloaded), 1);
  ASSERT_TRUE(dataOf(downloaded).has_value());
  // An optional compared with a plain value is unequal when it is empty, so this line covers both
  // a failed unpacking and wrong content.
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(*dataOf(downloaded), password, filetransfer::archivecaps::kFile),
            content);
  // A wrong password must give no result at all, not damaged bytes that a caller could take for
  // the file.
  EXPECT_FALSE(filetransfer::ZipPacking::unzipData(*dataOf(downloaded), QStringLiteral("not it"),
                                                   filetransfer::archivecaps::kFile)
                   .has_value());
}
