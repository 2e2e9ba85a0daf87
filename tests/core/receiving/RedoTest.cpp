// Retry passes over rows still waiting for their key: which rows each pass takes, on which queue
// it runs, the key cut-off of the one-to-one pass (against the emulator) and the restarted voice
// downloads.
#include <gtest/gtest.h>

#include <QDateTime>
#include <set>

#include "DecodeTestSupport.h"
#include "MessageRows.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"

namespace {

using database::Connection;
using decodetest::LocalDecodeTest;
using decodetest::Rows;
using decodetest::ServiceDecodeTest;
using decodetest::textPayload;

// A web servicer that never reaches the network.
class QuietWebServicer : public DNMRIMWebServicer {
 public:
  // Both schedule calls do nothing, so starting or clearing the account gives this servicer no
  // work.
  void launchSchedule() override {}
  void terminateSchedule() override {}
};

// A download servicer that records the voice rows it is asked to fetch again.
class RecordingDownloads : public DNMRIMServicerProtocol, public engine::DownloadFileRequests {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
  // Notes the row as a pair of group flag and chat id, with 0 for a missing id. The row itself is
  // left untouched, so it still waits afterwards and a later pass hands it over again; tests that
  // run several passes count on that.
  void downloadVoiceByMessageModel(const std::shared_ptr<MessageProtocol>& row, Connection&) override {
    std::lock_guard lock(mutex);
    rows.push_back({row->isGroup(), row->chatId().value_or(0)});
  }
  // Answers a copy made under the lock. The record is never emptied, so the result covers all
  // passes since the test began, not just the last one.
  std::vector<std::pair<bool, qint64>> taken() {
    std::lock_guard lock(mutex);
    return rows;
  }

