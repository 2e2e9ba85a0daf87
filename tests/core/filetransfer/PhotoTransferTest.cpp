// Image messages and album photos against the emulator's storage and alice's account database:
// the files that have no key are zipped and uploaded, their keys written back, the row handed to
// its sending manager once; failures retry or stop by their code.
#include <atomic>
#include <thread>

#include "PhotoTransferTestSupport.h"

namespace {

using namespace phototransfertest;

TEST_F(PhotoTransferTest, TwoFilesAreUploadedWrittenAndPublishedOnce) {
  const QJsonObject payload = photoPayload("the thumbnail", "the full image");
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  EXPECT_EQ(publishedRows.count(), 1);
  EXPECT_EQ(groupRows.count(), 0);

  const QJsonObject written = storedPayload(row);
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
  EXPECT_EQ(uploadedContent(written.value("thumb_key").toString()), std::optional<QByteArray>("the thumbnail"));
  EXPECT_EQ(uploadedContent(written.value("image_key").toString()), std::optional<QByteArray>("the full image"));
  // Everything else of the payload passes through.
  for (const char* key : {"thumb_path", "image_path", "zip_password", "image_width", "msg"})
    EXPECT_EQ(written.value(key), payload.value(key)) << key;

  // The published row is the stored one, read again after the write.
  const auto published = std::dynamic_pointer_cast<Chat>(std::get<0>(publishedRows.at(0)));
  ASSERT_TRUE(published);
  EXPECT_EQ(published->chatId(), row->chatId());
  EXPECT_EQ(published->sendStatus, std::optional<int>(2));
  EXPECT_EQ(published->txtDict().value_or(QJsonObject()), written);

  // One presign for the batch; each file goes as JPEG under its own file name.
  EXPECT_EQ(presignRequests(), 1);
  for (const char* field : {"thumb_key", "image_key"}) {
    const QJsonObject object =
        emulator->control("storage.object", {{"key", "file/" + written.value(field).toString().chopped(3)}}).toObject();
    EXPECT_EQ(object.value("contentType").toString(), "image/jpeg");
    EXPECT_EQ(object.value("filename").toString(),
              payload.value(QString::fromLatin1(field) == "thumb_key" ? "thumb_path" : "image_path").toString());
  }
  EXPECT_EQ(retryCount(), 0);
}

// Group messages and album photos take the same road and go to the right sending manager.
TEST_F(PhotoTransferTest, EveryRowClassIsWrittenInItsTableAndPublishedByItsManager) {
  const struct {
    const char* name;
    std::function<RowPtr()> make;
    const CallRecorder<RowPtr>* rows;
    const CallRecorder<qint64>* albums;
  } cases[] = {
      {"group message", [&] { return RowPtr(groupRow(photoPayload())); }, &groupRows, nullptr},
      {"one-to-one album photo", [&] { return RowPtr(albumRow(photoPayload(), false)); }, nullptr, &publishedAlbums},
      {"group album photo", [&] { return RowPtr(albumRow(photoPayload(), true)); }, nullptr, &groupAlbums},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RowPtr row = c.make();
    const int before = publishedRows.count() + publishedAlbums.count() + groupRows.count() + groupAlbums.count();
    hub->uploadPhotoByMessageModel(row);
    if (c.rows) {
      ASSERT_TRUE(c.rows->waitFor());
      EXPECT_EQ(std::get<0>(c.rows->at(0))->chatId(), row->chatId());
    } else {
      ASSERT_TRUE(c.albums->waitFor());
      EXPECT_EQ(std::get<0>(c.albums->at(0)), *row->chatId());
    }
    settle();
    EXPECT_EQ(publishedRows.count() + publishedAlbums.count() + groupRows.count() + groupAlbums.count(), before + 1);
    EXPECT_EQ(storedStatus(row), std::optional<int>(2));
    const QJsonObject written = storedPayload(row);
    EXPECT_TRUE(TransferHub::checkPhotoUploadCompleted(written));
    EXPECT_EQ(uploadedContent(written.value("image_key").toString()), std::optional<QByteArray>("full-image-bytes"));
  }
}

TEST_F(PhotoTransferTest, KeysAlreadySetPublishAtOnceWithoutUpload) {
  QJsonObject payload = photoPayload();
  payload.insert("thumb_key", "t@v2");
  payload.insert("image_key", "i@v2");
  payload.insert("gif_key", "");  // a GIF field without a GIF file needs nothing
  const ChatPtr row = chatRow(payload, 1);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  EXPECT_EQ(publishedRows.count(), 1);
  EXPECT_EQ(std::get<0>(publishedRows.at(0)), row);
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
  EXPECT_EQ(storedPayload(row), payload);
  EXPECT_EQ(presignRequests(), 0);
  EXPECT_TRUE(storageLog().isEmpty());
}

TEST_F(PhotoTransferTest, AGifMessageUploadsThreeJpegParts) {
  QJsonObject payload = photoPayload();
  payload.insert("gif_path", mediaFile("GIF89a-animation", ".gif"));
  payload.insert("gif_key", "");
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  const QJsonObject written = storedPayload(row);
  EXPECT_EQ(uploadedContent(written.value("gif_key").toString()), std::optional<QByteArray>("GIF89a-animation"));
  const QJsonArray posts = storagePosts();
  ASSERT_EQ(posts.size(), 3);
  QStringList mimes;
  for (const char* field : {"thumb_key", "image_key", "gif_key"}) {
    mimes << emulator->control("storage.object", {{"key", "file/" + written.value(field).toString().chopped(3)}})
                 .toObject()
                 .value("contentType")
                 .toString();
  }
  EXPECT_EQ(mimes, (QStringList{"image/jpeg", "image/jpeg", "image/jpeg"}));
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
}

TEST_F(PhotoTransferTest, UploadCompleteRule) {
  const struct {
    QJsonObject payload;
    bool complete;
  } cases[] = {
      {{{"thumb_key", "t"}, {"image_key", "i"}}, true},
      {{{"thumb_key", "t"}, {"image_key", ""}}, false},
      {{{"image_key", "i"}}, false},
      {{{"thumb_key", "t"}, {"image_key", 5}}, false},  // a key that is no text counts as empty
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}, {"gif_key", ""}}, false},
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}, {"gif_key", "g"}}, true},
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}}, true},  // no GIF field: no GIF upload
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", ""}, {"gif_key", ""}}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TransferHub::checkPhotoUploadCompleted(c.payload), c.complete) << json(c.payload).toStdString();
}

