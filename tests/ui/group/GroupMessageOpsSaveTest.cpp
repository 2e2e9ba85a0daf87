// Saving from the group chat view through the chat base's saver, with the panel and the downloads
// stood in for: the proposed names, the copy replacing the target and the place recorded on the
// group record, a failed copy told with the target kept, a cancelled panel, a failed download,
// a file without a key, and a video never downloaded.
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "GroupMessageMenuTestSupport.h"
#include "OpenAlerts.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace groupmenutest {
namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that is missing or cannot be opened gives the same empty array as an empty one, so
  // polling may begin before the file exists.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An existing file is truncated. The assertion returns from this helper only: the test is marked
// as failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file written to this path before a save counts as already stored, so that save needs no
// download.
QString mediaPath(const QString& name) {
  return DNMRMediaFileManager::getFilePathByFileName(name);
}

class GroupMessageOpsSaveTest : public GroupMenuTest {
 protected:
  void SetUp() override {
    GroupMenuTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so this one has to stop by
    // itself.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(places.isValid());
    chatsave::Services s;
    // An empty `choice` stands for a cancelled panel: the proposal is noted, but `chosen` is never
    // called.
    s.savePanel = [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
      proposals << proposed;
      if (!choice.isEmpty()) chosen(choice);
    };
    s.revealFile = [this](const QUrl& file) { revealed << file; };
    // Nothing is fetched. The completion is kept until the test calls it with a path, and a later
    // request replaces it.
    s.downloadPhoto = [this](const chatsave::Record&, std::function<void(const QString&)> done) {
      photoDone = std::move(done);
    };
    // The progress callback is dropped. With several requests the list grows, while the two
    // completions are those of the latest one.
    s.downloadFile = [this](const chatsave::Record& message, std::function<void(qint64, qint64)>,
                            std::function<void()> failed, std::function<void(const QString&)> succeeded) {
      fileDownloads << message;
      fileFailed = std::move(failed);
      fileSucceeded = std::move(succeeded);
    };
    chatsave::setServices(s);
    addGroup();
  }
  void TearDown() override {
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    // The lambdas hold `this`, so they go while the fixture still exists.
    chatsave::setServices({});
    GroupMenuTest::TearDown();
  }
  GroupChatPtr addKind(int kind, const QJsonObject& content) {
    return stored({.kind = kind, .text = payload(content)});
  }
  void show() {
    makeView();
    showView();
  }
  // Reads the record again by its id, so the result is what the database holds and not what `chat`
  // has in memory. A missing record or content gives an empty object, which lets callers poll with
  // contains().
  QJsonObject storedPayload(const GroupChatPtr& chat) {
    const GroupChatPtr fresh = GroupChat::read(*chat->chatId());
    return fresh && fresh->txtDict() ? *fresh->txtDict() : QJsonObject();
  }
  QString place(const QString& name) { return places.filePath(name); }

  // The folder and whatever was saved into it are removed when the fixture is destroyed.
  QTemporaryDir places;
  QString choice;
  QStringList proposals;
  QList<QUrl> revealed;
  QList<chatsave::Record> fileDownloads;
  // Empty until a photo is asked for, so testing it for a target also proves that the request was
  // made.
  std::function<void(const QString&)> photoDone;
  std::function<void()> fileFailed;
  std::function<void(const QString&)> fileSucceeded;
};

TEST_F(GroupMessageOpsSaveTest, AFileReplacesTheTargetKeepsItsExtensionAndIsRecordedOnTheGroupMessage) {
  writeFile(mediaPath(QStringLiteral("g-report")), "the report's bytes");
  const GroupChatPtr chat = addKind(8, {{"file_name", "report.pdf"}, {"file_path", "g-report"}, {"file_key", "k1"}});
  show();
  ASSERT_TRUE(rowOf(chat));
  ASSERT_FALSE(rowOf(chat)->fileURL().isEmpty());
  // Occupies the final name, so the save has to replace a file and not just create one.
  writeFile(place(QStringLiteral("mine.pdf")), "an older file");
  // Typed with another extension: the file's own is put back.
  choice = place(QStringLiteral("mine"));
  view->save().saveAsFileByObject(subject(rowOf(chat)));
  EXPECT_EQ(proposals, QStringList{QStringLiteral("report.pdf")});
  // The recorded path is what is waited for; by then the copy has to be complete, as the next
  // check reads it without waiting.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(chat).contains("ori_path"); }));
  EXPECT_EQ(readAll(place(QStringLiteral("mine.pdf"))), QByteArray("the report's bytes"));
  EXPECT_EQ(storedPayload(chat).value("ori_path").toString(), place(QStringLiteral("mine.pdf")));
  // Exactly one name may remain: a leftover of the copy or a second file without the extension
  // would show up here.
  EXPECT_EQ(QDir(places.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.pdf")})
      << "no temporary file left behind";
  // The row is announced as changed and can reveal the saved copy.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(chat) && !rowOf(chat)->saveAsFileURL().isEmpty(); }));
  view->save().openFolderByObject(rowOf(chat));
  EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(place(QStringLiteral("mine.pdf")))});
}

