// The servicer's keep list and downloads against the emulator: pages of 50, another device's
// items paged in and fetched (status 0, 1, 100, with a thumbnail), deletion markers, items that
// do not decrypt, archives that do not open, back-off of failed downloads, the unfinished keep
// ids per account, the servicer as the engine makes it with the item record's download seam, and a
// Keep press while the start's keep list is under way.
#include "NetworkDrain.h"
#include "SafeBoxServicerFixture.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace safeboxtest;

// In these tests getKeepList(false, true) is the user's Keep press, and getKeepList(false, false)
// is a run nobody asked for, used to fetch what another device has just added.
class SafeBoxServicerSyncTest : public ServicerTest {};

// Exactly one full page is stored, the edge case: the servicer cannot tell that it was the last
// one and must ask once more, from the last keep id.
TEST_F(SafeBoxServicerSyncTest, PagesOfFiftyAreFollowedUntilAShortPageEndsTheRun) {
  QJsonArray keeps;
  for (int i = 0; i < DNMRSafeBoxServicer::kPageSize; ++i)
    keeps.append(serverKeep(0, {{"msg", QString("note %1").arg(i)}}, 1700000000000LL + i));
  // Stored before the start, so the servicer's first run has to do the paging.
  const QJsonArray stored = addServerKeeps(keeps);
  startConfirmed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().size() == 50 && !servicer->isGettingKeepList(); }, 30000));
  testsupport::drain();

  QStringList pages;
  // The last part of the path is the id the page starts after, "0" for the very first.
  for (const QJsonValue& r : emulator->requests(keepPrefix() + "keeplist/"))
    pages << r.toObject().value("path").toString().section('/', -1);
  const QString last = QString::number(stored.last().toObject().value("keep_id").toInteger());
  // At least two and not exactly two, since a further run may add requests of its own.
  ASSERT_GE(pages.size(), 2);
  EXPECT_EQ(pages.first(), "0");
  EXPECT_TRUE(pages.contains(last)) << pages.join(',').toStdString();
  EXPECT_EQ(servicer->afterKeepID(), stored.last().toObject().value("keep_id").toInteger());
  EXPECT_GE(reloads, 1);
  EXPECT_GE(windowShows, 1);
  // Text items are stored at once, readable, and leave no unfinished id behind.
  for (const auto& row : rows()) EXPECT_EQ(row->downloadStatus, 100);
  EXPECT_TRUE(DNMRSafeBoxServicer::unfinishedKeepIDs("alice").isEmpty());
}

// Neither a backup nor a local key exists, so the two runs differ just in who asked.
TEST_F(SafeBoxServicerSyncTest, WithoutABackupOnlyTheUsersOwnRequestAsksToTurnSyncingOn) {
  // No backup: the service's keep list names no key.
  servicer = makeServicer();
  servicer->launchSchedule();
  // The request is looked for as well, because the servicer also counts as idle before its first
  // run begins.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !emulator->requests(keepPrefix() + "keeplist/").isEmpty() && !servicer->isGettingKeepList(); },
      20000));
  testsupport::drain();
  EXPECT_EQ(needSync, 0) << "the servicer's own run asks nothing of the user";
  // The Keep button's request: the key check finds no backup and says so.
  servicer->getKeepList(false, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return needSync == 1; }, 20000));
  EXPECT_FALSE(servicer->isAvailable());
  EXPECT_EQ(windowShows, 0);
  EXPECT_EQ(needPassword, 0);
}

TEST_F(SafeBoxServicerSyncTest, AKeepPressWhileTheStartsRunIsUnderWayAsksForThePasswordOnce) {
  // A second computer: the backup names a key this one does not have. The start's keep list is
  // held on the service while the user presses Keep.
  setBackup(kHashId);
  // The emulator keeps the first page's request open under the name "start" until it is released,
  // which fixes the moment of the press inside the run.
  emulator->respond({{"path", keepPrefix() + "keeplist/0"}, {"hold", "start"}});
  servicer = makeServicer();
  servicer->launchSchedule();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        // The answer is the number of requests waiting under that name; 1 means the start's run is
        // now stuck on the service.
        return emulator->control("held", {{"name", "start"}}).toInt() == 1;
      },
      20000));
  servicer->getKeepList(false, true);
  // Gives the press every chance to act while the page is still held, so a prompt shown too early
  // would be counted by the next check.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(needPassword, 0) << "asked before the key check";
  emulator->control("release", {{"name", "start"}});

  ASSERT_TRUE(testsupport::spinUntil([&] { return needPassword >= 1; }, 20000))
      << "the press during the start's run showed no password prompt";
  // The wait above ends at the first prompt. Draining lets a second one, from the run and the
  // press each asking, show up before the exact count.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(needPassword, 1);
  EXPECT_EQ(needSync, 0);
  EXPECT_FALSE(servicer->isAvailable());
  EXPECT_EQ(windowShows, 0);
}