// A file POST refused by the storage: nothing is written (the stored thumbnail's key is dropped),
// no retry, no publish, and the v2 domain moves on from the one the upload started on.
TEST_F(PhotoTransferTest, AFailedFilePostWritesNothingAndMovesTheDomain) {
  const QJsonObject thumbEntry = presignedEntry("file/photo-thumb");
  const QJsonObject imageEntry = presignedEntry("file/photo-image");
  expire("file/photo-image");
  emulator->respond(
      {{"method", "GET"},
       {"path", QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id())},
       {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{thumbEntry, imageEntry}}}}});
  const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
  const QJsonObject payload = photoPayload();
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return api::DomainConfig::instance().awsS3ServerV2Domain() != domainBefore; }, 20000));
  settle();
  EXPECT_EQ(storagePosts().size(), 2);
  EXPECT_EQ(storedPayload(row), payload);
  EXPECT_EQ(storedStatus(row), std::optional<int>(0));
  EXPECT_EQ(retryCount(), 0);
  EXPECT_EQ(publishedRows.count(), 0);
}

// Network-like failures (a lost connection too) wait for the back-off and then upload the row
// again (read afresh); other failures neither retry nor write. The domain moves on unless the code
// is a refusal.
TEST_F(PhotoTransferTest, PresignFailuresRetryOrStopByTheirCode) {
  const struct {
    const char* name;
    int httpStatus;
    QJsonObject reply;
    bool retried;
    bool switched;
    bool dropped = false;  // the connection is closed without an answer
  } cases[] = {
      {"service unavailable", 503, QJsonObject{{"status", 0}}, true, true},
      {"gateway answer 530", 530, QJsonObject{{"status", 0}}, true, true},
      {"connection lost", 0, {}, true, true, true},
      {"refused", 404, QJsonObject{{"status", 0}}, false, false},
      {"reply status 5", 200, QJsonObject{{"status", 5}}, false, true},
  };
  const QString presignPath =
      QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    {
      std::lock_guard lock(retryMutex);
      retries.clear();
    }
    hub->setRetySecyToBase();
    const int postsBefore = int(storagePosts().size());
    // Every host answers the same, so the API's own fail-over cannot hide the failure.
    if (c.dropped)
      emulator->respond({{"method", "GET"}, {"path", presignPath}, {"drop", true}, {"times", -1}});
    else
      emulator->respond(
          {{"method", "GET"}, {"path", presignPath}, {"status", c.httpStatus}, {"json", c.reply}, {"times", -1}});
    const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
    const QJsonObject payload = photoPayload();
    const ChatPtr row = chatRow(payload);
    hub->uploadPhotoByMessageModel(row);
    ASSERT_TRUE(emulator->waitForRequests(presignPath, 1));
    drainHub();
    settle();
    EXPECT_EQ(retryCount(), c.retried ? 1 : 0);
    EXPECT_EQ(api::DomainConfig::instance().awsS3ServerV2Domain() != domainBefore, c.switched);
    EXPECT_EQ(storedPayload(row), payload);
    EXPECT_EQ(storagePosts().size(), postsBefore);
    emulator->control("clearResponses");
    if (!c.retried) continue;

    EXPECT_EQ(retries.at(0).first, std::chrono::seconds(5));
    const int publishedBefore = publishedRows.count();
    retries.at(0).second();
    ASSERT_TRUE(publishedRows.waitFor(publishedBefore + 1));
    settle();
    EXPECT_EQ(publishedRows.count(), publishedBefore + 1);
    EXPECT_EQ(std::get<0>(publishedRows.at(publishedBefore))->chatId(), row->chatId());
    EXPECT_EQ(storedStatus(row), std::optional<int>(2));
    EXPECT_TRUE(TransferHub::checkPhotoUploadCompleted(storedPayload(row)));
  }
}

