// Forwarding media and re-sending safe-box items to a peer against the emulator: the new row with
// its own copies of the files, the reused storage keys, the forward marks, read-to-delete, albums,
// and the forward builders whose rows the batch publishing sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LogCapture.h"
#include "PublishToBobTestSupport.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using sendtest::SendTest;

using sendtest::decodeEnvelope;

// Text that is not a JSON object gives an empty object, so a bad payload shows up as failed
// comparisons and not as a crash.
QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A new name as the media file manager makes them: a unique text, with the expected ending.
bool isNewName(const QString& name, const QString& source, const QString& ending) {
  // Exactly one dot is allowed with an ending and none without, so a name that kept its old ending
  // and got a new one, such as x.mp4.mp4, is refused. The slash check makes sure it is a bare
  // name.
  return !name.isEmpty() && name != source && name.endsWith(ending) && !name.contains('/') &&
         (ending.isEmpty() ? !name.contains('.') : name.count('.') == 1);
}

// Most helpers are static and work on the signed-in account and the shared bob room. Forwarding is
// checked in two stages: drain for what is stored locally, then nthPayload for what reached bob.
class ForwardTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    // A fatal failure in the base only leaves the base's own SetUp, so it has to be asked for here
    // before its results are used.
    if (HasFatalFailure()) return;
    bob = roomOf(QStringLiteral("bob"));
    ASSERT_TRUE(bob && bob->ownContact);
    // The same key later opens the envelopes in nthPayload.
    bobKey = giveContactKey(bob->ownContact, 222);
    // The tests for forward marks and contact cards expect this name wherever alice herself is the
    // person named.
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  }

  // The forwarding calls hand their work to the immediate queue; an empty task run there returns
  // once that work is done. It says nothing about publishing, which has to be waited for
  // separately.
  static void drain() {
    runOn(manager().immediateQueue(), [] {});
  }

  // A file of the signed-in account's media (or safe-box) folder with the given bytes.
  static QString put(const QString& name, const QByteArray& bytes, bool keep = false) {
    const QString path = keep ? DNMRMediaFileManager::getKeepFilePathByFileName(name)
                              : DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed, and with that flushed, when the function returns, so a forward started
    // afterwards reads all the bytes.
    file.write(bytes);
    return path;
  }
  static QString mediaPath(const QString& name) { return DNMRMediaFileManager::getFilePathByFileName(name); }
  // A file that cannot be opened gives empty bytes, which is why the sources in these tests have
  // content: an absent copy can then never compare equal.
  static QByteArray mediaBytes(const QString& name) {
    QFile file(mediaPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QStringList mediaFolderFiles() {
    // The probe file need not exist; its path only leads to the folder.
    return QFileInfo(mediaPath(QStringLiteral("probe"))).dir().entryList(QDir::Files);
  }

  // Every Chat row stored since the given ones, oldest first.
  static QList<ChatPtr> rowsAfter(qint64 lastId) {
    QList<ChatPtr> out;
    for (const ChatPtr& row : Chat::listAll())
      if (row->chatId().value_or(0) > lastId) out << row;
    return out;
  }
  // The expectation does not stop the test, so with no rows the result is null and callers assert
  // it before use.
  static ChatPtr onlyRow() {
    const QList<ChatPtr> rows = Chat::listAll();
    EXPECT_EQ(rows.size(), 1);
    return rows.isEmpty() ? nullptr : rows.last();
  }
  // Reads the room again from the database, since the shared object does not show what the
  // forwarding stored.
  static ChatRoomPtr bobRoomNow() { return ChatRoom::readByID(bob->chatRoomId()); }
  // Switch and period are set separately so that a test can leave a period in place while the
  // switch is off.
  static void setBurn(bool on, qint64 seconds) {
    const ContactPtr contact = bob->ownContact;
    contact->burnMsgSwitch = on;
    contact->readToDeleteTime = seconds;
    contact->update();
  }
  static QList<AlbumMediaPtr> albumItems(const QString& albumId) {
    QList<AlbumMediaPtr> items;
    const QString account = LoginManager::instance().loginAccountName();
    // The items are read on the database queue of the account and copied out through the reference
    // before the function returns.
    DataBaseManager::instance().getDBQueueWithAccountName(account)->inDatabase(
        [&](database::Connection& db) { items = AlbumMedia::loadMediaByAlbumId(albumId, 1, db); });
    return items;
  }

  // Waits for bob's box to hold n envelopes and answers the last one's payload, decrypted.
  QJsonObject nthPayload(int n, int* wireType = nullptr) {
    // n counts from 1 over everything in the box since the test began, not since the last call.
    EXPECT_TRUE(testsupport::spinUntil([&] { return bobsEnvelopes().size() >= n; }, 30000));
    const QList<QJsonObject> envelopes = bobsEnvelopes();
    // The expectation above does not end the function, so this check keeps a timeout from indexing
    // past the end of the list.
    if (envelopes.size() < n) return {};
    // The wire type stands outside the encrypted part and is therefore read from the envelope
    // itself.
    if (wireType) *wireType = envelopes[n - 1].value("type").toInt();
    return json(decodeEnvelope(envelopes[n - 1], bobKey));
  }

  // Static because the static helpers use it; SetUp assigns it anew for each test, so no room of
  // an earlier database is carried over.
  static inline ChatRoomPtr bob;
  QString bobKey;
};

// Each single-item member: files copied into the media folder under new names, the storage keys
// kept, the row stored at the given status and published with the kind's wire type.
TEST_F(ForwardTest, EachKindIsStoredWithItsOwnCopiesAndPublishedWithTheSourcesKeys) {
  using Entry = void (PersistentIMManager::*)(const QString&, int, const QJsonObject&, const QString&);
  struct FileKey {
    QString key;
    QString ending;  // of the new name
  };
  // Kind is the type in the row, wireType the one in the envelope: an image is 2 in the row and 4
  // on the wire, a voice 3 and 5, while video (6) and file (8) have the same number in both.
  // Status is what the caller passes and finished what confirmation makes of it, one higher: 2
  // becomes 3, 1 becomes 2, 3 becomes 4.
  struct Case {
    const char* name;
    Entry entry;
    bool keep;
    int kind;
    int status;
    int wireType;
    int finished;
    QList<FileKey> files;
    QString storageKey;
  };
  // The kept entries expect the same numbers as their plain counterparts. Only the folder the
  // sources are read from differs, and that is what the keep flag selects.
  const Case cases[] = {
      {"image",
       &PersistentIMManager::sendImageTypeMessageToReceiver,
       false,
       2,
       2,
       4,
       3,
       {{"image_path", ""}, {"thumb_path", ""}, {"gif_path", ".gif"}},
       "image_key"},
      {"voice",
       &PersistentIMManager::sendVoiceTypeMessageToReceiver,
       false,
       3,
       1,
       5,
       2,
       {{"voice_path", ""}},
       "voice_key"},
      {"video",
       &PersistentIMManager::sendVideoTypeMessageToReceiver,
       false,
       6,
       3,
       6,
       4,
       {{"thumb_path", ""}, {"video_path", ".mp4"}},
       "video_key"},
      {"file",
       &PersistentIMManager::sendFileTypeMessageToReceiver,
       false,
       8,
       1,
       8,
       2,
       {{"file_path", ".pdf"}},
       "file_key"},
      {"kept image",
       &PersistentIMManager::sendKeepImageTypeMessageToReceiver,
       true,
       2,
       2,
       4,
       3,
       {{"thumb_path", ""}, {"image_path", ""}},
       "image_key"},
      {"kept voice",
       &PersistentIMManager::sendKeepVoiceTypeMessageToReceiver,
       true,
       3,
       1,
       5,
       2,
       {{"voice_path", ""}},
       "voice_key"},
      {"kept video",
       &PersistentIMManager::sendKeepVideoTypeMessageToReceiver,
       true,
       6,
       3,
       6,
       4,
       {{"thumb_path", ""}, {"video_path", ".mp4"}},
       "video_key"},
  };
  // Counts the finished cases and serves twice more: as a number in the source names and as the
  // position of the envelope to wait for.
  int published = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The highest id before the call separates the new row from those of earlier cases; 0 stands
    // for an empty table.
    const qint64 lastId = Chat::listAll().isEmpty() ? 0 : Chat::listAll().last()->chatId().value_or(0);
    // The storage keys and the password must pass through unchanged, as the forward refers to the
    // content already uploaded under them.
    QJsonObject info{{c.storageKey, "stored-key-1"}, {"thumb_key", "stored-thumb-1"}, {"zip_password", "pw"}};
    QHash<QString, QByteArray> sourceBytes;
    for (const FileKey& f : c.files) {
      // The first case gives src-0-image_path, src-0-thumb_path and src-0-gif_path.gif. The number
      // keeps a later case from overwriting the files of an earlier one.
      const QString name = QStringLiteral("src-%1-%2%3").arg(published).arg(f.key, f.ending.isEmpty() ? "" : f.ending);
      // Each file contains its own name, so copies that were swapped, say picture and thumbnail,
      // are noticed.
      sourceBytes.insert(f.key, ("bytes of " + name).toUtf8());
      put(name, sourceBytes[f.key], c.keep);
      info.insert(f.key, name);
    }
    (manager().*c.entry)(QStringLiteral("bob"), c.status, info, QString());
    drain();

    const QList<ChatPtr> rows = rowsAfter(lastId);
    ASSERT_EQ(rows.size(), 1);
    const ChatPtr row = rows.first();
    EXPECT_EQ(row->messageType, c.kind);
    EXPECT_EQ(row->chatroomId, static_cast<int>(*bob->chatRoomId()));
    // The fallback of -2 is no row id, so a row without an id does not pass by accident.
    EXPECT_EQ(bobRoomNow()->lastReceiveMessageId, row->chatId().value_or(-2));
    const QJsonObject stored = row->txtDict().value_or(QJsonObject());
    EXPECT_EQ(stored.value(c.storageKey).toString(), "stored-key-1");
    EXPECT_EQ(stored.value("zip_password").toString(), "pw");
    for (const FileKey& f : c.files) {
      SCOPED_TRACE(f.key.toStdString());
      const QString newName = stored.value(f.key).toString();
      // The new name must differ from the source's, because two rows that name one file would lose
      // it together when either is deleted.
      EXPECT_TRUE(isNewName(newName, info.value(f.key).toString(), f.ending)) << newName.toStdString();
      // The copy is in the media folder, also for a kept item.
      EXPECT_EQ(mediaBytes(newName), sourceBytes[f.key]);
    }

    ++published;
    int wireType = -1;
    // The counter has just gone up, so it points at the envelope of this very case.
    const QJsonObject payload = nthPayload(published, &wireType);
    EXPECT_EQ(wireType, c.wireType);
    EXPECT_EQ(payload.value(c.storageKey).toString(), "stored-key-1");
    // The envelope can be in bob's box before alice's side has handled the confirmation, so the
    // finished status is read only after the row was reported as updated.
    ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*row->chatId()); }, 30000));
    EXPECT_EQ(Chat::read(*row->chatId())->sendStatus, c.finished);
  }
  // One envelope for each case in total, which also rules out that any row was sent twice.
  EXPECT_EQ(bobsEnvelopes().size(), published);
}

