// Broadcasts to a tag list against the emulator: one request carries one payload for every member,
// media go up first (each file in an archive of its own, removed after its upload) and the row
// climbs its ladder; every send ends in its completion, which reports failure for anything but a
// successful reply, and a broadcast without a payload is never posted.
#include <gtest/gtest.h>
#include <zip.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

#include "EngineTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace {

using enginetest::EngineTest;
using BroadcastChatPtr = DNMRIMWebServicer::BroadcastChatPtr;

// Kept on each membership row as the tag id; rows built for the tag return it from groupID() and
// carry it at the end of their upload key.
constexpr int kTagId = 7;
// Stored in the same membership field as a user id and told apart by the contact type; it
// reappears in the topic chatroom/55/MessageBox.
constexpr qint64 kGroupId = 55;
// Serves both to count the posted broadcasts and to script the emulator's reply, so the two always
// match the same requests.
const QString kBroadcastPrefix = QStringLiteral("/message/v2/information/");

// What the file-transfer side was asked to do, and how its uploads answer.
struct TransferLog {
  // Guards the lists below, which the transfer hooks fill while a test body reads them. It is not
  // recursive, so whoever holds it must not call nextAnswer().
  std::mutex mutex;
  QStringList archives;   // archive paths packed, in order
  QStringList passwords;  // the password of each pack
  struct Upload {
    QString fileName, mime, folder, postfix;
    // Whether the archive packed last was still on disk when the upload began; together with the
    // check after the send it shows that removal comes after the upload, not before.
    bool archiveExisted = false;
    QByteArray data;
  };
  QList<Upload> uploads;
  QList<qint64> answers;  // result codes of the next uploads; 1 when none is left

  // Answers are used up from the front: with {-999} the first upload fails and the second one gets
  // 1.
  qint64 nextAnswer() {
    std::lock_guard lock(mutex);
    return answers.isEmpty() ? 1 : answers.takeFirst();
  }
};

// A real password-protected zip archive, as file transfer writes one.
bool packWithLibzip(const QString& source, const QString& password, const QString& archivePath) {
  int error = 0;
  // ZIP_TRUNCATE drops the contents of an archive already at this path, so the result holds just
  // the one file added below.
  zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  // Offset 0 with length -1 takes the file from its start to its end. libzip reads the data when
  // the archive is closed, so the source has to stay in place until then.
  zip_source_t* file = zip_source_file(archive, QFile::encodeName(source).constData(), 0, -1);
  const zip_int64_t index =
      file ? zip_file_add(archive, QFileInfo(source).fileName().toUtf8().constData(), file, ZIP_FL_OVERWRITE) : -1;
  // A source that was not added still belongs to the caller and is freed here; once zip_file_add
  // succeeds the archive owns it. zip_discard gives up the archive without writing it to disk.
  if (index < 0) {
    if (file) zip_source_free(file);
    zip_discard(archive);
    return false;
  }
  // An empty password leaves the entry unencrypted; otherwise the encryption is applied when the
  // archive is written.
  if (!password.isEmpty()) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, password.toUtf8().constData());
  // The archive is written at this point, so errors in reading the source or writing the file show
  // up in this result.
  return zip_close(archive) == 0;
}

