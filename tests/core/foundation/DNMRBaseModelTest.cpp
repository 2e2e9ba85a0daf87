// View-model base: error texts and main-queue delivery of the two callbacks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QThread>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRBaseModel.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"

namespace {

// Each test runs against a one-file English table whose short values differ from one another, so
// an expected string shows which key was looked up. Callbacks are delivered through the main
// queue, so a test sees nothing until it spins that queue.
class DNMRBaseModelTest : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE leaves SetUp before the resource root is switched, and gtest then skips
  // the test body but still runs TearDown.
  void SetUp() override {
    const QString root = testsupport::freshDir(QStringLiteral("basemodel"));
    QDir().mkpath(root + QStringLiteral("/en"));
    QFile file(root + QStringLiteral("/en/texts.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"msg_no_network", "no-net"},
                                         {"msg_timeout", "timed-out"},
                                         {"msg_server_unavailable", "unreachable"},
                                         {"msg_unknown_error", "unknown"},
                                         {"limit exceeded", "limit!"}})
                   .toJson());
    // Closing flushes the buffered JSON to disk before BundleEx is pointed at the folder.
    file.close();
    BundleEx::setResourceRootForTesting(root);
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  // Puts lookups back on the compiled-in tables, so the temporary folder does not carry over into
  // later tests of the same process.
  void TearDown() override { BundleEx::setResourceRootForTesting(QString()); }

  // Runs the main queue up to everything scheduled so far.
  static void drainMainQueue() {
    // The marker block is queued behind all earlier deliveries, so once it has run, they have run
    // too. A failed assertion returns from this helper only; the calling test continues.
    bool reached = false;
    platform::DispatchQueue::main()->async([&reached] { reached = true; });
    ASSERT_TRUE(testsupport::spinUntil([&reached] { return reached; }));
  }
};

// Wraps an error in the variant form the model accepts. The domain is the same for each case, so
// only the code decides the text, and qint64 lets codes beyond 32 bits through uncut.
QVariant error(qint64 code) {
  return QVariant::fromValue(platform::Error(QStringLiteral("NSURLErrorDomain"), code));
}