// Deleting either row deletes only the files its own payload names.
TEST_F(ForwardTest, DeletingTheSourceLeavesTheForwardsFiles) {
  struct Case {
    int kind;
    QJsonObject info;
    void (PersistentIMManager::*entry)(const QString&, int, const QJsonObject&, const QString&);
    int status;
  };
  const Case cases[] = {
      {2, {{"image_path", "i1"}, {"thumb_path", "t1"}}, &PersistentIMManager::sendImageTypeMessageToReceiver, 2},
      {3, {{"voice_path", "v1.m4a"}}, &PersistentIMManager::sendVoiceTypeMessageToReceiver, 1},
      {6, {{"thumb_path", "t2"}, {"video_path", "v2.mp4"}}, &PersistentIMManager::sendVideoTypeMessageToReceiver, 3},
      {8, {{"file_path", "report.pdf"}}, &PersistentIMManager::sendFileTypeMessageToReceiver, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const QString& key : c.info.keys()) put(c.info.value(key).toString(), "data");
    // The source is a real row that owns the files, so deleting it below sets off the removal of
    // those files.
    const ChatPtr source = ownRow(bob, c.kind, 9, c.info);
    (manager().*c.entry)(QStringLiteral("bob"), c.status, c.info, QString());
    drain();
    const QList<ChatPtr> rows = rowsAfter(*source->chatId());
    ASSERT_EQ(rows.size(), 1);
    // The new names are taken before the source goes, so they come from the forward's own payload
    // as it was stored.
    const QJsonObject forwarded = rows.first()->txtDict().value_or(QJsonObject());

    source->deleteRecord();
    // The files are removed on the queue of the file manager; this empty task waits for that,
    // since otherwise the checks could run ahead of the removal.
    DNMRMediaFileManager::instance().queue()->sync([] {});
    for (const QString& key : c.info.keys()) {
      SCOPED_TRACE(key.toStdString());
      EXPECT_FALSE(QFile::exists(mediaPath(c.info.value(key).toString())));
      EXPECT_EQ(mediaBytes(forwarded.value(key).toString()), QByteArray("data"));
    }
  }
}

