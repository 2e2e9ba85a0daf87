// The per-account download servicer against the emulator's file storage and alice's real
// account database: voice rows completed, kept and marked when their audio expired, cannot be
// stored or unpacks beyond its cap, thumbnails and GIFs written to their rows with their result
// states and read under their caps.
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "FileTransferTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Reachability.h"

using filetransfer::DNMRIMDownloadFileServicer;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

// The servicer, the database queue, the media paths and the awaited log line all go by this one
// account name, so a row or file written under it is found by every helper here.
const QString kAccount = QStringLiteral("alice");
// Packs what storeArchive uploads and is repeated as zip_password in the rows, so the servicer can
// open the archive with what the payload gives it.
const QString kPassword = QStringLiteral("voice-zip-pass-41c2");

using MediaRecorder = CallRecorder<std::optional<QByteArray>, int, QString>;
using HandedOn = CallRecorder<QString, DNMRIMDownloadFileServicer::RowPtr>;

// A fresh name per stored object matters because a request for a key that is still being
// downloaded joins that download and gets its answer. A reused name could hand one case the result
// of another.
QString uniqueName() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A row keeps its payload as JSON text. The tests write it with this and read it back parsed
// through txtDict().
QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// Each test stores an object with the emulator, writes a row that names its key, asks the servicer
// for it and then reads the row again from the database. Voice results arrive in handedOn through
// a static hook, while pictures report to a recorder that the test passes along with the request.
class DownloadServicerTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    startServicer();
    // The hook is static, shared by all servicers, so it also sees the servicers that
    // startServicer or the registry make later. The lambda holds its own copy of the recorder's
    // callback and leaves out the connection, since the tests read rows through db().
    auto hook = handedOn.callback();
    DNMRIMDownloadFileServicer::setVoiceDownloadComplete([hook](const QString& account,
                                                                const DNMRIMDownloadFileServicer::RowPtr& row,
                                                                database::Connection&) { hook(account, row); });
  }
  void TearDown() override {
    // The static hook outlives the fixture, so it is emptied before the servicer stops: a
    // completion that still comes in must not be recorded for a test that is ending. The servicer
    // is stopped and released before the base class takes its surroundings down.
    DNMRIMDownloadFileServicer::setVoiceDownloadComplete({});
    servicer->terminateSchedule();
    servicer.reset();
    FileTransferTest::TearDown();
  }

  // A servicer of its own for alice, as each start makes one; the one before is stopped.
  void startServicer() {
    // SetUp calls this with no servicer yet, so the pointer is tested first.
    if (servicer) servicer->terminateSchedule();
    servicer = DNMRIMDownloadFileServicer::create();
    // The account is set before the schedule is launched, so the servicer never runs without one.
    servicer->setUserName(kAccount);
    servicer->launchSchedule();
  }

  // Looked up on every call instead of being kept, because one test deletes the account's database
  // while the fixture lives.
  std::shared_ptr<database::DatabaseQueue> db() {
    return DataBaseManager::instance().getDBQueueWithAccountName(kAccount);
  }

  // A packed file under a fresh v2 key; answers the key as a payload carries it.
  QString storeArchive(const QByteArray& content) {
    // Writes the content to a file, packs that file and uploads the archive. If packing fails the
    // test is marked failed but goes on with an empty object, so the caller still gets a key.
    const QString source =
        testsupport::writeFreshFile(QStringLiteral("servicer"), QStringLiteral("media.bin"), content);
    const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
    EXPECT_TRUE(archive.has_value());
    return storeBytes(archive.value_or(QByteArray()));
  }
  QString storeBytes(const QByteArray& bytes) {
    // The object lies under "file/" plus the bare name, while the key has "@v2" at its end. Tests
    // that need the object again cut those three characters: "abc@v2" chopped by 3 is "abc",
    // stored as "file/abc".
    const QString name = uniqueName();
    putObject(QStringLiteral("file/") + name, bytes);
    return name + QStringLiteral("@v2");
  }

  // Starts the GIF or the thumbnail download of a received row.
  void downloadPicture(const ChatPtr& row, bool gif, MediaRecorder& done) {
    if (gif)
      servicer->downLoadGIFPhotoByMessageModel(row, nullptr, done.callback());
    else
      servicer->downLoadThumbPhotoByMessageModel(row, done.callback());
  }

  // A received message row of alice's database, not yet shown, as the receive servicer leaves it.
  ChatPtr receivedRow(int type, const QJsonObject& payload) {
    // Status -1 and show 0 are the starting point that later checks rely on: a row whose voice
    // failed must still have -1, and a test that wants the row among the undownloaded ones sets
    // show to 1 itself.
    const ChatPtr chat = messagerows::chat(7)
                             .sender(QStringLiteral("bob"))
                             .kind(type)
                             .status(-1)
                             .show(0)
                             .readCount(0)
                             .time(1700000000)
                             .text(json(payload))
                             .build();
    bool created = false;
    // The block has run by the time inDatabase returns, which is why its result can be captured by
    // reference and checked on the next line. The same pattern is used throughout.
    db()->inDatabase([&](database::Connection& c) { created = chat->createWithDB(c); });
    EXPECT_TRUE(created);
    return chat;
  }
  // Reads hidden rows too, as received rows start with show 0. A null result therefore means that
  // the row is gone, and the tests use it to detect a deleted message.
  ChatPtr stored(const ChatPtr& row) {
    ChatPtr found;
    db()->inDatabase([&](database::Connection& c) { found = Chat::readEvenHide(row->chatId(), c); });
    return found;
  }
  QJsonObject payloadOf(const ChatPtr& row) {
    const ChatPtr found = stored(row);
    // A deleted row and a payload that cannot be parsed both give an empty object. Where the
    // difference matters, the test asks stored() as well.
    return found ? found->txtDict().value_or(QJsonObject()) : QJsonObject();
  }
  void requestVoice(const ChatPtr& row) {
    // The request is made inside a database block, because the servicer works on the caller's
    // connection.
    db()->inDatabase([&](database::Connection& c) { servicer->downloadVoiceByMessageModel(row, c); });
  }
  QByteArray mediaFile(const QString& fileName) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(fileName, kAccount));
    // A file that cannot be opened reads as empty, so comparing with non-empty content also proves
    // that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  std::shared_ptr<DNMRIMDownloadFileServicer> servicer;
  // Records each voice row handed on, with its account. The count runs over the whole test, so
  // tests with several requests compare running totals.
  HandedOn handedOn;
};

