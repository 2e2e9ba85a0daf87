// Post files through the servicer: downloads from the emulator's post storage, the memory and
// temporary-file caches, superseded and cancelled downloads, unpacking and refused archives, the
// local copy, and what is sent to the storage.
#include "LogCapture.h"
#include "PostServicerFixture.h"
#include "core/api/calls/PostCalls.h"
#include "core/filetransfer/ArchiveCaps.h"

namespace postservicertest {
namespace {

const QByteArray kPicture = QByteArray("\xff\xd8\xff\xe0 post picture bytes", 24).repeated(40);
const QByteArray kOtherPicture = QByteArray("another creator's picture").repeated(30);

// A second request for the same file replaces the first download, whose caller is answered by
// the second one (it would otherwise wait for ever), once.
TEST_F(PostServicerTest, SecondRequestSupersedesTheFirstWhoseCallerTheSecondAnswers) {
  putFile(kCreator, "obj-q", kPicture);
  holdNext(kCreator, "obj-q", "first");
  const DataAnswer first = fetchData("obj-q", kCreator);
  ASSERT_TRUE(waitHeld("first"));
  const DataAnswer second = fetchData("obj-q", kCreator);
  ASSERT_TRUE(waitAnswered(second));
  EXPECT_EQ(second->value, kPicture);
  EXPECT_TRUE(second->onMain);
  EXPECT_FALSE(second->beforeReturn);

  ASSERT_TRUE(waitAnswered(first));
  EXPECT_EQ(first->value, kPicture);

  release("first");
  testsupport::drainWithNetwork();
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
}

TEST_F(PostServicerTest, MemoryAndTemporaryFileAnswerBeforeTheCallReturns) {
  putFile(kCreator, "obj-m", kPicture);
  const DataAnswer downloaded = fetchData("obj-m", kCreator);
  ASSERT_TRUE(waitAnswered(downloaded));
  ASSERT_EQ(downloaded->value, kPicture);
  EXPECT_TRUE(QFileInfo(bytesFile(*servicer, "obj-m", kCreator)).isFile());

  const DataAnswer fromMemory = fetchData("obj-m", kCreator);
  EXPECT_TRUE(fromMemory->beforeReturn);
  EXPECT_EQ(fromMemory->value, kPicture);

  // A new servicer of the account has only the temporary file, and keeps what it read in memory.
  const auto fresh = makeServicer("alice");
  const DataAnswer fromDisk = fetchData(fresh, "obj-m", kCreator);
  EXPECT_TRUE(fromDisk->beforeReturn);
  EXPECT_EQ(fromDisk->value, kPicture);
  ASSERT_TRUE(QFile::remove(bytesFile(*fresh, "obj-m", kCreator)));
  const DataAnswer again = fetchData(fresh, "obj-m", kCreator);
  EXPECT_TRUE(again->beforeReturn);
  EXPECT_EQ(again->value, kPicture);
  EXPECT_EQ(requestsFor(kCreator, "obj-m"), 1);
}

TEST_F(PostServicerTest, LargeTemporaryFileIsReadOffTheCallerAndAnsweredOnTheGuiThread) {
  const QByteArray large(int(5 * filetransfer::archivecaps::kMiB), 'p');
  QFile file(bytesFile(*servicer, "obj-big", kCreator));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(large), large.size());
  file.close();