TEST_F(ForwardTest, MissingAndUnusableFileNamesAreNotCopied) {
  // A file of this name in the media folder makes sure the kept voice below fails because of the
  // folder searched, not because the name exists nowhere.
  put(QStringLiteral("only-in-media"), "m");
  testlog::LogCapture log;
  const QJsonObject info{
      {"image_path", "../escape"}, {"thumb_path", 5}, {"gif_path", "/etc/hostname"}, {"image_key", "k"}};
  // The folder is listed before and after, so a stray copy under any name would show.
  const QStringList before = mediaFolderFiles();
  manager().sendImageTypeMessageToReceiver(QStringLiteral("bob"), 2, info, QString());
  // A kept item's names are looked up in the safe-box folder only.
  manager().sendKeepVoiceTypeMessageToReceiver(QStringLiteral("bob"), 1, {{"voice_path", "only-in-media"}}, QString());
  // A name without a file, and no name at all.
  manager().sendVideoTypeMessageToReceiver(QStringLiteral("bob"), 3, {{"video_path", "gone.mp4"}}, QString());
  drain();

  const QList<ChatPtr> rows = Chat::listAll();
  // A file that cannot be copied does not stop the forward: all three rows are made, and the
  // unusable names checked below for image, voice and video are emptied.
  ASSERT_EQ(rows.size(), 3);
  const QJsonObject image = rows[0]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(image.value("image_path").toString(), "");
  EXPECT_EQ(image.value("thumb_path").toString(), "");
  EXPECT_EQ(image.value("gif_path").toString(), "/etc/hostname");  // left as it was, never read
  EXPECT_EQ(image.value("image_key").toString(), "k");
  EXPECT_EQ(rows[1]->txtDict()->value("voice_path").toString(), "");
  const QJsonObject video = rows[2]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(video.value("video_path").toString(), "");
  // The source had no thumbnail name at all; an absent key and an empty text both read as empty
  // here.
  EXPECT_EQ(video.value("thumb_path").toString(), "");
  EXPECT_EQ(mediaFolderFiles(), before);
  // Refusals are logged by key, never with the name.
  EXPECT_TRUE(log.contains("forward: image_path names no file of the account's folder, not copied"));
  EXPECT_TRUE(log.contains("forward: thumb_path is no file name, not copied"));
  EXPECT_TRUE(log.contains("forward: gif_path names no file of the account's folder, not copied"));
  // Covers every captured line, so the names must not appear in any other message either.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("escape") || line.contains("hostname"));
}

