// Pending notes of the post edit model: albums and added files queued in tables Note and
// NoteFile with their exported files, read back as records, and uploaded by a transfer hub made
// as after a restart.
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "PostEditFixture.h"
#include "core/filetransfer/CreatingNote.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"

namespace postedittest {
namespace {

using filetransfer::CreatingNote;
using filetransfer::CreatingNoteFile;

class PendingNotesTest : public PostEditTest {
 protected:
  void SetUp() override {
    PostEditTest::SetUp();
    if (HasFatalFailure()) return;
    // The account's media folder outlives a test: each starts without exports.
    for (const QString& name : exports()) QFile::remove(mediaPath(name));
  }
  void albumEditor(qint64 groupId) {
    model->usageType = posts::PostUsageTypeGroupAlbum;
    auto group = std::make_shared<GroupInfo>();
    group->groupId = groupId;
    model->roomInfo = group;
  }
  QList<QVariantMap> noteRows() { return rows("SELECT * FROM Note ORDER BY local_note_id"); }
  QList<QVariantMap> fileRows() { return rows("SELECT * FROM NoteFile ORDER BY id"); }
  // The note of the local id as the hub reads it.
  std::shared_ptr<CreatingNote> readNote(qint64 localNoteId) {
    auto note = std::make_shared<CreatingNote>();
    db()->inDatabase([&](database::Connection& c) {
      QList<filetransfer::CreatingNoteFilePtr> files;
      database::ResultSet f = c.executeQuery("SELECT * FROM NoteFile WHERE local_note_id = ?", {localNoteId});
      while (f.next()) {
        auto file = std::make_shared<CreatingNoteFile>();
        file->setDataWithDBResult(f);
        files << file;
      }
      database::ResultSet n = c.executeQuery("SELECT * FROM Note WHERE local_note_id = ?", {localNoteId});
      if (n.next()) note->setDataWithDBResult(n, files);
    });
    return note;
  }
  // Names of the exported files in the media folder.
  static QStringList exports() {
    QStringList names;
    const QString folder = QFileInfo(mediaPath("x")).absolutePath();
    for (const QString& name : QDir(folder).entryList(QDir::Files))
      if (name.startsWith("NOTE_")) names << name;
    return names;
  }
  static QByteArray unzipped(const QString& name, const QString& password) {
    const auto bytes = DNMRMediaFileManager::instance().getDatabyPath(mediaPath(name));
    if (!bytes) return {};
    return filetransfer::ZipPacking::unzipData(*bytes, password, 1 << 24).value_or(QByteArray());
  }
  int storageUploads() {
    int n = 0;
    for (const QJsonValue& e : emulator->control("storage.log").toArray()) n += e["method"].toString() == "POST";
    return n;
  }
};

// Two photos and a video: three rows, the photos at positions 0 and 1 and the video's thumbnail
// at 2, every column stored (the sizes too), each export zipped under the album's password.
TEST_F(PendingNotesTest, NewAlbumStoresEveryColumnOfItsFiles) {
  albumEditor(55);
  Posted posted({foundation::kCreatingNoteCompleteNotification});
  EXPECT_EQ(result([&](auto done) {
              model->createNoteBackground("album", "Trip", {photo(64, 48), photo(80, 60), video("clip.mp4", "clip")},
                                          std::nullopt, false, {}, done);
            }),
            true);

  const QList<QVariantMap> notes = noteRows();
  ASSERT_EQ(notes.size(), 1);
  const QVariantMap note = notes.first();
  EXPECT_EQ(note["type"].toString(), "album");
  EXPECT_EQ(note["server_note_id"].toLongLong(), 0);
  EXPECT_EQ(note["note_action"].toString(), "create");
  EXPECT_EQ(note["room_id"].toString(), "55");
  EXPECT_EQ(note["expire_time"].toLongLong(), 0);
  EXPECT_EQ(note["status"].toLongLong(), 0);

  const auto record = readNote(note["local_note_id"].toLongLong());
  EXPECT_EQ(BVPostEditModel::getPayloadContent(*record), "Trip");
  const QString password = posts::PostPayload::albumNoticeColumn(record->payload, "55", "zip_password");
  ASSERT_FALSE(password.isEmpty());

  const QList<QVariantMap> files = fileRows();
  ASSERT_EQ(files.size(), 3);
  static const QRegularExpression photoName(R"(^NOTE_JPEG_\d{8}_\d{6}_(\d)\.jpg$)");
  EXPECT_EQ(photoName.match(files[0]["file_path"].toString()).captured(1), "0");
  EXPECT_EQ(photoName.match(files[1]["file_path"].toString()).captured(1), "1");
  EXPECT_EQ(photoName.match(files[2]["thumb_path"].toString()).captured(1), "2");
  EXPECT_EQ(files[2]["file_path"].toString(), "NOTE_clip.mp4");
  EXPECT_EQ(files[2]["file_name"].toString(), "clip.mp4");
  EXPECT_EQ(files[0]["thumb_path"].toString(), "");
  const QList<QList<qint64>> sizes{{64, 48}, {80, 60}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(files[i]["local_note_id"], note["local_note_id"]);
    EXPECT_EQ(files[i]["width"].toLongLong(), sizes[i][0]);
    EXPECT_EQ(files[i]["height"].toLongLong(), sizes[i][1]);
    ASSERT_TRUE(files[i]["file_size"].isValid());  // never NULL
    EXPECT_EQ(files[i]["file_size"].toLongLong(), QFileInfo(mediaPath(files[i]["file_path"].toString())).size());
    EXPECT_FALSE(files[i]["object_id"].isValid());
  }
  EXPECT_EQ(unzipped("NOTE_clip.mp4", password), QByteArray("clip"));
  EXPECT_TRUE(QImage::fromData(unzipped(files[0]["file_path"].toString(), password)).size() == QSize(64, 48));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return !posted.objectsOf(foundation::kCreatingNoteCompleteNotification).isEmpty(); }));
  EXPECT_EQ(posted.objectsOf(foundation::kCreatingNoteCompleteNotification), QVariantList{"55"});
}