  const DataAnswer answer = fetchData("obj-big", kCreator);
  EXPECT_EQ(answer->calls, 0);
  ASSERT_TRUE(waitAnswered(answer));
  EXPECT_TRUE(answer->onMain);
  EXPECT_EQ(answer->value, large);
  EXPECT_TRUE(fetchData("obj-big", kCreator)->beforeReturn);
  EXPECT_EQ(requestsFor(kCreator, "obj-big"), 0);
}

TEST_F(PostServicerTest, CreatorsAndAccountsGiveTheirOwnKeysAndAddresses) {
  putFile(kCreator, "obj-x", kPicture);
  putFile(kOtherCreator, "obj-x", kOtherPicture);
  EXPECT_EQ(servicer->createCacheKey("obj-x", kCreator), "POST_CACHE_alice_obj-x_501");
  EXPECT_EQ(servicer->createCacheKey("obj-x", kOtherCreator), "POST_CACHE_alice_obj-x_502");
  const auto bobs = makeServicer("bob");
  EXPECT_EQ(bobs->createCacheKey("obj-x", kCreator), "POST_CACHE_bob_obj-x_501");

  const DataAnswer mine = fetchData("obj-x", kCreator);
  const DataAnswer other = fetchData("obj-x", kOtherCreator);
  const DataAnswer bobsCopy = fetchData(bobs, "obj-x", kCreator);
  ASSERT_TRUE(waitAnswered(mine) && waitAnswered(other) && waitAnswered(bobsCopy));
  EXPECT_EQ(mine->value, kPicture);
  EXPECT_EQ(other->value, kOtherPicture);
  EXPECT_EQ(bobsCopy->value, kPicture);
  // Bob's servicer cached the file for its own account: fetched a second time.
  EXPECT_EQ(requestsFor(kCreator, "obj-x"), 2);
  EXPECT_EQ(requestsFor(kOtherCreator, "obj-x"), 1);
  EXPECT_TRUE(QFileInfo(bytesFile(*bobs, "obj-x", kCreator)).isFile());
}

TEST_F(PostServicerTest, ZippedFileIsUnpackedWithItsPassword) {
  putFile(kCreator, "obj-z", zipped(kPicture, "JPEG_note_0.jpg", "zip-password-1"));
  const DataAnswer answer = fetchData("obj-z", kCreator, "zip-password-1");
  ASSERT_TRUE(waitAnswered(answer));
  EXPECT_EQ(answer->value, kPicture);
  EXPECT_EQ(servicer->unzipData(zipped(kPicture, "x.jpg", "pw"), "pw"), kPicture);
}

TEST_F(PostServicerTest, FileOfAPostCreatedOnTheServiceIsFetchedAndUnpacked) {
  const QString dir = testsupport::freshDir(QStringLiteral("upload"));
  QFile zip(dir + QStringLiteral("/JPEG_note_0.jpg.zip"));
  ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
  zip.write(zipped(kPicture, "JPEG_note_0.jpg", "room-post-password"));
  zip.close();
  const QString userId = QString::number(servicer->user_id());
  apitest::Capture created;
  api::PostCalls::instance().createPostWithUserID(
      userId, servicer->token(), "501-502", 1, "payload",
      {QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(zip.fileName())}}}, std::nullopt, {},
      created.completion());
  ASSERT_TRUE(created.wait());
  const QJsonObject note = created.result().data.object().value("data").toObject();
  const QString objectID = note.value("files").toArray().first().toObject().value("objectId").toString();
  ASSERT_FALSE(objectID.isEmpty()) << QJsonDocument(note).toJson().toStdString();

  const DataAnswer answer = fetchData(objectID, servicer->user_id(), "room-post-password");
  ASSERT_TRUE(waitAnswered(answer));
  EXPECT_EQ(answer->value, kPicture);
}

TEST_F(PostServicerTest, FileThatDoesNotUnpackIsHandedOutAsDownloaded) {
  const QByteArray archive = zipped(kPicture, "JPEG_note_0.jpg", "right");
  putFile(kCreator, "obj-w", archive);
  putFile(kCreator, "obj-plain", kPicture);
  const DataAnswer wrongPassword = fetchData("obj-w", kCreator, "wrong");
  const DataAnswer notAnArchive = fetchData("obj-plain", kCreator, "any");
  ASSERT_TRUE(waitAnswered(wrongPassword) && waitAnswered(notAnArchive));
  EXPECT_EQ(wrongPassword->value, archive);
  EXPECT_EQ(notAnArchive->value, kPicture);
}