// Gives each test a servicer signed in as alice, a stored tag with two contacts and one group, and
// transfer hooks that pack real archives but only pretend to store them. Requests go to the
// emulator, whose record the tests compare with the rows in the database.
class BroadcastTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it is checked here
    // before anything relies on what it prepares.
    if (HasFatalFailure()) return;
    DNMRIMSystem::defaultIMSystem().start();
    userId_ = AccountPreferenceManager::instance()
                  .getAccountPreferenceByKey(QString::fromLatin1(AccountPreferenceManager::kAccountID), "alice")
                  .toLongLong();
    // A missing or non-numeric preference converts to 0 and stops the setup here.
    ASSERT_GT(userId_, 0);
    servicer_ = std::make_shared<DNMRIMWebServicer>();
    servicer_->setUserName("alice");
    servicer_->setToken(tokenOf("alice"));
    servicer_->setUser_id(userId_);
    servicer_->setUuid(uuidOf("alice"));

    tag_ = std::make_shared<Tag>();
    tag_->tag_id = kTagId;
    tag_->tag_name = "friends";
    // Set by hand to match the three memberships inserted below; a tag with a count of 0 gets no
    // text row.
    tag_->member_count = 3;
    tag_->status = 1;
    // A failed assertion inside the lambda leaves just the lambda. The rest of SetUp still runs,
    // and gtest then skips the test body.
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(tag_->createWithDB(db));
      // The group has no name and puts its id where contacts have their user id, so the contact
      // type decides how the number is read.
      const QList<std::tuple<QString, int, int>> members = {
          {"bob", 201, TagContact::kTypeContact},
          {"carol", 202, TagContact::kTypeContact},
          {QString(), static_cast<int>(kGroupId), TagContact::kTypeGroup}};
      for (const auto& [name, id, type] : members) {
        TagContact member;
        member.tag_id = kTagId;
        member.user_name = name;
        member.user_id = id;
        member.contact_type = type;
        member.status = 1;
        ASSERT_TRUE(member.createWithDB(db));
      }
    });

    // The hooks hold the log through a shared pointer of their own instead of the fixture, so a
    // late call still finds it alive.
    auto log = log_;
    DNMRIMWebServicer::setBroadcastTransfer(
        {[log](const QString& source, const QString& password, const QString& archivePath) {
           {
             // The lock covers just the two lists; packing runs after it is released.
             std::lock_guard lock(log->mutex);
             log->archives << archivePath;
             log->passwords << password;
           }
           return packWithLibzip(source, password, archivePath);
         },
         [log](const QByteArray& data, const QString& fileName, const QString& mime, const QString& folder,
               const QString& postfix, std::function<void(double)> progress,
               std::function<void(qint64, const QString&)> completion) {
           int number = 0;
           {
             std::lock_guard lock(log->mutex);
             // Takes the last packed archive to be the one being uploaded, which holds as long as
             // each file is uploaded before the next is packed.
             const bool existed = !log->archives.isEmpty() && QFileInfo::exists(log->archives.last());
             log->uploads << TransferLog::Upload{fileName, mime, folder, postfix, existed, data};
             // Counts from 1 and becomes part of the storage key, so the first upload of a test
             // yields stored-1@v2 and the second stored-2@v2.
             number = log->uploads.size();
           }
           // Called after the block above has released the mutex, because nextAnswer() locks it
           // again.
           const qint64 code = log->nextAnswer();
           if (progress) progress(1.0);
           // Storage answers later, on a queue of its own.
           platform::DispatchQueue::global()->async([completion, code, number] {
             // Code 1 stands for success and is the one code that brings a key; any other comes
             // with an empty string.
             completion(code, code == 1 ? QStringLiteral("stored-%1@v2").arg(number) : QString());
           });
         },
         {},
         {},
         {}});
  }
  void TearDown() override {
    // The hooks are set on the class, not on this servicer, so they would carry over into the next
    // test if they were not reset.
    DNMRIMWebServicer::setBroadcastTransfer({});
    servicer_.reset();
    EngineTest::TearDown();
  }

  struct Outcome {
    // Tells a completion that reported code 0, as the refused broadcast does, from one that has
    // not arrived, since both leave the other fields alike.
    bool called = false;
    bool success = false;
    qint64 code = 0;
  };
  // Sends through the entry point and waits for the completion.
  Outcome send(const BroadcastChatPtr& row) {
    // Outcome and mutex are shared with the completion, which may still run after the wait has
    // timed out and this function has returned.
    auto outcome = std::make_shared<Outcome>();
    auto mutex = std::make_shared<std::mutex>();
    servicer_->sendMessageWithChat(row, tag_, [outcome, mutex](bool success, const BroadcastChatPtr&, qint64 code) {
      std::lock_guard lock(*mutex);
      outcome->success = success;
      outcome->code = code;
      outcome->called = true;
    });
    // An EXPECT, because the fatal ASSERT form needs a function that returns void; after a timeout
    // the default outcome is returned.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          std::lock_guard lock(*mutex);
          return outcome->called;
        },
        20000));
    std::lock_guard lock(*mutex);
    return *outcome;
  }

  // The broadcasts as the emulator recorded them, each with its message list and its payload
  // string.
  QJsonArray broadcasts() { return emulator->control("sync.state").toObject().value("broadcasts").toArray(); }
  int broadcastRequests() { return emulator->requests(kBroadcastPrefix).size(); }

  // Looks the row up again by its chat id, so a test checks what was saved and not the object it
  // already holds.
  static BroadcastChatPtr stored(const BroadcastChatPtr& row) { return BroadcastChat::readEvenHide(row->chatId()); }

  // The payload's hash content in clear.
  static QJsonObject clearContent(const QJsonObject& payload) {
    // Decoding needs the content key that travels in the payload as well as alice's own group key.
    const QString plain =
        HashKey::decodeStr(payload.value("hash_content").toString(), payload.value("hash_content_key").toString(),
                           HashKey::getGroupAESByAccountName("alice"));
    // Text that did not decode to JSON gives an empty object, so the field checks of the caller
    // fail instead of crashing.
    return QJsonDocument::fromJson(plain.toUtf8()).object();
  }

  // Writes to the path the file manager derives for alice, so a row can name the file by its bare
  // name.
  static QString mediaFile(const QString& name, const QByteArray& data) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name, "alice");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The file is closed, and its data flushed, when it goes out of scope on return, before any
    // send reads it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
  }

  qint64 userId_ = 0;
  std::shared_ptr<DNMRIMWebServicer> servicer_;
  std::shared_ptr<Tag> tag_;
  // gtest builds a new fixture for each test, so numbering and answers start afresh.
  std::shared_ptr<TransferLog> log_ = std::make_shared<TransferLog>();
};