TEST_F(GroupMessageOpsSaveTest, AFailedCopyIsToldAndTheTargetAndRecordedPathStay) {
  // There is no file_path, so the file has to be downloaded, and ori_path already holds an earlier
  // place that a failure must not overwrite.
  const GroupChatPtr chat =
      addKind(8, {{"file_name", "notes.txt"}, {"file_key", "k-9"}, {"ori_path", "/earlier/notes.txt"}});
  show();
  writeFile(place(QStringLiteral("notes.txt")), "keep me");
  choice = place(QStringLiteral("notes"));
  view->save().saveAsFileByObject(subject(rowOf(chat)));
  ASSERT_EQ(fileDownloads.size(), 1) << "not stored here: downloaded first";
  // The download hands a file that cannot be read.
  fileSucceeded(place(QStringLiteral("no-such-download")));
  ASSERT_TRUE(testsupport::spinUntil([] { return testsupport::openAlerts().size() == 1; }));
  EXPECT_TRUE(
      testsupport::openAlerts().first()->contentViewController()->alertMsg().contains(QStringLiteral("notes.txt")));
  // Compares the contents and not just the existence, as a target emptied before the copy failed
  // would still exist.
  EXPECT_EQ(readAll(place(QStringLiteral("notes.txt"))), QByteArray("keep me"));
  EXPECT_EQ(storedPayload(chat).value("ori_path").toString(), QStringLiteral("/earlier/notes.txt"));
}

