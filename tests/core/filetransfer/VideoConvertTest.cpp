// Video conversion to MP4 on the transfer hub: the table of running conversions, progress,
// what a finished conversion writes into alice's real message rows and the upload it starts,
// cancels and stopping all. Conversions come from a starter whose sessions the test finishes,
// except one test that converts a real clip.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <atomic>
#include <mutex>
#include <vector>

#include "FileTransferTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "TestClips.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

using TransferHub = filetransfer::DataTransferHandler;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

// The login name whose database, media folder and message rows these tests use. The rows name it
// as sender, which makes them alice's own messages.
const QString kAccount = QStringLiteral("alice");
constexpr int kRoomId = 7;
constexpr int kGroupId = 31;

// Message rows keep their payload as JSON text, so the helper turns an object into the compact
// string that goes into the text column.
QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A running export that the test ends itself (from another thread, as a real export does).
class FakeSession : public VideoExportSession {
 public:
  // Public so that tests can compare the chosen output path and check later whether the file was
  // kept or removed.
  const QString path;  // the destination

  // In the initializer list the name inside the parentheses is the parameter, so the member `path`
  // is set from the argument of the same name.
  FakeSession(QUrl url, QString path, Progress progress, Completion completion)
      : path(std::move(path)),
        url_(std::move(url)),
        progress_(std::move(progress)),
        completion_(std::move(completion)) {}
  QUrl url() const override { return url_; }
  // Only sets the flag and does not call the completion. The test decides when the export ends, so
  // it can also play an export that finishes successfully after it was cancelled.
  void cancel() override { cancelled_ = true; }
  bool isCancelled() const override { return cancelled_; }

  // Runs a copy of the callback on a global queue and waits for it. Because sync returns only
  // after the block has run, a test can check the effects on the next line, and capturing by
  // reference is sound.
  void report(double fraction) {
    auto progress = progress_;
    platform::DispatchQueue::global()->sync([&] { progress(fraction); });
  }
  // Writes `output` to the destination first when given (an export that got to the end).
  void finish(bool success, const QByteArray& output = QByteArray()) {
    // A null array, the default, means that no file is written. An empty but non-null array would
    // still create an empty file.
    if (!output.isNull()) {
      QFile file(path);
      // A failed ASSERT returns from finish() at once, so the completion is then not called. The
      // inner block closes the file before the completion runs, which matters because the
      // completion's handling looks at the file's size.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(output);
    }
    auto completion = completion_;
    platform::DispatchQueue::global()->sync([&] { completion(success); });
  }

 private:
  QUrl url_;
  Progress progress_;
  Completion completion_;
  // Atomic because the cancel can come from the hub's conversion queue while the test thread reads
  // the flag.
  std::atomic<bool> cancelled_{false};
};

// The conversions started, in order.
class FakeStarter {
 public:
  // Gives the hub a function that makes a FakeSession instead of starting an export. It captures
  // `this`, so the FakeStarter must live as long as the hub may call the function; TearDown takes
  // it out again.
  TransferHub::ConversionStarter starter() {
    return [this](const QUrl& url, const QString& path, VideoExportSession::Progress progress,
                  VideoExportSession::Completion completion) -> VideoExportSession::Ptr {
      auto session = std::make_shared<FakeSession>(url, path, std::move(progress), std::move(completion));
      // The hub may start a conversion on its own queue while the test asks for count() or at(),
      // so the list is guarded.
      std::lock_guard lock(mutex_);
      sessions_.push_back(session);
      return session;
    };
  }
  int count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sessions_.size());
  }
  // Returns a shared pointer, so a session stays usable after the lock is gone. vector::at throws
  // for an index that was never started, which is why tests assert count() first.
  std::shared_ptr<FakeSession> at(int i) const {
    std::lock_guard lock(mutex_);
    return sessions_.at(static_cast<size_t>(i));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeSession>> sessions_;
};