TEST_F(BroadcastTest, TextRowsNeedTextAndMembers) {
  // Whitespace alone counts as no text, yet text that has content keeps its outer blanks, as the "
  // hello " row below shows.
  EXPECT_EQ(DNMRIMWebServicer::createChatByText(" \n\t ", std::nullopt, tag_, "alice"), nullptr);
  // A copy, so that the count of the fixture's own tag stays at 3.
  auto empty = std::make_shared<Tag>(*tag_);
  empty->member_count = 0;
  EXPECT_EQ(DNMRIMWebServicer::createChatByText("hello", std::nullopt, empty, "alice"), nullptr);
  const auto row = DNMRIMWebServicer::createChatByText(" hello ", std::nullopt, tag_, "alice");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->txtDict()->value("msg").toString(), " hello ");
  // A text row has nothing to upload and starts at 1; a successful send takes it to 2.
  EXPECT_EQ(row->sendStatus, 1);
  EXPECT_EQ(row->groupID(), kTagId);
  EXPECT_EQ(row->hash_type, 8);
  // For chat id 12 the key would read 12-BroadcastChat#7.
  EXPECT_EQ(row->upload_key(), QStringLiteral("%1-BroadcastChat#%2").arg(*row->chatId()).arg(kTagId));
}

TEST_F(BroadcastTest, DurationsGoOutInWholeMillisecondsRoundedAfterScaling) {
  struct Case {
    int kind;
    const char* key;
    QJsonValue seconds;
    qint64 ms;
  };
  // 0.9996 s is 999.6 ms and must become 1000, where cutting off would give 999; 2.5 s must become
  // 2500, which rounding to whole seconds first would lose. The "7.5" case shows that a duration
  // stored as a string is scaled too.
  const std::vector<Case> cases = {
      {3, "voice_duration", 2.5, 2500},   {3, "voice_duration", 0.9996, 1000}, {6, "video_duration", 61.25, 61250},
      {6, "video_duration", "7.5", 7500}, {3, "voice_duration", 4, 4000},
  };
  for (const Case& c : cases) {
    const auto row = DNMRIMWebServicer::createChatWithInfo(
        QJsonObject{{QString::fromLatin1(c.key), c.seconds}, {"voice_path", "v.m4a"}}, 2, c.kind, tag_, "alice");
    ASSERT_TRUE(row);
    // Builds the payload directly, with no upload or request involved.
    const QString payload = DNMRIMWebServicer::createPayloadByChat(row, "alice");
    ASSERT_FALSE(payload.isEmpty());
    const QJsonObject content = clearContent(QJsonDocument::fromJson(payload.toUtf8()).object());
    // A missing, fractional or string value turns into -1 here, so the check also proves that the
    // field is a whole JSON number.
    EXPECT_EQ(content.value(QString::fromLatin1(c.key)).toInteger(-1), c.ms)
        << c.key << " " << c.seconds.toVariant().toString().toStdString();
  }
}

