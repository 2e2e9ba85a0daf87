// Finishing received photo, video and voice rows once their media part is in place, and the
// download servicer's voice completion routed to the account's receive servicer.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"

namespace {

using namespace mediatest;

// Adds nothing to MediaTest; it only gives these tests their own suite name. The completions run
// inside inDB and the row is then read back with Chat or GroupChat, so the checks look at what was
// stored and not at the object passed in.
class MediaCompleteTest : public MediaTest {};

// The account's own rows, as they arrive from another device: finishing one may raise its status
// to the step of its kind but may not lower it, and it shows the row without a notification.
TEST_F(MediaCompleteTest, OwnRowsClimbToTheirFinishedStepOnly) {
  struct Case {
    int kind;
    int before;
    int after;
  };
  // Each entry is kind, status before, status after. Video finishes at 4, so 3 climbs to 4 and 6
  // stays. Voice finishes at 2, so both 1 and -1 become 2 while 5 stays 5.
  const std::vector<Case> cases = {{Chat::kTypeVideo, 3, 4}, {Chat::kTypeVideo, 6, 6},  {Chat::kTypeImage, 2, 3},
                                   {Chat::kTypeVoice, 1, 2}, {Chat::kTypeVoice, -1, 2}, {Chat::kTypeVoice, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.before);
    const ChatPtr chat = receivedChat(c.kind, accountName);
    // No save follows here, so the status read back below can only have reached the database
    // through the completion call.
    chat->sendStatus = c.before;
    inDB([&](Connection& db) {
      if (c.kind == Chat::kTypeVideo) servicer->downloadSuccess_receiveVideoThumbPhotoDownloadCompleteChat(chat, db);
      if (c.kind == Chat::kTypeImage) servicer->downloadSuccess_receiveThumbPhotDownloadCompleteChat(chat, db);
      if (c.kind == Chat::kTypeVoice) servicer->downloadSuccess_receiveVoiceDownloadCompleteChat(chat, db);
    });
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sendStatus, c.after);
    EXPECT_EQ(stored->show, 1);
  }
  // Checked once after the loop, so it covers all six cases together.
  EXPECT_TRUE(notifications().empty());
}

TEST_F(MediaCompleteTest, ReadElsewhereIsSavedAndNotNotified) {
  // Has to run before the completion, which then stores the row as read (readCount 1) and skips
  // the notification.
  readElsewhere(userTopic());
  const ChatPtr chat = receivedChat(Chat::kTypeImage);
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveThumbPhotDownloadCompleteChat(chat, db); });
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->readCount, 1);
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_TRUE(notifications().empty());

  // With a read-to-delete time the question is not asked and the unread row is notified.
  const ChatPtr burn = receivedChat(Chat::kTypeVoice);
  burn->readToDeleteTime = 10;
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveVoiceDownloadCompleteChat(burn, db); });
  // The topic is still marked as read elsewhere from the start of the test, yet this row stays
  // unread because its delete time is set.
  EXPECT_EQ(Chat::readEvenHide(burn->chatId())->readCount, 0);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 3);
  EXPECT_EQ(notifications()[0].roomKey, peer);
}

TEST_F(MediaCompleteTest, GroupRowsByOwnNameAndClosedGroups) {
  // The anonymous name counts as the account's own.
  const GroupChatPtr own = receivedGroupChat(Chat::kTypeVideo, QStringLiteral("nightowl"), kAnonymousGroupId);
  // Status 3 climbs to 4, the same step as an own video in a one-to-one chat; a row taken for
  // someone else's would have been notified.
  own->sendStatus = 3;
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveVideoThumbPhotoDownloadCompleteChat(own, db); });
  EXPECT_EQ(GroupChat::readEvenHide(own->chatId())->sendStatus, 4);
  EXPECT_TRUE(notifications().empty());

  const GroupChatPtr other = receivedGroupChat(Chat::kTypeImage, peer);
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveThumbPhotDownloadCompleteChat(other, db); });
  ASSERT_EQ(notifications().size(), 1u);
  // A group's room key is "chatroom#" plus the group id, where a one-to-one chat uses the plain
  // name of the peer.
  EXPECT_EQ(notifications()[0].roomKey, QStringLiteral("chatroom#%1").arg(kGroupId));

  // Group 999 counts as closed: its row is deleted instead of finished, so even the read that
  // finds hidden rows returns nothing.
  const GroupChatPtr closed = receivedGroupChat(Chat::kTypeImage, peer, 999);
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveThumbPhotDownloadCompleteChat(closed, db); });
  EXPECT_FALSE(GroupChat::readEvenHide(closed->chatId()));
}

TEST_F(MediaCompleteTest, WrongKindIsLeftAlone) {
  const ChatPtr photo = receivedChat(Chat::kTypeImage);
  // The voice completion gets a photo row. Status -2 and show 0 below are the values the row had
  // before the call.
  inDB([&](Connection& db) { servicer->downloadSuccess_receiveVoiceDownloadCompleteChat(photo, db); });
  const ChatPtr stored = Chat::readEvenHide(photo->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sendStatus, -2);
  EXPECT_EQ(stored->show, 0);
  EXPECT_TRUE(notifications().empty());
}

// The download servicer hands a voice row whose file is in place to the account's receive
// servicer through the seam the receive servicer's install fills.
TEST_F(MediaCompleteTest, StoredVoiceFileFinishesTheRow) {
  const ChatPtr voice = receivedChat(Chat::kTypeVoice);
  decoded(voice, {{"voice_key", "v1"}, {"voice_duration", 2000}});
  ASSERT_EQ(downloads->asked.size(), 1u);
  ChatPtr waiting = Chat::readEvenHide(voice->chatId());
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->show, 0);
  EXPECT_EQ(waiting->sendStatus, -1);

  // The file landed: the download servicer wrote its own name and hands the row on.
  QJsonObject text = parsed(waiting->text());
  text.insert("voice_path", QStringLiteral("abc.m4a"));
  waiting->setText(MiscUtil::dictionaryToString(text));
  // The fixture's downloads object only lists what it was asked for, so a real servicer is made to
  // run the hand-over itself.
  const auto realDownloads = filetransfer::DNMRIMDownloadFileServicer::create();
  realDownloads->setUserName(accountName);
  inDB([&](Connection& db) {
    // The new file name is saved before the row is handed on, and it must still be in the text
    // once the row is finished.
    waiting->updateSendStatusAndTextWithDB(db);
    realDownloads->downloadVoiceMessageModelComplete(waiting, db);
  });
  const ChatPtr done = Chat::readEvenHide(voice->chatId());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->show, 1);
  // A voice row from the peer ends at 0, unlike the account's own voice rows, which end at 2.
  EXPECT_EQ(done->sendStatus, 0);
  EXPECT_EQ(parsed(done->text()).value("voice_path").toString(), QStringLiteral("abc.m4a"));
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 3);
}

}  // namespace