// Records the message-changed posts with the row's state at the moment of the post.
class RecordingUpdateHub : public MessageUpdateHub {
 public:
  // Values copied out of the record at the moment of the post. Holding the record instead would
  // show later changes and hide what the receiver saw at that time.
  struct Post {
    std::optional<qint64> chatId;
    int type;
    std::optional<int> sendStatus;
    QString text;
  };
  // A null record is stored as a post without chat id, status or text, so it still counts but
  // matches no real row.
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    std::lock_guard lock(mutex_);
    posts_.push_back({record ? record->chatId() : std::nullopt, type, record ? record->sendStatus : std::nullopt,
                      record ? record->text() : QString()});
  }
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override {}
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}

  // Filters by row id and keeps the order of arrival, so index 0 is the row's first post. The
  // result is a copy and can be read without the lock.
  std::vector<Post> postsFor(std::optional<qint64> chatId) const {
    std::lock_guard lock(mutex_);
    std::vector<Post> found;
    for (const Post& post : posts_)
      if (post.chatId == chatId) found.push_back(post);
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Post> posts_;
};

}  // namespace

// Puts recorders into the process-wide hooks around the hub: conversion starter, publishers,
// update hub and progress notification. Control runs from a message row through the conversion
// queue to a FakeSession, and when the test ends that session, back into the row, the posts and
// the publisher. TearDown must undo each hook.
class VideoConvertTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on without a working environment.
    if (HasFatalFailure()) return;
    log = std::make_unique<testlog::LogCapture>();
    // Kept so that TearDown can put back the hub that was in place before this test.
    previousHub = MessageHooks::messageUpdateHub();
    MessageHooks::setMessageUpdateHub(updates);
    // One publisher per side, each with its own recorder, so a test can tell whether a message was
    // handed to the one-to-one side or the group side.
    filetransfer::MediaPublisher publisher;
    publisher.sendVideoMessageInfoByChatID = oneToOnePublished.callback();
    TransferHub::setOneToOnePublisher(publisher);
    publisher.sendVideoMessageInfoByChatID = groupPublished.callback();
    TransferHub::setGroupPublisher(publisher);
    progressToken = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kVideoConvertAndUploadProgressNotification, QVariant(), nullptr,
        [this](const platform::Notification& n) {
          // Progress is reported from a queue thread while the test thread reads the list through
          // progress().
          std::lock_guard lock(progressMutex);
          progressPosts.push_back(n.object.toMap());
        });
    TransferHub::setConversionStarter(starter.starter());
    handler = TransferHub::create();
  }
  void TearDown() override {
    // An empty function takes the fake starter out. The starter and the observer both point into
    // this fixture, so they are unhooked before its members are destroyed.
    TransferHub::setConversionStarter({});
    platform::NotificationCenter::defaultCenter().removeObserver(progressToken);
    TransferHub::setOneToOnePublisher({});
    TransferHub::setGroupPublisher({});
    MessageHooks::setMessageUpdateHub(previousHub);
    handler.reset();
    log.reset();
    FileTransferTest::TearDown();
  }

  std::shared_ptr<database::DatabaseQueue> db() {
    return DataBaseManager::instance().getDBQueueWithAccountName(kAccount);
  }
  // A picked source video that exists.
  QString sourceVideo() {
    // Plain text bytes are enough, because the fake sessions never read the source. It only has to
    // exist as a file, since a missing source is rejected before a conversion starts.
    return testsupport::writeFreshFile(QStringLiteral("convert"), QStringLiteral("picked.mov"),
                                       QByteArray("source video bytes"));
  }
  // An own video row of alice's room 7 as the sending side leaves it.
  ChatPtr videoRow(const QJsonObject& payload, int sendStatus = 0, int kind = 6, int roomId = kRoomId) {
    const ChatPtr chat = messagerows::chat(roomId)
                             .sender(kAccount)
                             .fromUUID(LoginManager::instance().loginUUID())
                             .kind(kind)
                             .status(sendStatus)
                             .readCount(0)
                             .fromDevice(1)
                             .time(static_cast<double>(QDateTime::currentSecsSinceEpoch()))
                             .text(json(payload))
                             .build();
    // The result is carried out of the database block and checked afterwards. EXPECT is used
    // because an ASSERT cannot stand in a helper that returns a value.
    bool created = false;
    db()->inDatabase([&](database::Connection& c) { created = chat->createWithDB(c); });
    EXPECT_TRUE(created);
    return chat;
  }
  // The group counterpart of videoRow. Many tests use it because the upload then ends in
  // groupPublished.
  GroupChatPtr groupVideoRow(const QJsonObject& payload, int sendStatus = 0) {
    const GroupChatPtr chat = messagerows::group(kGroupId)
                                  .sender(kAccount)
                                  .kind(6)
                                  .status(sendStatus)
                                  .readCount(0)
                                  .fromDevice(1)
                                  .time(static_cast<double>(QDateTime::currentSecsSinceEpoch()))
                                  .text(json(payload))
                                  .build();
    bool created = false;
    db()->inDatabase([&](database::Connection& c) { created = chat->createWithDB(c); });
    EXPECT_TRUE(created);
    return chat;
  }
  // Reads the row afresh from the database. The object in hand may have been changed in memory
  // only, so checking it would not prove that something was written. The result is null when the
  // row is not found.
  ChatPtr storedChat(const ChatPtr& row) {
    ChatPtr found;
    db()->inDatabase([&](database::Connection& c) { found = Chat::readEvenHide(row->chatId(), c); });
    return found;
  }
  GroupChatPtr storedGroupChat(const GroupChatPtr& row) {
    GroupChatPtr found;
    db()->inDatabase([&](database::Connection& c) { found = GroupChat::readEvenHide(row->chatId(), c); });
    return found;
  }
  // Waits until every conversion step queued so far has run.
  void drain() {
    // Message conversions and cancels are queued, not done in the call. An empty block run with
    // sync comes back after the steps queued before it, so tests call this before they look at
    // results.
    ASSERT_TRUE(handler->convertQueue()->sync([] {}));
  }
  std::vector<QVariantMap> progress() {
    std::lock_guard lock(progressMutex);
    return progressPosts;
  }

  // Declared before `handler` and therefore destroyed after it, since the starter function refers
  // to this object.
  FakeStarter starter;
  std::shared_ptr<TransferHub> handler;
  std::unique_ptr<testlog::LogCapture> log;
  std::shared_ptr<RecordingUpdateHub> updates = std::make_shared<RecordingUpdateHub>();
  std::shared_ptr<MessageUpdateHub> previousHub;
  CallRecorder<qint64> oneToOnePublished;
  CallRecorder<qint64> groupPublished;
  platform::NotificationCenter::ObserverToken progressToken = 0;
  std::mutex progressMutex;
  std::vector<QVariantMap> progressPosts;
};

