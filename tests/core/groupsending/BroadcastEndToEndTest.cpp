// Broadcasts, scheduled messages and drafts between clients on the emulator, each client in a
// process of its own: alice's text and photo broadcasts to a tag of two people and a group reach
// both people and the group's members decoded, the photo whole; a scheduled message of each kind
// goes to the service with its uploaded files and its repetition; a draft typed on one computer of
// alice appears on her second computer.
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include "GroupConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "core/engine/DraftArea.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/BroadcastTransfer.h"
#include "core/filetransfer/DNMRShareUploadTask.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "platform/Bundle.h"

using namespace grouptest;
using namespace mediatest;
using BroadcastChatPtr = DNMRIMWebServicer::BroadcastChatPtr;

namespace {

// Stored in the tag row and in its three member rows alike, which ties them together in storeTag.
constexpr qint64 kTagId = 31;
const QString kText = QStringLiteral("one text for everyone on the list");
const QString kCaption = QStringLiteral("one photo for everyone on the list");
const QString kManifest = QStringLiteral("manifest.json");
// The sendStatus a broadcast row holds in alice's database once its send has succeeded: a text
// ends at 2, a photo at 3.
constexpr int kSentText = 2, kSentPhoto = 3;
// The sendStatus waitForOne looks for on the receiving side, where a photo row stands at 0 and not
// at the sender's 3.
constexpr int kReceivedPhoto = 0;

// Handed to childBringUp by the peers, which run without the fixture. The fixture's SetUp also
// installs the broadcast transfer; the peers receive and do without it.
void installBroadcastClient() {
  installAreas();
  installMedia();
  GroupIMManager::install();
}

// Encodes once into memory, so that the same bytes can be saved as the media file, described in
// the message info and digested for the manifest the peers compare with.
QByteArray jpeg(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return data;
}

// Looks the servicer up by the account logged in at the time of the call. The result can be null,
// so both users check it before sending.
std::shared_ptr<DNMRIMWebServicer> webServicer() {
  return DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
}

// The defaults describe a send that has not answered: `called` is what the wait polls, and an
// outcome returned early reads as failed with code 0.
struct BroadcastOutcome {
  bool called = false;
  bool success = false;
  qint64 code = 0;
};

// Sends the row to the tag through the running web servicer, as the broadcast view does, and waits
// for its completion.
BroadcastOutcome broadcast(const BroadcastChatPtr& row, const std::shared_ptr<Tag>& tag) {
  // The function returns a value, so the fatal ASSERT macros cannot be used in it. A missing
  // servicer or row is recorded with EXPECT, and the default outcome then fails the caller's
  // checks too.
  const auto servicer = webServicer();
  EXPECT_TRUE(servicer && row);
  if (!servicer || !row) return {};
  // Outcome and mutex are shared with the completion, not borrowed from the stack: a completion
  // that comes after the 60 s wait has given up still writes to live memory.
  auto outcome = std::make_shared<BroadcastOutcome>();
  auto mutex = std::make_shared<std::mutex>();
  DNMRIMWebServicer::broadcastCacheAdd(row);
  servicer->sendMessageWithChat(row, tag, [outcome, mutex](bool success, const BroadcastChatPtr&, qint64 code) {
    std::lock_guard lock(*mutex);
    *outcome = {true, success, code};
  });
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        // The lock is held for one poll at a time, which leaves the completion room to take it
        // between polls.
        std::lock_guard lock(*mutex);
        return outcome->called;
      },
      60000))
      << "the broadcast's completion came";
  // Taken again for the copy, because after a timeout the completion can still come in while the
  // outcome is being read.
  std::lock_guard lock(*mutex);
  return *outcome;
}