TEST_F(DownloadServicerTest, AVoiceRowIsStoredWrittenAndHandedOn) {
  // 12 characters repeated 2000 times make 24,000 bytes of audio.
  const QByteArray audio = QByteArray("voice-audio-").repeated(2000);
  const ChatPtr row = receivedRow(
      Chat::kTypeVoice, {{"voice_key", storeArchive(audio)}, {"voice_path", ""}, {"zip_password", kPassword}});
  requestVoice(row);
  ASSERT_TRUE(handedOn.waitFor());
  // Waiting ends with the first hand-over. Settling afterwards gives a second one time to show up
  // before the count is compared with exactly 1.
  settle();
  ASSERT_EQ(handedOn.count(), 1);
  EXPECT_EQ(std::get<0>(handedOn.at(0)), kAccount);
  const auto handed = std::get<1>(handedOn.at(0));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->chatId(), row->chatId());

  // The payload started with an empty voice_path, so a name found here was written by the
  // download. It is a bare file name that mediaFile resolves within alice's media folder.
  const QString fileName = payloadOf(row).value(QStringLiteral("voice_path")).toString();
  EXPECT_TRUE(fileName.endsWith(QStringLiteral(".m4a")));
  // The object handed on must already carry the new file name, so its receiver need not read the
  // row again.
  EXPECT_EQ(handed->txtDict().value_or(QJsonObject()).value(QStringLiteral("voice_path")).toString(), fileName);
  EXPECT_EQ(mediaFile(fileName), audio);
  // Writing the file name changes the payload in place: the other entries, such as the password,
  // have to survive.
  EXPECT_EQ(payloadOf(row).value(QStringLiteral("zip_password")).toString(), kPassword);
}