TEST_F(ForwardTest, TheForwardSourceIsMarkedOrHidden) {
  // Carol is a stored contact with a display name and erin is not, which is what separates their
  // two cases.
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  carol->displayName = QStringLiteral("Carol C");
  ASSERT_TRUE(carol->create());
  // The source was itself a forward from dave.
  const QJsonObject info{{"voice_key", "k"}, {"forward_from", "dave"}, {"forward_from_display_name", "Dave D"}};
  // Undefined is what a JSON object answers for a key it does not have, so such an expectation
  // means the key must be absent and not just empty.
  struct Case {
    QString from;
    QJsonValue expectedFrom;
    QJsonValue expectedName;
  };
  // For erin the name must vanish, since the old Dave D left beside her account would name the
  // wrong person. The star hides the source and has no name either, and alice is named from the
  // login, not from a contact.
  const Case cases[] = {
      {"carol", "carol", "Carol C"},     {"alice", "alice", "Alice A"}, {"erin", "erin", QJsonValue::Undefined},
      {"*", "*", QJsonValue::Undefined}, {QString(), "dave", "Dave D"},  // no forward source: the source's marks stay
  };
  for (const Case& c : cases) manager().sendVoiceTypeMessageToReceiver(QStringLiteral("bob"), 1, info, c.from);
  drain();
  const QList<ChatPtr> rows = Chat::listAll();
  // One row for each case, stored in the order of the calls, so the index matches row and case.
  ASSERT_EQ(rows.size(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].from.toStdString());
    const QJsonObject stored = rows[i]->txtDict().value_or(QJsonObject());
    EXPECT_EQ(stored.value("forward_from"), cases[i].expectedFrom);
    EXPECT_EQ(stored.value("forward_from_display_name"), cases[i].expectedName);
  }
}

