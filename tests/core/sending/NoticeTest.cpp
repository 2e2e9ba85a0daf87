// Post notices to a contact (kinds 700 to 702) as the peer's box receives them, and the expiry
// times of read read-to-delete messages sent to the service.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "LogCapture.h"
#include "PublishToBobTestSupport.h"
#include "core/posts/PostMessageInfo.h"

namespace {

using sendtest::decodeEnvelope;
using sendtest::SendTest;

// Builds a new object on each call, so a test may change its copy, as the one that resets
// likeCount does, without touching another case.
std::shared_ptr<PostMessageInfo> post() {
  auto info = std::make_shared<PostMessageInfo>();
  info->noteID = 81;
  info->msg = QStringLiteral("A walk by the river");
  info->creatorName = QStringLiteral("alice");
  info->creatorDisplayName = QStringLiteral("Alice A");
  info->fileCount = 1;
  info->likeCount = 3;
  info->img = std::make_shared<posts::PostFile>();
  info->img->creatorID = 7;
  info->img->fileName = QStringLiteral("river.jpg");
  info->img->objectID = QStringLiteral("img-1");
  info->img->size = 2048;
  info->img->zipPassword = QStringLiteral("zp");
  // A post to friends: its file travels without a zip archive.
  info->public_file = info->img->copy();
  // The copy keeps creatorID 7 and size 2048, which is why the expected share payload repeats
  // them; only the fields set from here on differ from the picture.
  info->public_file->fileName = QStringLiteral("walk.pdf");
  info->public_file->objectID = QStringLiteral("file-1");
  // A null password leaves the zip_password key out of the expected JSON instead of giving it an
  // empty value.
  info->public_file->zipPassword = QString();
  return info;
}

// The img object expected in both the 700 and 701 payloads. Its values mirror the picture set in
// post(), so change the two together.
QJsonObject riverEntry() {
  return QJsonObject{
      {"creator_id", 7}, {"file_name", "river.jpg"}, {"object_id", "img-1"}, {"size", 2048}, {"zip_password", "zp"}};
}

class NoticeTest : public sendtest::BobRoomTest {
 protected:
  void SetUp() override {
    BobRoomTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // lines below could use a bob that was never set up.
    if (HasFatalFailure()) return;
    // Notices never burn, even to a contact with read-to-delete on.
    bob->ownContact->burnMsgSwitch = true;
    // Any value but zero will do: the zeros expected later then show that the contact's setting
    // was not applied to the notice.
    bob->ownContact->readToDeleteTime = 30;
    bob->ownContact->updateBurnMsgSwitchAndReadDeleteTime();
  }

  // Waits for the n-th envelope in bob's box and answers it with its decrypted payload.
  std::pair<QJsonObject, QJsonObject> nthEnvelope(int n) {
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void
    // and this one returns a pair.
    EXPECT_TRUE(testsupport::spinUntil([&] { return bobsEnvelopes().size() >= n; }));
    const QList<QJsonObject> all = bobsEnvelopes();
    // After a timed-out wait the list can be too short for at(n - 1). The empty pair lets the
    // caller's comparisons fail instead of reading out of range.
    if (all.size() < n) return {};
    // n counts from 1, so the first envelope is n = 1 at index 0.
    const QJsonObject envelope = all.at(n - 1);
    return {envelope, MiscUtil::receiveJson(decodeEnvelope(envelope, bobKey)).object()};
  }
};

TEST_F(NoticeTest, EachNoticeIsStoredAsItsKindWithoutBurnAndReachesThePeer) {
  auto comment = std::make_shared<PostMessageCommentInfo>();
  comment->noteID = 81;
  comment->commentMsg = QStringLiteral("Lovely");
  comment->creatorName = QStringLiteral("alice");

  // One notice to send: the kind expected in envelope and row, the call that sends it, and the
  // exact JSON expected on both sides.
  struct Case {
    int kind;
    std::function<void()> send;
    QJsonObject payload;
  };
  const QList<Case> cases{
      {700, [] { manager().sendPostAddMessage(post(), QStringLiteral("bob")); },
       QJsonObject{{"note_id", 81},
                   {"msg", "A walk by the river"},
                   {"creator_name", "alice"},
                   {"creator_display_name", "Alice A"},
                   {"file_count", 1},
                   {"like_count", 3},
                   {"img", riverEntry()}}},
      // Without a "file" the share carries the public one.
      {701, [] { manager().sendPostShareMessage(post(), QStringLiteral("bob")); },
       QJsonObject{{"note_id", 81},
                   {"msg", "A walk by the river"},
                   {"creator_name", "alice"},
                   {"creator_display_name", "Alice A"},
                   {"file_count", 1},
                   {"like_count", 3},
                   {"public_file",
                    QJsonObject{{"creator_id", 7}, {"file_name", "walk.pdf"}, {"object_id", "file-1"}, {"size", 2048}}},
                   {"img", riverEntry()}}},
      {702, [comment] { manager().sendPostCommentMessage(comment, QStringLiteral("bob")); },
       QJsonObject{{"note_id", 81}, {"comment_msg", "Lovely"}, {"creator_name", "alice"}}},
  };
  // Runs on across the cases because bob's box is never emptied between them: kind 700 is envelope
  // 1, 701 is envelope 2 and 702 is envelope 3.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.send();
    const auto [envelope, payload] = nthEnvelope(++n);
    EXPECT_EQ(envelope.value("type").toInt(), c.kind);
    EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(), 0.0);
    // Compares whole objects, so an extra key fails too: the 700 notice must not carry the
    // public_file that post() also sets.
    EXPECT_EQ(payload, c.payload);

