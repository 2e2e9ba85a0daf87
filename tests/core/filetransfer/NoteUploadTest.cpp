// Note and album file uploads of the transfer hub against the emulator's file store and post
// service: pending notes published with their file descriptions, resumed after earlier passes,
// kept on failures, and never handled by two passes at once.
#include <QFile>
#include <QJsonArray>

#include "FileTransferTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/filetransfer/CreatingNote.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

using TransferHub = filetransfer::DataTransferHandler;

namespace {

struct FileSpec {
  QString name;        // file_name
  QByteArray data;     // written to the media folder unless null
  QByteArray thumb;    // likewise, as the thumbnail
  QString objectId;    // stored object id (null: not uploaded)
  QString thumbObjId;  // stored thumbnail object id
};

class NoteUploadTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name :
         {foundation::kCreatingNoteCompleteNotification, foundation::kOneCreatingNoteFileCompleteNotification,
          foundation::kUpdateAlbumNotification}) {
      auto record = posted.callback();
      observers << center.addObserver(name, QVariant(), nullptr,
                                      [record](const platform::Notification& n) { record(n.name, n.object); });
    }
  }
  void TearDown() override {
    for (auto token : observers) platform::NotificationCenter::defaultCenter().removeObserver(token);
    FileTransferTest::TearDown();
  }

  static std::shared_ptr<database::DatabaseQueue> db() { return DataBaseManager::instance().getDBQueue(); }

  // Inserts a pending note with its files (media written under fresh names); answers its id.
  qint64 addNote(const QString& roomId, const QString& action, std::optional<qint64> serverNoteId,
                 const QList<FileSpec>& files) {
    qint64 id = 0;
    db()->inDatabase([&](database::Connection& c) {
      c.executeUpdate(
          "INSERT INTO Note (server_note_id, type, note_action, room_id, payload, receivers, expire_time) VALUES "
          "(?,?,?,?,?,?,?)",
          {serverNoteId ? QVariant(*serverNoteId) : QVariant(), "album", action, roomId, R"({"text":"trip"})", "",
           3600});
      id = c.lastInsertRowId();
    });
    for (const FileSpec& f : files) {
      const QString path = writeMedia(f.data);
      const QString thumb = writeMedia(f.thumb);
      db()->inDatabase([&](database::Connection& c) {
        c.executeUpdate(
            "INSERT INTO NoteFile (local_note_id, file_name, file_path, thumb_path, file_size, width, height, "
            "object_id, thumb_obj_id) VALUES (?,?,?,?,?,?,?,?,?)",
            {id, f.name, path.isNull() ? QStringLiteral("gone-%1.jpg").arg(++fresh_) : path, thumb,
             qint64(f.data.size()), 640, 480, f.objectId.isNull() ? QVariant() : QVariant(f.objectId),
             f.thumbObjId.isNull() ? QVariant() : QVariant(f.thumbObjId)});
      });
    }
    return id;
  }
  // A file name in the media folder holding the bytes; null for null bytes.
  QString writeMedia(const QByteArray& bytes) {
    if (bytes.isNull()) return QString();
    const QString name = QStringLiteral("note-media-%1.jpg").arg(++fresh_);
    EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(bytes, DNMRMediaFileManager::getFilePathByFileName(name)));
    return name;
  }
  int count(const char* sql, const QVariantList& args = {}) {
    int n = 0;
    db()->inDatabase([&](database::Connection& c) {
      database::ResultSet rows = c.executeQuery(QString::fromLatin1(sql), args);
      while (rows.next()) ++n;
    });
    return n;
  }
  QStringList mediaFilesOf(qint64 noteId) {
    QStringList names;
    db()->inDatabase([&](database::Connection& c) {
      database::ResultSet rows = c.executeQuery("SELECT * FROM NoteFile WHERE local_note_id = ?", {noteId});
      while (rows.next()) names << rows.stringForColumn("file_path");
    });
    return names;
  }
  QJsonArray posts() { return emulator->control("posts.state").toObject()["notes"].toArray(); }
  int storageUploads() {
    int n = 0;
    for (const QJsonValue& e : storageLog()) n += e["method"].toString() == "POST";
    return n;
  }
  QList<QVariant> postedObjects(const QString& name) {
    QList<QVariant> objects;
    for (int i = 0; i < posted.count(); ++i) {
      if (std::get<0>(posted.at(i)) == name) objects << std::get<1>(posted.at(i));
    }
    return objects;
  }
  bool waitNoteGone(qint64 id) {
    return testsupport::spinUntil([&] { return count("SELECT * FROM Note WHERE local_note_id = ?", {id}) == 0; },
                                  20000);
  }

  filetransfertest::CallRecorder<const QString&, const QVariant&> posted;
  QList<platform::NotificationCenter::ObserverToken> observers;
  int fresh_ = 0;
};