TEST_F(BroadcastTest, TextReachesEveryMemberInOneRequestAndFinishesTheRow) {
  const auto row = DNMRIMWebServicer::createChatByText("hello all", std::nullopt, tag_, "alice");
  ASSERT_TRUE(row);
  const Outcome outcome = send(row);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.code, 1);

  // Fatal, because the next line takes element 0 of the list.
  ASSERT_EQ(broadcastRequests(), 1);
  const QJsonObject sent = broadcasts().at(0).toObject();
  // One entry per member, in the order the memberships are read.
  QHash<QString, QJsonObject> byTopic;
  for (const QJsonValue& entry : sent.value("messages").toArray())
    byTopic.insert(entry.toObject().value("topic").toString(), entry.toObject());
  // Entries with the same topic would overwrite each other in the hash, so a size of 3 proves
  // three different topics.
  ASSERT_EQ(byTopic.size(), 3);
  // Comparing the whole object also rejects any extra field.
  EXPECT_EQ(byTopic.value("user/bob/MessageBox"), QJsonObject({{"topic", "user/bob/MessageBox"},
                                                               {"receiver", "bob"},
                                                               {"receivedUserId", 201},
                                                               {"receivedUserName", "bob"}}));
  EXPECT_EQ(byTopic.value("user/carol/MessageBox").value("receivedUserId"), 202);
  // A group is addressed once, with "*" as receiver and its group id, in place of a user id and
  // name.
  EXPECT_EQ(byTopic.value("chatroom/55/MessageBox"),
            QJsonObject({{"topic", "chatroom/55/MessageBox"}, {"receiver", "*"}, {"receivedGroupId", kGroupId}}));

  // The payload travels as a string of JSON inside the JSON request, hence the second parse.
  const QJsonObject payload = QJsonDocument::fromJson(sent.value("payload").toString().toUtf8()).object();
  EXPECT_EQ(payload.value("user_id"), "alice");
  EXPECT_EQ(payload.value("type"), 0);
  EXPECT_EQ(payload.value("id").toInteger(), *row->chatId());
  EXPECT_EQ(payload.value("hash_type"), 8);
  EXPECT_EQ(payload.value("from"), 4);
  EXPECT_EQ(payload.value("duplicate_check_mode"), 1);
  EXPECT_EQ(payload.value("hash_content_key").toString().size(), 40);
  EXPECT_EQ(clearContent(payload).value("msg"), "hello all");

  EXPECT_EQ(stored(row)->sendStatus, 2);
  // A finished row must also have left the broadcast cache.
  EXPECT_FALSE(DNMRIMWebServicer::broadcastCacheCheck(row));
}

