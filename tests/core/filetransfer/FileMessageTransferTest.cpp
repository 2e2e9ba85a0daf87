// File messages through the transfer hub against the emulator's storage and alice's real rows:
// the archive uploaded, status and publishing, progress on the main queue; the download with its
// success path, the 30-day rule of refused files, the expiry mark; and the cancel of a running
// storage download.
#include <gtest/gtest.h>

#include "MessageTransferTestSupport.h"
#include "core/api/DomainConfig.h"

using namespace messagetransfertest;
using filetransfer::StorageDownload;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

class FileMessageTransferTest : public MessageTransferTest {
 protected:
  QJsonObject filePayload(const QByteArray& content) {
    return {{"file_path", mediaFile(content, "")}, {"file_key", ""}, {"zip_password", kPassword}};
  }
};

TEST_F(FileMessageTransferTest, TheArchiveUploadsThenStatus1AndOnePublish) {
  const QByteArray content = QByteArray("report page ").repeated(30000);
  const ChatPtr row = chatRow(Chat::kTypeFile, 0, filePayload(content));
  handler->uploadFileByMessageModel(row);
  ASSERT_TRUE(publishedFiles.waitFor());
  settle();
  ASSERT_EQ(publishedFiles.count(), 1);
  EXPECT_EQ(std::get<0>(publishedFiles.at(0))->chatId(), row->chatId());
  EXPECT_FALSE(std::get<1>(publishedFiles.at(0)));
  EXPECT_EQ(statusOf(row), 1);
  const QString key = payloadOf(row).value("file_key").toString();
  EXPECT_TRUE(key.endsWith("@v2"));
  EXPECT_EQ(storedContent(key), std::optional<QByteArray>(content));
  const QJsonObject object = emulator->control("storage.object", {{"key", "file/" + key.chopped(3)}}).toObject();
  EXPECT_EQ(object.value("contentType").toString(), "image/jpeg");

  // The uploaded fraction, on the main queue, under the row's key.
  const std::vector<Progress> progress = progressList();
  ASSERT_FALSE(progress.empty());
  for (const Progress& p : progress) {
    EXPECT_TRUE(p.onMain);
    EXPECT_GE(p.progress, 0.0f);
    EXPECT_LE(p.progress, 1.0f);
    EXPECT_EQ(p.uploadKey, row->uploadFileReuseKey());
  }
}

TEST_F(FileMessageTransferTest, AGroupFileCarriesTheGroupKeyAndGoesToTheGroupManager) {
  const GroupChatPtr row = groupRow(GroupChat::kTypeFile, 0, filePayload("group file"));
  handler->uploadFileByMessageModel(row);
  ASSERT_TRUE(publishedFiles.waitFor());
  EXPECT_TRUE(std::get<1>(publishedFiles.at(0)));
  EXPECT_EQ(statusOf(row), 1);
  ASSERT_FALSE(progressList().empty());
  EXPECT_EQ(progressList().front().uploadKey, QString("%1-chatroom#%2").arg(*row->chatId()).arg(41));
}

TEST_F(FileMessageTransferTest, RowsPastTheUploadStep) {
  // A stored key: published at once, status kept.
  QJsonObject withKey = filePayload("x");
  withKey.insert("file_key", "done@v2");
  const ChatPtr keyed = chatRow(Chat::kTypeFile, 0, withKey);
  handler->uploadFileByMessageModel(keyed);
  ASSERT_TRUE(publishedFiles.waitFor());
  EXPECT_EQ(statusOf(keyed), 0);
  EXPECT_EQ(presignRequests(), 0);

  // Already at status 1 without a key: the upload runs, but the row is neither changed nor
  // published again.
  const ChatPtr sent = chatRow(Chat::kTypeFile, 1, filePayload("y"));
  const QString before = stored(sent)->text();
  handler->uploadFileByMessageModel(sent);
  drainQueue();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !emulator->requests("/user_service/v3/").isEmpty(); }, 20000));
  drainQueue();
  settle();
  EXPECT_EQ(publishedFiles.count(), 1);
  EXPECT_EQ(stored(sent)->text(), before);
  EXPECT_EQ(statusOf(sent), 1);
}