TEST_F(VideoConvertTest, ASecondRequestWhileConvertingStartsNothingAndAFailureFreesTheEntry) {
  const ChatPtr row = videoRow({{"oriPath", sourceVideo()}});
  // The key under which the hub enters the running conversion. An empty key would make the checks
  // on the table meaningless, so it is asserted.
  const QString key = row->uploadFileReuseKey();
  ASSERT_FALSE(key.isEmpty());

  // Both requests are queued before the drain, so the second one is handled while the first
  // conversion is still open.
  handler->convertVideoChatToMp4File(row);
  handler->convertVideoChatToMp4File(row);
  drain();

  ASSERT_EQ(starter.count(), 1);
  // Both requests reach the hub, but the second finds the key in the table and ends there. That
  // gives two "start convert" lines, one "converting key" line and one session.
  EXPECT_EQ(log->count(QStringLiteral("start convert")), 2);
  EXPECT_EQ(log->count(QStringLiteral("video converting key:") + key), 1);
  EXPECT_EQ(log->count(QStringLiteral("end convert video")), 1);
  EXPECT_TRUE(handler->checkChatIsConverting(row));
  // The conversion reads the picked file and writes a new MP4 name in alice's media folder.
  const auto session = starter.at(0);
  EXPECT_EQ(session->url(), QUrl::fromLocalFile(row->txtDict()->value("oriPath").toString()));
  const QString outputName = QFileInfo(session->path).fileName();
  EXPECT_TRUE(outputName.endsWith(".mp4"));
  EXPECT_EQ(session->path, DNMRMediaFileManager::getFilePathByFileName(outputName, kAccount));
  // The cell is told to show the converting state, once.
  const auto posts = updates->postsFor(row->chatId());
  // The refused second request must not post again, so exactly one change is recorded for the row.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts.at(0).type, 1);

  // No output is given, as with an export that broke off. finish() waits for the completion, so
  // the log and the table can be checked without a drain.
  session->finish(false);
  EXPECT_TRUE(log->contains(QStringLiteral("convert fail")));
  EXPECT_FALSE(handler->checkChatIsConverting(row));
  const ChatPtr stored = storedChat(row);
  ASSERT_TRUE(stored);
  // Status 0 and no video_path leave the row as it was before the conversion, which is what allows
  // another attempt.
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_FALSE(stored->txtDict()->contains("video_path"));

  // A failed conversion may be asked for again.
  handler->convertVideoChatToMp4File(row);
  drain();
  EXPECT_EQ(starter.count(), 2);
  EXPECT_TRUE(handler->checkChatIsConverting(row));
}

