// Drafts and exports of the post edit model: a draft per room with its photos in the media
// folder and its picked files by URL, a failed write reported with the previous draft kept, and
// export names of their own for every file.
#include <QFileInfo>

#include "PostEditFixture.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/groups/GroupInfo.h"

namespace postedittest {
namespace {

class DraftExportTest : public PostEditTest {
 protected:
  void groupEditor(qint32 usage, qint64 groupId) {
    model->usageType = usage;
    auto group = std::make_shared<GroupInfo>();
    group->groupId = groupId;
    model->roomInfo = group;
  }
  struct Draft {
    bool called = false;
    QString text;
    QList<PostFilePtr> photos;
    QList<PostFilePtr> files;
  };
  Draft restore(BVPostEditModel& from) {
    auto draft = std::make_shared<Draft>();
    from.getPostDraftResult(
        [draft](const QString& text, const QList<PostFilePtr>& photos, const QList<PostFilePtr>& files) {
          *draft = {true, text, photos, files};
        });
    testsupport::spinUntil([&] { return draft->called; }, 10000);
    return *draft;
  }
  QJsonObject draftValue(const QString& key) {
    const QList<QVariantMap> found = rows("SELECT * FROM Draft WHERE identify_id = ?", {key});
    return found.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(found[0]["value"].toString().toUtf8()).object();
  }
  static QStringList localPaths(const QJsonObject& value) {
    QStringList out;
    for (const QJsonValue& e : value["pathList"].toArray()) out << e["localPath"].toString();
    return out;
  }
};

// Three photos and two picked files (one of them a .jpg) are saved in picking order, photos
// counted 1 to 3; the album editor of the room gets the same draft back; saving again replaces
// the old photos and never touches the picked files.
TEST_F(DraftExportTest, DraftKeepsPhotosAndPickedFilesPerRoom) {
  groupEditor(posts::PostUsageTypeGroupRoom, 77);
  const PostFilePtr notes = picked("notes.txt", "notes");
  const PostFilePtr shot = picked("shot.jpg", "not a picture the draft made");
  ASSERT_EQ(result([&](auto done) {
              model->createPostDraft("hello", {photo(10, 10, Qt::red), photo(), notes, photo(), shot}, done);
            }),
            true);
  const QStringList saved = localPaths(draftValue("77"));
  ASSERT_EQ(saved.size(), 5);
  EXPECT_TRUE(saved[0].startsWith("NOTE_JPEG_") && saved[0].endsWith("_1.jpg")) << saved[0].toStdString();
  EXPECT_TRUE(saved[1].endsWith("_2.jpg"));
  EXPECT_EQ(saved[2], notes->localURL.toString());
  EXPECT_TRUE(saved[3].endsWith("_3.jpg"));
  EXPECT_EQ(saved[4], shot->localURL.toString());

  BVPostEditModel album;
  album.usageType = posts::PostUsageTypeGroupAlbum;
  album.roomInfo = model->roomInfo;
  const Draft back = restore(album);
  ASSERT_TRUE(back.called);
  EXPECT_EQ(back.text, "hello");
  ASSERT_EQ(back.photos.size(), 3);
  EXPECT_EQ(back.photos[0]->localImage.size(), QSize(10, 10));
  ASSERT_EQ(back.files.size(), 2);
  EXPECT_EQ(back.files[0]->localURL, notes->localURL);
  EXPECT_EQ(back.files[1]->localURL, shot->localURL);

  ASSERT_EQ(result([&](auto done) { model->createPostDraft("again", {photo()}, done); }), true);
  for (int i : {0, 1, 3}) EXPECT_FALSE(QFile::exists(mediaPath(saved[i]))) << saved[i].toStdString();
  EXPECT_TRUE(QFile::exists(shot->localURL.toLocalFile()));
  const QStringList now = localPaths(draftValue("77"));
  ASSERT_EQ(now.size(), 1);
  EXPECT_TRUE(QFile::exists(mediaPath(now[0])));

  ASSERT_EQ(result([&](auto done) { model->clearPostDraftCompletion(done); }), true);
  EXPECT_TRUE(rows("SELECT * FROM Draft WHERE identify_id = '77'").isEmpty());
  EXPECT_FALSE(QFile::exists(mediaPath(now[0])));
  EXPECT_TRUE(restore(*model).photos.isEmpty());
}

// A feed draft is filed under "0" whatever the audience; a picked file moved away since gives
// no item.
TEST_F(DraftExportTest, FeedDraftDropsAMovedFile) {
  model->usageType = posts::PostUsageTypeFeed;
  const PostFilePtr moved = picked("moved.pdf", "pdf");
  ASSERT_EQ(result([&](auto done) { model->createPostDraft(QString(), {moved}, done); }), true);
  EXPECT_EQ(draftValue("0")["msg"].toString(), "");
  ASSERT_TRUE(QFile::rename(moved->localURL.toLocalFile(), moved->localURL.toLocalFile() + ".away"));
  const Draft back = restore(*model);
  ASSERT_TRUE(back.called);
  EXPECT_TRUE(back.files.isEmpty());
  EXPECT_EQ(back.text, "");
}

// A draft that cannot be written is reported, and the draft before it stays whole with its
// photos.
TEST_F(DraftExportTest, FailedDraftWriteIsReportedAndKeepsThePreviousDraft) {
  groupEditor(posts::PostUsageTypeGroupRoom, 78);
  ASSERT_EQ(result([&](auto done) { model->createPostDraft("first", {photo()}, done); }), true);
  const QStringList first = localPaths(draftValue("78"));
  ASSERT_EQ(first.size(), 1);

  // A read-only view in the table's place: every write to it fails.
  db()->inDatabase([](database::Connection& c) {
    ASSERT_TRUE(c.executeUpdate("ALTER TABLE Draft RENAME TO DraftKept"));
    ASSERT_TRUE(c.executeUpdate("CREATE VIEW Draft AS SELECT * FROM DraftKept"));
  });
  EXPECT_EQ(result([&](auto done) { model->createPostDraft("second", {photo(), photo()}, done); }), false);
  db()->inDatabase([](database::Connection& c) {
    ASSERT_TRUE(c.executeUpdate("DROP VIEW Draft"));
    ASSERT_TRUE(c.executeUpdate("ALTER TABLE DraftKept RENAME TO Draft"));
  });

  const Draft back = restore(*model);
  ASSERT_TRUE(back.called);
  EXPECT_EQ(back.text, "first");
  EXPECT_EQ(back.photos.size(), 1);
  EXPECT_TRUE(QFile::exists(mediaPath(first[0])));
}

// Exports with the same count in the same second, and of files with the same name, get names
// of their own: none overwrites another. Unreadable or empty files export nothing.
TEST_F(DraftExportTest, ExportNamesAreUniquePerFile) {
  const QString red = BVPostEditModel::exportImageToFilePath(picture(8, 8, Qt::red), 1, QString(), false);
  const QString blue = BVPostEditModel::exportImageToFilePath(picture(8, 8, Qt::blue), 1, QString(), false);
  ASSERT_FALSE(red.isNull());
  ASSERT_FALSE(blue.isNull());
  EXPECT_NE(red, blue);
  EXPECT_EQ(QImage(mediaPath(red)).pixelColor(4, 4).red() > 200, true);
  EXPECT_EQ(QImage(mediaPath(blue)).pixelColor(4, 4).blue() > 200, true);

  const QString temp = BVPostEditModel::exportImageToFilePath(picture(8, 8), 2, QString(), true);
  EXPECT_TRUE(QFileInfo(temp).isAbsolute() && QFile::exists(temp)) << temp.toStdString();

  const QString one = BVPostEditModel::exportFileToFilePath(picked("same.txt", "one")->localURL, QString());
  const QString two = BVPostEditModel::exportFileToFilePath(picked("same.txt", "two")->localURL, "secret");
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(two.isNull());
  EXPECT_NE(one, two);
  EXPECT_TRUE(one.startsWith("NOTE_same") && one.endsWith(".txt")) << one.toStdString();
  EXPECT_EQ(*DNMRMediaFileManager::instance().getDatabyPath(mediaPath(one)), QByteArray("one"));
  EXPECT_EQ(filetransfer::ZipPacking::unzipData(*DNMRMediaFileManager::instance().getDatabyPath(mediaPath(two)),
                                                "secret", 1024),
            QByteArray("two"));
  EXPECT_EQ(BVPostEditModel::getFileSizeWithPath(one), 3);
  EXPECT_EQ(BVPostEditModel::getFileSizeWithPath("NOTE_never_written.txt"), std::nullopt);
  EXPECT_EQ(BVPostEditModel::getFileSizeWithPath(QString()), std::nullopt);

  EXPECT_TRUE(BVPostEditModel::exportFileToFilePath(picked("empty.txt", "")->localURL, QString()).isNull());
  EXPECT_TRUE(BVPostEditModel::exportFileToFilePath(QUrl::fromLocalFile("/nonexistent/x.txt"), QString()).isNull());
  for (const QString& name : {red, blue, one, two}) QFile::remove(mediaPath(name));
  QFile::remove(temp);
}

}  // namespace
}  // namespace postedittest