TEST_F(ForwardTest, TheMediaRowTakesThePeersReadToDeletePeriodUnlessDisabled) {
  // The switch is off but a period of 30 is set: the row must get 0, so the period alone is not
  // enough.
  setBurn(false, 30);
  const ChatPtr off = manager().createChatWithMediaInfo({{"a", 1}}, 2, 2, roomOf("bob"));
  setBurn(true, 30);
  // The room is fetched again after the change, so that its contact carries the new setting.
  const ChatRoomPtr room = roomOf("bob");
  const ChatPtr on = manager().createChatWithMediaInfo({{"a", 1}}, 2, 2, room);
  // The last argument switches read-to-delete off for this row, although the peer has it on with
  // 30 seconds.
  const ChatPtr disabled = manager().createChatWithMediaInfo({}, 3, 9, room, true);
  ASSERT_TRUE(off && on && disabled);
  // All three periods are read back from the database, so a value that was set only on the
  // returned object would not pass.
  EXPECT_EQ(Chat::read(*off->chatId())->readToDeleteTime, 0);
  EXPECT_EQ(Chat::read(*on->chatId())->readToDeleteTime, 30);
  EXPECT_EQ(Chat::read(*disabled->chatId())->readToDeleteTime, 0);

  const ChatPtr row = Chat::read(*on->chatId());
  EXPECT_EQ(row->text(), "{\"a\":1}");
  EXPECT_EQ(row->sender, "alice");
  EXPECT_EQ(row->sendStatus, 2);
  EXPECT_EQ(row->messageType, 2);
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->hash_type, 1);
  EXPECT_EQ(row->fromDevice, 1);
  EXPECT_EQ(row->playStatus, 1);
  EXPECT_EQ(row->fromUUID, LoginManager::instance().loginUUID());
  // Without a room there is nothing to store the row in, and the result is null.
  EXPECT_FALSE(manager().createChatWithMediaInfo({}, 2, 2, nullptr));
}

TEST_F(ForwardTest, CopyingStopsAtTheFirstFailedCopy) {
  const QString a = put("a", "A");
  const QString c = put("c", "C");
  // Two layers tell three outcomes apart: an empty outer value means the callback never ran, an
  // empty inner one means success, and a text is the error.
  std::optional<std::optional<QString>> reported;
  // Each pair is a source path and a bare new name. The second source does not exist, and the
  // third does, so c2 would appear if copying went on after the failure.
  manager().copyData({{a, "a2"}, {mediaPath("missing"), "b2"}, {c, "c2"}},
                     [&](const std::optional<QString>& error) { reported = error; });
  // Checked straight after the call, so the callback has to run before copyData returns.
  ASSERT_TRUE(reported);
  EXPECT_EQ(*reported, QString("Unable to save file"));
  // The copy made before the failure stays; nothing is rolled back.
  EXPECT_EQ(mediaBytes("a2"), "A");
  EXPECT_FALSE(QFile::exists(mediaPath("b2")));
  EXPECT_FALSE(QFile::exists(mediaPath("c2")));

  // Emptied first, as otherwise the old result would hide a callback that did not come.
  reported.reset();
  manager().copyData({{a, "a3"}, {c, "c3"}}, [&](const std::optional<QString>& error) { reported = error; });
  ASSERT_TRUE(reported);
  EXPECT_FALSE(*reported);
  EXPECT_EQ(mediaBytes("c3"), "C");
  // A name that is not a bare name is never written.
  reported.reset();
  manager().copyData({{a, "../outside"}}, [&](const std::optional<QString>& error) { reported = error; });
  ASSERT_TRUE(reported && *reported);
  // Looks one level above the media folder, which is where the name would have led.
  EXPECT_FALSE(QFile::exists(QFileInfo(mediaPath("x")).dir().filePath("../outside")));
}

