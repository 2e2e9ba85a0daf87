// A room's scheduled-message list against the emulator's file store over HTTPS: a pending
// photo's thumbnail fetched, unpacked with the message's password and cached under the task id
// (an unsafe id from the service stays inside the media folder), a refused archive leaving the
// placeholder for the next showing, and a pending file opened from its fetched copy.
#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <QJsonArray>
#include <QTest>
#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/stickers/Sticker.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "support/filestore/FileStoreTestSupport.h"
#include "ui/schedule/ScheduleFileFetch.h"
#include "ui/schedule/ScheduleListServices.h"
#include "ui/schedule/ScheduleMessageCellView.h"
#include "ui/schedule/ScheduleMessageListViewController.h"
#include "ui/schedule/ScheduleMessageTableView.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using filestoretest::jpeg;
using filestoretest::sealedArchive;

class ScheduleListFetchTest : public filestoretest::FileStoreTest {
 protected:
  static BVMeDetailMessageUIModel::Ptr pendingPhoto(const QString& id, const QString& key) {
    auto r = std::make_shared<BVMeDetailMessageUIModel>();
    r->msgType = 604;
    r->uuid = id;
    r->topImageKey = key;
    r->fileKey = key;
    r->zipPassword = QStringLiteral("pw-123");
    return r;
  }
  QString mediaFolder() const {
    return QFileInfo(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe"))).absolutePath();
  }
};

TEST_F(ScheduleListFetchTest, PendingThumbnailIsFetchedUnpackedAndCachedInsideTheMediaFolder) {
  serve("schedule/t1.jpg", sealedArchive("t1.jpg", jpeg(Qt::red), "pw-123"));
  ScheduleMessageListViewController list;
  // A task id from the service that tries to climb out of the folder.
  const auto record = pendingPhoto(QStringLiteral("../../x1"), QStringLiteral("schedule/t1.jpg"));
  bool placeholder = true;
  EXPECT_TRUE(list.imageFor(record, &placeholder).isNull());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !list.imageFor(record, &placeholder).isNull(); }, 20000));
  EXPECT_FALSE(placeholder);
  const QString cache = mediaFolder() + QStringLiteral("/schedule-thumb-x1.jpg");
  ASSERT_TRUE(QFileInfo::exists(cache));
  EXPECT_EQ(QImage(cache).size(), QSize(64, 48));
  EXPECT_EQ(emulator->requests("/schedule/t1.jpg").size(), 1);

  // Another list (a later showing) reads the cache and asks nothing.
  ScheduleMessageListViewController again;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !again.imageFor(record, &placeholder).isNull(); }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests("/schedule/t1.jpg").size(), 1);
}

TEST_F(ScheduleListFetchTest, RefusedArchivesLeaveThePlaceholderForTheNextShowing) {
  // An entry that climbs out of the folder, and an archive under another password.
  serve("schedule/slip.jpg", sealedArchive("../slip.jpg", jpeg(Qt::blue), "pw-123"));
  serve("schedule/wrong.jpg", sealedArchive("wrong.jpg", jpeg(Qt::blue), "other"));
  for (const char* key : {"schedule/slip.jpg", "schedule/wrong.jpg", "schedule/missing.jpg"}) {
    SCOPED_TRACE(key);
    ScheduleMessageListViewController list;
    const auto record = pendingPhoto(QStringLiteral("t-") + QString::fromLatin1(key).section('/', 1).section('.', 0, 0),
                                     QString::fromLatin1(key));
    bool placeholder = false;
    list.imageFor(record, &placeholder);
    ASSERT_TRUE(testsupport::spinUntil([&] { return record->topImageKey.isEmpty(); }, 20000));
    EXPECT_FALSE(placeholder) << "the failed fetch leaves the showing row as it was";
    // The row keeps its picture's place and shows the placeholder from now on, asking nothing.
    EXPECT_FALSE(record->topImageKey.isNull());
    EXPECT_EQ(ScheduleMessageCellView::kindOf(*record), ScheduleMessageCellView::Kind::Photo);
    const int asked = emulator->requests("/" + QString::fromLatin1(key)).size();
    EXPECT_TRUE(testsupport::spinUntil([&] { return list.imageFor(record, &placeholder).isNull() && placeholder; }));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(emulator->requests("/" + QString::fromLatin1(key)).size(), asked);
    EXPECT_FALSE(QFileInfo::exists(mediaFolder() + "/schedule-thumb-" + record->uuid + ".jpg"));
  }
  EXPECT_FALSE(QFileInfo::exists(mediaFolder() + "/../slip.jpg"));
  EXPECT_FALSE(QFileInfo::exists(mediaFolder() + "/slip.jpg"));
  EXPECT_TRUE(schedulefetch::unzipData(sealedArchive("../slip.jpg", "x", "pw"), "pw", 1024) == std::nullopt);
}