TEST_F(VideoConvertTest, ProgressIsPostedAsTheFirstHalfUnderTheMessageKey) {
  const ChatPtr row = videoRow({{"oriPath", sourceVideo()}});
  handler->convertVideoChatToMp4File(row);
  drain();
  ASSERT_EQ(starter.count(), 1);

  // Conversion takes the lower half of the bar and reported fractions are halved: 0.4 is posted as
  // 0.2, and a finished export at 1.0 as 0.5.
  for (double fraction : {0.4, 1.0}) starter.at(0)->report(fraction);
  const auto posts = progress();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_DOUBLE_EQ(posts.at(0).value("progress").toDouble(), 0.2);
  EXPECT_EQ(posts.at(0).value("upload_key").toString(), row->uploadFileReuseKey());
  EXPECT_DOUBLE_EQ(posts.at(1).value("progress").toDouble(), 0.5);
}

TEST_F(VideoConvertTest, ASuccessWritesTheMp4IntoTheRowAndStartsTheUpload) {
  // Keys already stored: the upload publishes at once, so the write of this conversion is what
  // the row keeps.
  const GroupChatPtr row = groupVideoRow({{"oriPath", sourceVideo()},
                                          {"thumb_path", "thumb.jpg"},
                                          {"thumb_key", "stored-thumb@v2"},
                                          {"video_key", "stored-video@v2"}});
  handler->convertVideoChatToMp4File(row);
  drain();
  ASSERT_EQ(starter.count(), 1);
  EXPECT_TRUE(handler->checkChatIsConverting(row));

  // An odd size that is unlikely to turn up by chance. The row must later hold 4321 as video_size.
  const QByteArray mp4(4321, 'm');
  starter.at(0)->finish(true, mp4);
  EXPECT_TRUE(log->contains(QStringLiteral("convert success")));
  EXPECT_FALSE(handler->checkChatIsConverting(row));

  const GroupChatPtr stored = storedGroupChat(row);
  ASSERT_TRUE(stored);
  const QJsonObject payload = stored->txtDict().value_or(QJsonObject());
  const QString name = QFileInfo(starter.at(0)->path).fileName();
  // The payload holds the bare file name, not the full path, so readers have to build the path
  // from the name and the account.
  EXPECT_EQ(payload.value("video_path").toString(), name);
  EXPECT_EQ(payload.value("video_size").toInteger(), mp4.size());
  // Asserted before the value is read, because toInteger() also gives 0 for a missing entry and
  // the next check would then pass without proving anything.
  ASSERT_TRUE(payload.contains("video_duration"));
  EXPECT_EQ(payload.value("video_duration").toInteger(), 0);            // no readable duration in these bytes
  EXPECT_EQ(payload.value("thumb_key").toString(), "stored-thumb@v2");  // the rest is kept
  EXPECT_EQ(stored->sendStatus, 1);

  // Converting, then converted with status 1 and the new payload.
  const auto posts = updates->postsFor(row->chatId());
  // At least two, not exactly two, because the upload that follows may post changes of its own.
  // The first two come from the conversion and have a fixed order.
  ASSERT_GE(posts.size(), 2u);
  EXPECT_EQ(posts.at(1).type, 1);
  EXPECT_EQ(posts.at(1).sendStatus, 1);
  EXPECT_TRUE(posts.at(1).text.contains(name));

  // The publisher gets only the row id, so the row must be complete in the database before this
  // call.
  ASSERT_TRUE(groupPublished.waitFor(1));
  EXPECT_EQ(std::get<0>(groupPublished.at(0)), *row->chatId());
}

