// A message-box push names its topic, so the check it starts asks for that topic's page beside it
// (over the socket's tunnel, to the emulator): the page is no longer a round trip after the
// check's answer, and it is taken only when it is exactly the page the answer asks for and reaches
// the answer's target; otherwise it is asked for again after the check, as before.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <atomic>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/UpdateMessageTask.h"

namespace {

using enginetest::EngineTest;

const QString kTopic = QStringLiteral("user/bob/MessageBox");
const QString kPages = QStringLiteral("/message/get_message/bob/");
const QString kChecks = QStringLiteral("/message/have_new_message/bob/");

class PushedPageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
    signIn(QStringLiteral("bob"));
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
    const auto socket =
        std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer("bob"));
    ASSERT_TRUE(web && socket);
    // The socket is up and the first check (which fetches nothing) is over.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, 15000));
    ASSERT_TRUE(waitFetchIdle(*web));
    ASSERT_TRUE(receiver());
    receiver()->onPrepare = [this](const engine::FetchedPage&, const QString&) { ++prepared; };
    emulator->clearRequests();
  }
  void TearDown() override {
    if (receiver()) receiver()->onPrepare = nullptr;
    EngineTest::TearDown();
  }

  // One message from alice into bob's box; `pushed` tells his socket of it. Answers its sequence id.
  qint64 deliver(int id, bool pushed, const QString& topic = kTopic) {
    if (!pushed) {
      return emulator
          ->control("message.deliverMany", {{"account", "bob"}, {"topic", topic}, {"sender", "alice"}, {"count", 1}})
          .toObject()
          .value("last")
          .toInteger();
    }
    return emulator
        ->control("message.deliver", {{"account", "bob"},
                                      {"topic", topic},
                                      {"sender", "alice"},
                                      {"payload", QStringLiteral("{\"id\":%1}").arg(id)}})
        .toObject()
        .value("sequence_id")
        .toInteger();
  }
  // The positions bob's page requests started from, in the order they reached the service.
  QList<qint64> pageStarts() {
    QList<qint64> starts;
    for (const auto& request : emulator->requests(kPages)) {
      const QString path = request.toObject().value("path").toString();
      starts << path.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0).toLongLong();
    }
    return starts;
  }
  // The sequence ids stored under bob's own message-box topic.
  static QList<qint64> storedIds() {
    QList<qint64> ids;
    for (const auto& [topic, id] : enginetest::RecordingReceiver::stored(QStringLiteral("bob")))
      if (topic == kTopic) ids << id;
    return ids;
  }
  int heldChecks() { return emulator->control("held", {{"name", "check"}}).toInt(); }
  // A page was asked for while the check waits for its answer.
  bool pageWhileCheckHeld() {
    return testsupport::spinUntil([&] { return !emulator->requests(kPages).isEmpty() && heldChecks() == 1; }, 10000);
  }

  std::shared_ptr<DNMRIMWebServicer> web;
  std::atomic<int> prepared{0};
};

TEST_F(PushedPageTest, ThePushedTopicsPageIsAskedForWhileTheCheckIsOutAndTakenWithNoSecondRequest) {
  // The topic was fetched before, and a group's messages since took the cycle's sequence id beyond
  // the topic's position: the page starts where the check's answer starts the topic.
  const qint64 first = deliver(1, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedIds().size() == 1; }) && waitFetchIdle(*web));
  const qint64 group = deliver(2, true, QStringLiteral("chatroom/77/MessageBox"));
  ASSERT_TRUE(testsupport::spinUntil([] { return enginetest::RecordingReceiver::stored("bob").size() == 2; }) &&
              waitFetchIdle(*web));
  emulator->clearRequests();

  emulator->respond({{"prefix", kChecks}, {"hold", "check"}});
  const qint64 sequenceId = deliver(3, true);

  // The page goes out while the check has no answer yet: the two are no longer one after the other.
  ASSERT_TRUE(pageWhileCheckHeld()) << "no page was asked for before the check was answered";
  EXPECT_EQ(storedIds(), QList<qint64>{first}) << "nothing is stored before the check's answer";

  emulator->control("release", {{"name", "check"}});
  ASSERT_TRUE(waitFetchIdle(*web));
  EXPECT_EQ(storedIds(), (QList<qint64>{first, sequenceId}));
  EXPECT_EQ(pageStarts(), QList<qint64>{group}) << "the early page was taken, not asked for again";
  EXPECT_EQ(emulator->requests(kChecks).size(), 1);
  // The positions and the cycle's row are those of a page asked for after the check.
  const auto position = SequenceId::readTopic(kTopic);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->sequence_id.value_or(0), sequenceId);
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, sequenceId);
  EXPECT_FALSE(UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished));
}

// An early page that does not reach the check's target (a message came in after it was served) or
// failed is dropped: the page is asked for again after the check, from the same position, and
// nothing is lost or stored twice.
TEST_F(PushedPageTest, AnEarlyPageThatFallsShortOrFailedIsAskedForAgainAfterTheCheck) {
  const struct {
    const char* name;
    bool laterMessage;
    bool pageFails;
  } cases[] = {
      {"a message arrived after the early page", true, false},
      {"the early page failed", false, true},
  };
  QList<qint64> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    prepared = 0;
    emulator->respond({{"prefix", kChecks}, {"hold", "check"}});
    if (c.pageFails) emulator->respond({{"prefix", kPages}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
    expected << deliver(static_cast<int>(expected.size()), true);
    ASSERT_TRUE(pageWhileCheckHeld());
    const qint64 from = pageStarts().value(0);
    if (c.laterMessage) {
      // The early page's reply is in (and decrypted ahead) before the second message arrives.
      ASSERT_TRUE(testsupport::spinUntil([&] { return prepared.load() > 0; }));
      expected << deliver(0, false);
    }
    emulator->control("release", {{"name", "check"}});
    ASSERT_TRUE(waitFetchIdle(*web));
    EXPECT_EQ(storedIds(), expected);
    EXPECT_EQ(pageStarts(), (QList<qint64>{from, from}));
    const auto position = SequenceId::readTopic(kTopic);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->sequence_id.value_or(0), expected.last());
    emulator->control("clearResponses");
  }
}

}  // namespace