// A new album: both files uploaded, one post with eight-key file descriptions, then the rows and
// local files are gone and the views are told.
TEST_F(NoteUploadTest, NewAlbumIsPublishedAndCleanedUp) {
  const qint64 id = addNote("12-34", "create", std::nullopt,
                            {{"one.jpg", "image one", "thumb one", {}, {}}, {"two.jpg", "image two", {}, {}, {}}});
  const QStringList media = mediaFilesOf(id);
  auto hub = TransferHub::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(id));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !postedObjects(foundation::kUpdateAlbumNotification).isEmpty(); }, 10000));
  EXPECT_EQ(count("SELECT * FROM NoteFile WHERE local_note_id = ?", {id}), 0);
  for (const QString& name : media)
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return !QFile::exists(DNMRMediaFileManager::getFilePathByFileName(name)); }, 5000));

  const QJsonArray all = posts();
  ASSERT_EQ(all.size(), 1);
  const QJsonObject post = all.first().toObject();
  EXPECT_EQ(post["roomId"].toString(), "12-34");
  EXPECT_EQ(post["payload"].toString(), R"({"text":"trip"})");
  const QJsonArray files = post["noteFiles"].toArray();
  ASSERT_EQ(files.size(), 2);
  const QJsonObject one = files[0].toObject();
  const QJsonObject two = files[1].toObject();
  EXPECT_EQ(one.keys().size(), 8);
  EXPECT_EQ(one["filename"].toString(), "one.jpg");
  EXPECT_EQ(one["creatorName"].toString(), "alice");
  EXPECT_EQ(one["creatorId"].toInteger(), LoginManager::instance().user_id());
  EXPECT_EQ(one["imgWidth"].toInt(), 640);
  EXPECT_EQ(one["size"].toInt(), 9);
  EXPECT_FALSE(one["thumbObjectId"].toString().isEmpty());
  EXPECT_EQ(two["thumbObjectId"].toString(), "");  // no thumbnail: an empty text
  // The ids name what the store holds.
  EXPECT_EQ(storedObject("note/" + one["objectId"].toString()), QByteArray("image one"));
  EXPECT_EQ(storedObject("note/" + one["thumbObjectId"].toString()), QByteArray("thumb one"));
  EXPECT_EQ(storedObject("note/" + two["objectId"].toString()), QByteArray("image two"));

  QList<int> counts;
  for (const QVariant& o : postedObjects(foundation::kOneCreatingNoteFileCompleteNotification)) {
    EXPECT_EQ(o.toMap()["localNoteId"].toLongLong(), id);
    counts << o.toMap()["finishFileCount"].toInt();
  }
  EXPECT_EQ(counts, (QList<int>{1, 2}));
  EXPECT_EQ(postedObjects(foundation::kCreatingNoteCompleteNotification), (QList<QVariant>{"12-34"}));
}