// Backup and local key agree here, so the key check can succeed, but the key is read at the start.
// A check made before that would find no key to compare and could treat the good one as refused.
TEST_F(SafeBoxServicerSyncTest, AKeepPressBeforeTheStartWaitsForTheLocalKeyAndLeavesItAlone) {
  setBackup(kHashId);
  storeKey(kKey, kHashId);
  servicer = makeServicer();
  servicer->getKeepList(false, true);
  // Whatever the press sent has been answered before the start.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(keepPrefix() + "keeplist/").isEmpty()) << "a keep list before the key was read";

  servicer->launchSchedule();
  ASSERT_TRUE(testsupport::spinUntil([&] { return windowShows >= 1 && !servicer->isGettingKeepList(); }, 20000))
      << "the press was not answered by the start's run";
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(servicer->isAvailable());
  // Read from the database and not from the servicer, since a dropped key would be missing there.
  const HashKeyPtr key = localKey();
  ASSERT_TRUE(key) << "the key was dropped as a refused one";
  EXPECT_EQ(key->hashId, kHashId);
  EXPECT_EQ(needPassword, 0);
  EXPECT_EQ(needSync, 0);
}

TEST_F(SafeBoxServicerSyncTest, AnotherDevicesImageAndFileArePagedInAndFetched) {
  startConfirmed();
  const QByteArray photo = jpeg();
  const QByteArray document("plain file bytes");
  // Each keep is built in a lambda called on the spot, because its file is added after serverKeep
  // has made the object. The archive password is the zip_password in the encrypted info, "ip" and
  // "fp", so the download has to decrypt the text before it can open the file.
  const QJsonArray stored = addServerKeeps(
      {[&] {
         QJsonObject k = serverKeep(2, {{"zip_password", "ip"}, {"image_key", "k1"}}, 1700000000001LL);
         k.insert("base64", QString::fromLatin1(zipped(photo, "x.jpg", "ip").toBase64()));
         return k;
       }(),
       [&] {
         // The name has folder parts on purpose: joined to the keep folder as it stands, it would
         // lead out of it.
         QJsonObject k = serverKeep(8, {{"zip_password", "fp"}, {"file_name", "../../etc/notes.txt"}}, 1700000000002LL);
         k.insert("base64", QString::fromLatin1(zipped(document, "notes.txt", "fp").toBase64()));
         return k;
       }()});
  const QString imageKey = stored.at(0).toObject().value("object_id").toString();
  const QString fileKey = stored.at(1).toObject().value("object_id").toString();
  int finished = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKeepDownloadFinishNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) {
        if (n.userInfo.value(foundation::kNotifyAccountNameKey).toString() == "alice") ++finished;
      });
  // The image's file is held: its row waits with status 0.
  emulator->respond({{"path", keepPrefix() + "keep/" + imageKey}, {"hold", "image"}});
  // Called after the hold is in place; the other way round the image could arrive before its
  // waiting row was looked at.
  servicer->getKeepList(false, false);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("held", {{"name", "image"}}).toInt() == 1;
      },
      20000));
  // The row exists while its file is still on the service, so the list can show the item before
  // the download ends.
  ASSERT_TRUE(rowWithKeepKey(imageKey));
  EXPECT_EQ(rowWithKeepKey(imageKey)->downloadStatus, 0);
  emulator->control("release", {{"name", "image"}});

  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const auto image = rowWithKeepKey(imageKey);
        const auto file = rowWithKeepKey(fileKey);
        // Both rows and both notifications are awaited: the status lives in the database and the
        // notification arrives through the main queue, so one does not prove the other.
        return image && file && image->downloadStatus == 100 && file->downloadStatus == 100 && finished >= 2;
      },
      30000));
  // The observer writes to a local counter by reference and has to be gone before the test
  // returns.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  const auto image = rowWithKeepKey(imageKey);
  // With true the name is that of an uploaded item; addLocalItem passes false for the local name
  // of an item made here.
  QFile picture(keepPath(image->fetchFileNameIsUploaded(true)));
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  // The picture is stored byte for byte and is not compressed again on arrival.
  EXPECT_EQ(picture.readAll(), photo);
  // The keep carried no thumbnail, so it was made here from the picture. For object id K1 its name
  // is keep_K1_thumb.jpg.
  EXPECT_EQ(image->mediaInfo().value("thumb_path").toString(), "keep_" + imageKey + "_thumb.jpg");
  EXPECT_FALSE(QImage(keepPath(image->mediaInfo().value("thumb_path").toString())).isNull());
  // Compared with the size the service reports, not with the length of the unpacked photo.
  EXPECT_EQ(image->mediaInfo().value("file_size").toInt(), stored.at(0).toObject().value("size").toInt());
  // The server's file name is one safe name inside the safe-box folder.
  const auto file = rowWithKeepKey(fileKey);
  const QString name = file->mediaInfo().value("file_path").toString();
  EXPECT_FALSE(name.contains('/'));
  QFile notes(keepPath(name));
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
  EXPECT_EQ(notes.readAll(), document);
  EXPECT_TRUE(DNMRSafeBoxServicer::unfinishedKeepIDs("alice").isEmpty());
}

