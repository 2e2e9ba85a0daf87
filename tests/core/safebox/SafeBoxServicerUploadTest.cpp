// The servicer's uploads against the emulator: text, image and file items go up encrypted with
// their archives and take their keep keys and uploaded file names; a file the file store still
// holds moves by file2keep; dropping the running job goes on with the next; a refused or replaced
// key wipes only what the server holds, and the items made here go up under the next key.
#include "SafeBoxServicerFixture.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace safeboxtest;

class SafeBoxServicerUploadTest : public ServicerTest {};

QJsonObject keepWithGlobal(const QJsonArray& keeps, int type) {
  for (const QJsonValue& k : keeps)
    if (k.toObject().value("type").toInt() == type) return k.toObject();
  return {};
}

TEST_F(SafeBoxServicerUploadTest, UploadsTextImageAndFileItemsWithTheirArchives) {
  const QByteArray photo = jpeg();
  const QByteArray thumb = jpeg(Qt::red);
  const QByteArray document("%PDF-1.4 a small document\n", 26);
  const auto text = addLocalItem(0, {{"msg", "remember the milk"}});
  const auto image =
      addLocalItem(2, {{"zip_password", "img-pass"}, {"image_key", ""}, {"file_size", photo.size()}}, photo, thumb);
  const auto file =
      addLocalItem(8, {{"zip_password", "file-pass"}, {"file_name", "report.pdf"}, {"file_key", ""}}, document);
  int finished = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKeepUploadFinishNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++finished; });

  startConfirmed();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const auto all = rows();
        return finished == 3 &&
               std::all_of(all.begin(), all.end(), [](const auto& r) { return !r->keep_key.isEmpty(); });
      },
      30000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);

  const QJsonArray keeps = serverKeeps();
  ASSERT_EQ(keeps.size(), 3);
  // Only "msg" travels encrypted, under the account's key; the archives open with each item's password.
  EXPECT_EQ(MiscUtil::receiveJson(decrypt(keepWithGlobal(keeps, 0).value("msg").toString())).object().value("msg"),
            "remember the milk");
  EXPECT_EQ(keepWithGlobal(keeps, 0).value("hash_id").toInt(), kHashId);
  EXPECT_TRUE(keepWithGlobal(keeps, 0).value("base64").isNull());
  const QJsonObject imageKeep = keepWithGlobal(keeps, 2);
  EXPECT_EQ(MiscUtil::receiveJson(decrypt(imageKeep.value("msg").toString())).object().value("zip_password"),
            "img-pass");
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(QByteArray::fromBase64(imageKeep.value("base64").toString().toLatin1()),
                                                "img-pass", 1 << 20),
            photo);
  const QJsonObject fileKeep = keepWithGlobal(keeps, 8);
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(QByteArray::fromBase64(fileKeep.value("base64").toString().toLatin1()),
                                                "file-pass", 1 << 20),
            document);

  // The rows know their server copies, and their files moved to the uploaded names.
  const auto imageRow = rowWithKeepKey(imageKeep.value("object_id").toString());
  ASSERT_TRUE(imageRow);
  EXPECT_TRUE(imageRow->create_time_ms.has_value());
  EXPECT_EQ(imageRow->mediaInfo().value("image_path").toString(), imageRow->fetchFileNameIsUploaded(true));
  EXPECT_EQ(imageRow->mediaInfo().value("thumb_path").toString(), imageRow->fetchThumbFileNameIsUploaded(true));
  EXPECT_TRUE(QFile::exists(keepPath(imageRow->fetchFileNameIsUploaded(true))));
  EXPECT_TRUE(QFile::exists(keepPath(imageRow->fetchThumbFileNameIsUploaded(true))));
  EXPECT_FALSE(QFile::exists(keepPath(image->fetchFileNameIsUploaded(false))));
  const auto fileRow = rowWithKeepKey(fileKeep.value("object_id").toString());
  ASSERT_TRUE(fileRow);
  EXPECT_EQ(fileRow->mediaInfo().value("file_path").toString(),
            "keep_" + fileKeep.value("object_id").toString() + "_report.pdf");
  QFile stored(keepPath(fileRow->fetchFileNameIsUploaded(true)));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), document);
  EXPECT_EQ(fileRow->downloadStatus, 100);

  // Each archive had a name of its own and none is left behind.
  testsupport::drain();
  const QDir temp(QFileInfo(DNMRMediaFileManager::getTempPathForFileName("probe")).absolutePath());
  EXPECT_TRUE(temp.entryList({"upload_keep_temp_file_*"}, QDir::Files).isEmpty());
  (void)text;
  (void)file;
}

