// When the demo peer says a step went out, the service holds it. Rows of the account's arrive on
// the peer's computer while it sends: copies of what its other computers sent, and what the
// service posts in the account's name, such as the record of a call the account placed, which
// names no device. Those are not the step's, however the sending of its own row is going.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "DemoPeerProgress.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"

namespace {

constexpr int kCallHistory = 35;
constexpr int kFile = 8;

// Runs scripts/demo-send.sh as bob on the computer in `home`; its exit code, the tool's lines in
// `said`.
int sendAsBob(const testsupport::ServiceEmulator& emulator, const QString& home, const QStringList& steps,
              QString* said) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DNMR_BUILD_DIR"), QStringLiteral(DNMR_DEMO_BUILD_DIR));
  environment.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), emulator.deploymentFile());
  QProcess script;
  script.setProcessEnvironment(environment);
  script.start(QStringLiteral("bash"), QStringList{QStringLiteral(DNMR_DEMO_SOURCE_DIR "/scripts/demo-send.sh"), "--as",
                                                   "bob", "--password", "demo-pw", "--home", home, "--to", "alice"} +
                                           steps);
  if (!script.waitForFinished(240000)) return -1;
  *said = QString::fromUtf8(script.readAllStandardError());
  return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

// The record the service posts in both boxes once a call bob placed to alice ended, sent as bob.
void postCallRecord(testsupport::ServiceEmulator& emulator, qint64 at) {
  const QJsonObject history{
      {"roomId", "room-1"}, {"callTime", at}, {"isCalleeAcceptCall", true}, {"duration", 5000}, {"hangup", "bob"}};
  const QJsonObject envelope{
      {"type", kCallHistory},
      {"user_id", "bob"},
      {"receiver", "alice"},
      {"uuid", ""},
      {"from", 0},
      {"time", at},
      {"send_time", at},
      {"hash_type", 1},
      {"hash_id", 0},
      {"hash_content_key", QStringLiteral("room-1-%1").arg(at)},
      {"hash_content", QString::fromUtf8(QJsonDocument(history).toJson(QJsonDocument::Compact))}};
  const QString payload = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
  const QJsonValue first = emulator.control(QStringLiteral("message.deliver"), {{"account", "bob"},
                                                                                {"topic", "user/bob/MessageBox"},
                                                                                {"type", kCallHistory},
                                                                                {"sender", "bob"},
                                                                                {"payload", payload}});
  emulator.control(QStringLiteral("message.deliver"), {{"account", "alice"},
                                                       {"topic", "user/alice/MessageBox"},
                                                       {"type", kCallHistory},
                                                       {"sender", "bob"},
                                                       {"payload", payload},
                                                       {"global_id", first.toObject().value("global_id")}});
}

// How many file messages from bob alice's box holds.
int filesFromBob(testsupport::ServiceEmulator& emulator) {
  const QJsonObject box = emulator.control(QStringLiteral("message.box"), {{"account", "alice"}}).toObject();
  int files = 0;
  for (const QJsonValue& entry : box.value("topics").toObject().value("user/alice/MessageBox").toArray()) {
    const QJsonObject message = entry.toObject();
    if (message.value("sender").toString() == QLatin1String("bob") && message.value("type").toInt() == kFile) ++files;
  }
  return files;
}

TEST(DemoPeerStepTest, AFileIsOutOnlyOnceTheServiceHoldsIt) {
  testsupport::ServiceEmulator emulator;
  ASSERT_TRUE(emulator.isRunning()) << emulator.problem().toStdString();
  emulator.control(QStringLiteral("signin.seedDemo"), {{"password", "demo-pw"}});
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QString said;
  // The computer signs in once and keeps what it fetched.
  ASSERT_EQ(sendAsBob(emulator, home.path(), {"Hello"}, &said), 0) << qPrintable(said);

  // A call bob placed from his other computer ended meanwhile; this computer fetches its record
  // when it next signs in, while its file is being packed.
  postCallRecord(emulator, QDateTime::currentMSecsSinceEpoch());
  QFile file(home.filePath(QStringLiteral("notes.bin")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();

  ASSERT_EQ(sendAsBob(emulator, home.path(), {"--file", file.fileName()}, &said), 0) << qPrintable(said);
  EXPECT_EQ(said, QStringLiteral("demo-peer: bob sent a file to alice\n"));
  EXPECT_EQ(filesFromBob(emulator), 1) << "the tool said the file went out";
}

// Which of the account's rows are this computer's own.
TEST(DemoPeerStepTest, OnlyRowsNamingThisComputerAreWrittenHere) {
  const struct {
    const char* name;
    QString rowDevice;
    QString here;
    bool written;
  } cases[] = {
      {"written here", "924828", "924828", true},
      {"a copy from the account's other computer", "112056806099698", "924828", false},
      {"a call's record the service posted in the account's name", "", "924828", false},
      {"this computer not signed in", "", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(demopeer::writtenHere(c.rowDevice, c.here), c.written) << c.name;
}

}  // namespace
