// A changed image, video or file message patches its row: record, file locations, sizes, the
// thumbnail read off the GUI thread and the expiry mask.
#include <QBuffer>
#include <QDir>
#include <QFile>

#include "LiveTestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::LiveTest;

class LivePatch : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    if (HasFatalFailure()) return;
    loadedView();
    ASSERT_TRUE(testsupport::drain());
    view->messages.clear();
  }
  // A row of the kind as the builders leave it, shown in the view.
  IMMessageUIModelPtr mediaRow(qint64 id, int kind, const QJsonObject& payload) {
    ChatPtr chat = record(id, kind, QStringLiteral("peer"), 1700000000 + id, 1700000000 + id, imtest::json(payload));
    auto row = std::make_shared<IMMessageUIModel>(chat->sender, QString(), chat->time);
    row->msgType = kind;
    row->tag = chat;
    view->messages.append(row);
    return row;
  }
  ChatPtr changed(const IMMessageUIModelPtr& row, const QJsonObject& payload) {
    ChatPtr chat = std::dynamic_pointer_cast<Chat>(row->tag)->copy();
    chat->setText(imtest::json(payload));
    return chat;
  }
  // A file in the signed-in account's media folder; answers its path.
  static QString mediaFile(const QString& name, const QByteArray& bytes) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
};

TEST_F(LivePatch, ImageRowsTakeTheirThumbnailOrThePlaceholderAndTheMask) {
  const QImage placeholder = StyleUtil::getImageByName(QStringLiteral("image_expired_alert_message"));
  ASSERT_FALSE(placeholder.isNull());
  mediaFile(QStringLiteral("thumb-good.png"), png(40, 30));
  mediaFile(QStringLiteral("thumb-garbage.png"), QByteArray("not an image"));
  // A folder where the thumbnail should be: it exists and cannot be read.
  QDir().mkpath(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("thumb-folder.png")));
  // What the row shows afterwards.
  enum Shows { Placeholder, Thumbnail, Kept, Nothing };
  struct Case {
    const char* name;
    QJsonObject payload;
    bool rowHasImage;
    int mask;
    Shows shows;
  };
  const QJsonValue fwdName = QStringLiteral("Someone");
  const Case cases[] = {
      {"unreadable thumbnail", {{"thumb_path", "thumb-folder.png"}}, false, 1, Placeholder},
      {"thumbnail that is no image", {{"thumb_path", "thumb-garbage.png"}}, false, 1, Placeholder},
      {"unreadable, forwarded",
       {{"thumb_path", "thumb-folder.png"}, {"forward_from_display_name", fwdName}},
       false,
       3,
       Placeholder},
      {"read, expired", {{"thumb_path", "thumb-good.png"}, {"expired", 1}}, false, 2, Thumbnail},
      {"read, expired, forwarded",
       {{"thumb_path", "thumb-good.png"}, {"expired", 1}, {"forward_from_display_name", fwdName}},
       false,
       3,
       Thumbnail},
      {"read, not expired", {{"thumb_path", "thumb-good.png"}}, false, 0, Thumbnail},
      {"expired as text is not expired", {{"thumb_path", "thumb-good.png"}, {"expired", "1"}}, false, 0, Thumbnail},
      {"no thumbnail file, expired", {{"thumb_path", "thumb-missing.png"}, {"expired", 1}}, false, 1, Placeholder},
      {"no thumbnail file, expired, forwarded",
       {{"thumb_path", "thumb-missing.png"}, {"expired", 1}, {"forward_from", "someone"}},
       false,
       3,
       Placeholder},
      {"no thumbnail file, not expired", {{"thumb_path", "thumb-missing.png"}}, false, 0, Nothing},
      {"shown image, expired", {{"thumb_path", "thumb-good.png"}, {"expired", 1}}, true, 2, Kept},
  };
  qint64 id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IMMessageUIModelPtr row = mediaRow(id++, Chat::kTypeImage, {});
    const QImage shown(8, 8, QImage::Format_ARGB32);
    if (c.rowHasImage) row->thumbImage = shown;
    const ChatPtr update = changed(row, c.payload);
    postImmediate(1, asPosted(update));
    EXPECT_EQ(row->tag, update);
    EXPECT_EQ(row->maskType, c.mask);
    switch (c.shows) {
      case Placeholder:
        EXPECT_EQ(row->thumbImage, placeholder);
        break;
      case Thumbnail:
        EXPECT_EQ(row->thumbImage.size(), QSize(40, 30));
        break;
      case Kept:
        EXPECT_EQ(row->thumbImage, shown);
        break;
      case Nothing:
        EXPECT_TRUE(row->thumbImage.isNull());
        break;
    }
  }
}