  // Guards rows, since a pass may record from a queue's thread while the test reads.
  std::mutex mutex;
  std::vector<std::pair<bool, qint64>> rows;
};

class RedoTest : public LocalDecodeTest {
 protected:
  void SetUp() override {
    LocalDecodeTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // checked here before rows is used.
    if (HasFatalFailure()) return;
    key = HashKey::createRandomAESKeyString();
    // With the key held from the start, a row sealed with it waits merely because no pass has run
    // yet.
    rows.storeKey(HashKey::kRoleDecode, kKeyId, key);
  }
  void TearDown() override {
    // The system object and its factories outlive the test, so whatever useDownloads replaced has
    // to be put back for the tests that follow. The account is cleared before the factories change
    // and before the base class takes its database away.
    if (downloadsStarted) {
      auto& system = DNMRIMSystem::defaultIMSystem();
      system.clearWithAccountName(accountName);
      // The download servicer gets an empty factory, while the web and socket servicers get their
      // real classes again.
      system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer), {});
      system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                     [] { return std::make_shared<DNMRIMWebServicer>(); });
      system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                     [] { return std::make_shared<BVSocketServicer>(); });
    }
    LocalDecodeTest::TearDown();
  }

  // Gives the account a download servicer that records what it is asked.
  std::shared_ptr<RecordingDownloads> useDownloads() {
    auto downloads = std::make_shared<RecordingDownloads>();
    auto& system = DNMRIMSystem::defaultIMSystem();
    // All three factories are replaced before the account is started; starting first could bring
    // up the real socket and web servicers.
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer), {});
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<QuietWebServicer>(); });
    // The factory hands out one shared instance however often it is asked, so the object the test
    // inspects is the one the pass calls. The lambda keeps it alive until TearDown replaces the
    // factory.
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                   [downloads] { return downloads; });
    system.startWithAccountName(accountName);
    // Tells TearDown that there are factories to restore; tests that never call this method skip
    // that step.
    downloadsStarted = true;
    return downloads;
  }

  // A row of the room's key, sealed with it (the key is stored from the start).
  ChatPtr sealedRow(const QString& message) {
    // The content key goes both into the sealing and into the stored row, as does the number 2.
    // The two places must agree, or the row could not be decoded even with the right key.
    const QString hck = decodetest::contentKey();
    return rows.received(2, HashKey::encodeStr(textPayload(message), key, hck, 2), kKeyId, hck);
  }
  // A row sealed with a key this account does not hold yet.
  ChatPtr rowOfMissingKey(qint64 keyId, const QString& otherKey) {
    // The text is the key id in decimal, so the row of key 32 decodes to "32" and a test can tell
    // which row was opened.
    const QString hck = decodetest::contentKey();
    return rows.received(2, HashKey::encodeStr(textPayload(QString::number(keyId)), otherKey, hck, 2), keyId, hck);
  }
  ChatPtr voiceRow(const QString& payload = QStringLiteral("{\"voice_path\":\"a.m4a\"}")) {
    // The payload is stored as plain JSON, not sealed, so a pass counts this row among the voice
    // downloads and not among the rows to decode. The room must already be stored, because its id
    // is dereferenced unchecked.
    return messagerows::chat(static_cast<int>(*rows.room->chatRoomId()))
        .sender(rows.peer())
        .kind(Chat::kTypeVoice)
        .status(-1)
        .readCount(0)
        .time(decodetest::networkNow())
        .text(payload)
        .store();
  }
  GroupChatPtr groupVoiceRow(qint64 groupId, const QString& payload = QStringLiteral("{\"voice_path\":\"b.m4a\"}")) {
    // Starts as an ordinary received group row and is then turned into a voice row. The changes
    // have to be written back with updateWithDB, because the passes read their rows from the
    // database and not from this object.
    const GroupChatPtr chat = decodetest::receivedGroupRow(groupId, rows.peer(), 1, QStringLiteral("{}"),
                                                           decodetest::contentKey(), {}, rows.nextGlobalId++);
    chat->messageType = GroupChat::kTypeVoice;
    chat->sendStatus = -1;
    chat->show = 1;
    chat->setText(payload);
    rows.inDB([&](Connection& db) { EXPECT_TRUE(chat->updateWithDB(db)); });
    return chat;
  }
  // A group row sealed with the group's own key of version 1.
  GroupChatPtr sealedGroupRow(const GroupInfoPtr& group, const QString& message) {
    const QString hck = decodetest::contentKey();
    // The key is asked of the servicer itself, so the group needs its version 1 key added
    // beforehand. The trailing 1 stored with the row names that same version.
    const QString groupKey = servicer->decode_getGroupEncryptKey(group, 1);
    return decodetest::receivedGroupRow(*group->groupId, rows.peer(), 9,
                                        HashKey::encodeStr(textPayload(message), groupKey, hck, 2), hck, 1,
                                        rows.nextGlobalId++);
  }

  static constexpr qint64 kKeyId = 31;
  QString key;
  bool downloadsStarted = false;
};

TEST_F(RedoTest, OneToOnePassDecodesEveryWaitingRowAndRestartsVoiceDownloads) {
  const auto downloads = useDownloads();
  const ChatPtr first = sealedRow("first");
  const ChatPtr second = sealedRow("second");
  const ChatPtr marked = sealedRow("marked");
  // The key of this row is held, so it could be decoded; the failure mark alone keeps it out. That
  // is why the pass counts 2 rows to decode and not 3.
  rows.inDB([&](Connection& db) { servicer->decode_chatDecodeFail(marked, db); });
  const ChatPtr voice = voiceRow();

  recordtest::LogCapture log;
  servicer->redo1v1Message();
  EXPECT_EQ(Rows::storedMessage(first), QStringLiteral("first"));
  EXPECT_EQ(Rows::storedMessage(second), QStringLiteral("second"));
  EXPECT_TRUE(Rows::undecodable(marked));
  EXPECT_TRUE(log.contains(QStringLiteral("redo1v1Message unDecodeMessages count:2, unDownloadVoiceMessages count:1")));
  // The first member is the group flag, false for a row of a one-to-one chat.
  const std::vector<std::pair<bool, qint64>> expected{{false, *voice->chatId()}};
  EXPECT_EQ(downloads->taken(), expected);
}

// No download servicer is registered here. Two voice rows are waiting, yet the pass logs one line
// for both instead of one per row.
TEST_F(RedoTest, VoiceRowsWithoutADownloadServicerAreLoggedOnce) {
  voiceRow();
  voiceRow();
  recordtest::LogCapture log;
  servicer->redo1v1Message();
  EXPECT_EQ(log.lines(QStringLiteral("redo voice download skipped")).size(), 1);
}