TEST_F(ScheduleListFetchTest, PendingFileOpensFromItsFetchedCopy) {
  const QByteArray content = "quarterly figures";
  serve("schedule/f1", sealedArchive("f1.pdf", content, "pw-123"));
  ScheduleMessageListViewController list;
  std::vector<QUrl> opened;
  ScheduleMessageListViewController::Services services;
  services.openUrl = [&](const QUrl& url) { opened.push_back(url); };
  list.setServices(services);
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  record->msgType = 608;
  record->uuid = QStringLiteral("task9");
  record->fileKey = QStringLiteral("schedule/f1");
  record->fileName = QStringLiteral("report.final.pdf");
  record->zipPassword = QStringLiteral("pw-123");
  list.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }, 20000));
  const QString path = opened.front().toLocalFile();
  EXPECT_EQ(QFileInfo(path).fileName(), "schedule-task9.pdf");
  EXPECT_EQ(QFileInfo(path).absolutePath(), mediaFolder());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), content);

  // The local copy opens without a fetch the next time; a row with neither key nor global id
  // opens nothing.
  list.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 2u; }, 20000));
  auto bare = std::make_shared<BVMeDetailMessageUIModel>();
  bare->msgType = 608;
  bare->uuid = QStringLiteral("task10");
  bare->fileName = QStringLiteral("a.pdf");
  list.openFile(bare);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(opened.size(), 2u);
}

// A file that would run a program is never handed to the desktop from the list, as in the chat
// views: its folder opens instead. Documents and pictures open as they are.
TEST_F(ScheduleListFetchTest, ProgramsOpenTheirFolderAndDocumentsThemselves) {
  struct Case {
    const char* fileName;
    QByteArray bytes;
    bool runs;
  } const cases[] = {
      {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c true\n", true},
      {"tidy.sh", "echo tidy\n", true},
      {"setup.exe", "not really a program", true},
      {"tool.jar", "PK not really an archive", true},
      {"Viewer.AppImage", "not really an image", true},
      {"notes.txt", "plain notes\n", false},
      {"report.final.pdf", "%PDF-1.4 figures", false},
  };
  ScheduleMessageListViewController list;
  std::vector<QUrl> opened;
  ScheduleMessageListViewController::Services services;
  services.openUrl = [&](const QUrl& url) { opened.push_back(url); };
  list.setServices(services);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    auto record = std::make_shared<BVMeDetailMessageUIModel>();
    record->msgType = 608;
    record->uuid = QStringLiteral("kind%1").arg(++n);
    record->fileKey = QStringLiteral("schedule/kind%1").arg(n);
    record->fileName = QString::fromUtf8(c.fileName);
    // Its local copy is there already, under the task id and the name's last extension.
    const QString local = DNMRMediaFileManager::getFilePathByFileName(
        QStringLiteral("schedule-%1.%2").arg(record->uuid, QFileInfo(record->fileName).suffix()));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    opened.clear();
    list.openFile(record);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }, 20000));
    ASSERT_TRUE(testsupport::drain());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(c.runs ? mediaFolder() : local));
  }
}

}  // namespace

namespace {

// The list wired to a real schedule model: the pending tab loads the room's schedules from the
// service and cancelling one removes it there.
TEST_F(ScheduleListFetchTest, ModelBackedListLoadsAndCancelsAtTheService) {
  filetransfer::DataTransferHandler::registerWithHub();
  BVScheduleModel model;
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->accountName = QStringLiteral("bob");
  auto setting = std::make_shared<BVScheduleSetting>();
  setting->selectedStartDate = double(QDateTime(QDate(2030, 1, 14), QTime(9, 5)).toSecsSinceEpoch());
  int result = -1;
  model.sendScheduleTextMessage(QStringLiteral("see you at nine"), {}, room, setting, [&](qint32 r) { result = r; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return result != -1; }, 30000));
  ASSERT_EQ(result, 1);
  model.setLastUpdateScheduleListTime(std::nullopt);