// A broadcast message is a group message of its own table: the MP4 goes into its row, and the group
// message that has the same row id keeps its payload.
TEST_F(VideoConvertTest, ABroadcastVideoIsWrittenIntoItsOwnTable) {
  const QJsonObject keys{{"thumb_path", "thumb.jpg"}, {"thumb_key", "k@v2"}, {"video_key", "v@v2"}};
  // A group row that is already converted. Its payload has no source path, so a wrong write would
  // show up as an added video_path.
  const GroupChatPtr group = groupVideoRow(keys, 1);
  QJsonObject broadcastPayload = keys;
  broadcastPayload.insert("oriPath", sourceVideo());
  const BroadcastChatPtr broadcast = messagerows::group<BroadcastChat>(5)
                                         .sender(kAccount)
                                         .kind(6)
                                         .status(0)
                                         .fromDevice(1)
                                         .time(static_cast<double>(QDateTime::currentSecsSinceEpoch()))
                                         .text(json(broadcastPayload))
                                         .build();
  db()->inDatabase([&](database::Connection& c) { ASSERT_TRUE(broadcast->createWithDB(c)); });
  // The test depends on both tables giving out the same id. With different ids, a write into the
  // wrong table could miss the group row and go unseen.
  ASSERT_EQ(group->chatId(), broadcast->chatId());

  handler->convertVideoChatToMp4File(broadcast);
  drain();
  ASSERT_EQ(starter.count(), 1);
  starter.at(0)->finish(true, QByteArray(64, 'm'));
  ASSERT_TRUE(log->contains(QStringLiteral("convert success")));
  BroadcastChatPtr storedBroadcast;
  db()->inDatabase(
      [&](database::Connection& c) { storedBroadcast = BroadcastChat::readEvenHide(broadcast->chatId(), c); });
  ASSERT_TRUE(storedBroadcast);
  EXPECT_EQ(storedBroadcast->txtDict().value_or(QJsonObject()).value("video_path").toString(),
            QFileInfo(starter.at(0)->path).fileName());
  const GroupChatPtr storedGroup = storedGroupChat(group);
  ASSERT_TRUE(storedGroup);
  // The whole payload is compared with the original, so an entry that was added, changed or
  // removed in the group row is caught.
  EXPECT_EQ(storedGroup->txtDict().value_or(QJsonObject()), keys);
  EXPECT_EQ(storedGroup->sendStatus, 1);
}

TEST_F(VideoConvertTest, AConvertedRowGoesStraightToTheUpload) {
  // Status 1 together with a video_path marks the row as converted. The file done.mp4 is only
  // named and not created here; the stored keys let the message be published without it.
  const GroupChatPtr row = groupVideoRow({{"oriPath", sourceVideo()},
                                          {"thumb_path", "thumb.jpg"},
                                          {"video_path", "done.mp4"},
                                          {"thumb_key", "stored-thumb@v2"},
                                          {"video_key", "stored-video@v2"}},
                                         1);
  handler->convertVideoChatToMp4File(row);
  drain();
  EXPECT_EQ(starter.count(), 0);
  EXPECT_FALSE(handler->checkChatIsConverting(row));
  ASSERT_TRUE(groupPublished.waitFor(1));
  EXPECT_EQ(std::get<0>(groupPublished.at(0)), *row->chatId());
}