    // The envelope's id is the sender's own row id, which ties what bob received to what alice
    // stored.
    const ChatPtr row = Chat::read(envelope.value("id").toInteger());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->messageType, c.kind);
    // The fallback of -1 tells an unset time from a stored 0; only an explicit 0 passes.
    EXPECT_EQ(row->readToDeleteTime.value_or(-1), 0);
    EXPECT_EQ(MiscUtil::receiveJson(row->text()).object(), c.payload);
    const ChatRoomPtr room = ChatRoom::readByID(bob->chatRoomId());
    ASSERT_TRUE(room);
    // The notice just sent must also become the room's last message. The fallback of -2 keeps a
    // row without an id from passing as a match.
    EXPECT_EQ(room->lastReceiveMessageId, row->chatId().value_or(-2));
  }
}

TEST_F(NoticeTest, ANoticeWithoutItsRequiredValuesIsLoggedAndNothingIsStoredOrSent) {
  // Two ways to fail are covered: an object lacking a required value, here likeCount and below
  // creatorName, and a null pointer. Each has its own log text.
  auto noLikes = post();
  noLikes->likeCount.reset();
  auto noCreator = std::make_shared<PostMessageCommentInfo>();
  noCreator->noteID = 1;
  noCreator->commentMsg = QStringLiteral("x");

  testlog::LogCapture log;
  manager().sendPostAddMessage(noLikes, QStringLiteral("bob"));
  manager().sendPostShareMessage(nullptr, QStringLiteral("bob"));
  manager().sendPostCommentMessage(noCreator, QStringLiteral("bob"));
  manager().sendPostCommentMessage(nullptr, QStringLiteral("bob"));
  // Both queues are run through before the checks, since looking for missing rows and requests too
  // early would pass even if a send were still pending.
  ASSERT_TRUE(manager().immediateQueue()->sync([] {}));
  runOn(manager().internalQueue(), [] {});

  EXPECT_TRUE(log.contains("sendPostAddMessage error postMessageInfo to dict nil"));
  EXPECT_TRUE(log.contains("sendPostShareMessage error postMessageInfo nil"));
  EXPECT_TRUE(log.contains("sendPostCommentMessage error postMessageInfo to dict nil"));
  EXPECT_TRUE(log.contains("sendPostCommentMessage error postMessageCommentInfo nil"));
  EXPECT_TRUE(Chat::listAll().isEmpty());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/alice")).isEmpty());
}

// ---- expiry updates ----

TEST_F(NoticeTest, ExpiryTimesGoToTheServiceInWholeSeconds) {
  auto first = std::make_shared<Chat>();
  first->global_id = 9001;
  // The fraction shows the rounding: 1700000000.9 seconds must arrive as 1700000000000
  // milliseconds, cut to the whole second and then multiplied by 1000, not as 1700000000900 or
  // 1700000001000.
  first->dueDate = 1700000000.9;
  auto second = std::make_shared<Chat>();
  second->global_id = 9002;
  second->dueDate = 1700000123.0;
  const QString topic = QStringLiteral("user/alice/MessageBox");
  manager().batchUpdateTTLWithTopic(topic, {first, second});

  QJsonArray ttls;
  // The state is polled until the topic has entries; ttls is captured by reference, so the checks
  // below use the last answer read.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    ttls = emulator->control("message.state").toObject().value("ttls").toObject().value(topic).toArray();
    return !ttls.isEmpty();
  }));
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(ttls.size(), 2);
  EXPECT_EQ(ttls.at(0).toObject().value("globalId").toInteger(), 9001);
  EXPECT_EQ(ttls.at(0).toObject().value("expirationTimestamp").toInteger(), 1700000000000);
  EXPECT_EQ(ttls.at(1).toObject().value("globalId").toInteger(), 9002);
  EXPECT_EQ(ttls.at(1).toObject().value("expirationTimestamp").toInteger(), 1700000123000);
  const QJsonArray requests = emulator->requests(QStringLiteral("/message/ttl"));
  // Both rows must travel in a single request, not one each.
  ASSERT_EQ(requests.size(), 1);
}

TEST_F(NoticeTest, AnEmptyExpiryListSendsNothingAndARefusalIsLogged) {
  // Sent before the refusal is set up; the request count at the end covers this call as well, so a
  // request from here would make it 2.
  manager().batchUpdateTTLWithTopic(QStringLiteral("user/alice/MessageBox"), {});
  emulator->respond(
      {{"method", "PUT"}, {"path", "/message/ttl"}, {"json", QJsonObject{{"status", 0}, {"message", "not yours"}}}});
  auto row = std::make_shared<Chat>();
  row->global_id = 1;
  row->dueDate = 1700000000.0;
  testlog::LogCapture log;
  manager().batchUpdateTTLWithTopic(QStringLiteral("user/alice/MessageBox"), {row});
  ASSERT_TRUE(log.waitFor("batchUpdateTTLWithTopic status:0 message:not yours "));
  // The one request is the refused one, which also shows that it was not repeated by this point.
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/ttl")).size(), 1);
  EXPECT_TRUE(emulator->control("message.state").toObject().value("ttls").toObject().isEmpty());
}

}  // namespace