  ScheduleMessageListViewController list;
  list.setServices(schedulelist::servicesFor(&model, room));
  std::vector<BVMeDetailMessageUIModel::Ptr> cancelled;
  list.setScheduleMessageBedelete([&](const BVMeDetailMessageUIModel::Ptr& r) { cancelled.push_back(r); });
  list.resize(480, 640);
  list.show();
  list.onToBeSentButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return list.tableView()->numberOfRowsShown() == 1; }, 20000));
  const auto record = list.dataSource().front();
  EXPECT_EQ(record->topString, "see you at nine");
  list.onDeleteSchedule(record);
  const auto alerts = testsupport::openAlerts();
  ASSERT_EQ(alerts.size(), 1);
  QTest::mouseClick(alerts.first()->contentViewController()->yesButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return cancelled.size() == 1; }, 20000));
  EXPECT_TRUE(emulator->control(QStringLiteral("schedule.tasks")).toArray().isEmpty());
}

}  // namespace

namespace {

// A sticker row shows the stored sticker file; a payload without "stickerId" shows none.
TEST_F(ScheduleListFetchTest, StickerRowShowsItsStoredPicture) {
  const Sticker sticker(QStringLiteral("temp"), 12, QStringLiteral("st_77"));
  ASSERT_FALSE(sticker.filePath().isEmpty());
  QDir().mkpath(QFileInfo(sticker.filePath()).absolutePath());
  QImage picture(40, 40, QImage::Format_ARGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(sticker.filePath(), "PNG"));
  ScheduleMessageListViewController list;
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  record->msgType = 33;
  record->uuid = QStringLiteral("t-sticker");
  record->msgInfo = QStringLiteral("{\"productId\":12,\"stickerId\":\"st_77\"}");
  bool placeholder = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !list.imageFor(record, &placeholder).isNull(); }, 20000));
  EXPECT_EQ(list.imageFor(record, &placeholder).size(), QSize(40, 40));
  auto bare = std::make_shared<BVMeDetailMessageUIModel>(*record);
  bare->uuid = QStringLiteral("t-bare");
  bare->msgInfo = QStringLiteral("{\"productId\":12}");
  EXPECT_TRUE(list.imageFor(bare, &placeholder).isNull());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(list.imageFor(bare, &placeholder).isNull());
}

}  // namespace

namespace {

// A GIF row looks its GIF up at the GIF service and plays the fixed-height rendition.
TEST_F(ScheduleListFetchTest, GifRowPlaysItsRenditionFromTheGifService) {
  ScheduleMessageListViewController list;
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  record->msgType = 7;
  record->uuid = QStringLiteral("t-gif");
  record->msgInfo = QStringLiteral("{\"gif_key\":\"EmuLolDog02\"}");
  bool placeholder = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !list.imageFor(record, &placeholder).isNull(); }, 20000));
  const QImage first = list.imageFor(record, &placeholder);
  EXPECT_EQ(first.height(), 200);
  EXPECT_FALSE(emulator->requests("/media/EmuLolDog02/fixed_height.gif").isEmpty());
  EXPECT_TRUE(testsupport::spinUntil([&] { return list.imageFor(record, &placeholder) != first; }, 10000))
      << "the GIF row shows a still picture";
}

}  // namespace

namespace {

// Laying out a long list fetches only the pictures of the rows that are painted.
TEST_F(ScheduleListFetchTest, OnlyShownRowsFetchTheirPictures) {
  ScheduleMessageListViewController list;
  ScheduleMessageListViewController::Records rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back(pendingPhoto(QStringLiteral("many%1").arg(i), QStringLiteral("schedule/many%1.jpg").arg(i)));
  list.resize(480, 640);
  list.show();
  list.setMsgArray(rows);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QApplication::processEvents();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  int asked = 0;
  for (int i = 0; i < 40; ++i) asked += emulator->requests(QStringLiteral("/schedule/many%1.jpg").arg(i)).size();
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, 4) << "a 640-pixel list shows at most four 220-pixel rows";
}

}  // namespace
