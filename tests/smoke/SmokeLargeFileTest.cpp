// A large file sent while a burst of texts arrives, in the real program. alice's client (started
// with the README's run.sh) has bob's conversation open; she drops a file of several megabytes
// from another program on the chat. The service stores it but holds its answer, so that the upload
// is still waiting while bob sends her three hundred texts from his own computer
// (scripts/demo-send.sh); then the answer is lost on the way back. Her file's row stays shown all
// the while and is sent: it gets its stored key and the service's id, and every text arrives.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include "SmokeFileDrag.h"
#include "SmokeSend.h"

namespace {

constexpr int kFile = 8;
constexpr int kTexts = 300;
// Random, so that packing does not shrink it. The held answer keeps the upload waiting through
// the burst, whatever the file's size.
constexpr qsizetype kFileBytes = 8 * 1024 * 1024;

class SmokeLargeFile : public smoke::FileDragTest {
 protected:
  void SetUp() override {
    smoke::FileDragTest::SetUp();
    if (HasFatalFailure()) return;
    storageControl = root + QStringLiteral("/storage-control.json");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_STORAGE_FILE"), storageControl);
    ASSERT_TRUE(holdAnswers(false));
  }
  // Makes the service hold the answers of its uploads (each is stored first), or drop those held.
  bool holdAnswers(bool hold) const {
    QSaveFile file(storageControl);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(QJsonObject{{"holdAnswers", hold}}).toJson(QJsonDocument::Compact));
    return file.commit();
  }
  int heldAnswers() const {
    QFile file(storageControl + QStringLiteral(".state"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("held")).toInt();
  }

  // alice's file row as her database holds it, read while her client runs.
  struct FileRow {
    bool found = false;
    bool shown = false;
    bool published = false;  // the service's id is set
    QString key;             // its stored file key
  };
  FileRow readFileRow() {
    FileRow row;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(
          QStringLiteral("SELECT show, global_id, msg FROM Message WHERE owner = ? AND msg_type = ? AND msg LIKE ?"),
          {QStringLiteral("alice"), kFile, QStringLiteral("%big-report.bin%")});
      if (rs.next()) {
        row.found = true;
        row.shown = rs.longLongIntForColumn(QStringLiteral("show")) == 1;
        row.published = !rs.columnIsNull(QStringLiteral("global_id"));
        row.key = QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8())
                      .object()
                      .value(QStringLiteral("file_key"))
                      .toString();
      }
      rs.close();
    });
    return row;
  }
  // How many of the burst's texts alice's database holds.
  int burstArrived() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE owner = ? AND msg LIKE ?"),
                                {QStringLiteral("bob"), QStringLiteral("%burst text%")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }

  QString storageControl;
};

TEST_F(SmokeLargeFile, AFileSentDuringABurstOfTextsStaysAndIsSent) {
  const QString aliceMain = startAliceWithBobsChatOpen();
  ASSERT_FALSE(aliceMain.isEmpty());

  QDir().mkpath(root + QStringLiteral("/drop"));
  QFile file(root + QStringLiteral("/drop/big-report.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes(kFileBytes, Qt::Uninitialized);
  QRandomGenerator generator(20270103);
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();

  // The file dropped on the chat: its row is made, and the service stores the file but holds the
  // answer.
  ASSERT_TRUE(holdAnswers(true));
  ASSERT_TRUE(startDragSource({file.fileName()})) << qPrintable(QString::fromUtf8(dragSource.readAll()));
  ASSERT_TRUE(startCarrying(smoke::messageArea(desktop, aliceMain).center()));
  ASSERT_TRUE(hand.waitForFinished(30000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return readFileRow().found && heldAnswers() == 1; }, 60000))
      << "the dropped file was not uploaded\n"
      << qPrintable(alice.output().right(6000));
  screenshot(QStringLiteral("smoke-large-file-sending.png"));

  // bob's burst, from his own computer, while the file uploads.
  QStringList arguments{QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"), QStringLiteral("alice")};
  for (int i = 1; i <= kTexts; ++i) arguments << QStringLiteral("burst text %1").arg(i);
  QProcess burst;
  burst.setProcessEnvironment(environment());
  burst.setProcessChannelMode(QProcess::MergedChannels);
  burst.setWorkingDirectory(smoke::kSource);
  burst.start(smoke::kSource + QStringLiteral("/scripts/demo-send.sh"), arguments);
  ASSERT_TRUE(burst.waitForStarted(10000));
  // The row is looked at all through the burst: it never leaves her chat.
  bool alwaysShown = true;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const FileRow row = readFileRow();
        if (!row.found || !row.shown) alwaysShown = false;
        return burst.state() == QProcess::NotRunning;
      },
      240000));
  EXPECT_EQ(burst.exitCode(), 0) << qPrintable(QString::fromUtf8(burst.readAll()));
  EXPECT_TRUE(alwaysShown) << "the file's row left alice's chat during the burst";

  EXPECT_TRUE(testsupport::spinUntil([&] { return burstArrived() >= kTexts; }, 120000))
      << "bob's texts did not all arrive: " << burstArrived();
  const FileRow afterBurst = readFileRow();
  EXPECT_TRUE(afterBurst.shown && !afterBurst.published) << "the file's row did not wait for its answer";
  screenshot(QStringLiteral("smoke-large-file-after-burst.png"));

  // The held answer is lost on the way back: the file is sent all the same, with its stored key.
  ASSERT_TRUE(holdAnswers(false));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const FileRow row = readFileRow();
        return row.shown && row.published && !row.key.isEmpty();
      },
      180000))
      << "alice's file was not sent\n"
      << qPrintable(alice.output().right(6000));
  screenshot(QStringLiteral("smoke-large-file-sent.png"));

  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  const FileRow kept = readFileRow();
  EXPECT_TRUE(kept.shown && kept.published) << "the file's row was not kept after the client quit";
}

}  // namespace
