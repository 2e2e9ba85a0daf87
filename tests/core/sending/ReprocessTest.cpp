// Reprocessing after a reconnect on real rows in every unfinished state: each is driven to the
// step it stopped at (publishing, or the hub's upload), in the order the rows were sent; older rows,
// rows of other devices, announcement rooms and unconverted videos are left alone.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ResendTestSupport.h"
#include "core/session/LoginManager.h"

namespace {

using resendtest::ResendTest;

constexpr double kOld = 400;

const QString kLinePrefix = QStringLiteral("[alice] reprocessUncompletedMessage");

QString lineOf(int kind, qint64 id) {
  return QStringLiteral("[alice] reprocessUncompletedMessage messageType:%1 chatID:%2").arg(kind).arg(id);
}

class ReprocessTest : public ResendTest {
 protected:
  std::shared_ptr<AlbumMedia> albumItem(int status, double time) {
    auto item = AlbumMedia::createMedia(photoInfo(), Chat::kTypeImage, static_cast<int>(*bob->chatRoomId()),
                                        QStringLiteral("alice"), status, QStringLiteral("album-1"), 0, false);
    item->time = time;
    item->show = 1;
    item->readCount = 1;
    item->fromDevice = 1;
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(queue && queue->inDatabase([&](database::Connection& db) { EXPECT_TRUE(item->createWithDB(db)); }));
    return item;
  }
};

TEST_F(ReprocessTest, EveryUnfinishedRowIsDrivenToItsNextStepInTheOrderItWasSent) {
  // Times in another order than the lists': the pass goes by the time. The rows that upload come
  // last, as nothing after them could go before their (recorded, never sent) publishing.
  const double t = now() - 250;
  const ChatPtr reaction = ownRow(bob, 200, 1, {{"global_id", 77}, {"type", 1}, {"value", 1}}, t);
  const ChatPtr card = ownRow(bob, Chat::kTypeContactCard, 0, {{"user_name", "carol"}}, t + 1);
  const ChatPtr videoToPublish = ownRow(bob, Chat::kTypeVideo, 3, videoInfo(true, "t4@v2", "v4@v2"), t + 2);
  const ChatPtr photoToPublish = ownRow(bob, Chat::kTypeImage, 2, photoInfo("t2@v2", "i2@v2"), t + 3);
  const ChatPtr fileToPublish = ownRow(bob, Chat::kTypeFile, 1, fileInfo("f1@v2"), t + 4);
  const ChatPtr sticker =
      ownRow(bob, Chat::kTypeSticker, 0, {{"productId", 1}, {"stickerId", 2}, {"name", "wave"}}, t + 5);
  const ChatPtr gif = ownRow(bob, Chat::kTypeGif, -1, {{"gif_key", "g1"}}, t + 6);
  const ChatPtr text = ownRow(bob, Chat::kTypeText, 1, {{"msg", "pending"}}, t + 50);
  const ChatPtr videoAt2 = ownRow(bob, Chat::kTypeVideo, 2, videoInfo(true, "t3@v2"), t + 60);
  const ChatPtr videoAt1 = ownRow(bob, Chat::kTypeVideo, 1, videoInfo(true), t + 61);
  const ChatPtr photoAt1 = ownRow(bob, Chat::kTypeImage, 1, photoInfo("t1@v2"), t + 62);
  const ChatPtr photoAt0 = ownRow(bob, Chat::kTypeImage, 0, photoInfo(), t + 63);
  const auto item = albumItem(0, t + 64);
  const ChatPtr fileToUpload = ownRow(bob, Chat::kTypeFile, 0, fileInfo(), t + 65);
  const auto oldItem = albumItem(1, now() - kOld);

  // Left alone: too old, another device's, an announcement room's, a video still to be converted.
  const ChatPtr oldText = ownRow(bob, Chat::kTypeText, 1, {{"msg", "old"}}, now() - kOld);
  const ChatPtr otherDevice = ownRow(bob, Chat::kTypeText, 1, {{"msg", "phone"}});
  otherDevice->fromUUID = QStringLiteral("alice-phone-uuid");
  otherDevice->update();
  const ChatRoomPtr news = roomOf(QStringLiteral("news"), ChatRoom::kTypeAnnounce);
  ASSERT_TRUE(news);
  const ChatPtr announceText = ownRow(news, Chat::kTypeText, 1, {{"msg", "to news"}});
  const QJsonObject unconvertedInfo = videoInfo(false);
  const ChatPtr unconverted = ownRow(bob, Chat::kTypeVideo, 0, unconvertedInfo);

  testlog::LogCapture log;
  manager().reprocessUncompletedMessage();
  drain();

  const QStringList expected{lineOf(2, *oldItem->albumMediaId),    lineOf(200, *reaction->chatId()),
                             lineOf(34, *card->chatId()),          lineOf(6, *videoToPublish->chatId()),
                             lineOf(2, *photoToPublish->chatId()), lineOf(8, *fileToPublish->chatId()),
                             lineOf(33, *sticker->chatId()),       lineOf(7, *gif->chatId()),
                             lineOf(0, *text->chatId()),           lineOf(6, *videoAt2->chatId()),
                             lineOf(6, *videoAt1->chatId()),       lineOf(2, *photoAt1->chatId()),
                             lineOf(2, *photoAt0->chatId()),       lineOf(2, *item->albumMediaId),
                             lineOf(8, *fileToUpload->chatId())};
  EXPECT_EQ(log.lines(kLinePrefix), expected);

  // Published by the manager.
  EXPECT_TRUE(waitForEnvelope(0, *text->chatId()));
  EXPECT_TRUE(waitForEnvelope(7, *gif->chatId()));
  EXPECT_TRUE(waitForEnvelope(33, *sticker->chatId()));
  EXPECT_TRUE(waitForEnvelope(8, *fileToPublish->chatId()));
  EXPECT_TRUE(waitForEnvelope(4, *photoToPublish->chatId()));
  EXPECT_TRUE(waitForEnvelope(6, *videoToPublish->chatId()));
  EXPECT_TRUE(waitForEnvelope(34, *card->chatId()));
  EXPECT_TRUE(waitForEnvelope(200, *reaction->chatId()));
  // Uploaded by the hub, which hands each on once its files are stored.
  EXPECT_TRUE(handedToPublishing("file", *fileToUpload->chatId()));
  EXPECT_TRUE(handedToPublishing("album", *item->albumMediaId));
  EXPECT_TRUE(handedToPublishing("photo", *photoAt0->chatId()));
  EXPECT_TRUE(handedToPublishing("photo", *photoAt1->chatId()));
  EXPECT_TRUE(handedToPublishing("video", *videoAt1->chatId()));
  EXPECT_TRUE(handedToPublishing("video", *videoAt2->chatId()));
  for (const ChatPtr& row : {fileToPublish, photoToPublish, videoToPublish})
    EXPECT_EQ(handedCount(row->messageType == Chat::kTypeFile    ? "file"
                          : row->messageType == Chat::kTypeImage ? "photo"
                                                                 : "video",
                          *row->chatId()),
              0);

  for (const ChatPtr& row : {oldText, otherDevice, announceText}) {
    EXPECT_EQ(envelopesFor(0, *row->chatId()), 0);
    EXPECT_EQ(statusOf(row), 1);
  }
  EXPECT_EQ(conversionsOf(unconvertedInfo.value("oriPath").toString()), 0);
  EXPECT_EQ(statusOf(unconverted), 0);
}

TEST_F(ReprocessTest, TheSocketConnectStartsItAndAConfirmedRowIsNotSentTwice) {
  PersistentIMManager::install();
  const LoginManager::ReconnectRedoHandlers redo = LoginManager::reconnectRedoHandlers();
  ASSERT_TRUE(redo.reprocessPersistentMessages);

  const ChatPtr text = ownRow(bob, Chat::kTypeText, 1, {{"msg", "pending"}});
  redo.reprocessPersistentMessages();
  ASSERT_TRUE(waitForEnvelope(0, *text->chatId()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return statusOf(text) == 2; }, 30000));

  testlog::LogCapture log;
  redo.reprocessPersistentMessages();
  drain();
  EXPECT_TRUE(log.lines(kLinePrefix).isEmpty());
  EXPECT_EQ(envelopesFor(0, *text->chatId()), 1);
}

}  // namespace