TEST_F(SafeBoxServicerSyncTest, DeletionMarkersRemoveRowsAndAreNeverItems) {
  startConfirmed();
  // The times 1000, 2000 and 9000 place "b" exactly on the later limit of 2000 and "c" beyond it.
  const QJsonArray stored = addServerKeeps(
      {serverKeep(0, {{"msg", "a"}}, 1000), serverKeep(0, {{"msg", "b"}}, 2000), serverKeep(0, {{"msg", "c"}}, 9000)});
  servicer->getKeepList(false, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().size() == 3; }, 20000));
  QStringList removed;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKeepRemoveUploadNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) {
        removed << n.userInfo.value("D_NOTIFICATION_KEEP_USERINFO_MSG").value<SafeBoxMessagePtr>()->keep_key;
      });

  // The phone deletes "a", deletes one this computer never had, then everything up to 2000.
  emulator->control("safebox.deleteKeep",
                    {{"userId", userId()}, {"keepKey", stored.at(0).toObject().value("object_id")}});
  // Added and deleted between two runs, so this computer meets the deletion without ever having
  // had a row for it.
  const QJsonArray extra = addServerKeeps({serverKeep(0, {{"msg", "never seen"}}, 500)});
  emulator->control("safebox.deleteKeep",
                    {{"userId", userId()}, {"keepKey", extra.at(0).toObject().value("object_id")}});
  // The limit is inclusive: "b" at 2000 goes, "c" at 9000 stays.
  emulator->control("safebox.markDeletedBefore", {{"userId", userId()}, {"serverTime", 2000}});
  const int before = reloads;
  servicer->getKeepList(false, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().size() == 1 && !servicer->isGettingKeepList(); }, 20000));
  // The rows may be gone before their notifications are delivered; the observer must stay until
  // those have come.
  testsupport::drain();
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(rows().first()->getMessageString(), "c");
  // One notification, for "a", which was deleted by its key. The unseen keep had no row to
  // announce, and "b", removed by the time limit, is not announced singly.
  EXPECT_EQ(removed, QStringList{stored.at(0).toObject().value("object_id").toString()});
  EXPECT_GT(reloads, before);
  for (const auto& row : rows()) EXPECT_NE(row->messageType, 70);
}

