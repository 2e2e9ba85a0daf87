// Uploads tried again after their answer was lost: the service stored the item, but the client
// was stopped (as by a kill) or the connection closed before the row learnt its keep key. The
// item's upload key, stored before it first went up, lets the service and the keep list know the
// item again, so one item stays here and on the service.
#include "NetworkDrain.h"
#include "SafeBoxServicerFixture.h"

namespace {

using namespace safeboxtest;

class SafeBoxServicerRepeatTest : public ServicerTest {
 protected:
  // Waits until the servicer has nothing left to do: every row knows its server copy, no keep-list
  // run, upload or download is under way, and the replies of the network have come back.
  void waitUntilSettled() {
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          const auto all = rows();
          return !all.isEmpty() &&
                 std::all_of(all.begin(), all.end(), [](const auto& r) { return !r->keep_key.isEmpty(); }) &&
                 !servicer->isGettingKeepList() && servicer->uploadJobCount() == 0 && servicer->downloadJobCount() == 0;
        },
        30000));
    testsupport::drainWithNetwork();
  }
  // The one item the service holds and the one row here are the same item.
  void expectOneItem() {
    const QJsonArray keeps = serverKeeps();
    const QList<SafeBoxMessagePtr> all = rows();
    ASSERT_EQ(keeps.size(), 1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->keep_key, keeps.at(0).toObject().value("object_id").toString());
    EXPECT_FALSE(all.first()->upload_key.isEmpty());
    EXPECT_EQ(all.first()->upload_key, keeps.at(0).toObject().value("upload_key").toString());
  }
};

struct StopCase {
  const char* name;
  int kind;
  QJsonObject info;
  QByteArray file;
  QString storedFileKey;  // a file the file store holds: it moves by file2keep
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class SafeBoxServicerStopTest : public SafeBoxServicerRepeatTest, public ::testing::WithParamInterface<StopCase> {};

// The service stores the upload; the client is stopped before its answer arrives and started
// again (a kill and a restart): the row takes the stored item, and nothing is stored twice.
TEST_P(SafeBoxServicerStopTest, AStopAfterTheServiceStoredTheUploadLeavesOneItem) {
  const StopCase& c = GetParam();
  if (!c.storedFileKey.isEmpty())
    emulator->control("safebox.addFile", {{"fileKey", c.storedFileKey}, {"userId", userId()}, {"size", 5}});
  const auto item = addLocalItem(c.kind, c.info, c.file);
  emulator->control("safebox.loseReplies", {{"count", 1}, {"hold", true}});
  startConfirmed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return serverKeeps().size() == 1; }, 20000));

  // Stopped and gone while the answer is still on its way; then the answer is lost.
  servicer->terminateSchedule();
  testsupport::drain();
  servicer.reset();
  EXPECT_EQ(emulator->control("safebox.releaseLost").toInt(), 1);
  ASSERT_EQ(rows().size(), 1);
  EXPECT_TRUE(rows().first()->keep_key.isEmpty());

  servicer = makeServicer();
  servicer->launchSchedule();
  waitUntilSettled();
  expectOneItem();
  EXPECT_EQ(requestCount("GET", "/keep/"), 0) << "its own item is not fetched back";
  if (!c.file.isEmpty()) {
    // The row is the one made here, its file where it was.
    EXPECT_EQ(rows().first()->identifier, item->identifier);
    EXPECT_TRUE(QFile::exists(keepPath(rows().first()->fileName())));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SafeBoxServicerStopTest,
    ::testing::Values(
        StopCase{"Text", 0, {{"msg", "kept once"}}, {}, {}},
        StopCase{
            "FileInAnArchive", 8, {{"zip_password", "p"}, {"file_name", "a.txt"}, {"file_key", ""}}, "archive", {}},
        StopCase{"FileByFileToKeep",
                 8,
                 {{"zip_password", "p"}, {"file_name", "b.txt"}, {"file_key", "held-file@v2"}},
                 "moved",
                 "held-file"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The connection closes after the service stored the upload: the next try in the same run gets
// the stored item back instead of storing a second one.
TEST_F(SafeBoxServicerRepeatTest, AnUploadWhoseAnswerWasLostIsKnownWhenTriedAgain) {
  emulator->control("safebox.loseReplies", {{"count", 1}});
  addLocalItem(0, {{"msg", "answer lost"}});
  startConfirmed();
  waitUntilSettled();
  EXPECT_EQ(requestCount("POST", "/keep"), 2);
  expectOneItem();
}

}  // namespace