TEST_F(VideoConvertTest, RowsThatCannotConvertStartNothing) {
  // Three reasons to start nothing: a source path where no file was written, a payload without a
  // source path, and a row of kind 2 that is no video.
  const ChatPtr missingSource =
      videoRow({{"oriPath", testsupport::freshDir(QStringLiteral("convert")) + QStringLiteral("/gone.mov")}});
  const ChatPtr noPayload = videoRow({});
  const ChatPtr image = videoRow({{"oriPath", sourceVideo()}}, 0, 2);
  for (const ChatPtr& row : {missingSource, noPayload, image}) handler->convertVideoChatToMp4File(row);
  drain();

  EXPECT_EQ(starter.count(), 0);
  // One line for the missing file and one for the empty payload. A row without oriPath is treated
  // like one whose file is gone.
  EXPECT_EQ(log->count(QStringLiteral("ORi path file not exist")), 2);
  EXPECT_EQ(log->count(QStringLiteral("start convert")), 2);  // the image row is not even looked at
  for (const ChatPtr& row : {missingSource, noPayload}) {
    EXPECT_FALSE(handler->checkChatIsConverting(row));
    // The rows keep status 0, so nothing marks them as converted although no MP4 exists.
    EXPECT_EQ(storedChat(row)->sendStatus, 0);
  }
}

TEST_F(VideoConvertTest, OnlyAVideoRowCountsAsConverting) {
  // convertVideoChatToMp4File would ignore this row, so the entry is made through the keyed call
  // with the row's own key.
  const ChatPtr image = videoRow({{"oriPath", sourceVideo()}}, 0, 2);
  // An entry under the image row's key.
  const auto handle = handler->convertVideoToMP4(QUrl::fromLocalFile(sourceVideo()),
                                                 DNMRMediaFileManager::getFilePathByFileName("x.mp4", kAccount),
                                                 image->uploadFileReuseKey(), nullptr, nullptr);
  ASSERT_TRUE(handle);
  EXPECT_FALSE(handler->checkChatIsConverting(image));
  // The copy differs from the image row only in its type. One answer is false and the other true
  // for the same table entry, which shows that the type is checked as well as the key.
  const ChatPtr asVideo = image->copy();
  asVideo->messageType = 6;
  EXPECT_TRUE(handler->checkChatIsConverting(asVideo));
  EXPECT_FALSE(handler->checkChatIsConverting(nullptr));
}

TEST_F(VideoConvertTest, ACancelledMessageConversionWritesAndSendsNothing) {
  // Keys already stored: a row that got through would be published at once.
  const GroupChatPtr row = groupVideoRow(
      {{"oriPath", sourceVideo()}, {"thumb_path", "thumb.jpg"}, {"thumb_key", "t@v2"}, {"video_key", "v@v2"}});
  handler->convertVideoChatToMp4File(row);
  drain();
  ASSERT_EQ(starter.count(), 1);
  const auto session = starter.at(0);

  // The cancel is queued like the start, hence the drain. It removes the entry at once, unlike
  // stopAllConverter, where entries stay until the exports end.
  handler->cancelConverterBy(row);
  drain();
  EXPECT_TRUE(session->isCancelled());
  EXPECT_FALSE(handler->checkChatIsConverting(row));

  // The export had already written its file when the cancel reached it.
  session->finish(true, QByteArray(100, 'm'));
  // A late progress report after the end must be dropped too, or the cell would show progress for
  // a cancelled video.
  session->report(1.0);
  // The checks that follow expect that nothing happened, so late work gets time to show itself
  // first.
  settle();
  // The export wrote 100 bytes after the cancel. Nothing refers to that file any more, so the hub
  // has to delete it.
  EXPECT_FALSE(QFile::exists(session->path));
  const GroupChatPtr stored = storedGroupChat(row);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_FALSE(stored->txtDict()->contains("video_path"));
  EXPECT_EQ(updates->postsFor(row->chatId()).size(), 1u);  // only the converting state
  EXPECT_EQ(groupPublished.count(), 0);
  EXPECT_TRUE(progress().empty());
  EXPECT_FALSE(log->contains(QStringLiteral("convert success")));
}