// Files for an existing album: an "edit" note with the album's id and no payload, exported under
// the album's password; an album whose room id fails the check stores nothing.
TEST_F(PendingNotesTest, AddedFilesQueueAnEditNote) {
  const PostPtr album = postOf(900, "12-34", BVPostEditModel::createPayload("Album", "album-pass", "12-34"));
  album->type = "album";
  EXPECT_EQ(result([&](auto done) { model->addNoteFileBackground("album", album, {picked("a.pdf", "pdf")}, done); }),
            true);
  const QList<QVariantMap> notes = noteRows();
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0]["server_note_id"].toLongLong(), 900);
  EXPECT_EQ(notes[0]["note_action"].toString(), "edit");
  EXPECT_EQ(notes[0]["payload"].toString(), "");
  EXPECT_EQ(notes[0]["room_id"].toString(), "12-34");
  ASSERT_EQ(fileRows().size(), 1);
  EXPECT_EQ(unzipped(fileRows()[0]["file_path"].toString(), "album-pass"), QByteArray("pdf"));

  for (const QString& room : {QString("3--4"), QString("-3"), QString("")}) {
    SCOPED_TRACE(room.toStdString());
    EXPECT_EQ(result([&](auto done) {
                model->addNoteFileBackground("album", postOf(901, room), {picked("b.pdf", "pdf")}, done);
              }),
              false);
  }
  EXPECT_EQ(noteRows().size(), 1);
}

// A picked file that is gone or empty stops the queueing: the caller and the user are told, and
// no row and no exported file stays behind.
TEST_F(PendingNotesTest, UnreadableFileStoresNothing) {
  albumEditor(56);
  PostFilePtr gone = picked("gone.pdf", "soon gone");
  ASSERT_TRUE(QFile::remove(gone->localURL.toLocalFile()));
  for (const PostFilePtr& bad : {gone, picked("empty.pdf", "")}) {
    SCOPED_TRACE(bad->fileName.toStdString());
    errors.clear();
    EXPECT_EQ(result([&](auto done) {
                model->createNoteBackground("album", "Bad", {photo(), bad}, std::nullopt, false, {}, done);
              }),
              false);
    EXPECT_EQ(errors, QStringList{"A picked file could not be read."});
    EXPECT_TRUE(noteRows().isEmpty());
    EXPECT_TRUE(fileRows().isEmpty());
    EXPECT_EQ(exports(), QStringList());
  }
}

// Written by one model, uploaded by a hub made afterwards (as at the next start): the album is
// created on the service with both files, whose stored objects are the exports, and the rows
// and exports go.
TEST_F(PendingNotesTest, PendingAlbumResumesAfterRestart) {
  albumEditor(57);
  ASSERT_EQ(result([&](auto done) {
              model->createNoteBackground("album", "Resumed", {photo(40, 30), picked("notes.txt", "some notes")},
                                          std::nullopt, false, {}, done);
            }),
            true);
  const QStringList exported = exports();
  ASSERT_EQ(exported.size(), 2);
  const QByteArray photoExport =
      *DNMRMediaFileManager::instance().getDatabyPath(mediaPath(fileRows()[0]["file_path"].toString()));
  model.reset();  // the editor is gone, as after a restart

  auto hub = filetransfer::DataTransferHandler::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(testsupport::spinUntil([&] { return noteRows().isEmpty() && fileRows().isEmpty(); }, 30000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return exports().isEmpty(); }, 10000));

  const QJsonObject album = lastNote();
  EXPECT_EQ(album["type"].toString(), "album");
  EXPECT_EQ(album["roomId"].toString(), "57");
  EXPECT_EQ(posts::PostPayload::albumNoticeColumn(album["payload"].toString(), "57", "msg"), "Resumed");
  const QJsonArray files = album["noteFiles"].toArray();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[1].toObject()["filename"].toString(), "notes.txt");
  EXPECT_EQ(files[0].toObject()["imgWidth"].toInt(), 40);
  EXPECT_EQ(files[0].toObject()["size"].toInteger(), photoExport.size());
  EXPECT_EQ(storedObject("note/" + files[0].toObject()["objectId"].toString()), photoExport);
}

