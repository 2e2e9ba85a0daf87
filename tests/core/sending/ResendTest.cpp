// The user's resend and cancel of one-to-one messages on real rows: each kind is sent again from
// the step it stopped at (publishing, the hub's upload or the MP4 conversion) with a fresh time,
// rows of others or of other devices are refused, cancelled uploads wait at 404 and resume where
// their keys show, and a failed album photo comes back as a photo message of its own.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MessageRows.h"
#include "ResendTestSupport.h"
#include "core/session/LoginManager.h"

namespace {

using resendtest::ResendTest;

constexpr double kOld = 400;  // seconds: beyond the 302 s a sending row counts as in progress

bool shown(qint64 albumMediaId) {
  const auto item = AlbumMedia::read(albumMediaId);
  return item && item->show.value_or(0) == 1;
}

double storedTime(const ChatPtr& row) {
  const ChatPtr found = Chat::readEvenHide(row->chatId());
  return found ? found->time.value_or(0) : 0;
}

TEST_F(ResendTest, ATextIsSentAgainOnlyWhileItIsPendingAndBecomesTheLastMessageEitherWay) {
  testlog::LogCapture log;
  const ChatPtr sent = ownRow(bob, Chat::kTypeText, 2, {{"msg", "delivered"}}, now() - kOld);
  const double sentTime = storedTime(sent);
  manager().userResendChat(sent);
  drain();
  EXPECT_TRUE(log.contains("Chat already sent to server"));
  EXPECT_EQ(storedTime(sent), sentTime);
  EXPECT_EQ(updates->postsFor(*sent->chatId()), 0);
  EXPECT_EQ(lastMessageOf(bob), *sent->chatId());

  const ChatPtr failed = ownRow(bob, Chat::kTypeText, 1, {{"msg", "again"}}, now() - kOld);
  manager().userResendChat(failed);
  ASSERT_TRUE(waitForEnvelope(0, *failed->chatId()));
  EXPECT_NEAR(storedTime(failed), now(), 60);
  EXPECT_EQ(updates->posts(*failed->chatId(), 0), 1);
  EXPECT_EQ(lastMessageOf(bob), *failed->chatId());
  EXPECT_EQ(envelopesFor(0, *sent->chatId()), 0);
}

TEST_F(ResendTest, ReceivedRowsAndRowsOfOtherDevicesAreNotResent) {
  testlog::LogCapture log;
  const ChatPtr received = receivedRow(Chat::kTypeText, {{"msg", "from bob"}});
  const ChatPtr otherDevice = ownRow(bob, Chat::kTypeText, 1, {{"msg", "from my phone"}}, now() - kOld);
  otherDevice->fromDevice = 0;
  otherDevice->update();
  const qint64 lastBefore = lastMessageOf(bob);

  for (const ChatPtr& row : {received, otherDevice}) manager().userResendChat(row);
  drain();
  EXPECT_EQ(log.count("user resend not self msg"), 2);
  EXPECT_NEAR(storedTime(otherDevice), now() - kOld, 60);
  EXPECT_EQ(updates->postsFor(*received->chatId()) + updates->postsFor(*otherDevice->chatId()), 0);
  EXPECT_EQ(lastMessageOf(bob), lastBefore);
  EXPECT_TRUE(bobsEnvelopes().isEmpty());
}

TEST_F(ResendTest, AnImageIsUploadedAgainUntilItsFilesAreStoredAndThenOnlyPublished) {
  const ChatPtr uploading = ownRow(bob, Chat::kTypeImage, 1, photoInfo(), now() - kOld);
  const ChatPtr uploaded = ownRow(bob, Chat::kTypeImage, 2, photoInfo("t1@v2", "i1@v2"), now() - kOld);

  manager().userResendChat(uploading);
  manager().userResendChat(uploaded);
  ASSERT_TRUE(handedToPublishing("photo", *uploading->chatId()));
  const QJsonObject keys = stored(uploading)->txtDict().value_or(QJsonObject());
  EXPECT_FALSE(keys.value("thumb_key").toString().isEmpty());
  EXPECT_FALSE(keys.value("image_key").toString().isEmpty());
  EXPECT_EQ(updates->posts(*uploading->chatId(), 0), 1);

  ASSERT_TRUE(waitForEnvelope(4, *uploaded->chatId()));
  EXPECT_EQ(handedCount("photo", *uploaded->chatId()), 0);
  EXPECT_EQ(updates->posts(*uploaded->chatId(), 0), 1);
}

TEST_F(ResendTest, CancellingAConversionLeavesTheVideoAt404AndAResendConvertsItAgain) {
  const QJsonObject info = videoInfo(false);
  const QString source = info.value("oriPath").toString();
  const ChatPtr row = ownRow(bob, Chat::kTypeVideo, 0, info);
  hub->convertVideoChatToMp4File(row);
  drain();
  ASSERT_TRUE(hub->checkChatIsConverting(row));
  const int changedBefore = updates->posts(*row->chatId(), 1);

  manager().userCancelUploadChat(row);
  drain();
  EXPECT_EQ(statusOf(row), Chat::kStatusUploadCancelled);
  EXPECT_FALSE(hub->checkChatIsConverting(row));
  EXPECT_TRUE(lastConversionCancelled(source));
  EXPECT_EQ(updates->posts(*row->chatId(), 1), changedBefore + 1);

  // "video_path" is still empty: the resend starts at the conversion.
  manager().userResendChat(row);
  drain();
  EXPECT_EQ(statusOf(row), 0);
  EXPECT_EQ(conversionsOf(source), 2);
  EXPECT_TRUE(hub->checkChatIsConverting(row));
  EXPECT_EQ(updates->posts(*row->chatId(), 0), 1);
  hub->cancelConverterBy(row);
}

TEST_F(ResendTest, ACancelledVideoResumesAtTheStepItsMediaInfoShows) {
  struct Case {
    QString thumbKey;
    QString videoKey;
    int status;  // worked out again and stored with the new time
  };
  const Case cases[] = {{"", "", 1}, {"t9@v2", "", 2}, {"t9@v2", "v9@v2", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const ChatPtr row = ownRow(bob, Chat::kTypeVideo, Chat::kStatusUploadCancelled,
                               videoInfo(true, c.thumbKey, c.videoKey), now() - kOld);
    manager().userResendChat(row);
    if (c.status == 3) {
      ASSERT_TRUE(waitForEnvelope(6, *row->chatId()));
      EXPECT_EQ(handedCount("video", *row->chatId()), 0);
    } else {
      // Uploaded by the hub, which hands the row on once both files are stored.
      ASSERT_TRUE(handedToPublishing("video", *row->chatId()));
      const QJsonObject keys = stored(row)->txtDict().value_or(QJsonObject());
      EXPECT_FALSE(keys.value("video_key").toString().isEmpty());
      if (!c.thumbKey.isEmpty()) {
        EXPECT_EQ(keys.value("thumb_key").toString(), c.thumbKey);
      }
    }
    EXPECT_NEAR(storedTime(row), now(), 60);
    EXPECT_NE(statusOf(row), Chat::kStatusUploadCancelled);
  }
}

TEST_F(ResendTest, AFileUploadIsCancelledOnlyBeforeItWasSent) {
  testlog::LogCapture log;
  const ChatPtr uploading = ownRow(bob, Chat::kTypeFile, 0, fileInfo());
  const ChatPtr sent = ownRow(bob, Chat::kTypeFile, 2, fileInfo("f1@v2"));
  manager().userCancelUploadChat(uploading);
  manager().userCancelUploadChat(sent);
  drain();
  EXPECT_EQ(statusOf(uploading), Chat::kStatusUploadCancelled);
  EXPECT_EQ(updates->posts(*uploading->chatId(), 1), 1);
  EXPECT_EQ(statusOf(sent), 2);
  EXPECT_EQ(updates->postsFor(*sent->chatId()), 0);
  EXPECT_TRUE(log.contains("file chat already sent to server"));
}

TEST_F(ResendTest, ACancelledFileIsPublishedWithoutANewUploadOnceItsKeyIsStored) {
  const ChatPtr keyed = ownRow(bob, Chat::kTypeFile, Chat::kStatusUploadCancelled, fileInfo("f2@v2"), now() - kOld);
  const ChatPtr unkeyed = ownRow(bob, Chat::kTypeFile, Chat::kStatusUploadCancelled, fileInfo(), now() - kOld);
  manager().userResendChat(keyed);
  manager().userResendChat(unkeyed);

  ASSERT_TRUE(waitForEnvelope(8, *keyed->chatId()));
  EXPECT_EQ(handedCount("file", *keyed->chatId()), 0);
  EXPECT_NEAR(storedTime(keyed), now(), 60);
  // The worked-out status is stored with the new time: a row left at 404 would never climb.
  EXPECT_TRUE(testsupport::spinUntil([&] { return statusOf(keyed) == 2; }, 30000));
  ASSERT_TRUE(handedToPublishing("file", *unkeyed->chatId()));
  EXPECT_FALSE(stored(unkeyed)->txtDict().value_or(QJsonObject()).value("file_key").toString().isEmpty());
  EXPECT_EQ(statusOf(unkeyed), 1);
}

TEST_F(ResendTest, StickersAndContactCardsArePublishedAgainUntilSent) {
  testlog::LogCapture log;
  const ChatPtr sticker =
      ownRow(bob, Chat::kTypeSticker, 0, {{"productId", 1}, {"stickerId", 2}, {"name", "wave"}}, now() - kOld);
  const ChatPtr card = ownRow(bob, Chat::kTypeContactCard, 0, {{"user_name", "carol"}}, now() - kOld);
  const ChatPtr sentCard = ownRow(bob, Chat::kTypeContactCard, 1, {{"user_name", "dave"}}, now() - kOld);
  for (const ChatPtr& row : {sticker, card, sentCard}) manager().userResendChat(row);

  ASSERT_TRUE(waitForEnvelope(33, *sticker->chatId()));
  ASSERT_TRUE(waitForEnvelope(34, *card->chatId()));
  EXPECT_TRUE(log.contains("Contact info Chat already sent to server"));
  EXPECT_EQ(envelopesFor(34, *sentCard->chatId()), 0);
  EXPECT_NEAR(storedTime(sentCard), now() - kOld, 60);
}

TEST_F(ResendTest, GifsAndVoiceMessagesAreNotResentAtAll) {
  const ChatPtr gif = ownRow(bob, Chat::kTypeGif, -1, {{"gif_key", "g1"}}, now() - kOld);
  const ChatPtr voice = ownRow(bob, Chat::kTypeVoice, 1, {{"voice_path", "v.m4a"}}, now() - kOld);
  const qint64 lastBefore = lastMessageOf(bob);
  manager().userResendChat(gif);
  manager().userResendChat(voice);
  drain();
  for (const ChatPtr& row : {gif, voice}) {
    EXPECT_NEAR(storedTime(row), now() - kOld, 60);
    EXPECT_EQ(updates->postsFor(*row->chatId()), 0);
  }
  EXPECT_EQ(lastMessageOf(bob), lastBefore);
  EXPECT_TRUE(bobsEnvelopes().isEmpty());
}

TEST_F(ResendTest, ADownloadIsCancelledOnlyForRowsNotWrittenOnThisDevice) {
  const ChatPtr mine = ownRow(bob, Chat::kTypeVideo, 4, videoInfo(true, "t@v2", "v@v2"));
  const ChatPtr myPhone = ownRow(bob, Chat::kTypeVideo, 4, videoInfo(true, "t@v2", "v@v2"));
  myPhone->fromDevice = 0;
  myPhone->update();
  const ChatPtr bobsFile = receivedRow(Chat::kTypeFile, fileInfo("f3@v2"));
  const ChatPtr bobsText = receivedRow(Chat::kTypeText, {{"msg", "hi"}});

  for (const ChatPtr& row : {mine, myPhone, bobsFile, bobsText}) manager().userCancelDownloadChat(row);
  drain();
  EXPECT_EQ(updates->postsFor(*mine->chatId()), 0);
  EXPECT_EQ(updates->posts(*myPhone->chatId(), 1), 1);
  EXPECT_EQ(updates->posts(*bobsFile->chatId(), 1), 1);
  EXPECT_EQ(updates->postsFor(*bobsText->chatId()), 0);
  // The status is not changed.
  EXPECT_EQ(statusOf(myPhone), 4);
  EXPECT_EQ(statusOf(bobsFile), 0);
}

TEST_F(ResendTest, AFailedAlbumPhotoComesBackAsAPhotoMessageWithTheSameFiles) {
  const QString albumId = QStringLiteral("album-7");
  const ChatPtr album = messagerows::chat(static_cast<int>(*bob->chatRoomId()))
                            .sender(QStringLiteral("alice"))
                            .kind(Chat::kTypeAlbum)
                            .status(1)
                            .readCount(1)
                            .fromDevice(1)
                            .fromUUID(uuidOf(QStringLiteral("alice")))
                            .time(now() - kOld)
                            .uniqueId(albumId)
                            .text(QStringLiteral("{}"))
                            .build();
  ASSERT_TRUE(album->create());

  QList<std::shared_ptr<AlbumMedia>> items;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(queue);
  for (int i = 0; i < 3; ++i) {
    auto item = AlbumMedia::createMedia(photoInfo(), Chat::kTypeImage, static_cast<int>(*bob->chatRoomId()),
                                        QStringLiteral("alice"), 1, albumId, i, false);
    item->show = 1;
    item->readCount = 1;
    item->fromDevice = 1;
    ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) { ASSERT_TRUE(item->createWithDB(db)); }));
    items << item;
  }
  const QJsonObject itemInfo = items[1]->txtDict().value_or(QJsonObject());

  manager().userResendAlbumMedia(items[1], bob);
  drain();
  ASSERT_TRUE(testsupport::spinUntil([&] { return lastMessageOf(bob) != *album->chatId(); }, 20000));
  const ChatPtr photo = Chat::read(lastMessageOf(bob));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->messageType.value_or(-1), Chat::kTypeImage);
  const QJsonObject info = photo->txtDict().value_or(QJsonObject());
  for (const char* key : {"thumb_path", "image_path", "zip_password"})
    EXPECT_EQ(info.value(key).toString(), itemInfo.value(key).toString()) << key;
  EXPECT_EQ(updates->posts(*photo->chatId(), 0), 1);
  EXPECT_TRUE(handedToPublishing("photo", *photo->chatId()));

  // The item left the album without losing its files; the album keeps the other two.
  EXPECT_FALSE(shown(*items[1]->albumMediaId));
  EXPECT_TRUE(QFile::exists(DNMRMediaFileManager::getFilePathByFileName(itemInfo.value("image_path").toString())));
  EXPECT_TRUE(shown(*items[0]->albumMediaId));
  EXPECT_TRUE(shown(*items[2]->albumMediaId));
  EXPECT_TRUE(Chat::read(*album->chatId()));
  EXPECT_TRUE(testsupport::spinUntil([&] { return updates->updated().contains(*items[1]->albumMediaId); }));
}

}  // namespace