TEST_F(VideoConvertTest, ACancelledKeyedConversionReportsFailureAndLeavesNoFile) {
  const QString output =
      DNMRMediaFileManager::getFilePathByFileName(DNMRMediaFileManager::createRadonVideoFileName(), kAccount);
  CallRecorder<bool> done;
  const auto handle =
      handler->convertVideoToMP4(QUrl::fromLocalFile(sourceVideo()), output, "broadcast-1", nullptr, done.callback());
  ASSERT_TRUE(handle);
  // No drain is needed here: the keyed call starts the conversion before it returns and hands back
  // the session.
  ASSERT_EQ(starter.count(), 1);

  handler->cancelConverterByCacheKey("broadcast-1");
  drain();
  EXPECT_TRUE(handle->isCancelled());

  // The export claims success, but the caller must be told of a failure, because the output is
  // removed and could not be used.
  starter.at(0)->finish(true, QByteArray(100, 'm'));
  ASSERT_EQ(done.count(), 1);
  EXPECT_FALSE(std::get<0>(done.at(0)));
  EXPECT_FALSE(QFile::exists(output));
}

TEST_F(VideoConvertTest, AKeyedConversionKeepsTheCallersCallbacksAndStopsWithTheRest) {
  CallRecorder<bool> done;
  CallRecorder<double> reported;
  const QString output = DNMRMediaFileManager::getFilePathByFileName("keyed.mp4", kAccount);
  const auto handle = handler->convertVideoToMP4(QUrl::fromLocalFile(sourceVideo()), output, "broadcast-2",
                                                 reported.callback(), done.callback());
  ASSERT_TRUE(handle);
  // The caller's own callback gets 0.3 as reported. The halving and the notification belong to
  // message conversions only.
  starter.at(0)->report(0.3);
  ASSERT_EQ(reported.count(), 1);
  EXPECT_DOUBLE_EQ(std::get<0>(reported.at(0)), 0.3);  // unscaled, and no notification of ours
  EXPECT_TRUE(progress().empty());

  handler->stopAllConverter();
  drain();
  EXPECT_TRUE(handle->isCancelled());  // entered under its key

  // After a stop the caller still gets its one completion, so it can clean up.
  starter.at(0)->finish(false);
  ASSERT_EQ(done.count(), 1);
  EXPECT_FALSE(std::get<0>(done.at(0)));

  // Without a key nothing is entered, so stopping all leaves it running.
  const auto unkeyed =
      handler->convertVideoToMP4(QUrl::fromLocalFile(sourceVideo()), output, QString(), nullptr, nullptr);
  ASSERT_TRUE(unkeyed);
  handler->stopAllConverter();
  drain();
  EXPECT_FALSE(unkeyed->isCancelled());
}

TEST_F(VideoConvertTest, StopAllCancelsEveryConversionAndEachCompletionFreesItsEntry) {
  const ChatPtr first = videoRow({{"oriPath", sourceVideo()}});
  const ChatPtr second = videoRow({{"oriPath", sourceVideo()}});
  handler->convertVideoChatToMp4File(first);
  handler->convertVideoChatToMp4File(second);
  drain();
  ASSERT_EQ(starter.count(), 2);

  // Cancels the sessions but does not empty the table. A new request for one of these rows is held
  // off until its export has really ended.
  handler->stopAllConverter();
  drain();
  EXPECT_TRUE(starter.at(0)->isCancelled());
  EXPECT_TRUE(starter.at(1)->isCancelled());
  // Entries stay until each export reports its end.
  EXPECT_TRUE(handler->checkChatIsConverting(first));
  EXPECT_TRUE(handler->checkChatIsConverting(second));

  starter.at(0)->finish(false);
  starter.at(1)->finish(false);
  // One failure line for each row, so no completion is lost or handled twice.
  EXPECT_EQ(log->count(QStringLiteral("convert fail")), 2);
  for (const ChatPtr& row : {first, second}) {
    EXPECT_FALSE(handler->checkChatIsConverting(row));
    EXPECT_EQ(storedChat(row)->sendStatus, 0);
  }
}