TEST_F(PostServicerTest, UnsafeArchivesAreNotHandedOut) {
  const QString password = "pw-7";
  const QByteArray overCap(int(filetransfer::archivecaps::kImage + 1), '\0');
  // A local copy may be any file: only a picture's cap is passed here.
  const struct {
    const char* name;
    QByteArray archive;
    bool copied;
  } cases[] = {
      {"two entries", archiveOf({{"a.jpg", kPicture}, {"b.jpg", kOtherPicture}}, password), false},
      {"climbing name", archiveOf({{"../a.jpg", kPicture}}, password), false},
      {"folder name", archiveOf({{"photos/a.jpg", kPicture}}, password), false},
      {"beyond a picture's cap", archiveOf({{"a.jpg", overCap}}, password), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.archive.isEmpty());
    const QString objectID = QStringLiteral("obj-bad%1").arg(++n);
    putFile(kCreator, objectID, c.archive);
    EXPECT_FALSE(servicer->unzipData(c.archive, password));
    const DataAnswer answer = fetchData(objectID, kCreator, password);
    ASSERT_TRUE(waitAnswered(answer, 30000));
    EXPECT_FALSE(answer->value);
    EXPECT_FALSE(QFileInfo::exists(bytesFile(*servicer, objectID, kCreator)));
    const URLAnswer copy = fetchCopy(servicer, objectID, kCreator, password, "a.jpg");
    ASSERT_TRUE(waitAnswered(copy, 30000));
    EXPECT_EQ(copy->value.has_value(), c.copied);
    if (copy->value) {
      EXPECT_EQ(QFileInfo(copy->value->toLocalFile()).size(), overCap.size());
    }
  }
}

TEST_F(PostServicerTest, LocalCopyIsUnpackedUnderItsNameAndFoundAgain) {
  putFile(kCreator, "obj-c", zipped(kPicture, "report.pdf", "pw-c"));
  const URLAnswer copy = fetchCopy(servicer, "obj-c", kCreator, "pw-c", "report.pdf");
  ASSERT_TRUE(waitAnswered(copy));
  ASSERT_TRUE(copy->value);
  EXPECT_TRUE(copy->onMain);
  const QString path = copy->value->toLocalFile();
  EXPECT_EQ(QFileInfo(path).fileName(), "report.pdf");
  EXPECT_EQ(QFileInfo(path).dir().dirName(), "POST_CACHE_alice_obj-c_501");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kPicture);

  const URLAnswer again = fetchCopy(makeServicer("alice"), "obj-c", kCreator, "pw-c", "report.pdf");
  EXPECT_TRUE(again->beforeReturn);
  EXPECT_EQ(again->value, copy->value);
  EXPECT_EQ(requestsFor(kCreator, "obj-c"), 1);
}

TEST_F(PostServicerTest, LocalCopyOfAPictureAlreadyShown) {
  // The picture's bytes file has the name the copy's folder needs.
  putFile(kCreator, "obj-s", kPicture);
  const DataAnswer shown = fetchData("obj-s", kCreator);
  ASSERT_TRUE(waitAnswered(shown));
  ASSERT_TRUE(QFileInfo(bytesFile(*servicer, "obj-s", kCreator)).isFile());
  EXPECT_FALSE(fetchCopy(servicer, "obj-s", kCreator, QString(), "../photo.jpg")->value);
  EXPECT_TRUE(QFileInfo(bytesFile(*servicer, "obj-s", kCreator)).isFile());
  const URLAnswer copy = fetchCopy(servicer, "obj-s", kCreator, QString(), "photo.jpg");
  ASSERT_TRUE(waitAnswered(copy));
  ASSERT_TRUE(copy->value);
  QFile file(copy->value->toLocalFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kPicture);
  // Shown again: from memory, and then from a download once memory is gone.
  EXPECT_TRUE(fetchData("obj-s", kCreator)->beforeReturn);
  const auto fresh = makeServicer("alice");
  const DataAnswer later = fetchData(fresh, "obj-s", kCreator);
  ASSERT_TRUE(waitAnswered(later));
  EXPECT_EQ(later->value, kPicture);
}

TEST_F(PostServicerTest, DownloadsSendNoneOfTheAccountsHeaders) {
  putFile(kCreator, "obj-h", kPicture);
  putFile(kCreator, "obj-h2", kPicture);
  const DataAnswer picture = fetchData("obj-h", kCreator);
  const URLAnswer copy = fetchCopy(servicer, "obj-h2", kCreator, QString(), "h.jpg");
  ASSERT_TRUE(waitAnswered(picture) && waitAnswered(copy));
  const QJsonArray log = fileLog();
  ASSERT_EQ(log.size(), 2);
  for (const QJsonValue& entry : log) {
    const QJsonObject headers = entry.toObject().value("headers").toObject();
    SCOPED_TRACE(QJsonDocument(headers).toJson().toStdString());
    EXPECT_EQ(entry.toObject().value("method").toString(), "GET");
    EXPECT_TRUE(headers.contains("host"));
    for (const char* name : {"authorization", "device", "device_model", "device_uuid", "uuid", "client_ver", "os_ver",
                             "auth_ver", "language", "x-username", "x-signature", "cookie"})
      EXPECT_FALSE(headers.contains(name)) << name;
  }
}