TEST_F(DownloadServicerTest, AGroupVoiceRowIsWrittenInTheGroupTable) {
  const QByteArray audio = QByteArray("group-audio-").repeated(300);
  // Built by hand because receivedRow makes only one-to-one rows. The same servicer call takes
  // either kind.
  const GroupChatPtr row =
      messagerows::group(31)
          .sender(QStringLiteral("bob"))
          .kind(GroupChat::kTypeVoice)
          .status(-1)
          .show(0)
          .time(1700000000)
          .text(json({{"voice_key", storeArchive(audio)}, {"voice_path", ""}, {"zip_password", kPassword}}))
          .build();
  bool created = false;
  db()->inDatabase([&](database::Connection& c) { created = row->createWithDB(c); });
  ASSERT_TRUE(created);
  db()->inDatabase([&](database::Connection& c) { servicer->downloadVoiceByMessageModel(row, c); });
  ASSERT_TRUE(handedOn.waitFor());
  // The hook passes the common row type. The cast gives null for anything but a group row, so it
  // proves that the kind was kept on the way.
  const auto handed = std::dynamic_pointer_cast<GroupChat>(std::get<1>(handedOn.at(0)));
  ASSERT_TRUE(handed);
  GroupChatPtr kept;
  db()->inDatabase([&](database::Connection& c) { kept = GroupChat::readEvenHide(row->chatId(), c); });
  ASSERT_TRUE(kept);
  const QString fileName = kept->txtDict().value_or(QJsonObject()).value(QStringLiteral("voice_path")).toString();
  EXPECT_EQ(mediaFile(fileName), audio);
  // Comparing the whole text, not just the path, shows that the row handed on and the row in the
  // group table do not differ in any entry.
  EXPECT_EQ(handed->text(), kept->text());
}

// A row whose audio is there (or that names none) is handed on without a download; a row
// without a key is left alone.
TEST_F(DownloadServicerTest, VoiceRowsThatNeedNoDownload) {
  // What decides is the payload's voice_path, not the disk: nothing here creates present.m4a, yet
  // its row is handed on. An absent voice_path counts like a filled one, and only an empty one
  // asks for a download, which then needs a key.
  const struct {
    QJsonObject payload;
    int handed;
  } cases[] = {
      {{{"voice_key", "k1@v2"}, {"voice_path", "present.m4a"}}, 1},
      {{{"voice_key", "k2@v2"}}, 1},
      {{{"voice_key", ""}, {"voice_path", ""}}, 0},
      {{{"voice_path", ""}}, 0},
  };
  // The recorder is not reset between cases, so the expected total grows with them: 1, 2, 2, 2.
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(json(c.payload).toStdString());
    requestVoice(receivedRow(Chat::kTypeVoice, c.payload));
    expected += c.handed;
    if (c.handed) {
      ASSERT_TRUE(handedOn.waitFor(expected));
    }
    // For the cases that expect nothing there is no event to wait for, so the test lets things
    // settle and then checks that the total stood still.
    settle();
    EXPECT_EQ(handedOn.count(), expected);
  }
  // Checked once for the whole loop: not one of the four rows caused a request to the storage.
  EXPECT_TRUE(storageLog().isEmpty());
}

TEST_F(DownloadServicerTest, AVoiceMessageWhoseAudioExpiredIsRemoved) {
  const QString key = storeArchive("audio");
  // The object is expired before the request, so the very first download is refused. Chopping the
  // key's "@v2" gives the stored name.
  expire(QStringLiteral("file/") + key.chopped(3));
  const ChatPtr row =
      receivedRow(Chat::kTypeVoice, {{"voice_key", key}, {"voice_path", ""}, {"zip_password", kPassword}});
  requestVoice(row);
  // Removal is the outcome for expired audio only. Audio that arrives but cannot be unpacked keeps
  // its row, as the next tests show.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored(row); })) << "the expired voice message stayed";
  EXPECT_EQ(handedOn.count(), 0);
}