TEST_F(RedoTest, RoomPassTakesOnlyThatRoomAndNothingForRoomZero) {
  // The copy keeps the fixture's settings and changes just the room, so rows made through it land
  // in dave's chat.
  Rows other = rows;
  other.room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("dave"), ChatRoom::kTypePerson);
  ASSERT_TRUE(other.room && other.room->ownContact);
  const ChatPtr here = sealedRow("here");
  // This row carries no key id and is sealed with a key worked out from the account name, so no
  // missing key holds it back. If it still waits at the end, the room filter is the reason.
  const ChatPtr there =
      other.received(6,
                     HashKey::encodeStr(textPayload("there"), HashKey::getGroupAESByAccountName(accountName),
                                        QString(40, QLatin1Char('a')), 6),
                     {}, QString(40, QLatin1Char('a')));

  recordtest::LogCapture log;
  // Zero and an absent id must end the call before its log line. Without that check an unset room
  // id could start a pass that belongs to no room.
  servicer->redo_decodeMessageWithRoomID(0);
  servicer->redo_decodeMessageWithRoomID(std::nullopt);
  EXPECT_TRUE(log.lines(QStringLiteral("redo_decodeMessageWithRoomID")).isEmpty());
  EXPECT_TRUE(Rows::waiting(here));

  servicer->redo_decodeMessageWithRoomID(rows.room->chatRoomId());
  EXPECT_TRUE(log.contains(QStringLiteral("redo_decodeMessageWithRoomID %1").arg(*rows.room->chatRoomId())));
  EXPECT_EQ(Rows::storedMessage(here), QStringLiteral("here"));
  EXPECT_TRUE(Rows::waiting(there));
}

// The rows are sealed before their keys are stored, and storing a key does not decode anything by
// itself: both rows still wait after the loop of unusable ids. An empty value, an object holding
// an id and the text "x" all count as no key id.
TEST_F(RedoTest, KeyPassTakesTheKeyIdAsNumberOrDecimalText) {
  const QString key32 = HashKey::createRandomAESKeyString();
  const QString key33 = HashKey::createRandomAESKeyString();
  const ChatPtr row32 = rowOfMissingKey(32, key32);
  const ChatPtr row33 = rowOfMissingKey(33, key33);
  rows.storeKey(HashKey::kRoleDecode, 32, key32);
  rows.storeKey(HashKey::kRoleDecode, 33, key33);

  // Nothing to take: no key id.
  for (const QJsonValue& none : {QJsonValue(), QJsonValue(QJsonObject{{"id", 32}}), QJsonValue(QStringLiteral("x"))})
    servicer->redo_decodeMessageWithHashID(none);
  // The pass works on the internal queue. Without draining it first, the checks below could
  // succeed simply because a wrongly queued pass had not run yet.
  rows.drainInternalQueue();
  EXPECT_TRUE(Rows::waiting(row32));
  EXPECT_TRUE(Rows::waiting(row33));

  servicer->redo_decodeMessageWithHashID(QJsonValue(32));
  rows.drainInternalQueue();
  EXPECT_EQ(Rows::storedMessage(row32), QStringLiteral("32"));
  // Key 33 is stored by now as well, so this row waits because the pass was limited to key 32.
  EXPECT_TRUE(Rows::waiting(row33));
  servicer->redo_decodeMessageWithHashID(QJsonValue(QStringLiteral("33")));
  rows.drainInternalQueue();
  EXPECT_EQ(Rows::storedMessage(row33), QStringLiteral("33"));
}