TEST_F(ForwardTest, AnAlbumBecomesItemsOfOneAlbumRowEachPublished) {
  QList<QJsonObject> infos;
  for (int i = 0; i < 3; ++i) {
    // The content is the photo's number, so the bytes of a copy tell which source it came from.
    put(QStringLiteral("p%1").arg(i), QByteArray::number(i));
    infos << QJsonObject{{"image_path", QStringLiteral("p%1").arg(i)}, {"image_key", QStringLiteral("key%1").arg(i)}};
  }
  manager().sendAlbumTypeMessageToReceiver(QStringLiteral("bob"), 2, infos, QStringLiteral("*"));
  drain();

  // Only the album is a row of the chat table; its photos are stored as album items, which are
  // loaded by the album's unique id.
  const ChatPtr album = onlyRow();
  ASSERT_TRUE(album);
  EXPECT_EQ(album->messageType, 9);
  // The 2 passed above belongs to the photos; the album row itself is stored at 3.
  EXPECT_EQ(album->sendStatus, 3);
  EXPECT_EQ(album->readToDeleteTime, 0);
  EXPECT_TRUE(album->unique_id.startsWith("alice_")) << album->unique_id.toStdString();
  EXPECT_EQ(bobRoomNow()->lastReceiveMessageId, album->chatId().value_or(-2));
  const QList<AlbumMediaPtr> items = albumItems(album->unique_id);
  ASSERT_EQ(items.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->album_index, i);
    EXPECT_EQ(items[i]->messageType, 2);
    const QJsonObject stored = items[i]->txtDict().value_or(QJsonObject());
    EXPECT_EQ(stored.value("forward_from").toString(), "*");
    // The star hides the source, so no display name may go with it.
    EXPECT_FALSE(stored.contains("forward_from_display_name"));
    EXPECT_EQ(mediaBytes(stored.value("image_path").toString()), QByteArray::number(i));
    EXPECT_NE(stored.value("image_path").toString(), QStringLiteral("p%1").arg(i));
  }
  // Each photo goes out as an image with its album id and place.
  for (int n = 1; n <= 3; ++n) {
    int wireType = -1;
    const QJsonObject payload = nthPayload(n, &wireType);
    EXPECT_EQ(wireType, 4);
    EXPECT_EQ(payload.value("album_id").toString(), album->unique_id);
    // The expected key is worked out from the index in the payload, for example index 1 wants
    // key1, so the photos may arrive in any order.
    EXPECT_EQ(payload.value("image_key").toString(), QStringLiteral("key%1").arg(payload.value("album_index").toInt()));
  }
}

TEST_F(ForwardTest, AnAlbumOfOnePhotoOrToABurningPeerGoesAsSingleImages) {
  put("p", "P");
  const QStringList before = mediaFolderFiles();
  // One photo makes no album. The odd status 7 shows that the given value is not taken over on
  // this path.
  manager().sendAlbumTypeMessageToReceiver(QStringLiteral("bob"), 7, {{{"image_path", "p"}}}, QString());
  drain();
  ChatPtr single = onlyRow();
  ASSERT_TRUE(single);
  EXPECT_EQ(single->messageType, 2);
  // Status 2 whatever was given (3 once the service confirmed it).
  EXPECT_TRUE(single->sendStatus == 2 || single->sendStatus == 3) << single->sendStatus.value_or(-1);
  // One copy of the photo, none left over that no row names.
  EXPECT_EQ(mediaFolderFiles().size(), before.size() + 1);

  setBurn(true, 30);
  const qint64 lastId = *single->chatId();
  // Three entries would make an album, but bob's read-to-delete is now on. The third has no
  // picture at all and must still become a row.
  manager().sendAlbumTypeMessageToReceiver(QStringLiteral("bob"), 2, {{{"image_path", "p"}}, {{"image_path", "p"}}, {}},
                                           QString());
  drain();
  const QList<ChatPtr> rows = rowsAfter(lastId);
  ASSERT_EQ(rows.size(), 3);
  for (const ChatPtr& row : rows) {
    EXPECT_EQ(row->messageType, 2);
    EXPECT_EQ(row->readToDeleteTime, 30);
  }
  // Three more than at the start: one copy from the single photo and two from this call, as the
  // empty entry has nothing to copy.
  EXPECT_EQ(mediaFolderFiles().size(), before.size() + 3);
}

// ---- forward builders ----

