// The safe-box item record against alice's keyed database: the row and dictionary forms, items
// made from chat messages, the file names (hostile names included), the accessors, equality, the
// queries and deletions, and the file check with its fallback to the servicer's download.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

// Inputs and expected texts go through the same serialiser, so a stored text can be compared with
// its payload as a plain string.
QString json(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

// Replaces the static download hook with a recorder, so a test sees which item would be fetched,
// and for which account, while nothing is transferred.
class SafeBoxMessageTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so the failure has
    // to be checked here before going on.
    if (HasFatalFailure()) return;
    // The hook is static and the lambda captures this fixture, so it must not stay installed after
    // the test. TearDown replaces it with an empty one.
    SafeBoxMessage::setDownloadHook([this](const QString& account, const SafeBoxMessagePtr& item) {
      downloads.push_back({account, item});
    });
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp failed, so this also runs when the recorder was
    // never installed.
    SafeBoxMessage::setDownloadHook({});
    EngineTest::TearDown();
  }
  // Lends the work an open connection from the queue; inside it the tests call the query forms
  // that take this connection. ASSERT leaves only this helper or the lambda, so the calling test
  // continues after a failure here.
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
  // Builds an unsaved item with group chat 1 and sender alice as defaults. The create time decides
  // whether it looks synchronised: 2000 also sets the keep key "K2000", while leaving it out keeps
  // both unset, which the queries treat as not yet uploaded.
  static SafeBoxMessagePtr item(int kind, const QJsonObject& info, std::optional<qint64> createTime = std::nullopt) {
    auto made = std::make_shared<SafeBoxMessage>();
    made->messageType = kind;
    made->text = json(info);
    made->global_id = 0;
    made->server_time_ms = 1700000000000LL;
    made->time_ms = 1700000000000LL;
    made->sender = QStringLiteral("alice");
    made->isGroup = true;
    made->chatroom_id = 1;
    made->downloadStatus = 0;
    made->create_time_ms = createTime;
    if (createTime) made->keep_key = QStringLiteral("K%1").arg(*createTime);
    return made;
  }
  // Puts a file in the chat media folder, not in the safe-box folder. EXPECT is used because
  // ASSERT cannot appear in a function that returns a value. The QFile destructor closes the file,
  // so the bytes are written out by the time the caller uses the path.
  static QString mediaFile(const QString& name, const QByteArray& bytes) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Holds shared pointers, so a test can check that the hook received the very object it made and
  // not an equal copy. Requests add up over one test, and each test starts with an empty list
  // because it gets its own fixture.
  std::vector<std::pair<QString, SafeBoxMessagePtr>> downloads;
};

TEST_F(SafeBoxMessageTest, EveryFieldRoundTripsThroughTheRowAndTheDictionary) {
  auto kept = item(8, {{"file_name", "report.pdf"}, {"file_key", "fk"}}, 1700000500000LL);
  kept->global_id = 4411;
  kept->chatroom_id = 7;
  kept->downloadStatus = 100;
  kept->keep_id = 55;
  ASSERT_TRUE(kept->create());
  // create() fills in the row identifier, which item() leaves unset. UID() joins the global id and
  // that identifier, so row 1 would give "4411_1".
  ASSERT_TRUE(kept->identifier);
  EXPECT_EQ(kept->UID(), QStringLiteral("4411_%1").arg(*kept->identifier));

  // Unsynchronised: NULL create time and keep id stay NULL through a read and a write back.
  auto local = item(0, {{"msg", "note"}});
  // item() sets the flag to true, so this second row makes sure that false is also stored and read
  // back.
  local->isGroup = false;
  ASSERT_TRUE(local->create());

  const QList<SafeBoxMessagePtr> all = SafeBoxMessage::listAll();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0]->toDictionary(), kept->toDictionary());
  EXPECT_EQ(all[1]->toDictionary(), local->toDictionary());
  EXPECT_FALSE(all[1]->create_time_ms);
  EXPECT_FALSE(all[1]->keep_id);
  EXPECT_TRUE(all[1]->keep_key.isNull());
  EXPECT_FALSE(all[1]->isGroup);
  // Writes back an item that was read from the database. The count below must still be exactly 1:
  // it would be 0 if unset values were saved as zeros, and 2 if the update added a row.
  ASSERT_TRUE(all[1]->update());
  inDB([](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT COUNT(*) FROM SafeBoxMessage WHERE create_time IS NULL AND keep_id IS NULL"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(0), 1);
    // The result set is closed while the connection is still lent to this block.
    rs.close();
  });

  // The dictionary form builds the same item; a template's values win; copies keep the row's fields.
  const SafeBoxMessagePtr again = SafeBoxMessage::fromDictionary(kept->toDictionary());
  EXPECT_EQ(again->toDictionary(), kept->toDictionary());
  EXPECT_EQ(kept->toDictionaryWithTemplate({{"msg", "X"}}).value("msg").toString(), QStringLiteral("X"));
  EXPECT_EQ(kept->toDictionary().value("is_group"), QVariant(true));
  const SafeBoxMessagePtr copy = kept->copy();
  // copy() does not carry this flag over: the source has true and the copy reads false. It is set
  // by hand so that the two dictionaries can be compared whole.
  EXPECT_FALSE(copy->isGroup);
  copy->isGroup = true;
  EXPECT_EQ(copy->toDictionary(), kept->toDictionary());

  // Seconds of the server time.
  EXPECT_EQ(kept->server_time(), 1700000000);
  // The setter takes seconds and drops the fraction before scaling: 1700000123.9 becomes
  // 1700000123, stored as 1700000123000 ms.
  kept->setServer_time(1700000123.9);
  EXPECT_EQ(kept->server_time_ms, 1700000123000LL);
}