// The batch's result meets a row that is no longer what the upload started from.
TEST_F(PhotoTransferTest, AResultForACompletedOrRemovedRowWritesAndPublishesNothing) {
  // Another attempt completed the row while this one uploaded from an older copy.
  QJsonObject payload = photoPayload();
  const ChatPtr completed = chatRow(payload);
  const auto olderCopy = std::make_shared<Chat>(*completed);
  QJsonObject done = payload;
  done.insert("thumb_key", "other-thumb@v2");
  done.insert("image_key", "other-image@v2");
  completed->setText(json(done));
  completed->sendStatus = 2;
  completed->updateSendStatusAndText();

  // The row was deleted while it uploaded.
  const ChatPtr removed = chatRow(photoPayload());
  const auto removedCopy = std::make_shared<Chat>(*removed);
  // Deleting removes the stored row's files; the copy names files that are still there.
  removedCopy->setText(json(photoPayload()));
  removed->deleteNoNotify();
  ASSERT_FALSE(stored(removedCopy));

  hub->uploadPhotoByMessageModel(olderCopy);
  hub->uploadPhotoByMessageModel(removedCopy);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storagePosts().size() == 4; }, 20000));
  drainHub();
  settle();
  EXPECT_EQ(publishedRows.count(), 0);
  EXPECT_EQ(storedPayload(completed), done);
  EXPECT_EQ(storedStatus(completed), std::optional<int>(2));
  EXPECT_FALSE(stored(removedCopy));
  EXPECT_EQ(retryCount(), 0);
}