TEST_F(RedoTest, WholeAccountPassRunsOnTheInternalQueueWhileTheServicerRuns) {
  const GroupInfoPtr group = decodetest::makeGroup(77);
  decodetest::addGroupKey(group, 1, HashKey::createRandomAESKeyString());
  const ChatPtr one = sealedRow("one to one");
  const GroupChatPtr inGroup = sealedGroupRow(group, "in group");
  // Sealing the row asked the servicer for the group key, which may have left it cached. Dropping
  // it makes the pass find the key from the stored group, as after a fresh start.
  servicer->removeGroupEncryptKeyCache(77);

  servicer->redoMessageReceive();
  rows.drainInternalQueue();
  EXPECT_EQ(Rows::storedMessage(one), QStringLiteral("one to one"));
  EXPECT_EQ(decodetest::storedGroupMessage(inGroup), QStringLiteral("in group"));

  // A terminated servicer runs no pass.
  const ChatPtr later = sealedRow("later");
  // The key of the later row is held, so any pass that still ran would decode it.
  servicer->terminateSchedule();
  servicer->redoMessageReceive();
  EXPECT_TRUE(Rows::waiting(later));
}

TEST_F(RedoTest, GroupPassesTakeEveryGroupOrJustOne) {
  const auto downloads = useDownloads();
  const GroupInfoPtr first = decodetest::makeGroup(77);
  const GroupInfoPtr second = decodetest::makeGroup(78);
  decodetest::addGroupKey(first, 1, HashKey::createRandomAESKeyString());
  decodetest::addGroupKey(second, 1, HashKey::createRandomAESKeyString());
  const GroupChatPtr a = sealedGroupRow(first, "a");
  const GroupChatPtr b = sealedGroupRow(second, "b");
  const GroupChatPtr voiceA = groupVoiceRow(77);
  const GroupChatPtr voiceB = groupVoiceRow(78);

  recordtest::LogCapture log;
  // Both groups have one sealed row and one voice row, so a pass that ignored the group id would
  // count 2 and 2 instead of 1 and 1.
  servicer->redoGroupMessageByGroupID(77);
  EXPECT_EQ(decodetest::storedGroupMessage(a), QStringLiteral("a"));
  EXPECT_TRUE(decodetest::groupRowWaiting(b));
  EXPECT_TRUE(
      log.contains(QStringLiteral("redoGroupMessageByGroupID 77 unDecodeMessages count:1, "
                                  "unDownloadVoiceMessages count:1")));
  std::vector<std::pair<bool, qint64>> expected{{true, *voiceA->chatId()}};
  EXPECT_EQ(downloads->taken(), expected);

  // Row a is decoded already, which leaves 1 row to decode. The recorder fetched nothing, so both
  // voice rows still wait and the count there is 2.
  servicer->redoGroupMessage();
  EXPECT_EQ(decodetest::storedGroupMessage(b), QStringLiteral("b"));
  EXPECT_TRUE(
      log.contains(QStringLiteral("redoGroupMessage unDecodeMessages count:1, unDownloadVoiceMessages count:2")));
  // By now three requests are recorded, with voiceA in two of them. The set drops the repeat and
  // the order in which the pass took the rows.
  std::set<qint64> restarted;
  for (const auto& [isGroup, id] : downloads->taken()) restarted.insert(id);
  EXPECT_EQ(restarted, (std::set<qint64>{*voiceA->chatId(), *voiceB->chatId()}));
}

// A voice row whose archive was refused for its size is not fetched again by any pass; one that
// merely failed is.
TEST_F(RedoTest, VoiceRowsRefusedForTheirSizeAreNotRestarted) {
  const auto downloads = useDownloads();
  // The two payloads differ in one field, the one named by kVoiceRefusedKey. The failure flag is
  // set in both, so it cannot be what stops a restart.
  const QString failed = QStringLiteral(R"({"voice_key":"k@v2","voice_path":"","voice_download_failed":1})");
  const QString refused = QStringLiteral(R"({"voice_key":"k@v2","voice_path":"","voice_download_failed":1,"%1":1})")
                              .arg(QString::fromLatin1(filetransfer::DNMRIMDownloadFileServicer::kVoiceRefusedKey));
  voiceRow(refused);
  const ChatPtr retried = voiceRow(failed);
  decodetest::makeGroup(79);
  groupVoiceRow(79, refused);
  const GroupChatPtr groupRetried = groupVoiceRow(79, failed);

  servicer->redo1v1Message();
  servicer->redoGroupMessage();
  servicer->redoGroupMessageByGroupID(79);
  // One entry for each of the three passes: the first takes the one-to-one row, and each group
  // pass takes the group row again, since recording it left it waiting. Neither refused row
  // appears.
  const std::vector<std::pair<bool, qint64>> expected{
      {false, *retried->chatId()}, {true, *groupRetried->chatId()}, {true, *groupRetried->chatId()}};
  EXPECT_EQ(downloads->taken(), expected);
}