TEST_F(GroupMessageOpsSaveTest, TheCopyRunsOffTheGuiThread) {
  const GroupChatPtr chat = addKind(8, {{"file_name", "big.bin"}, {"file_key", "k-big"}});
  show();
  choice = place(QStringLiteral("big"));
  // The downloaded file is a pipe: reading it waits until the test writes into it.
  const QString pipe = place(QStringLiteral("incoming"));
  // Opening a pipe for reading blocks until someone opens it for writing, so a copy made inside
  // the callback would hold up the caller.
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  view->save().saveAsFileByObject(subject(rowOf(chat)));
  // Checked before the thread starts: a fatal assertion after that would destroy a joinable thread
  // and end the process.
  ASSERT_TRUE(fileSucceeded);
  std::atomic<bool> returned{false};
  // Writes once the call has returned, or after 3 s at the latest (a copy on the GUI thread
  // would wait that long).
  std::thread writer([&] {
    // 300 passes of 10 ms make the 3 s. Writing even then releases a blocked reader, so a wrong
    // thread shows as a failed timing and not as a hang.
    for (int i = 0; i < 300 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile out(pipe);
    if (out.open(QIODevice::WriteOnly)) out.write("streamed");
  });
  QElapsedTimer timer;
  timer.start();
  fileSucceeded(pipe);
  returned = true;
  // A blocked call would take about 3000 ms, a free one next to nothing, so 1000 ms tells them
  // apart.
  EXPECT_LT(timer.elapsed(), 1000) << "the copy waited for the file on the GUI thread";
  EXPECT_TRUE(testsupport::spinUntil([&] { return readAll(place(QStringLiteral("big.bin"))) == "streamed"; }));
  writer.join();
}

TEST_F(GroupMessageOpsSaveTest, ACancelledPanelAFailedDownloadAndAFileWithoutKeySaveNothing) {
  const GroupChatPtr cancelled = addKind(8, {{"file_name", "a.txt"}, {"file_key", "k-a"}});
  const GroupChatPtr failing = addKind(8, {{"file_name", "b.txt"}, {"file_key", "k-b"}});
  const GroupChatPtr keyless = addKind(8, {{"file_name", "c.txt"}, {"file_key", ""}});
  show();
  // No choice: the panel is cancelled.
  view->save().saveAsFileByObject(subject(rowOf(cancelled)));
  EXPECT_TRUE(fileDownloads.isEmpty());

  QList<QVariantMap> alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr,
      [&](const platform::Notification& n) { alerts << n.userInfo; });
  choice = place(QStringLiteral("b"));
  view->save().saveAsFileByObject(subject(rowOf(failing)));
  ASSERT_EQ(fileDownloads.size(), 1);
  fileFailed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return alerts.size() == 1; }));
  EXPECT_TRUE(alerts.first().value("msg").toString().startsWith(
      foundation::localized(QStringLiteral("msg_file_expired_title"))));

  // `choice` still names a target, so the panel is accepted here and the empty key alone stops the
  // save. The count of 1 below is the failing file's request.
  view->save().saveAsFileByObject(subject(rowOf(keyless)));
  EXPECT_EQ(fileDownloads.size(), 1) << "no key: nothing to download";
  // The observer writes into the local `alerts`, so it must be gone before the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(QDir(places.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(GroupMessageOpsSaveTest, VoiceVideoAndPhotoProposals) {
  writeFile(mediaPath(QStringLiteral("voice-0001.m4a")), "voice");
  const GroupChatPtr voice = addKind(3, {{"voice_path", "voice-0001.m4a"}});
  // Neither the video nor its thumbnail is written to the media folder, which makes this a video
  // not stored here.
  const GroupChatPtr video = addKind(6, {{"video_path", "abcdefghijkl.mp4"}, {"thumb_path", "abcdefghijkl.jpg"}});
  show();
  choice = place(QStringLiteral("saved"));
  view->save().saveAsFileByObject(subject(rowOf(voice)));
  view->save().saveAsFileByObject(subject(rowOf(video)));
  // The voice keeps its full name, while the video's is cut to 8 characters: abcdefghijkl.mp4
  // becomes abcdefgh.mp4.
  EXPECT_EQ(proposals, (QStringList{QStringLiteral("voice-0001.m4a"), QStringLiteral("abcdefgh.mp4")}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(place(QStringLiteral("saved.m4a"))); }));
  // A check that something is absent needs the queued work to run first, or it would pass too
  // early.
  testsupport::drain();
  EXPECT_FALSE(QFile::exists(place(QStringLiteral("saved.mp4")))) << "a video never downloaded is not saved";

  // An announcement's photo stored here is saved like any photo.
  writeFile(mediaPath(QStringLiteral("announce-photo.jpg")), "announced");
  const GroupChatPtr announcement = addKind(102, {{"image_path", "announce-photo.jpg"}});
  // The announcement was stored after the view had loaded, so it has no row until the messages are
  // loaded again.
  view->loadData();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(announcement) != nullptr; }));
  proposals.clear();
  choice = place(QStringLiteral("notice"));
  view->save().saveAsFileByObject(subject(rowOf(announcement)));
  EXPECT_EQ(proposals, QStringList{QStringLiteral("announce.jpg")});
  EXPECT_TRUE(testsupport::spinUntil([&] { return readAll(place(QStringLiteral("notice.jpg"))) == "announced"; }));

  // An album photo not stored here: saved once downloaded, under its name's first 8 characters.
  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  photo->setText(payload({{"image_path", ""}}));
  proposals.clear();
  view->save().saveAsFileByObject(ChatMessageSubject{nullptr, photo});
  ASSERT_TRUE(photoDone);
  writeFile(place(QStringLiteral("downloaded-photo.jpg")), "jpeg");
  photoDone(place(QStringLiteral("downloaded-photo.jpg")));
  // The proposal follows the download, as its name comes from the fetched file:
  // downloaded-photo.jpg gives download.jpg.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !proposals.isEmpty(); }));
  EXPECT_EQ(proposals, QStringList{QStringLiteral("download.jpg")});
}

}  // namespace
}  // namespace groupmenutest