// The thumbnail read after the change reaches its row alone: the row is measured when the
// change comes and again when the picture does, and the table is never reloaded whole (a row it
// was not told of stays unknown to it).
TEST_F(LivePatch, ALateThumbnailRedrawsOnlyItsRow) {
  mediaFile(QStringLiteral("thumb-late.png"), png(40, 30));
  showRows(peerTexts(3));
  const IMMessageUIModelPtr row = mediaRow(10, Chat::kTypeImage, {});
  view->tableView()->setDataSource(view.get());
  ASSERT_TRUE(testsupport::drain());
  view->messages.append(view->createTextInfoUIModel(record(20, 0, QStringLiteral("peer"), 1800000000, 1800000000)));
  const IMTableView::Asks before = view->tableView()->asksForTesting();
  postImmediate(1, asPosted(changed(row, {{"thumb_path", "thumb-late.png"}})));
  EXPECT_EQ(row->thumbImage.size(), QSize(40, 30));
  EXPECT_EQ(view->tableView()->numberOfRows(), 4);
  EXPECT_EQ(view->tableView()->asksForTesting().heights - before.heights, 2);
}

TEST_F(LivePatch, ImageRowTakesTheStoredImageOnlyWhenItHasNone) {
  const QString stored = mediaFile(QStringLiteral("full.jpg"), png(4, 4));
  const IMMessageUIModelPtr row = mediaRow(1, Chat::kTypeImage, {});
  postImmediate(1, asPosted(changed(row, {{"image_path", "missing.jpg"}})));
  EXPECT_TRUE(row->fileURL().isEmpty());
  postImmediate(1, asPosted(changed(row, {{"image_path", "full.jpg"}})));
  EXPECT_EQ(row->fileURL().toLocalFile(), stored);
  mediaFile(QStringLiteral("other.jpg"), png(4, 4));
  postImmediate(1, asPosted(changed(row, {{"image_path", "other.jpg"}})));
  EXPECT_EQ(row->fileURL().toLocalFile(), stored);
}