TEST_F(ForwardTest, BuiltTextsAndMediaRowsHaveTheirStatusesCopiesAndMarks) {
  const QJsonObject marks{{"forward_from", "carol"}, {"forward_from_display_name", "Carol C"}};
  // A text of nothing but white space makes no row, whatever marks go with it.
  EXPECT_FALSE(manager().createMessage(QStringLiteral(" \n\t"), "bob", 0, std::nullopt, marks, 0));
  EXPECT_TRUE(Chat::listAll().isEmpty());

  // The blanks around a real text are kept, as the comparison of the stored object shows.
  const ChatPtr text = manager().createMessage(QStringLiteral(" hi "), "bob", 0, std::nullopt, marks, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(json(Chat::read(*text->chatId())->text()),
            (QJsonObject{{"msg", " hi "}, {"forward_from", "carol"}, {"forward_from_display_name", "Carol C"}}));
  EXPECT_EQ(text->sendStatus, 1);
  EXPECT_EQ(text->fromDevice, 1);

  put("thumb", "T");
  put("image", "I");
  put("anim.gif", "G");
  put("clip.m4a", "V");
  put("notes.txt", "F");
  // The dave marks are there to be dropped: this call passes no marks of its own, and the copy
  // must not inherit them.
  const QJsonObject image{{"thumb_path", "thumb"}, {"image_path", "image"},  {"gif_path", "anim.gif"},
                          {"image_key", "ik"},     {"forward_from", "dave"}, {"forward_from_display_name", "Dave D"}};
  const ChatPtr img = manager().createMessage(QString(), "bob", 2, image, std::nullopt, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->sendStatus, 2);
  const QJsonObject storedImage = img->txtDict().value_or(QJsonObject());
  // Unlike the sending members above, which leave the ending off, the builder gives thumbnail and
  // picture the ending .jpg, although the sources have none.
  EXPECT_TRUE(isNewName(storedImage.value("thumb_path").toString(), "thumb", ".jpg"));
  EXPECT_TRUE(isNewName(storedImage.value("image_path").toString(), "image", ".jpg"));
  EXPECT_TRUE(isNewName(storedImage.value("gif_path").toString(), "anim.gif", ".gif"));
  EXPECT_EQ(mediaBytes(storedImage.value("gif_path").toString()), "G");
  EXPECT_EQ(storedImage.value("image_key").toString(), "ik");
  // No extras: the source's own forward marks do not travel on.
  EXPECT_FALSE(storedImage.contains("forward_from"));
  EXPECT_FALSE(storedImage.contains("forward_from_display_name"));

  const ChatPtr voice = manager().createMessage(QString(), "bob", 3, QJsonObject{{"voice_path", "clip.m4a"}}, marks, 0);
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->sendStatus, 1);
  // Here the ending is that of the source name.
  EXPECT_TRUE(isNewName(voice->txtDict()->value("voice_path").toString(), "clip.m4a", ".m4a"));
  // No file of this name was put there: the row is still built at status 3, with an empty path in
  // place of a copy.
  const ChatPtr video = manager().createMessage(QString(), "bob", 6, QJsonObject{{"video_path", "none.mp4"}}, marks, 0);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->sendStatus, 3);
  EXPECT_EQ(video->txtDict()->value("video_path").toString(), "");
  const ChatPtr file = manager().createMessage(QString(), "bob", 8, QJsonObject{{"file_path", "notes.txt"}}, marks, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(mediaBytes(file->txtDict()->value("file_path").toString()), "F");
  // The file was built last, so the room points at it; the reaction below must leave that as it
  // is.
  EXPECT_EQ(bobRoomNow()->lastReceiveMessageId, file->chatId().value_or(-2));

  // A reaction is stored but is not the room's last message.
  const ChatPtr reaction = manager().createMessage(QString(), "bob", 200, QJsonObject{{"feedback", 1}}, marks, 0);
  ASSERT_TRUE(reaction);
  EXPECT_EQ(reaction->sendStatus, 0);
  EXPECT_EQ(bobRoomNow()->lastReceiveMessageId, file->chatId().value_or(-2));
  // Pins and call notices are pending only at 1: built there, the batch finishes them.
  for (const int kind : {30, 130}) {
    const ChatPtr notice = manager().createMessage(QString(), "bob", kind, QJsonObject{{"x", 1}}, marks, 0);
    ASSERT_TRUE(notice) << kind;
    EXPECT_EQ(notice->sendStatus, 1) << kind;
    EXPECT_TRUE(notice->checkIsSending()) << kind;
  }
  // Kinds the forwarding passes no media info for make nothing.
  EXPECT_FALSE(manager().createMessage(QString(), "bob", 33, std::nullopt, marks, 0));

  // The built rows go out together in one batch, with the source's keys.
  std::atomic<bool> done = false;
  // The image is at 2 and the voice at 1, so both are still pending, as the batch needs them to
  // be.
  manager().publishChatsToServer({img, voice}, bob->chatRoomId(), true, [&](bool, const QString&) { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done.load(); }, 30000));
  int wireType = -1;
  // The batch keeps the order of its list: the image arrives first with wire type 4, the voice
  // second with 5.
  EXPECT_EQ(nthPayload(1, &wireType).value("image_key").toString(), "ik");
  EXPECT_EQ(wireType, 4);
  nthPayload(2, &wireType);
  EXPECT_EQ(wireType, 5);
}