// Files added to a post: the file uploaded by an earlier pass is described from its stored ids
// and not uploaded again; the count restarts at 1 in this pass.
TEST_F(NoteUploadTest, EditResumesFromStoredIds) {
  filetransfertest::CallRecorder<const api::ReplyData&> created;
  auto record = created.callback();
  api::AccountSysAPI::instance().createAlbumWithRoomID("77", "{}", QJsonArray(), std::nullopt, QJsonArray(),
                                                       [record](const api::ReplyData& r, const api::HttpResponse&,
                                                                const std::optional<platform::Error>&) { record(r); });
  ASSERT_TRUE(created.waitFor(1));
  const qint64 serverNoteId = std::get<0>(created.at(0)).object()["data"].toObject()["noteId"].toVariant().toLongLong();
  ASSERT_GT(serverNoteId, 0);

  const qint64 id =
      addNote("77", "edit", serverNoteId,
              {{"old.jpg", "old image", {}, "pre-object", "pre-thumb"}, {"new.jpg", "new image", {}, {}, {}}});
  auto hub = TransferHub::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(id));
  EXPECT_EQ(storageUploads(), 1);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !postedObjects(foundation::kUpdateAlbumNotification).isEmpty(); }, 10000));
  EXPECT_EQ(postedObjects(foundation::kUpdateAlbumNotification).first().toLongLong(), serverNoteId);
  const QJsonArray files = posts().first().toObject()["noteFiles"].toArray();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].toObject()["objectId"].toString(), "pre-object");
  EXPECT_EQ(files[0].toObject()["thumbObjectId"].toString(), "pre-thumb");
  EXPECT_EQ(storedObject("note/" + files[1].toObject()["objectId"].toString()), QByteArray("new image"));
  const QList<QVariant> counts = postedObjects(foundation::kOneCreatingNoteFileCompleteNotification);
  ASSERT_EQ(counts.size(), 1);
  EXPECT_EQ(counts.first().toMap()["finishFileCount"].toInt(), 1);
}

// Notes without files are removed without a request; notes with other room ids stay untouched.
TEST_F(NoteUploadTest, EmptyAndInvalidNotes) {
  const qint64 empty = addNote("5", "create", std::nullopt, {});
  const qint64 letters = addNote("ab", "create", std::nullopt, {{"x.jpg", "x", {}, {}, {}}});
  const qint64 blank = addNote("", "create", std::nullopt, {{"y.jpg", "y", {}, {}, {}}});
  auto hub = TransferHub::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(empty));
  filetransfertest::settle();
  EXPECT_EQ(count("SELECT * FROM Note WHERE local_note_id IN (?, ?)", {letters, blank}), 2);
  EXPECT_EQ(count("SELECT * FROM NoteFile"), 2);
  EXPECT_TRUE(emulator->requests("/message/v2/note/").isEmpty());
  EXPECT_TRUE(emulator->requests("/user_service/v3/note/").isEmpty());

  for (const auto& [text, valid] : std::vector<std::pair<QString, bool>>{{"12-34", true},
                                                                         {"-", true},
                                                                         {"0123456789", true},
                                                                         {"ab", false},
                                                                         {"", false},
                                                                         {"12 34", false},
                                                                         {"١٢", false}}) {
    EXPECT_EQ(TransferHub::isValidNumberDashString(text), valid) << text.toStdString();
  }
  for (const auto& [key, objectId] :
       std::vector<std::pair<QString, QString>>{{"note/xyz", "xyz"}, {"note/abc/def", "abc"}, {"plain", "plain"}}) {
    EXPECT_EQ(TransferHub::noteObjectIdFromKey(key), objectId);
  }
}