// The rows of one kind from the sender, one-to-one or in the group, once exactly one stands at
// `status`.
template <typename Row>
std::shared_ptr<Row> waitForOne(const std::function<QList<std::shared_ptr<Row>>()>& list, int status,
                                const char* what) {
  // Declared outside the poll so that the failure message can tell how many rows the last poll saw
  // and at which status the first one stood.
  QList<std::shared_ptr<Row>> rows;
  const bool found = testsupport::spinUntil(
      [&] {
        rows = list();
        // A second row keeps the condition false until the timeout, so a message stored twice
        // fails here instead of passing with its first copy. A row without a status reads as -100
        // and matches none of the expected ones.
        return rows.size() == 1 && rows.first()->sendStatus.value_or(-100) == status;
      },
      60000);
  EXPECT_TRUE(found) << what << ": " << rows.size() << " rows, the first at status "
                     << (rows.isEmpty() ? -100 : rows.first()->sendStatus.value_or(-100));
  // Null after a timeout; the callers assert on it before they read the row's fields.
  return found ? rows.first() : nullptr;
}

// Picks the visible one-to-one rows of one sender and kind. A row whose show value is missing
// counts as hidden, so it cannot satisfy waitForOne.
QList<ChatPtr> personRows(const QString& sender, int kind) {
  QList<ChatPtr> out;
  for (const ChatPtr& row : Chat::listAll())
    if (row->sender == sender && row->messageType == kind && row->show.value_or(0) == 1) out << row;
  return out;
}

// The counterpart of personRows for the group table, narrowed to the test's own group so that a
// row of another group would not count.
QList<GroupChatPtr> groupRows(const QString& sender, int kind) {
  QList<GroupChatPtr> out;
  for (const GroupChatPtr& row : GroupChat::listAll())
    if (row->sender == sender && row->messageType == kind && row->groupID() == kGroupId && row->show.value_or(0) == 1)
      out << row;
  return out;
}

// Brings up alice in this process as the sender. The media, group and broadcast parts are put in
// place before the base class sets up the conversation, and what was registered process-wide is
// taken back after the base class has torn it down.
class BroadcastConversation : public GroupConversation {
 protected:
  void SetUp() override {
    installMedia();
    GroupIMManager::install();
    filetransfer::installBroadcastTransfer();
    GroupConversation::SetUp();
  }
  void TearDown() override {
    // The empty block goes through the hub's internal queue with a blocking call, so transfer work
    // queued there earlier gets its turn before the conversation is taken down.
    if (const auto hub = Hub::hubHandler()) hub->internalQueue()->sync([] {});
    GroupConversation::TearDown();
    // The transfer and the download servicer factory are registered process-wide, not in the
    // fixture. Left in place they would still be there for the next test run in this process.
    DNMRIMWebServicer::setBroadcastTransfer({});
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                            nullptr);
  }

  // The tag "everyone" of alice: bob, carol and the group.
  std::shared_ptr<Tag> storeTag() {
    // Stores the tag and its members in one database block. An ASSERT inside the lambda leaves the
    // lambda and not this function, so the tag is returned even after a failed insert; the caller
    // has to look at HasFatalFailure.
    auto tag = std::make_shared<Tag>();
    tag->tag_id = kTagId;
    tag->tag_name = QStringLiteral("everyone");
    tag->member_count = 3;
    tag->status = 1;
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(tag->createWithDB(db));
      // A person is named by account name and user id. The group has no name here and puts its
      // group id in the user id's place, so contact_type is what tells the two kinds of id apart.
      const QList<std::tuple<QString, qint64, int>> members = {{bob.name, bob.userId, TagContact::kTypeContact},
                                                               {carol.name, carol.userId, TagContact::kTypeContact},
                                                               {QString(), kGroupId, TagContact::kTypeGroup}};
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
    return tag;
  }
};