TEST_F(SafeBoxServicerUploadTest, AFileTheFileStoreStillHoldsMovesByFileToKeep) {
  emulator->control("safebox.addFile", {{"fileKey", "stored-file"}, {"userId", userId()}, {"size", 1234}});
  addLocalItem(8, {{"zip_password", "p"}, {"file_name", "a.txt"}, {"file_key", "stored-file@v2"}}, "local copy");
  startConfirmed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !rows().isEmpty() && !rows().first()->keep_key.isEmpty(); }, 20000));
  EXPECT_EQ(requestCount("GET", "/fileExpire/stored-file"), 1);
  EXPECT_EQ(requestCount("PUT", "/file2keep/stored-file"), 1);
  EXPECT_EQ(requestCount("POST", "/keep"), 0);
  EXPECT_EQ(serverKeeps().at(0).toObject().value("fileKey").toString(), "stored-file");
}

TEST_F(SafeBoxServicerUploadTest, DroppingTheRunningUploadGoesOnWithTheNext) {
  const auto first = addLocalItem(8, {{"zip_password", "p"}, {"file_name", "a.txt"}, {"file_key", "held-file"}}, "aaa");
  addLocalItem(0, {{"msg", "second"}});
  emulator->respond({{"prefix", keepPrefix() + "fileExpire/"}, {"hold", "expire"}, {"times", -1}});
  startConfirmed();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("held", {{"name", "expire"}}).toInt() == 1;
      },
      20000));
  EXPECT_TRUE(servicer->isUploading());

  platform::NotificationCenter::defaultCenter().post(
      foundation::kKeepRemoveUploadNotification, {},
      {{"D_NOTIFICATION_KEEP_USERINFO_MSG", QVariant::fromValue(first)}, {foundation::kNotifyAccountNameKey, "alice"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return serverKeeps().size() == 1; }, 20000));
  EXPECT_EQ(
      MiscUtil::receiveJson(decrypt(serverKeeps().at(0).toObject().value("msg").toString())).object().value("msg"),
      "second");
  emulator->control("release", {{"name", "expire"}});
  testsupport::drain();
  EXPECT_EQ(serverKeeps().size(), 1);
  // The dropped item stays here, not uploaded.
  ASSERT_EQ(rows().size(), 2);
  for (const auto& row : rows()) {
    if (row->identifier == first->identifier) {
      EXPECT_TRUE(row->keep_key.isEmpty());
    }
  }
}

TEST_F(SafeBoxServicerUploadTest, AReplacedKeyWipesOnlyWhatTheServerHoldsAndTheRestGoesUpUnderTheNewKey) {
  // Synchronised under key 7; the mobile device has since made key 8.
  storeKey(kKey, kHashId);
  auto synced = addLocalItem(0, {{"msg", "on the server"}});
  synced->keep_key = "keep-old";
  synced->keep_id = 1;
  synced->create_time_ms = 1700000000000LL;
  ASSERT_TRUE(synced->update());
  const auto onlyHere =
      addLocalItem(8, {{"zip_password", "z"}, {"file_name", "mine.txt"}, {"file_key", ""}}, "only here");
  setBackup(kOtherHashId);
  servicer = makeServicer();
  servicer->launchSchedule();

  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().size() == 1 && !localKey() && reloads >= 1; }, 20000));
  EXPECT_FALSE(servicer->isAvailable());
  EXPECT_EQ(rows().first()->identifier, onlyHere->identifier);
  EXPECT_TRUE(QFile::exists(keepPath(onlyHere->fetchFileNameIsUploaded(false))));
  // The start asks nothing of the user.
  testsupport::drain();
  EXPECT_EQ(needPassword, 0);
  EXPECT_EQ(requestCount("POST", "/keep"), 0);

  // The sync password restored key 8: the item made here goes up under it.
  storeKey(kOtherKey, kOtherHashId);
  platform::NotificationCenter::defaultCenter().post(
      foundation::kKeepSyncNotification, {},
      {{foundation::kKeepSyncAccountNameKey, "alice"}, {"D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE", true}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return serverKeeps().size() == 1 && !rows().first()->keep_key.isEmpty(); }, 20000));
  EXPECT_EQ(serverKeeps().at(0).toObject().value("hash_id").toInt(), kOtherHashId);
  EXPECT_EQ(MiscUtil::receiveJson(decrypt(serverKeeps().at(0).toObject().value("msg").toString(), kOtherKey))
                .object()
                .value("file_name"),
            "mine.txt");
}