// A refused publication keeps rows and files; a later pass publishes without uploading again.
// An upload that fails leaves the file without an id and nothing is published.
TEST_F(NoteUploadTest, FailuresKeepTheNoteForTheNextPass) {
  const QString albumPath = QStringLiteral("/message/v2/note/%1/album/9").arg(LoginManager::instance().user_id());
  emulator->respond({{"method", "POST"}, {"path", albumPath}, {"json", QJsonObject{{"status", 0}}}});
  const qint64 id = addNote("9", "create", std::nullopt, {{"keep.jpg", "kept image", {}, {}, {}}});
  const QStringList media = mediaFilesOf(id);
  auto hub = TransferHub::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(emulator->waitForRequests(albumPath, 1));
  filetransfertest::settle();
  EXPECT_EQ(count("SELECT * FROM Note WHERE local_note_id = ?", {id}), 1);
  EXPECT_EQ(count("SELECT * FROM NoteFile WHERE local_note_id = ? AND object_id IS NOT NULL", {id}), 1);
  EXPECT_TRUE(QFile::exists(DNMRMediaFileManager::getFilePathByFileName(media.first())));
  EXPECT_TRUE(posts().isEmpty());

  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(id));
  EXPECT_EQ(posts().size(), 1);
  EXPECT_EQ(storageUploads(), 1);

  const QString presign = QStringLiteral("/user_service/v3/note/presigned/%1").arg(LoginManager::instance().user_id());
  emulator->respond({{"method", "GET"}, {"path", presign}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  const qint64 failing = addNote("9", "create", std::nullopt, {{"later.jpg", "later", {}, {}, {}}});
  hub->uploadNoteFiles();
  ASSERT_TRUE(emulator->waitForRequests(presign, 1));
  filetransfertest::settle();
  EXPECT_EQ(count("SELECT * FROM NoteFile WHERE local_note_id = ? AND object_id IS NULL", {failing}), 1);
  EXPECT_EQ(posts().size(), 1);
}

// A file whose data is gone loses its row, thumbnail or not: the note waits for the next pass,
// which publishes it without that file.
TEST_F(NoteUploadTest, UnreadableFiles) {
  const qint64 id = addNote("40", "create", std::nullopt,
                            {{"here.jpg", "still here", {}, {}, {}}, {"lost.jpg", QByteArray(), {}, {}, {}}});
  auto hub = TransferHub::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return count("SELECT * FROM NoteFile WHERE local_note_id = ? AND object_id IS NOT NULL", {id}) == 1; },
      10000));
  filetransfertest::settle();
  EXPECT_EQ(count("SELECT * FROM NoteFile WHERE local_note_id = ?", {id}), 1);
  EXPECT_TRUE(posts().isEmpty());
  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(id));
  ASSERT_EQ(posts().size(), 1);
  EXPECT_EQ(posts().first().toObject()["noteFiles"].toArray().size(), 1);

  // A row with its thumbnail but not its file: the thumbnail is never sent in the file's place;
  // the row goes, and the note left without files goes on the next pass, unpublished.
  const int uploadsBefore = storageUploads();
  const qint64 thumbOnly = addNote("41", "create", std::nullopt, {{"t.jpg", QByteArray(), "only the thumb", {}, {}}});
  hub->uploadNoteFiles();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return count("SELECT * FROM NoteFile WHERE local_note_id = ?", {thumbOnly}) == 0; }, 10000));
  filetransfertest::settle();
  EXPECT_EQ(storageUploads(), uploadsBefore);
  hub->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(thumbOnly));
  filetransfertest::settle();
  EXPECT_EQ(posts().size(), 1);
}

// Two hubs passing at the same time (start-up and a save in the editor) publish a note once and
// upload each file once.
TEST_F(NoteUploadTest, OverlappingPassesPublishOnce) {
  const QString presign = QStringLiteral("/user_service/v3/note/presigned/%1").arg(LoginManager::instance().user_id());
  // Slow presigned forms keep both passes inside the note at the same time.
  for (int i = 1; i <= 4; ++i) {
    const QJsonObject form = presignedEntry(QStringLiteral("note/overlap-%1").arg(i));
    emulator->respond({{"method", "GET"},
                       {"path", presign},
                       {"delayMs", 400},
                       {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{form}}}}});
  }
  const qint64 id =
      addNote("31", "create", std::nullopt, {{"a.jpg", "image a", {}, {}, {}}, {"b.jpg", "image b", {}, {}, {}}});
  auto first = TransferHub::create();
  auto second = TransferHub::create();
  first->uploadNoteFiles();
  second->uploadNoteFiles();
  ASSERT_TRUE(waitNoteGone(id));
  filetransfertest::settle();
  EXPECT_EQ(posts().size(), 1);
  EXPECT_EQ(storageUploads(), 2);
}

}  // namespace