// Rows the upload must leave alone: nothing is asked of the service.
TEST_F(PhotoTransferTest, RowsThatCannotUploadAreLeftAlone) {
  QJsonObject noThumb = photoPayload();
  noThumb.insert("thumb_path", "");
  QJsonObject noImage = photoPayload();
  noImage.remove("image_path");
  QJsonObject missingFile = photoPayload();
  missingFile.insert("image_path", freshName(".jpg"));
  const struct {
    const char* name;
    std::function<RowPtr()> make;
  } cases[] = {
      {"refused status", [&] { return RowPtr(chatRow(photoPayload(), -1)); }},
      {"expired", [&] { return RowPtr(chatRow(photoPayload(), 0, now() - 400)); }},
      {"no thumbnail", [&] { return RowPtr(chatRow(noThumb)); }},
      {"no full image", [&] { return RowPtr(chatRow(noImage)); }},
      {"full image file missing", [&] { return RowPtr(chatRow(missingFile)); }},
      {"payload unreadable",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->setText("not json");
         return RowPtr(row);
       }},
      {"another kind",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->messageType = 6;
         return RowPtr(row);
       }},
      {"room without contact",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->chatroomId = 987654;
         return RowPtr(row);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub->uploadPhotoByMessageModel(c.make());
  }
  hub->uploadPhotoByMessageModel(nullptr);
  drainHub();
  settle();
  EXPECT_EQ(presignRequests(), 0);
  EXPECT_EQ(publishedRows.count(), 0);
  EXPECT_EQ(retryCount(), 0);
}

// Other uploads of the program pack through the same temporary archive; each file's bytes must
// still be the archive of its own file.
TEST_F(PhotoTransferTest, EveryFileIsSentAsTheArchiveOfItsOwnContent) {
  // The shared temporary archive cannot be written at all: the upload does not depend on it.
  const QString shared = DNMRMediaFileManager::getTempPathForFileName(filetransfer::ZipPacking::kUploadArchiveName);
  QFile::remove(shared);
  ASSERT_TRUE(QDir().mkpath(shared + "/held"));
  const ChatPtr first = chatRow(photoPayload("own thumb", "own image"));
  hub->uploadPhotoByMessageModel(first);
  ASSERT_TRUE(publishedRows.waitFor());
  const QJsonObject firstWritten = storedPayload(first);
  EXPECT_EQ(uploadedContent(firstWritten.value("thumb_key").toString()), std::optional<QByteArray>("own thumb"));
  EXPECT_EQ(uploadedContent(firstWritten.value("image_key").toString()), std::optional<QByteArray>("own image"));
  ASSERT_TRUE(QDir(shared).removeRecursively());

  // Other uploads pack through that archive at the same time.
  const QString other =
      testsupport::writeFreshFile("photo", "other.bin", QByteArray("another upload's content").repeated(100000));
  std::atomic<bool> stop{false};
  std::thread packer([&] {
    while (!stop) filetransfer::ZipPacking::zipFileToUploadWithFilePath(other, QStringLiteral("other-password"));
  });
  QList<ChatPtr> rows;
  for (int i = 0; i < 8; ++i) {
    rows << chatRow(photoPayload("thumb-" + QByteArray::number(i), "image-" + QByteArray::number(i)));
    hub->uploadPhotoByMessageModel(rows.last());
  }
  drainHub();
  stop = true;
  packer.join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return publishedRows.count() + retryCount() >= 9; }, 30000));
  // An upload whose answer was lost on a loaded machine waits for its retry: run those now.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        runWaitingRetries();
        return publishedRows.count() >= 9;
      },
      30000));
  settle();
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const QJsonObject written = storedPayload(rows.at(i));
    const QString thumbKey = written.value("thumb_key").toString();
    const QString imageKey = written.value("image_key").toString();
    // A file left out keeps its key empty; a key that is set holds its own file.
    if (!thumbKey.isEmpty()) {
      EXPECT_EQ(uploadedContent(thumbKey), std::optional<QByteArray>("thumb-" + QByteArray::number(i)));
    }
    if (!imageKey.isEmpty()) {
      EXPECT_EQ(uploadedContent(imageKey), std::optional<QByteArray>("image-" + QByteArray::number(i)));
    }
    EXPECT_EQ(storedStatus(rows.at(i)), std::optional<int>(2));
  }
}

}  // namespace