TEST_F(SafeBoxServicerUploadTest, ARefusedKeyStopsTheServicerAndKeepsTheItemsMadeHere) {
  startConfirmed();
  // Another device's item, already here.
  addServerKeeps({serverKeep(0, {{"msg", "from the phone"}}, 1700000000001LL)});
  servicer->getKeepList(false, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().size() == 1; }, 20000));

  emulator->respond(
      {{"method", "POST"}, {"path", keepPrefix() + "keep"}, {"status", 200}, {"json", QJsonObject{{"status", 31}}}});
  const auto mine = addLocalItem(0, {{"msg", "typed here"}});
  platform::NotificationCenter::defaultCenter().post(
      foundation::kKeepAddUploadNotification, {},
      {{"D_NOTIFICATION_KEEP_USERINFO_MSG", QVariant::fromValue(mine)}, {foundation::kNotifyAccountNameKey, "alice"}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !servicer->isAvailable() && rows().size() == 1 && !localKey(); }, 20000));
  EXPECT_EQ(rows().first()->identifier, mine->identifier);
  EXPECT_TRUE(rows().first()->keep_key.isEmpty());
  testsupport::drain();
  EXPECT_EQ(requestCount("POST", "/keep"), 1) << "no further try under the refused key";
}

TEST_F(SafeBoxServicerUploadTest, FailedUploadsWaitLongerEachTimeAndStopAfterFourTries) {
  emulator->respond({{"method", "POST"},
                     {"path", keepPrefix() + "keep"},
                     {"status", 503},
                     {"times", -1},
                     {"json", QJsonObject{{"status", 0}}}});
  const auto item = addLocalItem(0, {{"msg", "x"}});
  startConfirmed();
  // Without a pause the four tries would be over at once; with 400, 800 and 1600 ms between them
  // they take close to three seconds.
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount("POST", "/keep") >= 2; }, 10000));
  EXPECT_LT(requestCount("POST", "/keep"), 4);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return servicer->uploadFailCount(item->UID()) >= 4 && servicer->uploadJobCount() == 0; }, 15000));
  // With the job dropped nothing is left to ask again.
  EXPECT_EQ(requestCount("POST", "/keep"), 4);
  const QList<qint64> tries = requestTimes("POST", "/keep");
  EXPECT_GE(tries[1] - tries[0], 400);
  EXPECT_GE(tries[2] - tries[1], 800);
  EXPECT_GE(tries[3] - tries[2], 1600);
  EXPECT_TRUE(rows().first()->keep_key.isEmpty());

  // A client error is not tried again in this run.
  emulator->control("clearResponses");
  emulator->respond({{"method", "POST"},
                     {"path", keepPrefix() + "keep"},
                     {"status", 400},
                     {"times", -1},
                     {"json", QJsonObject{{"status", 0}}}});
  const auto other = addLocalItem(0, {{"msg", "y"}});
  emulator->clearRequests();
  servicer->launchUploadSchedule();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return servicer->uploadFailCount(other->UID()) >= 4 && servicer->uploadJobCount() == 0; }, 15000));
  EXPECT_EQ(requestCount("POST", "/keep"), 2) << "each of the two items once";
}

}  // namespace