TEST_F(BroadcastTest, PhotoGoesUpOnceInSeparateArchivesThenOnePayload) {
  QImage thumb(12, 8, QImage::Format_RGB32);
  thumb.fill(Qt::blue);
  QByteArray thumbData;
  QBuffer buffer(&thumbData);
  buffer.open(QIODevice::WriteOnly);
  thumb.save(&buffer, "PNG");
  mediaFile("thumb-1.jpg", thumbData);
  mediaFile("image-1.jpg", QByteArray("full image bytes"));
  const QJsonObject info = DNMRIMWebServicer::createMideaInfoWithImageFileName(
      "image-1.jpg", "thumb-1.jpg", {}, thumbData, "zip-secret", "a caption", tag_);
  // The sizes can come only from the 12 by 8 thumbnail, because the full image here is plain text
  // that no decoder can read.
  EXPECT_EQ(info.value("image_width").toDouble(), 12);
  EXPECT_EQ(info.value("image_height").toDouble(), 8);
  const auto row = DNMRIMWebServicer::createChatWithInfo(info, 0, GroupChat::kTypeImage, tag_, "alice");

  const Outcome outcome = send(row);
  EXPECT_TRUE(outcome.success);

  std::lock_guard lock(log_->mutex);
  ASSERT_EQ(log_->uploads.size(), 2);
  // The thumbnail goes first, which is why it ends up with stored-1@v2 and the image with
  // stored-2@v2 in the payload.
  EXPECT_EQ(log_->uploads.at(0).fileName, "thumb-1.jpg");
  EXPECT_EQ(log_->uploads.at(1).fileName, "image-1.jpg");
  for (const auto& upload : log_->uploads) {
    EXPECT_EQ(upload.mime, "audio/mpeg");
    EXPECT_EQ(upload.folder, "file");
    EXPECT_EQ(upload.postfix, "@v2");
    EXPECT_TRUE(upload.archiveExisted);
    // Zip files begin with PK: the uploaded bytes are the archive, although the upload carries the
    // name of the media file.
    EXPECT_TRUE(upload.data.startsWith("PK"));
  }
  ASSERT_EQ(log_->archives.size(), 2);
  EXPECT_NE(log_->archives.at(0), log_->archives.at(1));
  for (const QString& archive : log_->archives) EXPECT_FALSE(QFileInfo::exists(archive)) << archive.toStdString();
  EXPECT_EQ(log_->passwords, QStringList({"zip-secret", "zip-secret"}));

  ASSERT_EQ(broadcastRequests(), 1);
  const QJsonObject payload =
      QJsonDocument::fromJson(broadcasts().at(0).toObject().value("payload").toString().toUtf8()).object();
  EXPECT_EQ(payload.value("type"), 4);
  const QJsonObject content = clearContent(payload);
  EXPECT_EQ(content.value("thumb_key"), "stored-1@v2");
  EXPECT_EQ(content.value("image_key"), "stored-2@v2");
  // The local paths of the sender are left out of the payload; the receiver gets the storage keys.
  EXPECT_FALSE(content.contains("image_path"));
  EXPECT_FALSE(content.contains("thumb_path"));
  // The row started at 0 and had two uploads and the post to get through, so it ends at 3 where a
  // text row ends at 2.
  EXPECT_EQ(stored(row)->sendStatus, 3);
}

TEST_F(BroadcastTest, EverySendEndsInItsCompletionAndOnlySuccessCountsAsSuccess) {
  struct Case {
    const char* name;
    QJsonObject script;  // the broadcast reply; empty: none scripted
    qint64 code;
  };
  // The first two replies are HTTP 200 and carry the failure in the status of their JSON body, so
  // the HTTP status alone cannot decide success.
  const QList<Case> cases = {
      {"too often", {{"status", 200}, {"json", QJsonObject{{"status", 429}, {"limit", 600}}}}, 429},
      {"refused", {{"status", 200}, {"json", QJsonObject{{"status", 0}}}}, 0},
      {"server error", {{"status", 500}, {"json", QJsonObject{{"status", 500}}}}, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the count, so that the check for one request holds for each case on its own.
    emulator->clearRequests();
    QStringList alerts;
    std::mutex alertsMutex;
    // The observer writes to locals of this loop pass by reference and has to be removed before
    // they go out of scope.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, {}, nullptr, [&](const platform::Notification& n) {
          std::lock_guard lock(alertsMutex);
          alerts << n.userInfo.value("msg").toString();
        });
    QJsonObject script = c.script;
    script.insert("method", "POST");
    script.insert("prefix", kBroadcastPrefix);
    emulator->respond(script);
    const auto row = DNMRIMWebServicer::createChatByText("hello", std::nullopt, tag_, "alice");
    const Outcome outcome = send(row);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(broadcastRequests(), 1);
    // A failed post leaves the row at 1, where it started.
    EXPECT_EQ(stored(row)->sendStatus, 1);
    EXPECT_FALSE(DNMRIMWebServicer::broadcastCacheCheck(row));
    // The alert may arrive after the completion, so the test waits for it instead of looking at
    // once.
    EXPECT_TRUE(testsupport::spinUntil([&] {
      std::lock_guard lock(alertsMutex);
      return !alerts.isEmpty();
    }));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    std::lock_guard lock(alertsMutex);
    // For 429 the alert has to show the limit of 600 as formatted time; for the others it has to
    // contain the code itself, such as 500.
    if (c.code == 429) {
      EXPECT_TRUE(alerts.value(0).contains(MiscUtil::convertTimerStringByTimeInterval(600)))
          << alerts.value(0).toStdString();
    } else {
      EXPECT_TRUE(alerts.value(0).contains(QString::number(c.code))) << alerts.value(0).toStdString();
    }
  }
}

