// The schedule page's attachments against the emulator's file store over HTTPS: an unsent GIF
// fetched by its GIF key and kept as "schedule-<task id>.gif" (a second open fetches nothing), a
// sent voice note still fetched by its file key, the store's host moved after a 500 but not
// after a 404 or a success, and a wrong zip password opening nothing and leaving no file behind.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "support/filestore/FileStoreTestSupport.h"
#include "ui/me/pages/ScheduleViewController.h"

namespace {

using filestoretest::sealedArchive;

// Fixture that runs a real page against the emulated file store. Only the opening of files is
// replaced, by a hook that notes the path in `opened`, so a test can tell both that a file was
// opened and which one.
class SchedulePageFetch : public filestoretest::FileStoreTest {
 protected:
  void SetUp() override {
    FileStoreTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // page would be set up on top of a store that is not ready.
    if (HasFatalFailure()) return;
    services.openFile = [this](const QString& path) { opened.push_back(path); };
    page.setServices(services);
  }
  // Builds a record that counts as unsent because globalId is left unset. Its password matches the
  // "pw-77" archives the tests serve.
  static ScheduleViewController::Record pending(qint32 type, const QString& uuid, const QString& fileKey) {
    auto r = std::make_shared<BVMeDetailMessageUIModel>();
    r->msgType = type;
    r->uuid = uuid;
    r->fileKey = fileKey;
    r->zipPassword = QStringLiteral("pw-77");
    return r;
  }
  QString mediaFolder() const {
    // The name "probe" serves only to obtain a path; the folder is what is kept.
    return QFileInfo(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe"))).absolutePath();
  }
  QString currentHost() const { return api::DomainConfig::instance().s3V2DomainController()->currentDomain(); }
  // What a fetch did: the requests made for the key once the network is quiet.
  int asked(const QString& key) { return emulator->requests("/" + key).size(); }

  ScheduleViewController::Services services;
  ScheduleViewController page;
  std::vector<QString> opened;
};

TEST_F(SchedulePageFetch, UnsentGifIsFetchedByItsGifKeyAndKeptUnderItsTaskId) {
  const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
  serve("schedule/g1.gif", 200, sealedArchive("g1.gif", gif, "pw-77"));
  // A decoy: the record carries both keys, so a request for this one would show that the wrong key
  // was chosen.
  serve("schedule/f1.jpg", 200, sealedArchive("f1.jpg", "not this one", "pw-77"));
  auto record = pending(604, QStringLiteral("6f1c2a90-uuid"), QStringLiteral("schedule/f1.jpg"));
  record->gifKey = QStringLiteral("schedule/g1.gif");
  page.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }, 20000));
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), "schedule-6f1c2a90-uuid.gif");
  EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), mediaFolder());
  QFile file(opened[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Comparing with the plain bytes shows that the archive was unpacked, not merely stored under a
  // .gif name.
  EXPECT_EQ(file.readAll(), gif);
  EXPECT_EQ(asked("schedule/g1.gif"), 1);
  EXPECT_EQ(asked("schedule/f1.jpg"), 0);

  page.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 2; }, 20000));
  EXPECT_EQ(opened[1], opened[0]);
  // The count is read only once the network is quiet, so a late second download would still be
  // noticed.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(asked("schedule/g1.gif"), 1) << "the stored copy opens without a download";
}

TEST_F(SchedulePageFetch, SentVoiceNoteIsStillFetchedByItsFileKey) {
  serve("schedule/v1.m4a", 200, sealedArchive("v1.m4a", "voice bytes", "pw-77"));
  bool askedStore = false;
  // The hook never answers. A page that relied on it would open nothing, and the wait below would
  // time out.
  services.sentMediaPath = [&](const ScheduleViewController::Record&, std::function<void(QString)>) {
    askedStore = true;
  };
  // SetUp passed the services on before this hook was added, so they are handed over again.
  page.setServices(services);
  auto record = pending(605, QStringLiteral("voice-1"), QStringLiteral("schedule/v1.m4a"));
  // The global id is what makes this record a sent one.
  record->globalId = 5151;
  page.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }, 20000));
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), "schedule-voice-1.m4a");
  EXPECT_FALSE(askedStore);
  EXPECT_EQ(asked("schedule/v1.m4a"), 1);
}

TEST_F(SchedulePageFetch, OnlyAFailureThatCallsForItMovesTheStoreHost) {
  // With a single host there would be nowhere to move to, and the 500 case could not show a
  // change.
  ASSERT_GE(emulator->hosts().size(), 2);
  serve("schedule/ok.pdf", 200, sealedArchive("ok.pdf", "fine", "pw-77"));
  serve("schedule/missing.pdf", 404);
  serve("schedule/broken.pdf", 500);
  struct Case {
    const char* key;
    bool moves;
  };
  const Case cases[] = {{"schedule/ok.pdf", false}, {"schedule/missing.pdf", false}, {"schedule/broken.pdf", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const QString before = currentHost();
    // Each case gets its own uuid, file-0 to file-2, so a copy stored for one cannot satisfy the
    // next.
    auto record = pending(608, QStringLiteral("file-%1").arg(n++), QString::fromLatin1(c.key));
    record->fileName = QStringLiteral("report.pdf");
    page.openFile(record);
    // At least one request, not exactly one, so a repeated attempt on a failing key does not break
    // the wait.
    ASSERT_TRUE(testsupport::spinUntil([&] { return asked(QString::fromLatin1(c.key)) >= 1; }, 20000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    if (c.moves)
      EXPECT_NE(currentHost(), before);
    else
      EXPECT_EQ(currentHost(), before);
  }
  EXPECT_EQ(opened.size(), 1u) << "only the success opens a file";
}

TEST_F(SchedulePageFetch, WrongZipPasswordOpensNothingAndLeavesNoFile) {
  serve("schedule/w.pdf", 200, sealedArchive("w.pdf", "secret figures", "another-password"));
  const QString temp = QFileInfo(DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("probe"))).absolutePath();
  // The folder may already hold other files, so the listing is compared with this one instead of
  // being expected empty.
  const QStringList tempBefore = QDir(temp).entryList(QDir::Files | QDir::NoDotAndDotDot);
  auto record = pending(608, QStringLiteral("wrong-pw"), QStringLiteral("schedule/w.pdf"));
  record->fileName = QStringLiteral("figures.pdf");
  page.openFile(record);
  ASSERT_TRUE(testsupport::spinUntil([&] { return asked("schedule/w.pdf") == 1; }, 20000));
  // Success here is that nothing happens, so the test lets all work finish before looking.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(QFileInfo::exists(mediaFolder() + "/schedule-wrong-pw.pdf"));
  EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::NoDotAndDotDot), tempBefore);
}

}  // namespace