// ---- the key cut-off of the one-to-one pass ----

class RedoCutOffTest : public ServiceDecodeTest {
 protected:
  ChatPtr rowOfMissingKey(qint64 keyId, std::optional<double> serverTime) {
    // The random key is thrown away after sealing, so these rows can never be decoded and the
    // tests look at the fetches alone. Passing no server time makes an undated row.
    const QString hck = decodetest::contentKey();
    return rows.received(2, HashKey::encodeStr(textPayload("x"), HashKey::createRandomAESKeyString(), hck, 2), keyId,
                         hck, QStringLiteral("bob"), serverTime);
  }
  // Runs the pass and waits for the fetches of the keys expected to be fetched.
  void redoAndAwait(const std::vector<qint64>& fetched) {
    servicer->redo1v1Message();
    // Waits up to 15 seconds for each expected key to have been fetched exactly once, then drains
    // the queue so that the follow-up work is done before the caller checks. A failed ASSERT
    // leaves just this helper; the calling test goes on.
    for (qint64 keyId : fetched)
      ASSERT_TRUE(testsupport::spinUntil([&] { return chatKeyFetches(keyId) == 1; }, 15000)) << keyId;
    rows.drainInternalQueue();
  }
};

TEST_F(RedoCutOffTest, RowsOlderThanTheStoredKeyCreationFetchNothing) {
  // Ten days ago, with 999 ms added to show that the comparison uses whole seconds. A creation at
  // 1700000000999 gives the cut-off 1700000000, so a row of exactly that second is still fetched
  // although it is 999 ms older than the key.
  const qint64 createdMs = (QDateTime::currentSecsSinceEpoch() - 10 * 86400) * 1000 + 999;
  ASSERT_TRUE(AccountPreferenceManager::instance().setDefaultKeyCreateDate(createdMs, QStringLiteral("alice")));
  const double cutOff = static_cast<double>(createdMs / 1000);
  const ChatPtr before = rowOfMissingKey(51, cutOff - 1);
  const ChatPtr at = rowOfMissingKey(52, cutOff);
  // A row without a server time cannot be compared with the cut-off and is fetched like a young
  // one.
  const ChatPtr undated = rowOfMissingKey(53, std::nullopt);
  redoAndAwait({52, 53});
  EXPECT_EQ(chatKeyFetches(51), 0);
  for (const ChatPtr& row : {before, at, undated}) EXPECT_TRUE(Rows::waiting(row));
  // Skipping the fetch still shows the row as undecrypted.
  EXPECT_EQ(notes.notDecoded().size(), 3u);
}

TEST_F(RedoCutOffTest, WithoutAStoredCreationTheCutOffIsTheFixedMoment) {
  // The network's now just after the fixed moment, so the rows are young enough to wait.
  const double fixed = 1638171679;  // 2021-11-29 07:41:19 UTC
  // A stored date of 0 counts as no date, which brings in the fixed moment.
  ASSERT_TRUE(AccountPreferenceManager::instance().setDefaultKeyCreateDate(0, QStringLiteral("alice")));
  // The current time cancels out, leaving the network clock one day after the fixed moment, at
  // 1638258079. The two rows are then 86401 and 86400 seconds old, one on each side of the
  // cut-off.
  decodetest::ShiftedNetworkClock clock(fixed + 86400 - static_cast<double>(QDateTime::currentSecsSinceEpoch()));
  ASSERT_TRUE(clock.shifted());
  const ChatPtr justBefore = rowOfMissingKey(61, fixed - 1);
  const ChatPtr atCutOff = rowOfMissingKey(62, fixed);
  redoAndAwait({62});
  EXPECT_EQ(chatKeyFetches(61), 0);
  EXPECT_TRUE(Rows::waiting(justBefore));
  EXPECT_TRUE(Rows::waiting(atCutOff));
}

}  // namespace
