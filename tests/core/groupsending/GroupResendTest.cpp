// Resend, cancel and the reconnect pass of group messages on real rows against the emulator: own
// rows of this device are sent again (in anonymous groups those under the group's anonymous name),
// rows of others are refused, and cancelled uploads wait at 404.
#include <gtest/gtest.h>

#include "GroupSendTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "core/session/LoginManager.h"

namespace {

using groupsendtest::GroupSendTest;

// Rows are planted straight into the table instead of being sent, so each test picks the sender,
// status and age that decide whether a row is sent again, cancelled or left alone.
class GroupResend : public GroupSendTest {
 protected:
  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }
  // The age is in seconds before now. Every row gets alice's uuid and fromDevice 1, so it counts
  // as written on this device unless a test changes that afterwards. Hash type 6 fits groups
  // stored without a key, whose envelopes open with tableKey().
  static GroupChatPtr ownRow(qint64 groupId, const QString& sender, int kind, int status, const QJsonObject& text,
                             double age) {
    return messagerows::group(static_cast<int>(groupId))
        .sender(sender)
        .kind(kind)
        .status(status)
        .readCount(1)
        .receiver(QStringLiteral("*"))
        .fromDevice(1)
        .fromUUID(uuidOf(QStringLiteral("alice")))
        .readToDeleteTime(0)
        .hashType(6)
        .time(now() - age)
        .text(MiscUtil::dictionaryToString(text))
        .store();
  }
  // Reads the stored state anew, because the object a test holds still shows the values it was
  // planted with.
  static GroupChatPtr reread(const GroupChatPtr& row) { return GroupChat::read(row->chatId().value_or(0)); }
  static void drain() {
    runOn(groups().internalQueue(), [] {});
  }
};

// The pass re-drives recent pending texts of this device in plain and anonymous groups alike;
// old rows, rows of another device and rows under someone else's anonymous name stay.
TEST_F(GroupResend, TheReconnectPassResendsPendingRowsOfGroupsAndAnonymousGroups) {
  storeGroup({.id = 71});
  storeGroup({.id = 72, .type = 1, .anonymousName = "Blue Fox"});
  // At 200 seconds this row is sent again and the next one, at 400, is not, so the age limit of
  // the pass lies between the two.
  const GroupChatPtr recent = ownRow(71, "alice", 0, 1, {{"msg", "recent"}}, 200);
  ownRow(71, "alice", 0, 1, {{"msg", "old"}}, 400);
  // At 100 seconds it is recent enough, so only the foreign uuid set below keeps it from being
  // sent.
  const GroupChatPtr otherDevice = ownRow(71, "alice", 0, 1, {{"msg", "phone"}}, 100);
  otherDevice->fromUUID = QStringLiteral("phone-uuid");
  otherDevice->update();
  const GroupChatPtr anonymous = ownRow(72, "Blue Fox", 0, 1, {{"msg", "anon"}}, 100);
  // Blue Fox is alice's name in group 72 only; in the plain group 71 the sender must be her
  // account name.
  ownRow(71, "Blue Fox", 0, 1, {{"msg", "not my name here"}}, 100);

  groups().reprocessUncompletedMessage();
  const QList<QJsonObject> plain = waitForEnvelopes(topicOf(71), 1);
  const QList<QJsonObject> anon = waitForEnvelopes(topicOf(72, true), 1);
  ASSERT_EQ(plain.size(), 1);
  EXPECT_EQ(decrypt(plain[0], tableKey(71)).value("msg").toString(), QStringLiteral("recent"));
  ASSERT_EQ(anon.size(), 1) << "the anonymous group's row is sent again too";
  EXPECT_EQ(anon[0].value("user_id").toString(), QStringLiteral("Blue Fox"));
  EXPECT_EQ(decrypt(anon[0], tableKey(72)).value("msg").toString(), QStringLiteral("anon"));
  // The status is written after the service took the message and may lag behind the envelope, so
  // it is polled. The row of the other device is checked last, when the pass has finished with
  // these two.
  EXPECT_TRUE(testsupport::spinUntil([&] { return reread(anonymous)->sendStatus == 2; }, 20000));
  EXPECT_TRUE(testsupport::spinUntil([&] { return reread(recent)->sendStatus == 2; }, 20000));
  EXPECT_EQ(reread(otherDevice)->sendStatus, 1);
}

