// Server-side forward of stored files against the emulator's file server: which keys are sent,
// and how the service's answer folds into the two states the forwarding views act on.
#include <QJsonArray>
#include <QJsonObject>

#include "FileTransferTestSupport.h"
#include "core/filetransfer/DataTransferHandler.h"

using TransferHub = filetransfer::DataTransferHandler;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

// The account is part of the path. The scripted answers and the look-up of sent requests both use
// this constant, so they always concern the same call.
const QString kForwardPath = QStringLiteral("/user_service/v2/fileforward/alice");

using ForwardRecorder = CallRecorder<qint64, std::optional<QJsonObject>>;

// The tests call the hub directly and compare two levels: fileForward, which filters keys and
// folds the answer into 1 or 499, and fileForwardV2 below it, which passes the status on.
class FileForwardTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is asked for here
    // before the hub is made.
    if (HasFatalFailure()) return;
    hub = TransferHub::create();
  }
  // Makes the file server know stored files under these names.
  void addObjects(const QStringList& keys) {
    // The server knows files by their bare names, so "photo-a" is added here and "photo-a@v2" is
    // what a caller forwards.
    emulator->control("fileserver.addObjects", {{"keys", QJsonArray::fromStringList(keys)}});
  }
  std::pair<qint64, std::optional<QJsonObject>> forward(const QStringList& keys) {
    ForwardRecorder done;
    hub->fileForward(keys, done.callback());
    EXPECT_TRUE(done.waitFor());
    // Gives a second completion time to arrive, so that the count of exactly 1 means something.
    settle();
    EXPECT_EQ(done.count(), 1);
    // Without a completion there is no entry to read, so the result is -1 with no reply, which
    // matches none of the expected states.
    return done.count() ? std::make_pair(std::get<0>(done.at(0)), std::get<1>(done.at(0)))
                        : std::make_pair(qint64(-1), std::optional<QJsonObject>());
  }
  QJsonArray sentFiles() {
    // Expects exactly one forward request in the test so far and returns the names from its
    // "files" list.
    const QJsonArray requests = emulator->requests(kForwardPath);
    EXPECT_EQ(requests.size(), 1);
    return requests.isEmpty() ? QJsonArray()
                              : requests.last().toObject().value("json").toObject().value("files").toArray();
  }

  std::shared_ptr<TransferHub> hub;
};

TEST_F(FileForwardTest, OnlyV2KeysAreSentWithoutTheirEnding) {
  addObjects({"photo-a", "photo-c"});
  const auto [state, reply] = forward({"photo-a@v2", "old-key", "photo-c@v2"});
  EXPECT_EQ(sentFiles(), (QJsonArray{"photo-a", "photo-c"}));
  // The old key was left out of the request, yet the state is 1: a skipped key does not count as a
  // failed one.
  EXPECT_EQ(state, 1);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value("status").toInt(), 1);
  EXPECT_TRUE(reply->value("failedList").toArray().isEmpty());
}

TEST_F(FileForwardTest, NothingToForwardAnswersAtOnceWithoutARequest) {
  for (const QStringList& keys : {QStringList{"old-key", "another"}, QStringList{}}) {
    const auto [state, reply] = forward(keys);
    // The state is that of a success. Only the absent reply tells the caller that nothing was
    // sent.
    EXPECT_EQ(state, 1);
    EXPECT_FALSE(reply);
  }
  EXPECT_TRUE(emulator->requests(kForwardPath).isEmpty());
}

TEST_F(FileForwardTest, AFileTheServiceCouldNotForwardFailsTheForward) {
  addObjects({"kept"});
  const auto [state, reply] = forward({"kept@v2", "gone@v2"});
  // The request itself succeeded, but one name in failedList is enough for 499. The reply is still
  // handed over, unlike after a failed request, and lists the bare name without "@v2".
  EXPECT_EQ(state, 499);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value("failedList").toArray(), (QJsonArray{"gone"}));
}

TEST_F(FileForwardTest, FailedRequestsAnswer499WithoutReply) {
  const struct {
    const char* name;
    QJsonObject script;
  } cases[] = {
      {"connection dropped", {{"drop", true}}},
      {"reply status 3", {{"status", 200}, {"json", QJsonObject{{"status", 3}}}}},
      {"server error", {{"status", 500}, {"json", QJsonObject{{"status", 1}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table's entry is constant, so a copy receives the fields that all cases share.
    QJsonObject script = c.script;
    script.insert("method", "POST");
    script.insert("path", kForwardPath);
    script.insert("times", -1);
    emulator->respond(script);
    const auto [state, reply] = forward({"x@v2"});
    EXPECT_EQ(state, 499);
    EXPECT_FALSE(reply);
    // Removes this case's scripted answer so that the next case meets only its own.
    emulator->control("clearResponses");
  }
}

TEST_F(FileForwardTest, TheV2CallAnswersTheReplyStatus) {
  emulator->respond({{"method", "POST"}, {"path", kForwardPath}, {"json", QJsonObject{{"status", 3}}}, {"times", -1}});
  ForwardRecorder failed;
  // This call takes bare names, since cutting off "@v2" is done by fileForward. The reply's own
  // status 3 comes through, where fileForward would give 499.
  hub->fileForwardV2({"x"}, failed.callback());
  ASSERT_TRUE(failed.waitFor());
  EXPECT_EQ(std::get<0>(failed.at(0)), 3);
  EXPECT_FALSE(std::get<1>(failed.at(0)));
  emulator->control("clearResponses");

  // A failed request is no success whatever its body says.
  emulator->respond({{"method", "POST"},
                     {"path", kForwardPath},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 1}}},
                     {"times", -1}});
  ForwardRecorder refused;
  hub->fileForwardV2({"x"}, refused.callback());
  ASSERT_TRUE(refused.waitFor());
  EXPECT_EQ(std::get<0>(refused.at(0)), 500);
  EXPECT_FALSE(std::get<1>(refused.at(0)));
  emulator->control("clearResponses");

  // A partial failure still counts as success for this call; only the folding turns it into 499.
  ForwardRecorder partial;
  // With the scripted answers cleared, the emulator's file server answers itself, and "unknown"
  // was never added to it.
  hub->fileForwardV2({"unknown"}, partial.callback());
  ASSERT_TRUE(partial.waitFor());
  EXPECT_EQ(std::get<0>(partial.at(0)), 1);
  ASSERT_TRUE(std::get<1>(partial.at(0)));
  EXPECT_EQ(std::get<1>(partial.at(0))->value("failedList").toArray(), (QJsonArray{"unknown"}));
}

TEST(FileForwardJoin, TextsAreJoinedWithCommas) {
  const struct {
    QStringList texts;
    QString joined;
  } cases[] = {
      {{"x"}, "x"},
      {{"x", "y", "z"}, "x,y,z"},
      {{}, QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransferHub::forwardKeyStringFromKeys(c.texts), c.joined);
    EXPECT_EQ(TransferHub::forwardReceiverStringFromReceivers(c.texts), c.joined);
    // Qt compares a null and an empty QString as equal, so the checks above cannot tell them
    // apart. This one requires null for an empty list and a non-null string otherwise.
    EXPECT_EQ(TransferHub::forwardKeyStringFromKeys(c.texts).isNull(), c.texts.isEmpty());
  }
}

}  // namespace