TEST_F(SafeBoxMessageTest, ItemsFromTextPhotoFileAndVoiceMessages) {
  const QString textPayload = json({{"msg", "hello"}});
  const ChatPtr text =
      messagerows::chat(3).sender("bob").globalId(901).serverTime(1700000001.5).fromDevice(2).text(textPayload).build();
  const SafeBoxMessagePtr fromText = SafeBoxMessage::initWithMessage(text);
  EXPECT_EQ(fromText->messageType, 0);
  EXPECT_EQ(fromText->text, textPayload);
  EXPECT_EQ(fromText->getMessageString(), QStringLiteral("hello"));
  EXPECT_EQ(fromText->global_id, 901);
  // Here the fraction is kept: 1700000001.5 s becomes 1700000001500 ms.
  EXPECT_EQ(fromText->server_time_ms, 1700000001500LL);
  EXPECT_EQ(fromText->chatroom_id, 3);
  EXPECT_EQ(fromText->sender, QStringLiteral("bob"));
  EXPECT_FALSE(fromText->isGroup);
  EXPECT_EQ(fromText->fromDevice, 2);
  EXPECT_EQ(fromText->downloadStatus, 0);
  EXPECT_TRUE(fromText->keep_key.isNull());
  EXPECT_FALSE(fromText->create_time_ms);
  // time_ms is the moment the item is made, not the time of the chat message, so it can only be
  // compared with the clock, within a minute.
  EXPECT_NEAR(double(*fromText->time_ms), double(QDateTime::currentMSecsSinceEpoch()), 60000.0);

  const QString photoPayload = json({{"image_key", "ik"}, {"thumb_key", "tk"}, {"image_width", 10}});
  // The same initWithMessage call takes a group message; the message's type is what makes isGroup
  // true, and its group id 12 becomes the chatroom id.
  const GroupChatPtr photo =
      messagerows::group(12).sender("carol").kind(2).globalId(902).serverTime(1700000002).text(photoPayload).build();
  const SafeBoxMessagePtr fromPhoto = SafeBoxMessage::initWithMessage(photo);
  EXPECT_EQ(fromPhoto->messageType, 2);
  EXPECT_EQ(fromPhoto->text, photoPayload);
  EXPECT_TRUE(fromPhoto->isGroup);
  EXPECT_EQ(fromPhoto->chatroom_id, 12);

  const QString filePayload = json({{"file_name", "a.txt"}, {"file_key", "fk"}, {"file_size", 3}});
  const SafeBoxMessagePtr fromFile =
      SafeBoxMessage::initWithMessage(messagerows::chat(3).kind(8).text(filePayload).build());
  EXPECT_EQ(fromFile->messageType, 8);
  EXPECT_EQ(fromFile->text, filePayload);

  // A voice message becomes a file item; its size is its file's, or 0 when the file is missing.
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    // Each pass uses its own name, so the file written in the first pass cannot be found by the
    // second.
    const QString voiceName = present ? QStringLiteral("voice-here.m4a") : QStringLiteral("voice-gone.m4a");
    if (present) mediaFile(voiceName, QByteArray(1234, 'v'));
    // The voice path and key are repeated under the file names file_path and file_key, which a
    // kind 8 item is read by, while voice_key stays in the text as well.
    const SafeBoxMessagePtr fromVoice = SafeBoxMessage::initWithMessage(
        messagerows::chat(3).kind(3).text(json({{"voice_path", voiceName}, {"voice_key", "vk"}})).build());
    EXPECT_EQ(fromVoice->messageType, 8);
    const QJsonObject info = fromVoice->mediaInfo();
    EXPECT_EQ(info.value("file_size").toInteger(), present ? 1234 : 0);
    EXPECT_EQ(info.value("file_key").toString(), QStringLiteral("vk"));
    EXPECT_EQ(info.value("file_path").toString(), voiceName);
    EXPECT_EQ(info.value("voice_key").toString(), QStringLiteral("vk"));
    // The name carries the time of conversion, so only its shape can be checked. Hours run from 01
    // to 24: "24" is accepted and "00" is not.
    const QRegularExpression name(
        QStringLiteral(R"(^brisvane_audio_\d{4}-\d{2}-\d{2}_(0[1-9]|1\d|2[0-4]):[0-5]\d:[0-5]\d\.m4a$)"));
    EXPECT_TRUE(name.match(info.value("file_name").toString()).hasMatch())
        << info.value("file_name").toString().toStdString();
  }
}