TEST_F(LivePatch, VideoRowsTakeTheirFileSizesAndThumbnail) {
  const QString video = mediaFile(QStringLiteral("clip.mp4"), QByteArray("video"));
  const QString original = testsupport::writeFreshFile(QStringLiteral("orig"), QStringLiteral("orig.mov"), "mov");
  QDir().mkpath(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("clip-thumb.png")));
  const IMMessageUIModelPtr row = mediaRow(1, Chat::kTypeVideo, {});
  auto item = std::make_shared<IMMessageVideoItem>();
  row->item = item;
  postImmediate(1, asPosted(changed(row, {{"video_path", "clip.mp4"},
                                          {"video_size", 123456},
                                          {"video_duration", 42},
                                          {"thumb_path", "clip-thumb.png"}})));
  EXPECT_EQ(row->fileURL().toLocalFile(), video);
  EXPECT_EQ(row->fileSize, 123456);
  EXPECT_EQ(row->videoDuration, 42);
  EXPECT_EQ(row->thumbImage, StyleUtil::getImageByName(QStringLiteral("image_expired_alert_message")));
  EXPECT_EQ(row->maskType, 1);
  // The item shows the stored video from now on (play, no longer download).
  EXPECT_EQ(item->fileURL.toLocalFile(), video);
  EXPECT_EQ(item->fileSize, 123456);
  EXPECT_EQ(item->videoDuration, 42);
  EXPECT_EQ(item->messageData, row->tag);
  EXPECT_EQ(item->mediaInfo.value(QStringLiteral("video_path")).toString(), QStringLiteral("clip.mp4"));

  // Without a stored video the payload's source path names no file here, only its name in the
  // media folder; an expired row with a thumbnail gets the mask.
  const IMMessageUIModelPtr second = mediaRow(2, Chat::kTypeVideo, {});
  second->thumbImage = QImage(8, 8, QImage::Format_ARGB32);
  postImmediate(1, asPosted(changed(second, {{"video_path", ""}, {"oriPath", original}, {"expired", 1}})));
  EXPECT_TRUE(second->fileURL().isEmpty());
  const QString sameName = mediaFile(QStringLiteral("orig.mov"), QByteArray("mov"));
  postImmediate(1, asPosted(changed(second, {{"video_path", ""}, {"oriPath", original}, {"expired", 1}})));
  EXPECT_EQ(second->fileURL().toLocalFile(), sameName);
  EXPECT_EQ(second->maskType, 2);
  EXPECT_EQ(second->thumbImage.size(), QSize(8, 8));
}

TEST_F(LivePatch, FileRowsTakeTheirLocationsAndKeepTheExpiredMask) {
  const QString stored = mediaFile(QStringLiteral("report.pdf"), QByteArray("pdf"));
  // A real file outside the media folder, named by the payload's "ori_path".
  const QString original = testsupport::writeFreshFile(QStringLiteral("orig"), QStringLiteral("copy.pdf"), "pdf");
  const IMMessageUIModelPtr row = mediaRow(1, Chat::kTypeFile, {});
  const ChatPtr update = changed(row, {{"file_path", "report.pdf"}, {"ori_path", original}, {"expired", 1}});
  postImmediate(1, asPosted(update));
  EXPECT_EQ(row->tag, update);
  EXPECT_EQ(row->fileURL().toLocalFile(), stored);
  EXPECT_TRUE(row->saveAsFileURL().isEmpty()) << "a payload's path names no file here";
  EXPECT_EQ(row->maskType, 1);
  // Only its name counts, in the media folder.
  const QString sameName = mediaFile(QStringLiteral("copy.pdf"), QByteArray("pdf"));
  postImmediate(1, asPosted(changed(row, {{"file_path", "report.pdf"}, {"ori_path", original}})));
  EXPECT_EQ(row->saveAsFileURL().toLocalFile(), sameName);
  // Missing names leave the locations; the mask is never cleared here.
  postImmediate(1, asPosted(changed(row, {{"file_path", ""}})));
  EXPECT_EQ(row->fileURL().toLocalFile(), stored);
  EXPECT_EQ(row->saveAsFileURL().toLocalFile(), sameName);
  EXPECT_EQ(row->maskType, 1);
}

TEST_F(LivePatch, OnlyTheFirstRowOfTheRecordAndOfItsKindIsPatched) {
  mediaFile(QStringLiteral("report.pdf"), QByteArray("pdf"));
  // The record's row is a text row: a file change does not touch it.
  const IMMessageUIModelPtr text = mediaRow(1, Chat::kTypeText, {});
  ChatPtr asFile = changed(text, {{"file_path", "report.pdf"}, {"expired", 1}});
  asFile->messageType = Chat::kTypeFile;
  postImmediate(1, asPosted(asFile));
  EXPECT_NE(text->tag, asFile);
  EXPECT_TRUE(text->fileURL().isEmpty());
  EXPECT_EQ(text->maskType, 0);
}

}  // namespace