// Bob or carol: up once the group and its key are stored, then everything alice broadcast arrives
// decoded, one-to-one and in the group, the photo whole.
void expectBroadcastsArrive(const QString& name) {
  // In an ordinary run of the whole test program no parent has passed a share, the deployment is
  // empty and the peer skips. GTEST_SKIP leaves this function alone, which is enough because both
  // callers do nothing after it.
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a broadcast test";
  ASSERT_TRUE(peertest::childBringUp(share, name, installBroadcastClient));
  ASSERT_TRUE(waitForGroupWithKey()) << "the group and its key reached " << name.toStdString();
  // Marked after the group and its key are here, not right after the start: alice holds her
  // broadcasts back for this mark, so the group copy finds a client that can decode it.
  share.mark(name + QStringLiteral("-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  // Can be read without a wait of its own, because alice writes the manifest before she sets the
  // "sent" mark.
  const QJsonObject manifest = share.readMark(kManifest);
  const QString alice = QStringLiteral("alice");

  EXPECT_TRUE(conversationtest::waitForText(alice, kText, 60000)) << "the text reached the person";
  EXPECT_TRUE(waitForGroupText(alice, kText)) << "the text reached the group";

  // The row type is spelled out because a lambda does not let the compiler deduce Row from the
  // std::function parameter.
  const ChatPtr photo =
      waitForOne<Chat>([&] { return personRows(alice, Chat::kTypeImage); }, kReceivedPhoto, "person photo");
  ASSERT_TRUE(photo);
  EXPECT_EQ(field(photo, "msg"), kCaption);
  expectImageArrives(photo, manifest, QStringLiteral("person photo"));

  // The same photo is expected a second time, as a row of the group table, since the tag lists the
  // group beside the two people. Its digests come from the same manifest.
  const GroupChatPtr groupPhoto =
      waitForOne<GroupChat>([&] { return groupRows(alice, GroupChat::kTypeImage); }, kReceivedPhoto, "group photo");
  ASSERT_TRUE(groupPhoto);
  EXPECT_EQ(field(groupPhoto, "msg"), kCaption);
  expectImageArrives(groupPhoto, manifest, QStringLiteral("group photo"));
  conversationtest::bringDown();
}

}  // namespace

// The order matters: the group has to exist before the tag can list it, and both peers have to be
// up before anything is sent. The marks in the shared folder carry that order across the three
// processes.
TEST_F(BroadcastConversation, TextAndPhotoBroadcastsReachEveryPersonAndGroupOfTheTag) {
  createGroup({"bob", "carol"});
  ASSERT_TRUE(waitForGroupWithKey()) << "the group reached alice";
  const std::shared_ptr<Tag> tag = storeTag();
  // Catches an insert that failed inside storeTag, whose assertions end just its database block.
  ASSERT_FALSE(HasFatalFailure());
  // The strings are the names of the peer tests further down; renaming one of those means changing
  // it here too.
  QProcess* bobProcess = startPeer(QStringLiteral("BroadcastPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("BroadcastPeer.Carol"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  const BroadcastChatPtr text = DNMRIMWebServicer::createChatByText(kText, std::nullopt, tag, alice.name);
  ASSERT_TRUE(text);
  const BroadcastOutcome textSent = broadcast(text, tag);
  EXPECT_TRUE(textSent.success);
  EXPECT_EQ(textSent.code, 1);
  // Read again from the database, so the check covers the stored status and not just the object
  // that was sent.
  EXPECT_EQ(BroadcastChat::readEvenHide(text->chatId())->sendStatus, kSentText);

  // The photo as the broadcast view stores it: both files in the media folder, then the row.
  const QByteArray image = jpeg(picture(900, 640, QColor(30, 140, 90)));
  // A fifth of the image's width and height in the same colour. The two encodings differ in their
  // bytes, so the digests can tell a thumbnail delivered in the image's place.
  const QByteArray thumb = jpeg(picture(180, 128, QColor(30, 140, 90)));
  const QString imageName = DNMRMediaFileManager::createRadonFileName();
  const QString thumbName = DNMRMediaFileManager::createRadonFileName();
  for (const auto& [name, data] : {std::pair{imageName, image}, std::pair{thumbName, thumb}})
    ASSERT_TRUE(DNMRMediaFileManager::instance().saveData(data, DNMRMediaFileManager::getFilePathByFileName(name)));
  const QJsonObject info = DNMRIMWebServicer::createMideaInfoWithImageFileName(
      imageName, thumbName, image, thumb, HashKey::createRandomAESKeyString(), kCaption, tag);
  // The info carries file names, key and caption; the row built from it is what broadcast() hands
  // to the servicer.
  const BroadcastChatPtr photo = DNMRIMWebServicer::createChatWithInfo(info, 0, GroupChat::kTypeImage, tag, alice.name);
  ASSERT_TRUE(photo);
  const BroadcastOutcome photoSent = broadcast(photo, tag);
  EXPECT_TRUE(photoSent.success);
  EXPECT_EQ(photoSent.code, 1);
  const BroadcastChatPtr storedPhoto = BroadcastChat::readEvenHide(photo->chatId());
  ASSERT_TRUE(storedPhoto);
  EXPECT_EQ(storedPhoto->sendStatus, kSentPhoto);
  // The upload writes the stored keys back into the row, with the suffix of the storage version.
  // Two different keys show that image and thumbnail went up as two files.
  EXPECT_TRUE(field(storedPhoto, "image_key").endsWith(QStringLiteral("@v2")));
  EXPECT_NE(field(storedPhoto, "image_key"), field(storedPhoto, "thumb_key"));

  // One request per broadcast carried the payload once for all three entries.
  const QJsonArray sent = emulator->control(QStringLiteral("sync.state")).toObject().value("broadcasts").toArray();
  // Two requests for the text and the photo, each with three messages: bob, carol and the group. A
  // request per recipient would give six here.
  ASSERT_EQ(sent.size(), 2);
  for (const QJsonValue& request : sent) EXPECT_EQ(request.toObject().value("messages").toArray().size(), 3);

  // Has to come before the "sent" mark, since the peers read the manifest as soon as they see that
  // mark.
  share().mark(kManifest, QJsonDocument(QJsonObject{{"thumb", digestOf(thumb)}, {"image", digestOf(image)}}).toJson());
  share().mark(QStringLiteral("sent"));
  // Waits for the child process and turns its result into one of this test, so a failed check in
  // bob's or carol's process fails here.
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

// Runs in the child process that the broadcast test starts under this name; on its own it skips.
TEST(BroadcastPeer, Bob) {
  expectBroadcastsArrive(QStringLiteral("bob"));
}

TEST(BroadcastPeer, Carol) {
  expectBroadcastsArrive(QStringLiteral("carol"));
}

// ---- scheduled messages ----

namespace {

using filetransfer::DNMRShareUploadTask;

// 2026-03-10 08:30 in UTC+8, as seconds since 1970.
double tenthOfMarchAt0830Plus8() {
  // The fixed offset makes the value independent of the computer's own time zone. It is 00:30 UTC
  // on the same day, 1773102600 seconds, and the day is a Tuesday.
  return double(QDateTime(QDate(2026, 3, 10), QTime(8, 30), QTimeZone(8 * 3600)).toSecsSinceEpoch());
}

// Gives the same bytes for the same field at any time, so the check can build them again instead
// of keeping them. The field name in front makes the files differ: thumb_key starts
// "thumb_key:0,44,88,". The largest product, 2999 * 104729, still fits a 32-bit int.
QByteArray scheduledBytes(const QString& field) {
  QByteArray data = field.toUtf8() + ':';
  for (int i = 0; i < 3000; ++i) data += QByteArray::number(i * 104729 % 997) + ',';
  return data;
}

// A file of a scheduled message as its view model stores it before making the task: zipped
// under the task's password and uploaded; answers the upload object that names its payload key.
filetransfer::UploadObjectPtr uploadScheduledFile(const QString& field, const QString& password) {
  const QString name = DNMRMediaFileManager::createRadonFileName();
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(scheduledBytes(field), path));
  // Zipped under the task's own password, which later has to turn up in the payload as
  // zip_password for the archive to be opened again.
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(path, password);
  const auto hub = Hub::hubHandler();
  EXPECT_TRUE(archive && hub);
  // Without an archive or a hub nothing is uploaded, and the null result stops the test at its
  // ASSERT.
  if (!archive || !hub) return nullptr;
  auto object = std::make_shared<filetransfer::UploadObject>();
  object->fileData = *archive;
  object->fields = field;
  object->fileName = name;
  object->mime = QStringLiteral("application/zip");
  // -100 stands for no answer yet. The value is shared and atomic because the completion may run
  // on another thread, or after the wait below has ended.
  auto done = std::make_shared<std::atomic<qint64>>(-100);
  hub->uploadByFileDict(
      {{field, object}}, QStringLiteral("file"), QStringLiteral("@v2"),
      [done](qint64 code, const std::optional<QList<filetransfer::UploadObjectPtr>>&) { *done = code; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return done->load() != -100; }, 30000));
  EXPECT_EQ(done->load(), filetransfer::kUploadBatchStored) << field.toStdString();
  // The upload fills s3Key in the object passed in, which is why that object is returned and then
  // attached to the task.
  EXPECT_TRUE(object->s3Key.endsWith(QStringLiteral("@v2"))) << field.toStdString();
  return object;
}

// Adds to the broadcast set-up a bundle with one changed entry and a way to look into the
// emulator's storage.
class ScheduleConversation : public BroadcastConversation {
 protected:
  void SetUp() override {
    BroadcastConversation::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    // The bundle's "API_DOMAIN" names a host nobody answers on: the schedule call must go to the
    // current service host.
    QFile shipped(QStringLiteral(":/config/bundle.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Starts from the shipped configuration and replaces one entry, so the other settings stay as
    // they are.
    QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
    bundle.insert(QStringLiteral("API_DOMAIN"), QStringLiteral("127.0.0.1:9"));
    const QString path = testsupport::writeFreshFile("bundle", "bundle.json", QJsonDocument(bundle).toJson());
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  }
  void TearDown() override {
    platform::Bundle::overrideConfigurationFile(QString());
    BroadcastConversation::TearDown();
  }
  // The archive the storage holds under a stored key, opened with the password.
  std::optional<QByteArray> storedFile(const QString& storedKey, const QString& password) {
    // The stored key carries the version suffix and the storage name does not: "abc@v2" is looked
    // up as "file/abc".
    QString name = storedKey;
    name.chop(3);  // "@v2"
    const QJsonValue found =
        emulator->control(QStringLiteral("storage.object"), {{QStringLiteral("key"), QStringLiteral("file/") + name}});
    // An object the storage does not hold gives nullopt, which differs from the expected bytes and
    // fails the comparison instead of crashing it.
    if (!found.isObject()) return std::nullopt;
    const QByteArray archive =
        QByteArray::fromBase64(found.toObject().value(QStringLiteral("base64")).toString().toLatin1());
    return filetransfer::ZipPacking::unzipData(archive, password, filetransfer::archivecaps::kFile);
  }
};

}  // namespace

// Takes seven kinds through the same steps: upload the files, send the task, then compare the
// service's entry, the decrypted payload and the stored archives with the case.
TEST_F(ScheduleConversation, EachKindIsHandedToTheServiceWithItsUploadedFilesAndItsRepetition) {
  const double start = tenthOfMarchAt0830Plus8();
  // Sixty days, or 5184000 seconds, after the start. Cases without an end date are the one-off
  // ones.
  const double end = start + 60 * 86400.0;
  // `task` chooses what is sent and `type` is the number expected on the wire. With an end date, a
  // weekday means weekly, a day of the month means monthly, and neither means daily.
  struct Case {
    const char* name;
    qint32 task;
    int type;
    QString text;
    QJsonObject init;
    QStringList files;  // payload keys of the files uploaded first
    std::optional<double> endDate;
    QString dayOfWeek, date;
  };
  const std::vector<Case> cases = {
      {"text, one-off", DNMRShareUploadTask::kTaskText, 600, "see you on tuesday", {}, {}, std::nullopt, {}, {}},
      {"sticker, daily", DNMRShareUploadTask::kTaskSticker, 33, R"({"stickerId":"st-9"})", {}, {}, end, {}, {}},
      {"gif, weekly", DNMRShareUploadTask::kTaskGif, 7, R"({"gif_key":"gif-9@v2"})", {}, {}, end, "wed", {}},
      {"photo, monthly", DNMRShareUploadTask::kTaskPhoto, 604, {}, {}, {"thumb_key", "image_key"}, end, {}, "10"},
      {"voice, weekly", DNMRShareUploadTask::kTaskVoice, 605, {}, {}, {"voice_key"}, end, "fri", {}},
      {"video, daily",
       DNMRShareUploadTask::kTaskVideo,
       606,
       {},
       {{"video_size", "9000"}, {"video_duration", "4"}},
       {"thumb_key", "video_key"},
       end,
       {},
       {}},
      {"file, one-off",
       DNMRShareUploadTask::kTaskFile,
       608,
       {},
       {{"file_size", "9000"}, {"file_name", "plan.txt"}},
       {"file_key"},
       std::nullopt,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = DNMRShareUploadTask::create();
    task->taskType = c.task;
    task->triggerTime = start;
    task->endDate = c.endDate;
    task->dayOfWeek = c.dayOfWeek;
    task->date = c.date;
    task->text = c.text;
    task->scheduleInitInfo = c.init;
    // Taken from the task before the uploads, because the archives and the payload have to agree
    // on one password.
    const QString password = task->zipPassword();
    // Remembers the stored key of each uploaded field, to be compared with what the payload and
    // the service's entry name.
    QHash<QString, QString> keys;
    for (const QString& field : c.files) {
      const auto object = uploadScheduledFile(field, password);
      ASSERT_TRUE(object);
      task->scheduleFileDict << object;
      keys.insert(field, object->s3Key);
    }
    auto outcome = std::make_shared<std::atomic<qint32>>(-1);
    auto replyStatus = std::make_shared<std::atomic<qint64>>(-1);
    // The status is stored before the outcome on purpose. The wait below watches the outcome, so
    // once that has left -1 the reply's status is already in place.
    task->completion = [outcome, replyStatus](qint32 state, const QJsonValue& reply) {
      *replyStatus = reply.toObject().value(QStringLiteral("status")).toInteger(-1);
      *outcome = state;
    };
    // The emulator keeps its list over the whole loop. The count taken before the send shows that
    // one entry was added, which makes the last entry this case's own.
    const qsizetype before = emulator->control(QStringLiteral("sync.scheduled")).toArray().size();
    task->doSendUserName(alice.name, alice.userId, QStringLiteral("Alice"), alice.token(), false,
                         {{bob.name, bob.name, QString(), filetransfer::DNMRShareUploadTaskReceiver::kPerson}});
    ASSERT_TRUE(testsupport::spinUntil([&] { return outcome->load() >= 0; }, 30000));
    EXPECT_EQ(outcome->load(), DNMRShareUploadTask::kStateDone);
    EXPECT_EQ(replyStatus->load(), 1);

    const QJsonArray scheduled = emulator->control(QStringLiteral("sync.scheduled")).toArray();
    ASSERT_EQ(scheduled.size(), before + 1);
    const QJsonObject entry = scheduled.last().toObject();
    const QJsonObject message = entry.value("message").toObject();
    EXPECT_EQ(message.value("topic").toString(), QStringLiteral("user/bob/MessageBox"));
    EXPECT_EQ(message.value("type").toInt(), c.type);
    // The repetition as the service keeps it.
    EXPECT_EQ(entry.value("startDate").toInteger(), qint64(start) * 1000);
    // A one-off has no end date of its own, and the service is given the start plus one day,
    // 1773189000000. A repeated one ends after the sixty days, at 1778286600000.
    EXPECT_EQ(entry.value("endDate").toInteger(), qint64(c.endDate.value_or(start + 86400)) * 1000);
    // A missing field reads as an empty string, so this holds for the kinds without a weekday
    // whether the field is absent or empty.
    EXPECT_EQ(entry.value("dayOfWeek").toString(), c.dayOfWeek);
    // The type of "date" differs by case: a repeated message carries it as text, "10" for the
    // monthly photo, while a one-off carries day and month as numbers.
    if (c.endDate) {
      EXPECT_EQ(entry.value("date").toString(), c.date);
      EXPECT_FALSE(entry.contains("month"));
    } else {
      EXPECT_TRUE(entry.value("date").isDouble() && entry.value("month").isDouble()) << "a one-off names its day";
    }
    // The payload names the uploaded files, whose archives open with its password to the bytes.
    const QJsonObject envelope = QJsonDocument::fromJson(message.value("payload").toString().toUtf8()).object();
    // The content is encrypted under a key that itself travels in the envelope; alice's account
    // key opens it. If any step fails the JSON does not parse and the payload is empty, which the
    // next check reports.
    const QJsonObject payload =
        QJsonDocument::fromJson(HashKey::decodeStr(envelope.value("hash_content").toString(),
                                                   envelope.value("hash_content_key").toString(),
                                                   HashKey::getGroupAESByAccountName(alice.name))
                                    .toUtf8())
            .object();
    EXPECT_FALSE(payload.isEmpty()) << "the payload opens with alice's key";
    QStringList fileKeys;
    for (const QJsonValue& key : entry.value("fileKeys").toObject()) fileKeys << key.toString();
    // The kinds without files expect an empty list, which a missing fileKeys object gives as well.
    EXPECT_EQ(fileKeys.size(), c.files.size());
    for (const QString& field : c.files) {
      SCOPED_TRACE(field.toStdString());
      EXPECT_EQ(payload.value(field).toString(), keys.value(field));
      EXPECT_TRUE(fileKeys.contains(keys.value(field)));
      // Opened with the password found in the payload and not with the task's, so it shows that a
      // receiver can open the file from the message alone.
      EXPECT_EQ(storedFile(keys.value(field), payload.value("zip_password").toString()),
                std::optional<QByteArray>(scheduledBytes(field)));
    }
    // The values given at the start come through unchanged in type too: "9000" stays a string, and
    // a number would not compare equal.
    for (auto it = c.init.begin(); it != c.init.end(); ++it) EXPECT_EQ(payload.value(it.key()), it.value());
    // Without files the payload is compared as a whole, so an extra field fails. Plain text is
    // wrapped as "msg", while sticker and gif already give their text as JSON, which becomes the
    // payload itself.
    if (c.files.isEmpty()) {
      const QJsonObject expected = c.type == foundation::kWireScheduledText
                                       ? QJsonObject{{"msg", c.text}}
                                       : QJsonDocument::fromJson(c.text.toUtf8()).object();
      EXPECT_EQ(payload, expected);
    }
  }
}

// ---- drafts ----

namespace {

// The name of the second computer's entry in the share, not an account name: both computers log in
// as alice.
const QString kAliceSecond = QStringLiteral("alice-second");
const QString kDraft = QStringLiteral("half a thought for bob");
const QString kDraftTopic = QStringLiteral("user/bob/MessageBox");

// Used by both processes, so that the sending and the receiving computer run with draft sync
// switched on.
void installDraftClient() {
  installAreas();
  DNMRIMWebServicer::setDraftSyncEnabledForTesting(true);
  engine::DraftArea::install();
}

// Sets up one account on two computers: the first in this process, the second in a child that
// reads its identity from the share.
class DraftConversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 1101, 0);
    // A copy in which just the device changes, so account and keys are the same while the service
    // sees another computer. Its uuid is registered along with alice below.
    Identity second = alice;
    second.device = QStringLiteral("alice-second-computer");
    const Identity bob = Identity::make(QStringLiteral("bob"), 1102, 0);
    conversationtest::seedOnService(*emulator, alice, {second.uuid()});
    conversationtest::seedOnService(*emulator, bob);
    const QJsonObject people{{alice.name, alice.toJson()}, {kAliceSecond, second.toJson()}};
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    marks = share.marks;
    // Clears what an earlier run left for this account, since an old draft or chat room would blur
    // what the test sees.
    peertest::removeDatabaseOf(alice.name);
    installDraftClient();
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(alice.name)));
  }
  void TearDown() override {
    // The child is collected first, while the emulator it talks to is still up.
    children.collect(HasFailure());
    conversationtest::bringDown();
    // The factories, the draft switch and the login name are process-wide and are reset one by
    // one, so that the next test starts without them.
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
                                                            nullptr);
    for (const auto kind : {DNMRIMWebServicer::AreaKind::Read, DNMRIMWebServicer::AreaKind::SyncDelete,
                            DNMRIMWebServicer::AreaKind::Draft})
      DNMRIMWebServicer::registerAreaFactory(kind, nullptr);
    DNMRIMWebServicer::setDraftSyncEnabledForTesting(std::nullopt);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }
  // Rebuilt from the stored marks folder; the rest stays at its defaults, which is enough for
  // setting and awaiting marks.
  Share share() const {
    Share s;
    s.marks = marks;
    return s;
  }
  // The server's time of alice's draft of the topic, once it holds one (0 before).
  qint64 serverDraftTime() {
    for (const QJsonValue& draft : emulator->control(QStringLiteral("message.state"))
                                       .toObject()
                                       .value("drafts")
                                       .toObject()
                                       .value("alice")
                                       .toArray())
      if (draft.toObject().value("topic").toString() == kDraftTopic)
        return draft.toObject().value("serverTime").toInteger();
    return 0;
  }

  Identity alice;
  QString marks, sharePath;
  peertest::Children children;
};

}  // namespace