TEST_F(VideoConvertTest, ReconvertPicksUpOwnUnconvertedVideos) {
  // The one-to-one row is placed in a real room with bob instead of the fixed room id the other
  // tests use.
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson);
  ASSERT_TRUE(room && room->chatRoomId());
  const ChatPtr pending = videoRow({{"oriPath", sourceVideo()}}, 0, 6, static_cast<int>(*room->chatRoomId()));
  const GroupChatPtr groupPending = groupVideoRow({{"oriPath", sourceVideo()}});
  // No row is passed in. The hub has to find both candidates in the database itself, one among the
  // one-to-one messages and one among the group messages.
  handler->reconvertVideo();
  drain();
  EXPECT_EQ(starter.count(), 2);
  EXPECT_TRUE(handler->checkChatIsConverting(pending));
  EXPECT_TRUE(handler->checkChatIsConverting(groupPending));
}

TEST_F(VideoConvertTest, ARealClipIsConvertedWrittenAndUploaded) {
  // Removes the fake that SetUp installed, so this conversion runs through the real export.
  TransferHub::setConversionStarter({});
  testclips::Clip spec;
  // Chosen with a fraction on purpose: video_duration is stored in whole seconds, so 2.5 must come
  // out as 2 below.
  spec.seconds = 2.5;
  const QString clip = testsupport::freshDir(QStringLiteral("convert")) + QStringLiteral("/picked.mp4");
  ASSERT_TRUE(testclips::writeClip(clip, spec));
  // The row has no stored thumb_key, so the upload needs a real thumbnail file under this name in
  // the media folder.
  const QString thumbName = DNMRMediaFileManager::createRadonImageName();
  ASSERT_TRUE(DNMRMediaFileManager::instance().saveData(QByteArray("thumbnail"),
                                                        DNMRMediaFileManager::getFilePathByFileName(thumbName)));
  const GroupChatPtr row =
      groupVideoRow({{"oriPath", clip}, {"thumb_path", thumbName}, {"zip_password", "clip-zip-pass-7e1"}});
  handler->convertVideoChatToMp4File(row);
  drain();
  EXPECT_TRUE(handler->checkChatIsConverting(row));
  // A real export runs on its own time, so the test waits for the log line, for at most two
  // minutes, instead of ending a session itself.
  ASSERT_TRUE(log->waitFor(QStringLiteral("convert success"), 120000));

  // Uploaded and handed to the group side to publish.
  ASSERT_TRUE(groupPublished.waitFor(1, 60000));
  EXPECT_EQ(std::get<0>(groupPublished.at(0)), *row->chatId());
  EXPECT_FALSE(handler->checkChatIsConverting(row));
  const GroupChatPtr stored = storedGroupChat(row);
  ASSERT_TRUE(stored);
  const QJsonObject payload = stored->txtDict().value_or(QJsonObject());
  const QString name = payload.value("video_path").toString();
  ASSERT_TRUE(name.endsWith(".mp4"));
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  EXPECT_GT(payload.value("video_size").toInteger(), 0);
  // The stored size must match the file on disk, which ties the payload to the MP4 that was really
  // written.
  EXPECT_EQ(payload.value("video_size").toInteger(), QFileInfo(path).size());
  EXPECT_EQ(payload.value("video_duration").toInteger(), 2);
  // The suffix shows that the uploaded video was given a key of the V2 store, the form that
  // StorageDownload::locationForKey maps to /file/.
  EXPECT_TRUE(payload.value("video_key").toString().endsWith("@v2"));
  // Converted (status 1, the MP4 named) before the upload took over.
  bool sawConverted = false;
  for (const auto& post : updates->postsFor(row->chatId()))
    sawConverted = sawConverted || (post.sendStatus == 1 && post.text.contains(name));
  EXPECT_TRUE(sawConverted);
}