// A row whose exported file is gone is dropped without sending its thumbnail in its place; the
// note is published with the files that are left.
TEST_F(PendingNotesTest, HubDropsARowWhoseFileIsGone) {
  albumEditor(58);
  ASSERT_EQ(result([&](auto done) {
              model->createNoteBackground("album", "Half", {photo(), video("clip.mp4", "clip")}, std::nullopt, false,
                                          {}, done);
            }),
            true);
  ASSERT_EQ(fileRows().size(), 2);
  ASSERT_TRUE(QFile::remove(mediaPath(fileRows()[1]["file_path"].toString())));
  const int before = storageUploads();
  auto hub = filetransfer::DataTransferHandler::create();
  hub->uploadNoteFiles();
  ASSERT_TRUE(testsupport::spinUntil([&] { return fileRows().size() == 1; }, 30000));
  // The first pass leaves the note for the next one, which publishes it.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        if (!noteRows().isEmpty()) hub->uploadNoteFiles();
        return noteRows().isEmpty();
      },
      30000));
  EXPECT_EQ(storageUploads() - before, 1);
  EXPECT_EQ(lastNote()["noteFiles"].toArray().size(), 1);
}

// The records: row ids and dash-joined numbers, done counts, integer sizes and every column of a
// row written by the record itself.
TEST_F(PendingNotesTest, RecordsReadAndWriteTheirRows) {
  const QList<QPair<QString, bool>> texts{{"12", true},  {"3-45", true}, {"0", true},     {"", false},
                                          {"-3", false}, {"3-", false},  {"3--4", false}, {"12a", false}};
  for (const auto& [text, valid] : texts)
    EXPECT_EQ(BVPostEditModel::isValidNumberDashString(text), valid) << text.toStdString();

  CreatingNoteFile file;
  file.updateLocalNoteId(77);
  file.file_name = "pic.jpg";
  file.file_path = "NOTE_JPEG_x.jpg";
  file.thumb_path = "";
  file.file_size = 4096;
  file.width = 1024;
  file.height = 768;
  ASSERT_TRUE(file.createInDB());
  db()->inDatabase([](database::Connection& c) {
    c.executeUpdate("INSERT INTO NoteFile (local_note_id, width, height, object_id) VALUES (77, 1024.5, 3.9, '')");
    c.executeUpdate("INSERT INTO NoteFile (local_note_id, object_id, thumb_obj_id) VALUES (77, 'obj-1', 'th-1')");
  });
  const QList<QVariantMap> stored = fileRows();
  ASSERT_EQ(stored.size(), 3);
  EXPECT_EQ(stored[0]["file_size"].toLongLong(), 4096);
  EXPECT_EQ(stored[0]["file_path"].toString(), "NOTE_JPEG_x.jpg");
  EXPECT_FALSE(stored[0]["object_id"].isValid());  // NULL until uploaded

  db()->inDatabase([](database::Connection& c) {
    c.executeUpdate(
        "INSERT INTO Note (type, server_note_id, note_action, room_id, payload, expire_time, status) "
        "VALUES ('album', 0, 'create', '9-10', '', 0, 0)");
  });
  auto note = std::make_shared<CreatingNote>();
  db()->inDatabase([&](database::Connection& c) {
    database::ResultSet n = c.executeQuery("SELECT * FROM Note");
    ASSERT_TRUE(n.next());
    QList<filetransfer::CreatingNoteFilePtr> files;
    database::ResultSet f = c.executeQuery("SELECT * FROM NoteFile WHERE local_note_id = 77 ORDER BY id");
    while (f.next()) {
      files << std::make_shared<CreatingNoteFile>();
      files.last()->setDataWithDBResult(f);
    }
    note->setDataWithDBResult(n, files);
  });
  EXPECT_EQ(note->getAllFileCount(), 3);
  EXPECT_EQ(note->getDoneFileCount(), 1);  // NULL and empty object ids are not done
  EXPECT_EQ(note->noteFiles[1]->width, 1024);
  EXPECT_EQ(note->noteFiles[1]->height, 3);
  EXPECT_TRUE(BVPostEditModel::getPayloadContent(*note).isNull());  // an empty payload
}

}  // namespace
}  // namespace postedittest