TEST_F(SafeBoxServicerSyncTest, AnItemThatDoesNotDecryptIsKeptMarkedAndNeverFetched) {
  startConfirmed();
  const QJsonArray stored = addServerKeeps({[&] {
    QJsonObject k = serverKeep(2, {{"zip_password", "p"}}, 1700000000001LL, kOtherKey);
    // The archive itself is sound and opens with "p", so the missing request below is due to the
    // unreadable text and not to the file.
    k.insert("base64", QString::fromLatin1(zipped(jpeg(), "x.jpg", "p").toBase64()));
    return k;
  }()});
  servicer->getKeepList(false, false);
  const QString key = stored.at(0).toObject().value("object_id").toString();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return rowWithKeepKey(key) != nullptr && !servicer->isExecutingDownloadJob(); }, 20000));
  testsupport::drain();
  const auto row = rowWithKeepKey(key);
  EXPECT_TRUE(row->isUndecryptable());
  EXPECT_EQ(row->getMessageString(), "");
  EXPECT_EQ(requestCount("GET", "/keep/" + key), 0);
  // An unfinished id would bring the item back at later starts although its text cannot be read
  // with this key.
  EXPECT_TRUE(DNMRSafeBoxServicer::unfinishedKeepIDs("alice").isEmpty());
}

TEST_F(SafeBoxServicerSyncTest, AnArchiveThatDoesNotOpenKeepsItsRowForALaterStart) {
  startConfirmed();
  const QJsonArray stored = addServerKeeps({[&] {
    QJsonObject k = serverKeep(8, {{"zip_password", "p"}, {"file_name", "broken.bin"}}, 1700000000001LL);
    // The bytes begin like a zip and then hold plain text, so the download succeeds and the
    // failure comes at unpacking.
    k.insert("base64", QString::fromLatin1(QByteArray("PK\x03\x04 this is no archive").toBase64()));
    return k;
  }()});
  const QString key = stored.at(0).toObject().value("object_id").toString();
  servicer->getKeepList(false, false);
  // The request is awaited first, because the job count is also zero before the download has been
  // queued.
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount("GET", "/keep/" + key) == 1; }, 20000));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !servicer->isExecutingDownloadJob() && servicer->downloadJobCount() == 0; }, 20000));
  testsupport::drain();
  const auto row = rowWithKeepKey(key);
  ASSERT_TRUE(row);
  // Status 0 is what keeps the row open for another try; no half-made file may stand under its
  // name.
  EXPECT_EQ(row->downloadStatus, 0);
  EXPECT_FALSE(QFile::exists(keepPath(row->fetchFileNameIsUploaded(true))));
  EXPECT_EQ(requestCount("GET", "/keep/" + key), 1) << "not tried again in this run";
  // The next start of the download schedule tries it again.
  servicer->launchDownloadSchedule();
  // A second request proves that the failure was put aside for the run and not for good.
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount("GET", "/keep/" + key) == 2; }, 20000));
}

TEST_F(SafeBoxServicerSyncTest, FailedDownloadsBackOffAndClientErrorsStop) {
  startConfirmed();
  const QJsonArray stored = addServerKeeps({[&] {
                                              // No zip_password is given and the bytes are no
                                              // archive; the emulator answers both files with an
                                              // error, so they are not unpacked.
                                              QJsonObject k = serverKeep(8, {{"file_name", "a.bin"}}, 1);
                                              k.insert("base64", QString::fromLatin1(QByteArray("abc").toBase64()));
                                              return k;
                                            }(),
                                            [&] {
                                              QJsonObject k = serverKeep(8, {{"file_name", "b.bin"}}, 2);
                                              k.insert("base64", QString::fromLatin1(QByteArray("def").toBase64()));
                                              return k;
                                            }()});
  const QString flaky = stored.at(0).toObject().value("object_id").toString();
  const QString gone = stored.at(1).toObject().value("object_id").toString();
  // With times at -1 the error is given for each request. The two codes are the two cases: 503 may
  // pass and is tried again, 404 is final.
  emulator->respond({{"path", keepPrefix() + "keep/" + flaky}, {"status", 503}, {"times", -1}, {"body", "busy"}});
  emulator->respond({{"path", keepPrefix() + "keep/" + gone}, {"status", 404}, {"times", -1}, {"body", "gone"}});
  servicer->getKeepList(false, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount("GET", "/keep/" + flaky) >= 1; }, 20000));
  // The tries of the busy file wait 400, then 800 ms (the emulator's clock); a loop without
  // pauses would have asked again at once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestCount("GET", "/keep/" + flaky) >= 3; }, 20000));
  const QList<qint64> tries = requestTimes("GET", "/keep/" + flaky);
  // Lower bounds, because a busy machine can lengthen a pause but must not shorten it. The delay
  // doubles from the 400 ms set in SetUp.
  EXPECT_GE(tries[1] - tries[0], 400);
  EXPECT_GE(tries[2] - tries[1], 800);
  // The file the service no longer has was asked for once, before those tries, and never again.
  EXPECT_EQ(requestCount("GET", "/keep/" + gone), 1);
  // The row stays and is still marked as not downloaded, though its file is no longer asked for.
  EXPECT_EQ(rowWithKeepKey(gone)->downloadStatus, 0);
}