// Audio that cannot be stored keeps its message: the row stays undownloaded, marked, and a
// later request (the redo pass of a later start) completes it once the archive is good.
TEST_F(DownloadServicerTest, ACorruptVoiceArchiveKeepsTheRowMarkedAndRetryable) {
  // The bytes begin with the signature of a zip entry but hold no archive. The download itself
  // succeeds and the failure comes from unpacking.
  const QString key = storeBytes("PK\x03\x04 this is no archive");
  const ChatPtr row =
      receivedRow(Chat::kTypeVoice, {{"voice_key", key}, {"voice_path", ""}, {"zip_password", kPassword}});
  requestVoice(row);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // The wait also ends when the row disappears. A wrongly deleted message then fails at the
    // check below with its own text instead of running into the time limit.
    return !stored(row) || payloadOf(row).value(QString::fromLatin1(DNMRIMDownloadFileServicer::kVoiceFailedKey)) == 1;
  }));
  const ChatPtr kept = stored(row);
  ASSERT_TRUE(kept) << "the message was deleted";
  EXPECT_EQ(kept->sendStatus, -1);
  EXPECT_EQ(payloadOf(row).value(QStringLiteral("voice_path")).toString(), QString());
  EXPECT_EQ(handedOn.count(), 0);

  QList<ChatPtr> retryable;
  // The update writes both fields from the object, so the row keeps its status -1 and becomes
  // shown. In that state the query for undownloaded voice messages has to find it, in spite of the
  // failure mark.
  db()->inDatabase([&](database::Connection& c) {
    kept->show = 1;
    kept->updateSendStatusAndShowWithDB(c);
    retryable = Chat::unDownloadVoiceMessagesWithDB(c);
  });
  ASSERT_EQ(retryable.size(), 1);

  const QByteArray audio("the audio after all");
  const QString source = testsupport::writeFreshFile(QStringLiteral("servicer"), QStringLiteral("again.bin"), audio);
  // The good archive replaces the object under the same name, so the key in the row stays valid
  // and the retry needs no change to the payload.
  putObject(QStringLiteral("file/") + key.chopped(3),
            filetransfer::ZipPacking::zipFileToUploadData(source, kPassword).value_or(QByteArray()));
  // The first download counts as under way until its answer's completions returned, and a request
  // of its key made before then gets that same answer: the redo pass runs in a later start.
  startServicer();
  // The retry uses the row as the query read it, failure mark included, just as a redo pass would.
  requestVoice(retryable.first());
  ASSERT_TRUE(handedOn.waitFor());
  const QJsonObject payload = payloadOf(row);
  EXPECT_EQ(mediaFile(payload.value(QStringLiteral("voice_path")).toString()), audio);
  // A completed download takes the mark away again and does not merely add the file name.
  EXPECT_FALSE(payload.contains(QString::fromLatin1(DNMRIMDownloadFileServicer::kVoiceFailedKey)));
}

// A small archive that unpacks beyond the voice cap is refused: the row is kept, marked failed
// and refused (the redo passes leave it alone), and no audio file is left in the media folder.
TEST_F(DownloadServicerTest, AVoiceArchiveBeyondItsCapIsRefusedAndMarked) {
  // The folder is derived from the path of a made-up file that need not exist. It is listed before
  // the download so that the two listings can be compared, and hidden files count too, so a
  // leftover under a hidden name would show.
  const QDir media(QFileInfo(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("x.m4a"), kAccount)).path());
  const QStringList filesBefore = media.entryList(QDir::Files | QDir::Hidden);
  // One byte over the cap is the smallest size that must be refused. Zero bytes pack extremely
  // well, so the archive stays under 256 * 1024 = 262,144 bytes and the refusal has to come from
  // the unpacked size, not from the size of the download.
  const QString key = storeArchive(QByteArray(qsizetype(filetransfer::archivecaps::kVoice + 1), '\0'));
  ASSERT_LT(storedObject(QStringLiteral("file/") + key.chopped(3)).value_or(QByteArray()).size(), 256 * 1024);
  const ChatPtr row =
      receivedRow(Chat::kTypeVoice, {{"voice_key", key}, {"voice_path", ""}, {"zip_password", kPassword}});
  requestVoice(row);
  const QString refused = QString::fromLatin1(DNMRIMDownloadFileServicer::kVoiceRefusedKey);
  // Waits for the refused mark, the one that sets this case apart from a corrupt archive. The
  // failed mark is checked afterwards, as a refused row carries both.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored(row) || payloadOf(row).value(refused) == 1; }, 20000));
  const ChatPtr kept = stored(row);
  ASSERT_TRUE(kept) << "the message was deleted";
  EXPECT_EQ(kept->sendStatus, -1);
  const QJsonObject payload = payloadOf(row);
  EXPECT_EQ(payload.value(QString::fromLatin1(DNMRIMDownloadFileServicer::kVoiceFailedKey)), 1);
  EXPECT_EQ(payload.value(QStringLiteral("voice_path")).toString(), QString());
  // The key is left in the payload, so it is the refused mark and not a missing key that keeps the
  // redo passes away.
  EXPECT_EQ(payload.value(QStringLiteral("voice_key")).toString(), key);
  EXPECT_EQ(handedOn.count(), 0);
  EXPECT_EQ(media.entryList(QDir::Files | QDir::Hidden), filesBefore);
}