TEST_F(ForwardTest, ABuiltContactCardTakesTheKnownPerson) {
  LoginManager& login = LoginManager::instance();
  // The key is stored for alice before the card is built, because the card of the account itself
  // takes name and picture from its own settings.
  ASSERT_TRUE(AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("my-photo"), QStringLiteral("alice")));
  const ChatPtr own =
      manager().createMessage(QString(), "bob", 34, QJsonObject{{"user_name", "alice"}}, std::nullopt, 0);
  ASSERT_TRUE(own);
  // A card starts at 0, unlike the media rows, which start at 1, 2 or 3.
  EXPECT_EQ(own->sendStatus, 0);
  const QJsonObject card = own->txtDict().value_or(QJsonObject());
  EXPECT_EQ(card.value("display_name").toString(), "Alice A");
  EXPECT_EQ(card.value("photo_key").toString(), "my-photo");
  // The login may have no numeric id in this setup. The card must then leave the key out and not
  // carry a 0.
  if (login.user_id() > 0)
    EXPECT_EQ(card.value("user_id").toInteger(), login.user_id());
  else
    EXPECT_FALSE(card.contains("user_id"));

  // A card needs a user_name to know whom it shows, and a contact to go to. With either one
  // lacking nothing is stored, so the count stays at one.
  EXPECT_FALSE(manager().createMessage(QString(), "bob", 34, QJsonObject{{"name", "x"}}, std::nullopt, 0));
  EXPECT_FALSE(manager().createMessage(QString(), "", 34, QJsonObject{{"user_name", "alice"}}, std::nullopt, 0));
  EXPECT_EQ(Chat::listAll().size(), 1);
}

TEST_F(ForwardTest, BuiltAlbumPhotosJoinOneAlbumRowPerContact) {
  put("a0", "0");
  put("a1", "1");
  // Both photos carry the source's album id X, and that shared id is what brings them together
  // again in the new album.
  const auto photo = [](int index) {
    return QJsonObject{{"image_path", QStringLiteral("a%1").arg(index)}, {"album_id", "X"}, {"album_index", index}};
  };
  testlog::LogCapture log;
  // The last argument goes into the new album id: 2 and X give F_2_X. A later photo with the same
  // two values finds the same album row. The cast is needed because the builder returns the common
  // row type, which can be an album item or a plain chat row.
  const auto first = std::dynamic_pointer_cast<AlbumMedia>(manager().createAlbumMessage({}, "bob", 2, photo(0), {}, 2));
  // The wrong kind 7 is only logged; the photo is still built and joins the album.
  const auto second =
      std::dynamic_pointer_cast<AlbumMedia>(manager().createAlbumMessage({}, "bob", 7, photo(1), {}, 2));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(log.contains("createAlbumMessage msgType != CHAT_MSG_TYPE_IMG"));
  EXPECT_EQ(first->album_id, "F_2_X");
  EXPECT_EQ(first->album_index, 0);
  EXPECT_EQ(second->album_index, 1);
  EXPECT_EQ(first->sendStatus, 2);
  // The payload must carry the new album id as well, so that it names the same album as the item's
  // own row.
  EXPECT_EQ(first->txtDict()->value("album_id").toString(), "F_2_X");
  EXPECT_EQ(mediaBytes(second->txtDict()->value("image_path").toString()), "1");

  // Two photos were built, yet there is one chat row: the second call found the album by its
  // unique id and did not add another.
  const ChatPtr album = onlyRow();
  ASSERT_TRUE(album);
  EXPECT_EQ(album->messageType, 9);
  EXPECT_EQ(album->sendStatus, 3);
  EXPECT_EQ(album->unique_id, "F_2_X");
  EXPECT_EQ(albumItems("F_2_X").size(), 2);

  // Another contact gets its own album row.
  ASSERT_TRUE(manager().createAlbumMessage({}, "carol", 2, photo(0), {}, 1));
  const ChatPtr other = Chat::listAll().last();
  EXPECT_EQ(other->unique_id, "F_1_X");
  EXPECT_NE(other->chatroomId, album->chatroomId);
}

TEST_F(ForwardTest, ABuiltAlbumPhotoToABurningPeerIsAnImageThatBurns) {
  // Must be set before building, as the peer's setting decides between an album item and a single
  // image.
  setBurn(true, 30);
  put("a0", "0");
  const PersistentIMManager::RowPtr built = manager().createAlbumMessage(
      {}, "bob", 2, QJsonObject{{"image_path", "a0"}, {"album_id", "X"}, {"album_index", 0}}, {}, 0);
  // Here the cast has to give a chat row, where the test before got an album item from the same
  // call.
  const auto row = std::dynamic_pointer_cast<Chat>(built);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->messageType, 2);
  EXPECT_EQ(row->sendStatus, 2);
  EXPECT_EQ(row->readToDeleteTime, 30);
  // The album id is taken out of the payload, since there is no album row it could refer to.
  EXPECT_FALSE(row->txtDict()->contains("album_id"));
  EXPECT_EQ(Chat::listAll().size(), 1);
}

}  // namespace