// The storage took the file but its answer never came back: the upload is tried again after the
// back-off and the row arrives; a row past its sending time by then is not tried again but told
// changed, so that its bubble shows it failed.
TEST_F(FileMessageTransferTest, AnUploadWhoseAnswerIsLostIsTriedAgain) {
  // Retries go to the message hub's handler.
  TransferHub::registerWithHub();
  const std::shared_ptr<TransferHub> hub = TransferHub::hubHandler();
  ASSERT_TRUE(hub);
  // The message hub registered itself for row updates on its start: they are recorded here.
  MessageHooks::setMessageUpdateHub(updates);
  std::vector<std::function<void()>> retries;
  std::mutex retryMutex;
  hub->clearUploadTimoutRetryCache();
  hub->setRetryScheduler([&](std::chrono::milliseconds, std::function<void()> task) {
    std::lock_guard lock(retryMutex);
    retries.push_back(std::move(task));
  });
  const auto waitingRetries = [&] {
    std::lock_guard lock(retryMutex);
    return retries.size();
  };
  for (const bool pastSendingTime : {false, true}) {
    SCOPED_TRACE(pastSendingTime ? "past its sending time" : "in time");
    const size_t retriesBefore = waitingRetries();
    const int publishedBefore = publishedFiles.count();
    const QByteArray content = QByteArray("quarterly figures ").repeated(20000);
    const ChatPtr row = chatRow(Chat::kTypeFile, 0, filePayload(content));
    emulator->control("storage.holdAnswers");
    hub->uploadFileByMessageModel(row);
    ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("storage.heldAnswers").toInt() == 1; }, 20000));
    EXPECT_EQ(emulator->control("storage.dropAnswers").toInt(), 1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return waitingRetries() == retriesBefore + 1; }, 20000));
    settle();
    EXPECT_EQ(publishedFiles.count(), publishedBefore);
    EXPECT_EQ(statusOf(row), 0);
    emulator->control("storage.answerAgain");

    if (pastSendingTime) {
      row->time = now() - 400;
      row->updateTime();
      settle();
    }
    const int changedBefore = updates->count(*row->chatId(), 1);
    std::function<void()> retry;
    {
      std::lock_guard lock(retryMutex);
      retry = retries.back();
    }
    retry();
    if (pastSendingTime) {
      ASSERT_TRUE(hub->internalQueue()->sync([] {}));
      settle();
      EXPECT_EQ(publishedFiles.count(), publishedBefore);
      EXPECT_EQ(statusOf(row), 0);
      EXPECT_EQ(updates->count(*row->chatId(), 1), changedBefore + 1);
      EXPECT_TRUE(payloadOf(row).value("file_key").toString().isEmpty());
      continue;
    }
    ASSERT_TRUE(publishedFiles.waitFor(publishedBefore + 1))
        << "the storage's answers: " << QJsonDocument(storageLog()).toJson(QJsonDocument::Compact).toStdString();
    settle();
    EXPECT_EQ(std::get<0>(publishedFiles.at(publishedBefore))->chatId(), row->chatId());
    EXPECT_EQ(statusOf(row), 1);
    EXPECT_EQ(storedContent(payloadOf(row).value("file_key").toString()), std::optional<QByteArray>(content));
  }
  hub->clearUploadTimoutRetryCache();
  hub->setRetryScheduler(nullptr);
}

class FileDownloadTest : public FileMessageTransferTest {
 protected:
  ChatPtr fileRow(const QString& key, double time) {
    return chatRow(Chat::kTypeFile, 4,
                   {{"file_key", key}, {"file_path", "sender-name.pdf"}, {"zip_password", kPassword}}, time);
  }
  int changed(const ChatPtr& row) { return updates->count(*row->chatId(), 1); }
};

TEST_F(FileDownloadTest, TheFileIsStoredAndTheFullPathHandedBack) {
  const QByteArray content("the document");
  const ChatPtr row = fileRow(storeArchive(content), now());
  CallRecorder<> failed;
  CallRecorder<QString> succeeded;
  handler->downLoadFileByMessageModel(row, nullptr, false, failed.callback(), succeeded.callback());
  ASSERT_TRUE(succeeded.waitFor());
  settle();
  ASSERT_EQ(succeeded.count(), 1);
  const QString name = payloadOf(row).value("file_path").toString();
  EXPECT_NE(name, "sender-name.pdf");
  EXPECT_FALSE(name.contains('/'));
  EXPECT_EQ(std::get<0>(succeeded.at(0)), DNMRMediaFileManager::getFilePathByFileName(name));
  EXPECT_EQ(mediaContent(name), content);
  EXPECT_EQ(changed(row), 1);
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(FileDownloadTest, ARefusedFileExpiresOnlyAfterThirtyDays) {
  const struct {
    const char* name;
    int ageDays;
    bool expires;
  } cases[] = {{"ten days old", 10, false}, {"31 days old", 31, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = storeArchive("old file");
    expire("file/" + key.chopped(3));
    const ChatPtr row = fileRow(key, now() - c.ageDays * 86400.0);
    CallRecorder<> failed;
    CallRecorder<QString> succeeded;
    handler->downLoadFileByMessageModel(row, nullptr, false, failed.callback(), succeeded.callback());
    ASSERT_TRUE(testsupport::spinUntil([&] { return downloadsOf(key) == 1; }, 20000));
    if (c.expires) {
      ASSERT_TRUE(failed.waitFor());
      ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));
    }
    settle();
    EXPECT_EQ(failed.count(), c.expires ? 1 : 0);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_EQ(payloadOf(row).contains("expired"), c.expires);
    EXPECT_EQ(changed(row), c.expires ? 1 : 0);
  }
}