TEST_F(DownloadServicerTest, AThumbnailIsStoredAndWrittenToItsRow) {
  // Eight bytes repeated 500 times make 4,000 bytes. Only the first two resemble a JPEG, which is
  // enough because the bytes are stored as they come.
  const QByteArray image = QByteArray("\xff\xd8 jpeg ").repeated(500);
  const ChatPtr row = receivedRow(Chat::kTypeImage, {{"thumb_key", storeArchive(image)}, {"zip_password", kPassword}});
  MediaRecorder done;
  servicer->downLoadThumbPhotoByMessageModel(row, done.callback());
  ASSERT_TRUE(done.waitFor());
  settle();
  ASSERT_EQ(done.count(), 1);
  const auto [data, state, text] = done.at(0);
  EXPECT_EQ(state, DNMRIMDownloadFileServicer::kStateSuccess);
  EXPECT_EQ(data, image);
  const QString fileName = payloadOf(row).value(QStringLiteral("thumb_path")).toString();
  EXPECT_TRUE(fileName.endsWith(QStringLiteral(".jpg")));
  // On success the third value is the row's new text, already with thumb_path in it. On failure
  // the same place holds an error text, as the next test shows.
  EXPECT_EQ(text, stored(row)->text());
  EXPECT_EQ(mediaFile(fileName), image);
}