// The second computer has to be running before the draft is stored, so the draft reaches a client
// that is already connected.
TEST_F(DraftConversation, ADraftTypedOnOneComputerAppearsOnTheSecond) {
  QProcess* second = children.start(kShareVariable, sharePath, QStringLiteral("DraftPeer.AliceSecondComputer"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("second-up")));

  // Alice types in her chat with bob: the chat view stores the draft and hands it to draft sync.
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson);
  ASSERT_TRUE(room && room->chatRoomId());
  DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
    // The room keeps its input as JSON, not as plain text. The draft contains no quotes or
    // backslashes, so it can be put in place of %1 without escaping.
    room->inputText = QStringLiteral(R"({"type":0,"text":"%1"})").arg(kDraft);
    room->updateInpuTextAndDraftTimeWithDB(db);
  });
  const auto servicer = webServicer();
  ASSERT_TRUE(servicer);
  ASSERT_TRUE(servicer->draft_addSyncDraftJobFromTopic(
      kDraftTopic, DNMRIMWebServicer::draft_createPayload(kDraft, alice.name), kDraft, false, *room->chatRoomId()));
  // Uploaded: the service holds it and this computer keeps the service's time of it.
  qint64 serverTime = 0;
  // The poll assigns while it compares, so serverTime holds the service's value once the wait
  // succeeds.
  ASSERT_TRUE(testsupport::spinUntil([&] { return (serverTime = serverDraftTime()) > 0; }, 30000));
  // The service counts in milliseconds and the room in seconds with a fraction: 1773102600250 is
  // expected as 1773102600.25.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return ChatRoom::readByID(room->chatRoomId())->draftServerTime == serverTime / 1000.0; }, 30000));
  EXPECT_EQ(ChatRoom::readByID(room->chatRoomId())->getInputTextString(), kDraft);

  // Doubles as the signal that the upload is confirmed: the second computer waits for this mark
  // before it compares times.
  share().mark(kManifest, QJsonDocument(QJsonObject{{"serverTime", serverTime}}).toJson());
  peertest::expectPassed(peertest::finishPeer(*second));
}

TEST(DraftPeer, AliceSecondComputer) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the draft test";
  ASSERT_TRUE(peertest::childBringUp(share, kAliceSecond, installDraftClient));
  share.mark(QStringLiteral("second-up"));
  // The draft shows in the chat with bob here too, without anything typed on this computer.
  ChatRoomPtr room;
  // Nothing in this process creates the chat with bob, so the room may be null for a while and is
  // checked before its text is read.
  const bool shown = testsupport::spinUntil(
      [&] {
        room = ChatRoom::readByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson);
        return room && room->getInputTextString() == kDraft;
      },
      60000);
  EXPECT_TRUE(shown) << "the draft reached the second computer";
  ASSERT_TRUE(share.waitForMark(kManifest));
  ASSERT_TRUE(room);
  // Compared in whole seconds: the integer division drops the milliseconds, so 1773102600250 is
  // expected as 1773102600, while the first computer is expected to keep the fraction.
  EXPECT_EQ(room->draftServerTime, double(share.readMark(kManifest).value("serverTime").toInteger() / 1000));
  conversationtest::bringDown();
  // There is no fixture here to reset the process-wide switch, so the peer does it itself.
  DNMRIMWebServicer::setDraftSyncEnabledForTesting(std::nullopt);
}