TEST_F(BroadcastTest, FailedStepsEndTheLadderWithACodeAndNeverPostAnEmptyBroadcast) {
  mediaFile("doc-1.pdf", QByteArray("document"));
  // A file row whose upload fails stays at 0 and leaves the cache; its archive is gone.
  log_->answers = {-999};
  const auto failing = DNMRIMWebServicer::createChatWithInfo(
      QJsonObject{{"file_path", "doc-1.pdf"}, {"zip_password", "pw"}}, 0, GroupChat::kTypeFile, tag_, "alice");
  Outcome outcome = send(failing);
  EXPECT_FALSE(outcome.success);
  // The code of the failed upload reaches the completion unchanged.
  EXPECT_EQ(outcome.code, -999);
  EXPECT_EQ(stored(failing)->sendStatus, 0);
  EXPECT_FALSE(DNMRIMWebServicer::broadcastCacheCheck(failing));
  {
    // The scope releases the lock before the next send, whose hooks may need it.
    std::lock_guard lock(log_->mutex);
    ASSERT_EQ(log_->archives.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(log_->archives.at(0)));
  }

  // A file that is not there gives no archive.
  const auto missing = DNMRIMWebServicer::createChatWithInfo(QJsonObject{{"file_path", "gone.pdf"}}, 0,
                                                             GroupChat::kTypeFile, tag_, "alice");
  outcome = send(missing);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code, DNMRIMWebServicer::kBroadcastNoArchive);

  // A row whose stored text is not JSON has no payload: nothing is posted.
  const auto broken = DNMRIMWebServicer::createChatWithInfo(QJsonObject{}, 1, GroupChat::kTypeFile, tag_, "alice");
  // Replaces the text after creation. The row starts at 1, past the upload step, so the send gets
  // as far as building the payload.
  broken->setText("not json");
  outcome = send(broken);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code, DNMRIMWebServicer::kBroadcastNoPayload);

  // A kind without a broadcast path.
  const auto call =
      DNMRIMWebServicer::createChatWithInfo(QJsonObject{{"msg", "call"}}, 1, GroupChat::kTypeCall, tag_, "alice");
  outcome = send(call);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code, DNMRIMWebServicer::kBroadcastUnsupportedKind);

  // Covers the four sends above together, since the recorded requests are not cleared between
  // them.
  EXPECT_EQ(broadcastRequests(), 0);
}

TEST_F(BroadcastTest, StoppedVideoResumesAtTheFirstMissingKey) {
  // Only the clip is written to disk. The thumbnail file does not exist, and need not, because the
  // row already has its key.
  mediaFile("clip-1.mp4", QByteArray("mp4 bytes"));
  const auto row =
      DNMRIMWebServicer::createChatWithInfo(QJsonObject{{"video_path", "clip-1.mp4"},
                                                        {"thumb_path", "clip-thumb.jpg"},
                                                        {"thumb_key", "thumb@v2"},
                                                        {"video_key", ""},
                                                        {"video_duration", 3}},
                                            GroupChat::kStatusUploadCancelled, GroupChat::kTypeVideo, tag_, "alice");
  const Outcome outcome = send(row);
  EXPECT_TRUE(outcome.success);
  {
    std::lock_guard lock(log_->mutex);
    // A single upload shows that the thumbnail was skipped and that the empty video_key counted as
    // missing.
    ASSERT_EQ(log_->uploads.size(), 1);
    EXPECT_EQ(log_->uploads.at(0).fileName, "clip-1.mp4");
  }
  EXPECT_EQ(stored(row)->sendStatus, 4);
  const QJsonObject payload =
      QJsonDocument::fromJson(broadcasts().at(0).toObject().value("payload").toString().toUtf8()).object();
  const QJsonObject content = clearContent(payload);
  // The number counts uploads within this test, so the clip gets 1 although it is the second file
  // of the row.
  EXPECT_EQ(content.value("video_key"), "stored-1@v2");
  EXPECT_EQ(content.value("video_duration"), 3000);
  EXPECT_FALSE(content.contains("video_path"));
}

}  // namespace