// Answers other than success: what each completion reports and what the row keeps.
TEST_F(DownloadServicerTest, ThumbnailAndGifFailuresReportTheirStates) {
  // Both objects serve a thumbnail and a GIF case. The cases run one after the other and each gets
  // a row of its own, so the marks do not mix.
  const QString expiredKey = storeArchive("gone");
  expire(QStringLiteral("file/") + expiredKey.chopped(3));
  const QString corruptKey = storeBytes("not a zip archive");
  // The two kinds differ for a 403: the thumbnail reports state 3 with "expired", the GIF state 0
  // with the status code in its text. Neither marks the row. A corrupt archive gives both the same
  // state and text and does mark the row as expired.
  const struct {
    const char* name;
    bool gif;
    QJsonObject payload;
    int state;
    QString text;
    bool markedExpired;
  } cases[] = {
      {"thumbnail 403", false, {{"thumb_key", expiredKey}, {"zip_password", kPassword}}, 3, "expired", false},
      {"gif 403", true, {{"gif_key", expiredKey}, {"zip_password", kPassword}}, 0, "get file fail state:403", false},
      {"thumbnail corrupt",
       false,
       {{"thumb_key", corruptKey}, {"zip_password", kPassword}},
       0,
       "download thumb fail error",
       true},
      {"gif corrupt",
       true,
       {{"gif_key", corruptKey}, {"zip_password", kPassword}},
       0,
       "download thumb fail error",
       true},
      // A URL from a payload is fetched only from a storage host.
      {"foreign preview URL",
       false,
       {{"preview_image_url", "https://media.example.org/t.jpg"}},
       0,
       "get file fail state:-1002",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatPtr row = receivedRow(Chat::kTypeImage, c.payload);
    MediaRecorder done;
    downloadPicture(row, c.gif, done);
    ASSERT_TRUE(done.waitFor());
    if (c.markedExpired) {
      // The completion may run before the mark is in the database, so the mark is waited for and
      // not read once.
      EXPECT_TRUE(testsupport::spinUntil([&] { return payloadOf(row).value(QStringLiteral("expired")).toInt() == 1; }));
    }
    settle();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(std::get<0>(done.at(0)).has_value());
    EXPECT_EQ(std::get<1>(done.at(0)), c.state);
    EXPECT_EQ(std::get<2>(done.at(0)), c.text);
    if (!c.markedExpired) {
      // Without a mark the stored text must be unchanged as a whole, not just free of an "expired"
      // entry.
      EXPECT_EQ(stored(row)->text(), row->text());
    }
  }
}

// Thumbnails and GIFs, whose bytes the completion hands on, are read up to their own caps: a
// file of exactly the cap is stored, one byte more is reported failed and marks the row.
TEST_F(DownloadServicerTest, ThumbnailsAndGifsAreReadUpToTheirCaps) {
  using filetransfer::archivecaps::kGif;
  using filetransfer::archivecaps::kThumbnail;
  // Sizes are those of the unpacked content. The third case, a GIF one byte above the thumbnail
  // cap that is still stored, proves that each kind is measured against its own cap.
  const struct {
    const char* name;
    bool gif;
    qint64 size;
    bool stored;
  } cases[] = {
      {"thumbnail at its cap", false, kThumbnail, true},
      {"thumbnail beyond its cap", false, kThumbnail + 1, false},
      {"gif beyond the thumbnail cap", true, kThumbnail + 1, true},
      {"gif beyond its cap", true, kGif + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray content(qsizetype(c.size), '\0');
    const QString key = storeArchive(content);
    // The key's name in the payload has to match the kind of download started below: gif_key for a
    // GIF, thumb_key for a thumbnail.
    const ChatPtr row =
        receivedRow(Chat::kTypeImage, {{c.gif ? "gif_key" : "thumb_key", key}, {"zip_password", kPassword}});
    MediaRecorder done;
    downloadPicture(row, c.gif, done);
    ASSERT_TRUE(done.waitFor());
    const auto [data, state, text] = done.at(0);
    if (c.stored) {
      EXPECT_EQ(state, DNMRIMDownloadFileServicer::kStateSuccess);
      EXPECT_EQ(data, content);
      EXPECT_EQ(mediaFile(payloadOf(row).value(QString::fromLatin1(c.gif ? "gif_path" : "thumb_path")).toString()),
                content);
    } else {
      EXPECT_EQ(state, DNMRIMDownloadFileServicer::kStateFailed);
      EXPECT_FALSE(data.has_value());
      EXPECT_EQ(text, QStringLiteral("download thumb fail error"));
      // As with a corrupt archive, the row gets expired = 1, possibly only after the completion
      // ran.
      EXPECT_TRUE(testsupport::spinUntil([&] { return payloadOf(row).value(QStringLiteral("expired")).toInt() == 1; }));
    }
  }
}

// Offline the attempt reports nothing; the retry 5 s later completes once the network is back.
TEST_F(DownloadServicerTest, AnOfflineThumbnailCompletesOnceAfterTheNetworkIsBack) {
  const QByteArray image("thumbnail bytes");
  const ChatPtr row = receivedRow(Chat::kTypeImage, {{"thumb_key", storeArchive(image)}, {"zip_password", kPassword}});
  // Reachability is one instance for the whole process. The destructor sets it back even when an
  // ASSERT leaves the test early, so later tests do not run offline.
  struct Online {
    ~Online() { platform::Reachability::instance().updateReachable(true); }
  } restore;
  platform::Reachability::instance().updateReachable(false);
  MediaRecorder done;
  servicer->downLoadThumbPhotoByMessageModel(row, done.callback());
  // Long enough for the first attempt to run and find no network. Being offline must not be
  // reported as a failure.
  settle();
  EXPECT_EQ(done.count(), 0);
  platform::Reachability::instance().updateReachable(true);
  // Nothing here asks again: the completion comes from the servicer's own retry, so this wait has
  // to outlast its 5 s delay.
  ASSERT_TRUE(done.waitFor());
  settle();
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(std::get<1>(done.at(0)), DNMRIMDownloadFileServicer::kStateSuccess);
  EXPECT_EQ(std::get<0>(done.at(0)), image);
}

TEST_F(DownloadServicerTest, AfterTheStopRequestsDoNothing) {
  // Both rows name stored archives, so it is the stop and not a missing key that keeps the
  // requests from reaching the storage.
  const ChatPtr voice = receivedRow(Chat::kTypeVoice, {{"voice_key", storeArchive("a")}, {"voice_path", ""}});
  const ChatPtr image = receivedRow(Chat::kTypeImage, {{"thumb_key", storeArchive("b")}});
  // TearDown stops the same servicer again, so a second stop has to be harmless.
  servicer->terminateSchedule();
  MediaRecorder done;
  requestVoice(voice);
  servicer->downLoadThumbPhotoByMessageModel(image, done.callback());
  settle();
  EXPECT_EQ(done.count(), 0);
  EXPECT_EQ(handedOn.count(), 0);
  EXPECT_TRUE(storageLog().isEmpty());
}

// Alice logs out and her data is deleted while a voice download is on its way: its answer reaches a
// stopped servicer and is dropped, so no database of hers comes back for the row's file name.
TEST_F(DownloadServicerTest, AnAnswerAfterALogoutThatDeletedTheDataIsDropped) {
  const ChatPtr row = receivedRow(
      Chat::kTypeVoice,
      {{"voice_key", storeArchive(QByteArray("late voice"))}, {"voice_path", ""}, {"zip_password", kPassword}});
  const QString file = DataBaseManager::databasePathForAccount(kAccount);
  // The emulator keeps back its answer to any GET below /file/ until "voice" is released. This
  // fixes the order of events without relying on timing.
  emulator->respond({{"method", "GET"}, {"prefix", "/file/"}, {"hold", "voice"}});
  testlog::LogCapture log;
  requestVoice(row);
  // Waits until the request has reached the emulator. Stopping earlier would test a request that
  // never started, not an answer that comes too late.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/file/"), 1));

  // The order is the point of the test: stop, delete the database, and only then let the answer
  // through.
  servicer->terminateSchedule();
  DataBaseManager::instance().deleteDBByAccountName(kAccount);
  emulator->control("release", {{"name", "voice"}});
  const QString dropped = QStringLiteral("download servicer of alice stopped, answer dropped");
  // Ends on the log line or on the database file coming back, so a wrong result is seen at once.
  // The line is matched by its text and has to change together with the servicer's message.
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains(dropped) || QFileInfo::exists(file); }));
  EXPECT_FALSE(QFileInfo::exists(file));
  settle();
  EXPECT_EQ(handedOn.count(), 0);
}