TEST_F(PostServicerTest, FailedDownloadsGiveNothingAndAreLogged) {
  testlog::LogCapture log;
  emulator->control(QStringLiteral("postfiles.fail"),
                    {{"creatorId", kCreator}, {"objectId", "obj-f"}, {"status", 503}});
  const DataAnswer picture = fetchData("obj-f", kCreator);
  ASSERT_TRUE(waitAnswered(picture));
  EXPECT_FALSE(picture->value);
  const URLAnswer copy = fetchCopy(servicer, "obj-missing", kCreator, QString(), "m.pdf");
  ASSERT_TRUE(waitAnswered(copy));
  EXPECT_FALSE(copy->value);
  EXPECT_FALSE(QFileInfo::exists(bytesFile(*servicer, "obj-f", kCreator)));

  const QStringList pictureLines = log.lines("getPostFileImageData error:");
  ASSERT_EQ(pictureLines.size(), 1);
  EXPECT_TRUE(pictureLines.first().endsWith(" errorState:503")) << pictureLines.first().toStdString();
  const QStringList copyLines = log.lines("getPostFileTempPathURL error:");
  ASSERT_EQ(copyLines.size(), 1);
  EXPECT_TRUE(copyLines.first().endsWith(" status code 404")) << copyLines.first().toStdString();
  EXPECT_EQ(log.lines("TRACE_DNMRPostServicer error ").size(), 1);
}

TEST_F(PostServicerTest, IdsThatCannotNameAFileAreAnsweredAtOnceWithNothing) {
  const struct {
    const char* objectID;
    std::optional<qint64> creator;
  } cases[] = {{"", kCreator},         {"obj-1", std::nullopt}, {"obj-1", 0},        {"obj-1", -4},
               {"../obj-1", kCreator}, {"a/b", kCreator},       {"obj 1", kCreator}, {"obj%2F1", kCreator}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objectID);
    const DataAnswer answer = fetchData(c.objectID, c.creator);
    EXPECT_TRUE(answer->beforeReturn);
    EXPECT_FALSE(answer->value);
    const URLAnswer copy = fetchCopy(servicer, c.objectID, c.creator, QString(), "f.pdf");
    EXPECT_TRUE(copy->beforeReturn);
    EXPECT_FALSE(copy->value);
  }
  for (const char* fileName : {"", "../f.pdf", "sub/f.pdf"}) {
    SCOPED_TRACE(fileName);
    const URLAnswer copy = fetchCopy(servicer, "obj-1", kCreator, QString(), fileName);
    EXPECT_TRUE(copy->beforeReturn);
    EXPECT_FALSE(copy->value);
  }
  EXPECT_EQ(fileLog().size(), 0);
}

TEST_F(PostServicerTest, TerminateCancelsRunningDownloads) {
  putFile(kCreator, "obj-t", kPicture);
  putFile(kCreator, "obj-u", kPicture);
  holdNext(kCreator, "obj-t", "stop");
  const DataAnswer held = fetchData("obj-t", kCreator);
  ASSERT_TRUE(waitHeld("stop"));
  servicer->terminateSchedule();
  EXPECT_EQ(servicer->state(), DNMRPostServicer::kStateStopped);
  release("stop");
  // A stopped servicer still answers and downloads; the cancelled one stays silent.
  const DataAnswer after = fetchData("obj-u", kCreator);
  ASSERT_TRUE(waitAnswered(after));
  EXPECT_EQ(after->value, kPicture);
  testsupport::drainWithNetwork();
  EXPECT_EQ(held->calls, 0);
  EXPECT_FALSE(QFileInfo::exists(bytesFile(*servicer, "obj-t", kCreator)));
}

}  // namespace
}  // namespace postservicertest