TEST_F(SafeBoxMessageTest, FileNamesAreOneSafeComponentInTheSafeBoxFolder) {
  // Local names are built from the row identifier and uploaded names from the keep key. Thumbnail
  // names leave out the file's own name and end in "_thumb.jpg".
  struct Case {
    int kind;
    QJsonObject info;
    std::optional<qint64> identifier;
    QString keepKey;
    QString local, uploaded, localThumb, uploadedThumb;
  };
  // Kind 8 appends its file name, kinds 2 and 6 only an ending, kind 0 nothing. Without an
  // identifier (unset or 0) and a keep key, all names are empty. Each part is cleaned before
  // joining: slashes and backslashes become "_", and the second dot of ".." does too, so "../x"
  // turns into ".__x". A dot at the end of a part is also replaced: "K." becomes "K_", then ".jpg"
  // follows.
  const std::vector<Case> cases = {
      {8,
       {{"file_name", "report.pdf"}},
       12,
       "K",
       "keep_local_12_report.pdf",
       "keep_K_report.pdf",
       "keep_local_12_thumb.jpg",
       "keep_K_thumb.jpg"},
      {2, {{"gif_key", "g"}}, 3, "K", "keep_local_3.gif", "keep_K.gif", "keep_local_3_thumb.jpg", "keep_K_thumb.jpg"},
      {2, {}, 3, "K", "keep_local_3.jpg", "keep_K.jpg", "keep_local_3_thumb.jpg", "keep_K_thumb.jpg"},
      {6, {}, 4, "K", "keep_local_4.mp4", "keep_K.mp4", "keep_local_4_thumb.jpg", "keep_K_thumb.jpg"},
      {0, {{"msg", "x"}}, 5, "K", "keep_local_5", "keep_K", "keep_local_5_thumb.jpg", "keep_K_thumb.jpg"},
      {8, {{"file_name", "a.pdf"}}, std::nullopt, "", "", "", "", ""},
      {8, {{"file_name", "a.pdf"}}, 0, QString(), "", "", "", ""},
      // Names from peers and keep keys from the server never leave the folder.
      {8,
       {{"file_name", "../x"}},
       9,
       "../../up",
       "keep_local_9_.__x",
       "keep_.__.__up_.__x",
       "keep_local_9_thumb.jpg",
       "keep_.__.__up_thumb.jpg"},
      {8,
       {{"file_name", "a/b"}},
       9,
       "k\\e/y",
       "keep_local_9_a_b",
       "keep_k_e_y_a_b",
       "keep_local_9_thumb.jpg",
       "keep_k_e_y_thumb.jpg"},
      {8,
       {{"file_name", ".."}},
       9,
       "..",
       "keep_local_9_._",
       "keep_.__._",
       "keep_local_9_thumb.jpg",
       "keep_.__thumb.jpg"},
      {2, {}, 9, "K.", "keep_local_9.jpg", "keep_K_.jpg", "keep_local_9_thumb.jpg", "keep_K__thumb.jpg"},
  };
  // The folder is taken from the path of a probe name, so the test does not depend on where the
  // safe box lies on disk.
  const QString folder =
      QFileInfo(DNMRMediaFileManager::getKeepFilePathByFileName(QStringLiteral("probe"))).absolutePath();
  ASSERT_FALSE(folder.isEmpty());
  for (size_t i = 0; i < cases.size(); ++i) {
    // Several cases share a kind, so the index is what tells a failing one apart.
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    SafeBoxMessage made;
    made.messageType = c.kind;
    made.text = json(c.info);
    made.identifier = c.identifier;
    made.keep_key = c.keepKey;
    EXPECT_EQ(made.fetchFileNameIsUploaded(false), c.local);
    EXPECT_EQ(made.fetchFileNameIsUploaded(true), c.uploaded);
    EXPECT_EQ(made.fetchThumbFileNameIsUploaded(false), c.localThumb);
    EXPECT_EQ(made.fetchThumbFileNameIsUploaded(true), c.uploadedThumb);
    for (const QString& name : {c.local, c.uploaded, c.uploadedThumb}) {
      // An empty name stands for an item that cannot be named yet, so there is no path to check.
      if (name.isEmpty()) continue;
      const QString path = DNMRMediaFileManager::getKeepFilePathByFileName(name);
      ASSERT_FALSE(path.isEmpty()) << name.toStdString();
      EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << name.toStdString();
    }
  }
  // A very long name is cut, keeping its ending.
  SafeBoxMessage longName;
  longName.messageType = 8;
  longName.identifier = 1;
  // The character takes three bytes in UTF-8, so the 400 of them make 1200 bytes. The limit below
  // is counted in bytes, not in characters.
  longName.text = json({{"file_name", QString(400, QChar(0x6587)) + QStringLiteral(".pdf")}});
  const QString cut = longName.fetchFileNameIsUploaded(false);
  EXPECT_LE(cut.toUtf8().size(), 255);
  EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf")));
}