TEST_F(DownloadServicerTest, TheRegistryMakesOneServicerPerAccountThatTakesVoiceRequests) {
  DNMRIMDownloadFileServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(kAccount);
  // The system returns a general object. The cast checks that it offers the interface through
  // which voice requests are made, and the request below uses only that.
  const auto made = std::dynamic_pointer_cast<engine::DownloadFileRequests>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(kAccount));
  ASSERT_TRUE(made);
  const QByteArray audio("registry voice");
  const QString source = testsupport::writeFreshFile(QStringLiteral("servicer"), QStringLiteral("reg.bin"), audio);
  const QString key = storeBytes(filetransfer::ZipPacking::zipFileToUploadData(source, kPassword).value_or(""));
  const ChatPtr row =
      receivedRow(Chat::kTypeVoice, {{"voice_key", key}, {"voice_path", ""}, {"zip_password", kPassword}});
  db()->inDatabase([&](database::Connection& c) { made->downloadVoiceByMessageModel(row, c); });
  // The hook is static, so handedOn also hears from the registry's servicer, although the
  // fixture's own one is running for the same account.
  ASSERT_TRUE(handedOn.waitFor());
  EXPECT_EQ(mediaFile(payloadOf(row).value(QStringLiteral("voice_path")).toString()), audio);
}
