// The restart pass with the real download servicer against the emulator's storage: a voice row
// whose small archive unpacks beyond the voice cap is fetched once, refused and marked, and the
// passes that follow (one at every start) never fetch it again.
#include <gtest/gtest.h>

#include <QUuid>
#include <atomic>

#include "DecodeTestSupport.h"
#include "MessageRows.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/MiscUtil.h"

namespace {

using database::Connection;
using filetransfer::DNMRIMDownloadFileServicer;

const QString kPassword = QStringLiteral("bomb-zip-pass-5e1d");

class QuietWebServicer : public DNMRIMWebServicer {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
};

// The account's download servicer as the registry knows it: the real one, with the voice rows
// each pass hands it counted.
class CountedDownloads : public DNMRIMServicerProtocol, public engine::DownloadFileRequests {
 public:
  CountedDownloads() : real(DNMRIMDownloadFileServicer::create()) { real->setUserName(QStringLiteral("alice")); }
  void launchSchedule() override { real->launchSchedule(); }
  void terminateSchedule() override { real->terminateSchedule(); }
  void downloadVoiceByMessageModel(const std::shared_ptr<MessageProtocol>& row, Connection& db) override {
    ++asked;
    real->downloadVoiceByMessageModel(row, db);
  }

  std::shared_ptr<DNMRIMDownloadFileServicer> real;
  std::atomic<int> asked{0};
};

class RedoVoiceRefusalTest : public decodetest::ServiceDecodeTest {
 protected:
  void SetUp() override {
    ServiceDecodeTest::SetUp();
    if (HasFatalFailure()) return;
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<QuietWebServicer>(); });
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                   [this] { return downloads; });
    system.startWithAccountName(QStringLiteral("alice"));
  }
  void TearDown() override {
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.clearWithAccountName(QStringLiteral("alice"));
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<DNMRIMWebServicer>(); });
    ServiceDecodeTest::TearDown();
  }

  // A packed file stored under a fresh v2 key; answers the key as a payload carries it.
  QString storeArchive(const QByteArray& content) {
    const QString source = testsupport::writeFreshFile(QStringLiteral("bomb"), QStringLiteral("voice.m4a"), content);
    const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
    EXPECT_TRUE(archive && archive->size() < 256 * 1024);
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    emulator->control(QStringLiteral("storage.put"),
                      {{QStringLiteral("key"), QStringLiteral("file/") + name},
                       {QStringLiteral("generation"), QStringLiteral("v2")},
                       {QStringLiteral("base64"), QString::fromLatin1(archive.value_or(QByteArray()).toBase64())}});
    return name + QStringLiteral("@v2");
  }
  // Downloads of the key the storage answered.
  int fetchesOf(const QString& key) {
    int fetches = 0;
    for (const QJsonValue& entry : emulator->control(QStringLiteral("storage.log")).toArray())
      fetches += entry.toObject().value(QStringLiteral("path")).toString().contains(key.chopped(3));
    return fetches;
  }
  QJsonObject payloadOf(const ChatPtr& row) {
    ChatPtr found;
    rows.inDB([&](Connection& db) { found = Chat::readEvenHide(row->chatId(), db); });
    return found ? found->txtDict().value_or(QJsonObject()) : QJsonObject();
  }

  std::shared_ptr<CountedDownloads> downloads = std::make_shared<CountedDownloads>();
};

TEST_F(RedoVoiceRefusalTest, AVoiceArchiveRefusedForItsSizeIsNotFetchedAtTheNextStart) {
  const QString key = storeArchive(QByteArray(qsizetype(filetransfer::archivecaps::kVoice + 1), '\0'));
  const ChatPtr row = messagerows::chat(static_cast<int>(*rows.room->chatRoomId()))
                          .sender(rows.peer())
                          .kind(Chat::kTypeVoice)
                          .status(-1)
                          .readCount(0)
                          .time(decodetest::networkNow())
                          .text(MiscUtil::dictionaryToString(
                              QJsonObject{{"voice_key", key}, {"voice_path", ""}, {"zip_password", kPassword}}))
                          .build();
  ASSERT_TRUE(row->create());

  servicer->redo1v1Message();
  EXPECT_EQ(downloads->asked.load(), 1);
  const QString refused = QString::fromLatin1(DNMRIMDownloadFileServicer::kVoiceRefusedKey);
  ASSERT_TRUE(testsupport::spinUntil([&] { return payloadOf(row).value(refused) == 1; }, 20000))
      << "the oversized archive was not refused";
  EXPECT_EQ(fetchesOf(key), 1);
  EXPECT_EQ(payloadOf(row).value(QStringLiteral("voice_path")).toString(), QString());

  // Every later start runs the pass again: the row stays waiting and is handed to no download.
  servicer->redo1v1Message();
  servicer->redo1v1Message();
  EXPECT_EQ(downloads->asked.load(), 1);
  EXPECT_EQ(fetchesOf(key), 1);
  EXPECT_EQ(payloadOf(row).value(refused), 1);
}

}  // namespace