TEST_F(SafeBoxMessageTest, AccessorsNameEachKindsKeys) {
  // Expected key names for one kind. A null QString compares equal to an empty one, so QString()
  // here accepts either.
  struct Case {
    int kind;
    QString path, key, image, size, thumbPath;
  };
  // The image key names the picture to show: the image itself for kind 2, but the thumbnail for
  // kinds 6 and 8. Kind 8 has no thumbnail path key of its own even so. The size key also differs,
  // video_size for kind 6 against file_size for 2 and 8.
  const std::vector<Case> cases = {
      {2, "image_path", "image_key", "image_path", "file_size", "thumb_path"},
      {3, "voice_path", "voice_key", QString(), QString(), QString()},
      {6, "video_path", "video_key", "thumb_path", "video_size", "thumb_path"},
      {8, "file_path", "file_key", "thumb_path", "file_size", QString()},
      {4, QString(), QString(), QString(), QString(), QString()},
      {5, QString(), QString(), QString(), QString(), QString()},
      {7, QString(), QString(), QString(), QString(), QString()},
      {0, QString(), QString(), QString(), QString(), QString()},
      {30, QString(), QString(), QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SafeBoxMessage made;
    made.messageType = c.kind;
    EXPECT_EQ(made.mediaInfo_key_path(), c.path);
    EXPECT_EQ(made.mediaInfo_key_key(), c.key);
    EXPECT_EQ(made.mediaInfo_key_image(), c.image);
    EXPECT_EQ(made.mediaInfo_key_size(), c.size);
    EXPECT_EQ(made.mediaInfo_key_thumb_path(), c.thumbPath);
    // These three names do not depend on the kind, so they are expected even for kinds without
    // files.
    EXPECT_EQ(made.mediaInfo_key_thumb_key(), QStringLiteral("thumb_key"));
    EXPECT_EQ(made.mediaInfo_key_zipPassowrd(), QStringLiteral("zip_password"));
    EXPECT_EQ(made.mediaInfo_key_duration(), QStringLiteral("video_duration"));
  }
  // Kinds without files: the file check does nothing.
  SafeBoxMessage other;
  other.messageType = 4;
  // A path is given on purpose, so that it is the kind and not a lack of data that stops the
  // check.
  other.text = json({{"file_path", "x"}});
  other.checkAndDownload();
  EXPECT_FALSE(other.downloadStatus);
  EXPECT_TRUE(downloads.empty());

  // Display text: a message object as its JSON, a raw text as it is, a non-text kind raw.
  SafeBoxMessage shown;
  shown.messageType = 0;
  shown.text = json({{"msg", QJsonObject{{"a", 1}}}});
  EXPECT_EQ(shown.getMessageString(), QStringLiteral("{\"a\":1}"));
  shown.text = QStringLiteral("plain words");
  EXPECT_EQ(shown.getMessageString(), QStringLiteral("plain words"));
  // A number is neither a string nor an object, so the display text is empty and the raw JSON is
  // not shown.
  shown.text = json({{"msg", 5}});
  EXPECT_EQ(shown.getMessageString(), QString(""));
  EXPECT_FALSE(shown.checkChatCanKeep());
}

TEST_F(SafeBoxMessageTest, EqualityByIdentifierKeepKeyOrNonZeroKeepId) {
  SafeBoxMessage a, b;
  // An item equals itself even with nothing set, while two separate blank items do not match:
  // unset fields are no evidence of equality.
  EXPECT_TRUE(a.isEqual(a));
  EXPECT_FALSE(a.isEqual(b));
  a.keep_id = 0;
  b.keep_id = 0;
  // Zero counts as no keep id, so two zeros do not match, whereas 8 and 8 do.
  EXPECT_FALSE(a.isEqual(b));
  a.keep_id = 8;
  b.keep_id = 8;
  EXPECT_TRUE(a.isEqual(b));
  b.keep_id = 9;
  b.keep_key = QStringLiteral("K");
  EXPECT_FALSE(a.isEqual(b));
  a.keep_key = QStringLiteral("K");
  // The keep key alone is enough here, as the keep ids are still 8 and 9.
  EXPECT_TRUE(a.isEqual(b));
  a.keep_key = QStringLiteral("L");
  a.identifier = 3;
  b.identifier = 3;
  // Now both the keep keys (L and K) and the keep ids differ, so only the identifier 3 can make
  // them equal.
  EXPECT_TRUE(a.isEqual(b));
}

TEST_F(SafeBoxMessageTest, QueriesSearchAndDeletionsByTime) {
  // Create times 3000, 2000 and 1000 give the keys K3000, K2000 and K1000. The photo gets no keep
  // id and still counts as synchronised below, because it has a create time and key.
  const auto note = item(0, {{"msg", "Shopping list"}}, 3000);
  const auto report = item(8, {{"file_name", "Report.PDF"}}, 2000);
  const auto photo = item(2, {{"image_key", "shopping"}}, 1000);
  const auto localOnly = item(0, {{"msg", "not uploaded shopping"}});
  note->keep_id = 30;
  report->keep_id = 20;
  report->downloadStatus = 100;
  // Inserted oldest first, so the newest-first lists below cannot pass by insertion order. The
  // call also fills in the identifiers of the items passed in, which the expected lists read.
  SafeBoxMessage::createModels({photo, report, note, localOnly});
  ASSERT_TRUE(localOnly->identifier);

  const auto ids = [](const QList<SafeBoxMessagePtr>& items) {
    QList<qint64> out;
    // A missing identifier shows up as -1, which no expected list contains.
    for (const auto& i : items) out << i->identifier.value_or(-1);
    return out;
  };
  // Newest create time first, the unsynchronised last.
  EXPECT_EQ(ids(SafeBoxMessage::loadAllSafeBoxItemWithType({}, QString())),
            (QList<qint64>{*note->identifier, *report->identifier, *photo->identifier, *localOnly->identifier}));
  // The list of kinds only filters; an empty one lets every kind through. The result stays in time
  // order, with 2000 before 1000.
  EXPECT_EQ(ids(SafeBoxMessage::loadAllSafeBoxItemWithType({8, 2}, QString())),
            (QList<qint64>{*report->identifier, *photo->identifier}));
  // The search reads "msg" of texts and "file_name" of the rest; a photo never matches.
  EXPECT_EQ(ids(SafeBoxMessage::loadAllSafeBoxItemWithType({}, QStringLiteral("shop"))),
            (QList<qint64>{*note->identifier, *localOnly->identifier}));
  // Matching ignores case: "report.pdf" finds "Report.PDF". The kind filter and the search text
  // apply together.
  EXPECT_EQ(ids(SafeBoxMessage::loadAllSafeBoxItemWithType({8}, QStringLiteral("report.pdf"))),
            (QList<qint64>{*report->identifier}));
  // A search text is a bound value, never SQL.
  EXPECT_TRUE(SafeBoxMessage::loadAllSafeBoxItemWithType({}, QStringLiteral("%' OR 1=1 --")).isEmpty());

  inDB([&](database::Connection& db) {
    EXPECT_EQ(ids(SafeBoxMessage::loadUnUploadMessagesWithDB(db)), (QList<qint64>{*localOnly->identifier}));
    // The report has status 100 and is left out; the other three, including the local-only note,
    // still have 0.
    EXPECT_EQ(SafeBoxMessage::loadUnDownloadMessagesWithDB(db).size(), 3);
    // This query runs oldest first, the reverse of the list shown to the user, and skips the item
    // without a create time.
    EXPECT_EQ(ids(SafeBoxMessage::loadSyncedMessageWithDB(db)),
              (QList<qint64>{*photo->identifier, *report->identifier, *note->identifier}));
    EXPECT_EQ(SafeBoxMessage::getLastCreateTimeWithDB(db)->identifier, note->identifier);
    EXPECT_EQ(SafeBoxMessage::getLastKeepIDWithDB(db)->identifier, note->identifier);
    EXPECT_EQ(SafeBoxMessage::getMessagesWithKeepKey(QStringLiteral("K2000"), db)->identifier, report->identifier);
    EXPECT_EQ(SafeBoxMessage::getMessagesWithKeepID(30, db)->identifier, note->identifier);
    // No match gives a null pointer. The lookups above are dereferenced directly because their
    // rows are known to exist.
    EXPECT_EQ(SafeBoxMessage::getMessagesWithKeepID(31, db), nullptr);
    EXPECT_TRUE(SafeBoxMessage::isKeepKeyAlreadyExist(QStringLiteral("K1000"), db));
    EXPECT_FALSE(SafeBoxMessage::isKeepKeyAlreadyExist(QStringLiteral("K1"), db));
    // A restored key removes the synchronised items up to its time, never the local-only one.
    SafeBoxMessage::deleteCreateTimeLessThanOrEqualTo(2000, db);
  });
  // The limit is inclusive: 1000 and 2000 are gone, 3000 stays, and so does the item that has no
  // create time.
  EXPECT_EQ(ids(SafeBoxMessage::listAll()), (QList<qint64>{*note->identifier, *localOnly->identifier}));
  EXPECT_EQ(SafeBoxMessage::loadMessagesWithIdentifier(*note->identifier, 0).size(), 1);

  inDB([&](database::Connection& db) {
    // After the reset the remaining synchronised note counts as not uploaded too, so the number
    // rises from 1 to 2.
    EXPECT_TRUE(SafeBoxMessage::resetSyncedStatusDB(db));
    EXPECT_EQ(SafeBoxMessage::loadUnUploadMessagesWithDB(db).size(), 2);
  });
  SafeBoxMessage::deleteAll();
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
}

TEST_F(SafeBoxMessageTest, FileCheckCopiesFromTheMediaFolderElseAsksTheServicer) {
  // The chat's file and thumbnail are copied under local names; the keys become "".
  mediaFile(QStringLiteral("chat-report.pdf"), QByteArray("PDF-bytes"));
  auto kept = item(8, {{"file_name", "report.pdf"}, {"file_path", "chat-report.pdf"}, {"file_key", "fk"}});
  kept->downloadStatus = 0;
  // The row has to exist before the file check, because the local file name contains its
  // identifier.
  ASSERT_TRUE(kept->create());
  kept->checkAndDownload();
  const QString localName = QStringLiteral("keep_local_%1_report.pdf").arg(*kept->identifier);
  EXPECT_EQ(kept->downloadStatus, 100);
  EXPECT_EQ(kept->fileName(), localName);
  EXPECT_EQ(kept->mediaInfo().value("file_key").toString(), QString(""));
  QFile copied(DNMRMediaFileManager::getKeepFilePathByFileName(localName));
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("PDF-bytes"));
  // Reading the row again shows that the new status, name and cleared key were saved and not only
  // changed in memory.
  EXPECT_EQ(SafeBoxMessage::listAll().value(0)->toDictionary(), kept->toDictionary());
  EXPECT_TRUE(downloads.empty());
  // Present now: nothing more happens.
  kept->checkAndDownload();
  EXPECT_TRUE(downloads.empty());

  // Not in the media folder: the servicer fetches it, for the signed-in account.
  auto remote = item(8, {{"file_name", "far.pdf"}, {"file_path", "never-here.pdf"}, {"file_key", "fk2"}});
  ASSERT_TRUE(remote->create());
  remote->checkAndDownload();
  // Asserted before the list is indexed, since reading element 0 of an empty vector is undefined.
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].first, QStringLiteral("alice"));
  EXPECT_EQ(downloads[0].second, remote);
  // The recorder never touches the item, so the change from 0 to 1 comes from the file check
  // itself.
  EXPECT_EQ(remote->downloadStatus, 1);

  // A copy that fails is no success: the item is fetched instead, and keeps its keys.
  mediaFile(QStringLiteral("blocked.pdf"), QByteArray("B"));
  auto blocked = item(8, {{"file_name", "b.pdf"}, {"file_path", "blocked.pdf"}, {"file_key", "fk3"}});
  ASSERT_TRUE(blocked->create());
  const QString blockedPath = DNMRMediaFileManager::getKeepFilePathByFileName(blocked->fetchFileNameIsUploaded(false));
  // A directory placed at the destination path makes the copy fail, although the source file is
  // present and readable.
  ASSERT_TRUE(QDir().mkpath(blockedPath));
  // Called directly first, to show that a failed copy is reported as false; the full check then
  // has to turn to the download.
  EXPECT_FALSE(blocked->checkIfFileInMediaFolder(blocked->mediaInfo()));
  blocked->checkAndDownload();
  // Two, because the request for the earlier remote item is still in the list.
  ASSERT_EQ(downloads.size(), 2u);
  EXPECT_EQ(downloads[1].second, blocked);
  EXPECT_EQ(blocked->mediaInfo().value("file_key").toString(), QStringLiteral("fk3"));

  // Deleting a fetched item removes its main file.
  ASSERT_TRUE(kept->deleteRecord());
  EXPECT_FALSE(QFileInfo::exists(DNMRMediaFileManager::getKeepFilePathByFileName(localName)));
  // An item that was never saved has no identifier, so there is no row to delete and the call
  // returns false.
  SafeBoxMessage noRow;
  EXPECT_FALSE(noRow.deleteRecord());
}

TEST_F(SafeBoxMessageTest, PictureComesFromTheSafeBoxFolderOrIsCopiedFromTheMediaFolder) {
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture exists only in the chat media folder at first, so showing it has to go through the
  // copying path.
  ASSERT_TRUE(picture.save(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("thumb-in-chat.jpg")), "JPG"));
  SafeBoxMessage video;
  // For kind 6 the picture is looked up under thumb_path. The item needs no database row for this.
  video.messageType = 6;
  video.text = json({{"thumb_path", "thumb-in-chat.jpg"}});
  const QImage shown = video.getImageForShowing();
  ASSERT_FALSE(shown.isNull());
  // Only the size is compared, since JPEG does not keep exact pixel values.
  EXPECT_EQ(shown.size(), QSize(8, 6));
  EXPECT_TRUE(QFileInfo::exists(DNMRMediaFileManager::getKeepFilePathByFileName(QStringLiteral("thumb-in-chat.jpg"))));
  SafeBoxMessage file;
  // The same text under kind 8 gives no picture, even though the thumbnail now lies in the
  // safe-box folder, so the kind decides and not the file.
  file.messageType = 8;
  file.text = video.text;
  EXPECT_TRUE(file.getImageForShowing().isNull());
}

}  // namespace