// Errors and bare numbers follow different width rules. Cut to 32 bits, error code 4294966287
// would become -1009 and read "no-net", so it must stay whole; the status 4294968099 is expected
// to be cut to 803 and read "limit!". Numbers without a text of their own fall back to "unknown
// (N)", while strings, maps and nulls give no text, even the string "803".
TEST_F(DNMRBaseModelTest, ErrorTextTable) {
  struct Case {
    const char* name;
    QVariant object;
    QString expected;  // null: no text
  };
  const Case cases[] = {
      {"no network", error(-1009), QStringLiteral("no-net")},
      {"-599", error(-599), QStringLiteral("timed-out")},
      {"timed out", error(-1001), QStringLiteral("timed-out")},
      {"connection lost", error(-1005), QStringLiteral("timed-out")},
      {"other error", error(500), QStringLiteral("unknown (500)")},
      // A service that is not reached at all says so.
      {"connection refused", error(-1004), QStringLiteral("unreachable")},
      {"host not found", error(-1003), QStringLiteral("unreachable")},
      {"secure connection failed", error(-1200), QStringLiteral("unreachable")},
      {"certificate not trusted", error(-1202), QStringLiteral("unreachable")},
      {"bad server response", error(-1011), QStringLiteral("unknown (-1011)")},
      // Error codes compare in 64 bits: -1009 + 2^32 is not "no network".
      {"wide error code", error(4294966287LL), QStringLiteral("unknown (4294966287)")},
      {"int 803", QVariant(803), QStringLiteral("limit!")},
      {"qint64 803", QVariant(qint64(803)), QStringLiteral("limit!")},
      {"uint 803", QVariant(803u), QStringLiteral("limit!")},
      {"double 803", QVariant(803.0), QStringLiteral("limit!")},
      {"json 803", QVariant::fromValue(QJsonValue(803)), QStringLiteral("limit!")},
      // Status numbers compare in 32 bits.
      {"803 + 2^32", QVariant(qint64(4294968099LL)), QStringLiteral("limit!")},
      {"int 2", QVariant(2), QStringLiteral("unknown (2)")},
      {"negative", QVariant(qint64(-3)), QStringLiteral("unknown (-3)")},
      {"whole double", QVariant(2.0), QStringLiteral("unknown (2)")},
      {"real", QVariant(2.5), QStringLiteral("unknown (2.5)")},
      {"bool", QVariant(true), QStringLiteral("unknown (1)")},
      {"json 2", QVariant::fromValue(QJsonValue(2)), QStringLiteral("unknown (2)")},
      {"text", QVariant(QStringLiteral("803")), QString()},
      {"nil", QVariant(), QString()},
      {"map", QVariant(QVariantMap{{"status", 803}}), QString()},
      {"json text", QVariant::fromValue(QJsonValue(QStringLiteral("803"))), QString()},
      {"json null", QVariant::fromValue(QJsonValue()), QString()},
  };
  for (const Case& c : cases) {
    const QString text = DNMRBaseModel::getErrorMsgWithObj(c.object);
    // QString's == treats null and empty as equal, so nullness is compared separately; otherwise
    // an empty text would pass as "no text".
    EXPECT_EQ(text.isNull(), c.expected.isNull()) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
  // Here the error is passed without a QVariant around it and with another domain. It still gives
  // the timeout text, so -1001 is recognised by its code and not by the NSURLErrorDomain name.
  EXPECT_EQ(DNMRBaseModel::getErrorMsgWithObj(platform::Error(QStringLiteral("ws.http.proxy.timeout"), -1001)),
            QStringLiteral("timed-out"));
}

// Five calls produce three alerts: the string and the null variant have no text and are dropped
// silently, and the remaining texts arrive in call order.
TEST_F(DNMRBaseModelTest, ErrorObjectsShowOnlyWhenTheyHaveAText) {
  DNMRBaseModel model;
  QStringList shown;
  model.setErrorAlert([&shown](const QString& text) { shown << text; });
  model.showErrorWithErrorObject(QVariant(QStringLiteral("server said no")));
  model.showErrorWithErrorObject(QVariant());
  model.showErrorWithErrorObject(error(-1001));
  model.showErrorWithErrorObject(QVariant(2));
  model.showErrorWithErrorObject(platform::Error(QStringLiteral("HttpResponseStatusCodeError"), 502));
  drainMainQueue();
  EXPECT_EQ(shown,
            (QStringList{QStringLiteral("timed-out"), QStringLiteral("unknown (2)"), QStringLiteral("unknown (502)")}));
}

TEST_F(DNMRBaseModelTest, ReleasedModelCallsNothing) {
  bool called = false;
  // Held by raw pointer so the test can destroy the model at an exact point, between scheduling
  // and delivery.
  auto* model = new DNMRBaseModel;
  model->setErrorAlert([&called](const QString&) { called = true; });
  model->setDataLoading([&called](bool) { called = true; });
  // Scheduled from a background queue, then the view releases the model before the main queue runs.
  auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Test.BaseModel"));
  // sync returns after the block has run, so all three calls have been made before the delete
  // below, and the main queue has not been spun in between.
  ASSERT_TRUE(queue->sync([model] {
    model->notifyDataLoading(true);
    model->showError(QStringLiteral("late"));
    model->showErrorWithErrorObject(error(-1009));
  }));
  delete model;
  // Runs whatever is still pending for the deleted model. Those deliveries must notice that it is
  // gone and must not reach through the old pointer.
  drainMainQueue();
  EXPECT_FALSE(called);
}

// The callback is looked up at delivery, not when showError or notifyDataLoading is called.
TEST_F(DNMRBaseModelTest, CallbackSetAtRunTimeIsTheOneCalled) {
  DNMRBaseModel model;
  QStringList calls;
  model.setErrorAlert([&calls](const QString& text) { calls << QStringLiteral("old alert ") + text; });
  model.setDataLoading([&calls](bool on) { calls << QStringLiteral("old loading %1").arg(on); });
  model.showError(QStringLiteral("first"));
  model.notifyDataLoading(true);
  // Replaced while "first" and the loading change are still waiting in the main queue, so both
  // must reach the new callbacks and neither the old ones.
  model.setErrorAlert([&calls](const QString& text) { calls << QStringLiteral("new alert ") + text; });
  model.setDataLoading([&calls](bool on) { calls << QStringLiteral("new loading %1").arg(on); });
  drainMainQueue();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("new alert first"), QStringLiteral("new loading 1")}));

  // Cleared callbacks: the calls are dropped.
  calls.clear();
  model.showError(QStringLiteral("second"));
  model.notifyDataLoading(false);
  // Cleared after the calls were made, so the check for a missing callback has to happen at
  // delivery as well.
  model.setErrorAlert(nullptr);
  model.setDataLoading(nullptr);
  drainMainQueue();
  EXPECT_TRUE(calls.isEmpty());
}

// Two callbacks take turns from one background queue, which checks the order across both of them
// and not just within each.
TEST_F(DNMRBaseModelTest, BackgroundCallsArriveOnTheMainThreadInOrder) {
  DNMRBaseModel model;
  QStringList calls;
  // Written without a lock, like calls, because both callbacks are expected on the main thread,
  // where this test also reads them.
  bool offMain = false;
  QThread* const mainThread = QCoreApplication::instance()->thread();
  model.setDataLoading([&](bool on) {
    // The |= latches: a single delivery on a wrong thread keeps the flag set until the final
    // check.
    offMain |= QThread::currentThread() != mainThread;
    calls << (on ? QStringLiteral("on") : QStringLiteral("off"));
  });
  model.setErrorAlert([&](const QString& text) {
    offMain |= QThread::currentThread() != mainThread;
    calls << text;
  });

  constexpr int kRounds = 100;
  QStringList expected;
  // Gives on, 0, off, on, 1, off and so on: 300 entries for 100 rounds.
  for (int i = 0; i < kRounds; ++i) expected << QStringLiteral("on") << QString::number(i) << QStringLiteral("off");
  auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Test.BaseModel"));
  // async lets the background loop run while the main thread spins below, so posting and delivery
  // can overlap.
  queue->async([&model] {
    for (int i = 0; i < kRounds; ++i) {
      model.notifyDataLoading(true);
      model.showError(QString::number(i));
      model.notifyDataLoading(false);
    }
  });
  // Uses >= so that surplus deliveries also end the wait. The drain after it collects late extras,
  // which the exact comparison then reports.
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls.size() >= expected.size(); }));
  drainMainQueue();
  EXPECT_FALSE(offMain);
  EXPECT_EQ(calls, expected);
}

}  // namespace