TEST_F(GroupResend, InstallingFillsTheReconnectHandler) {
  storeGroup({.id = 73});
  GroupIMManager::installReprocessing();
  ownRow(73, "alice", 0, 1, {{"msg", "after reconnect"}}, 100);
  // Fetched after the install, since this is a copy of the handlers as they stand at this moment.
  const LoginManager::ReconnectRedoHandlers redo = LoginManager::reconnectRedoHandlers();
  ASSERT_TRUE(redo.reprocessGroupMessages);
  redo.reprocessGroupMessages();
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(73), 1);
  ASSERT_EQ(envelopes.size(), 1);
}

TEST_F(GroupResend, AUserResendSendsOwnPendingRowsOnlyWithAFreshTime) {
  testlog::LogCapture log;
  storeGroup({.id = 74, .type = 1, .anonymousName = "Red Owl"});
  // 400 seconds is too old for the reconnect pass, but a resend asked for by the user has no such
  // limit and stamps the row with the present time.
  const GroupChatPtr own = ownRow(74, "Red Owl", 0, 1, {{"msg", "again"}}, 400);
  const GroupChatPtr sent = ownRow(74, "Red Owl", 0, 2, {{"msg", "done"}}, 400);
  const GroupChatPtr byName = ownRow(74, "alice", 0, 1, {{"msg", "not under my anonymous name"}}, 400);
  for (const GroupChatPtr& row : {own, sent, byName}) groups().userResendChat(row);
  drain();
  EXPECT_TRUE(log.contains("Chat already sent to server"));
  // Exactly one refusal, for the row under alice's account name. The row already at 2 is turned
  // away by the other message and must not be counted here.
  EXPECT_EQ(log.count("user resend not self msg"), 1);
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(74, true), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(decrypt(envelopes[0], tableKey(74)).value("msg").toString(), QStringLiteral("again"));
  EXPECT_NEAR(reread(own)->time.value_or(0), now(), 60);
  EXPECT_EQ(GroupInfo::readByGroupID(74)->lastReceiveMessageId, own->chatId()) << "the resent row, now the newest";
}

TEST_F(GroupResend, CancelledUploadsWaitAt404AndResumeWhereTheirKeysShow) {
  storeGroup({.id = 75});
  storeGroup({.id = 76, .type = 1, .anonymousName = "Grey Cat"});
  const GroupChatPtr file = ownRow(75, "alice", 8, 0, {{"file_path", "a.pdf"}, {"file_key", ""}}, 10);
  const GroupChatPtr sentFile = ownRow(75, "alice", 8, 2, {{"file_path", "b.pdf"}}, 10);
  // For a video, 2 is still an upload step, so this row can be cancelled, while the file above at
  // 2 counts as sent and keeps its status.
  const GroupChatPtr video = ownRow(75, "alice", 6, 2, {{"video_path", "v.mp4"}, {"thumb_key", "t"}}, 10);
  const GroupChatPtr anonymousFile = ownRow(76, "Grey Cat", 8, 0, {{"file_path", "c.pdf"}}, 10);
  for (const GroupChatPtr& row : {file, sentFile, video, anonymousFile}) groups().userCancelUploadChat(row);
  drain();
  EXPECT_EQ(reread(file)->sendStatus, 404);
  EXPECT_EQ(reread(sentFile)->sendStatus, 2);
  EXPECT_EQ(reread(video)->sendStatus, 404);
  EXPECT_EQ(reread(anonymousFile)->sendStatus, 0) << "uploads under an anonymous name are not cancelled";

  // Resumed at the step the stored keys show: the video has no video key yet, so it is uploaded (2).
  groups().userResendChat(reread(video));
  drain();
  // The row stood at 404 a moment ago, so this 2 comes from the resume and is not left over from
  // the planting.
  EXPECT_EQ(reread(video)->sendStatus, 2);

  // A download is cancelled only for rows not written on this device.
  const GroupChatPtr received = ownRow(75, "bob", 8, 0, {{"file_path", "d.pdf"}}, 10);
  // ownRow() marks its rows as written here, so the mark is taken back to make this one a received
  // message.
  received->fromDevice = 0;
  received->update();
  groups().userCancelDownloadChat(received);
  groups().userCancelDownloadChat(file);
  drain();
  EXPECT_EQ(reread(file)->sendStatus, 404);
}

}  // namespace