TEST_F(FileDownloadTest, AnArchiveThatDoesNotOpenStoresNothing) {
  const QString name = uniqueName();
  putObject("file/" + name, "not a zip archive");
  const ChatPtr row = fileRow(name + "@v2", now());
  const QString before = stored(row)->text();
  CallRecorder<> failed;
  CallRecorder<QString> succeeded;
  handler->downLoadFileByMessageModel(row, nullptr, false, failed.callback(), succeeded.callback());
  ASSERT_TRUE(testsupport::spinUntil([&] { return downloadsOf(name + "@v2") == 1; }, 20000));
  drainQueue();
  settle();
  EXPECT_EQ(succeeded.count(), 0);
  EXPECT_EQ(stored(row)->text(), before);
}

TEST_F(FileDownloadTest, ExpiryMarksEveryKindOfRowAndIsNeverCleared) {
  const ChatPtr chat = fileRow("k@v2", now());
  const GroupChatPtr group = groupRow(GroupChat::kTypeFile, 4, {{"file_key", "g@v2"}});
  for (const RowPtr& row : {RowPtr(chat), RowPtr(group)}) {
    // Row ids of the two tables may coincide: count this row's announcements only.
    const int before = updates->count(*row->chatId(), 1);
    handler->checkAndUpdateChatToExpired(row);
    EXPECT_EQ(payloadOf(row).value("expired").toInt(), 1);
    EXPECT_EQ(payloadOf(row).value("file_key").toString(), row->txtDict()->value("file_key").toString());
    EXPECT_EQ(updates->count(*row->chatId(), 1), before + 1);
  }
  // A later download of the chat row writes its name and keeps the mark.
  const ChatPtr again = fileRow(storeArchive("back"), now());
  handler->checkAndUpdateChatToExpired(again);
  CallRecorder<> failed;
  CallRecorder<QString> succeeded;
  handler->downLoadFileByMessageModel(stored(again) ? std::dynamic_pointer_cast<Chat>(stored(again)) : again, nullptr,
                                      false, failed.callback(), succeeded.callback());
  ASSERT_TRUE(succeeded.waitFor());
  EXPECT_EQ(payloadOf(again).value("expired").toInt(), 1);
}

// A running storage download can be cancelled: every waiter completes once with -999, the key is
// free at once, the late answer completes nobody, and a new request downloads again.
TEST_F(FileDownloadTest, CancellingARunningStorageDownloadCompletesEveryWaiterOnce) {
  const QString key = storeArchive("content");
  emulator->respond({{"method", "GET"}, {"path", "/file/" + key.chopped(3)}, {"status", 404}, {"delayMs", 4000}});
  const QString v2Host = api::DomainConfig::instance().awsS3ServerV2Domain();
  using Recorder = CallRecorder<std::optional<QByteArray>, qint64, QString>;
  Recorder first;
  Recorder second;
  handler->storage().getFileByKey(key, nullptr, first.callback());
  handler->storage().getFileByKey(key, nullptr, second.callback());
  ASSERT_TRUE(testsupport::spinUntil([&] { return downloadsOf(key) == 1; }, 20000));
  handler->storage().cancelDownload(key);
  EXPECT_FALSE(handler->storage().checkKeyIsDownloading(key));
  ASSERT_TRUE(first.waitFor());
  ASSERT_TRUE(second.waitFor());
  EXPECT_EQ(std::get<1>(first.at(0)), StorageDownload::kCancelledCode);
  EXPECT_EQ(std::get<1>(second.at(0)), StorageDownload::kCancelledCode);
  EXPECT_FALSE(std::get<0>(first.at(0)).has_value());

  Recorder third;
  handler->storage().getFileByKey(key, nullptr, third.callback());
  ASSERT_TRUE(third.waitFor());
  settle();
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 1);
  ASSERT_EQ(third.count(), 1);
  EXPECT_EQ(std::get<1>(third.at(0)), 1);
  // A cancel says nothing about the host.
  EXPECT_EQ(api::DomainConfig::instance().awsS3ServerV2Domain(), v2Host);
  // Cancelling a key with nothing running does nothing.
  handler->storage().cancelDownload(key);
}

}  // namespace