// Neither servicer is launched; the test works on the stored id lists alone, so no run can add or
// remove ids in between.
TEST_F(SafeBoxServicerSyncTest, UnfinishedKeepIdsAreKeptPerAccount) {
  const auto alice = makeServicer("alice");
  const auto bob = makeServicer("bob");
  alice->saveMsgToUserDefault({5, 3, 5});
  bob->saveMsgToUserDefault({9});
  testsupport::drain();
  // The repeated 5 is stored once and the order of arrival is kept. The smallest id is therefore
  // searched for, giving 3 and not the first entry.
  EXPECT_EQ(DNMRSafeBoxServicer::unfinishedKeepIDs("alice"), (QList<qint64>{5, 3}));
  EXPECT_EQ(alice->getSmallestUnfinishKeepID(), 3);
  EXPECT_EQ(bob->getSmallestUnfinishKeepID(), 9);
  alice->removeFromUserDefault({3});
  testsupport::drain();
  EXPECT_EQ(alice->getSmallestUnfinishKeepID(), 5);
  EXPECT_EQ(bob->getSmallestUnfinishKeepID(), 9);
  bob->removeFromUserDefault({9});
  testsupport::drain();
  // An empty list gives no value instead of 0, which would look like a keep id.
  EXPECT_FALSE(bob->getSmallestUnfinishKeepID().has_value());
  EXPECT_EQ(alice->getSmallestUnfinishKeepID(), 5);
}

TEST_F(SafeBoxServicerSyncTest, TheEngineMakesItLastAndTheItemRecordAsksItForFiles) {
  setBackup(kHashId);
  storeKey(kKey, kHashId);
  // Already on the service when the engine starts, so the servicer's first run downloads it
  // without any call from the test.
  const QJsonArray stored = addServerKeeps({[&] {
    QJsonObject k = serverKeep(8, {{"file_name", "c.bin"}}, 1);
    k.insert("base64", QString::fromLatin1(QByteArray("seam").toBase64()));
    return k;
  }()});
  int setups = 0;
  // Registered before the account starts, as the first announcement comes while the servicer is
  // being made and would otherwise be missed.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKeepSetupNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++setups; });
  // Has to come before startWithAccountName, so that the engine makes the servicer along with the
  // account's other parts.
  DNMRSafeBoxServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName("alice");
  const auto made = DNMRSafeBoxServicer::forAccount("alice");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->userName(), "alice");
  // Announced when made and again at its start, once the engine holds it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return setups == 2 && made->isAvailable(); }, 20000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);

  // The file of a row whose download was lost is asked for again through the record's seam.
  const QString keepKey = stored.at(0).toObject().value("object_id").toString();
  // Waits for the download jobs to be idle too, so the request seen later can only come from the
  // record.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return rowWithKeepKey(keepKey) && rowWithKeepKey(keepKey)->downloadStatus == 100 &&
               made->downloadJobCount() == 0 && !made->isExecutingDownloadJob();
      },
      20000));
  const auto row = rowWithKeepKey(keepKey);
  const QString path = keepPath(row->fetchFileNameIsUploaded(true));
  // The row still says 100 while its file is gone, so checkAndDownload has to look at the disk and
  // not trust the status.
  ASSERT_TRUE(QFile::remove(path));
  // The count before the call: one request from the first run, which makes the expected total 2.
  EXPECT_EQ(requestCount("GET", "/keep/" + keepKey), 1);
  row->checkAndDownload();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(path); }, 20000));
  EXPECT_EQ(requestCount("GET", "/keep/" + keepKey), 2);
  // TearDown stops the fixture's own servicer, which is null in this test, so the engine's one is
  // stopped here.
  made->terminateSchedule();
}

}  // namespace
