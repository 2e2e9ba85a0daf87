// The safe-box window's add and delete model on alice's keyed database: pictures, videos, files
// and texts become items with their files in the safe-box folder, failures leave nothing behind
// and are told, and deletion asks the emulator first when a key is held.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>

#include "EngineTestSupport.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace {

QString keepPath(const QString& name) {
  return DNMRMediaFileManager::getKeepFilePathByFileName(name, QStringLiteral("alice"));
}

QStringList keepFolderNames() {
  return QDir(QFileInfo(keepPath(QStringLiteral("probe"))).absolutePath())
      .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

class SafeBoxViewModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    for (const QString& name : keepFolderNames())
      QDir(keepPath(name)).removeRecursively(), QFile::remove(keepPath(name));
    model = std::make_unique<SafeBoxViewModel>();
    model->setErrorAlert([this](const QString& text) { errors << text; });
    token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kKeepAddUploadNotification, {}, nullptr, [this](const platform::Notification& n) {
          const auto item =
              n.userInfo.value(QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_MSG")).value<SafeBoxMessagePtr>();
          std::lock_guard lock(mutex);
          // The media info is stored before the item is announced.
          const auto rows = item ? SafeBoxMessage::loadMessagesWithIdentifier(item->identifier.value_or(-1), 0)
                                 : QList<SafeBoxMessagePtr>();
          posts.push_back({item, n.userInfo.value(foundation::kNotifyAccountNameKey).toString(),
                           rows.size() == 1 && !rows[0]->text.isEmpty() && rows[0]->text == item->text});
        });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    model.reset();
    EngineTest::TearDown();
  }

  struct Post {
    SafeBoxMessagePtr item;
    QString account;
    bool storedBefore;
  };
  std::vector<Post> postsNow() {
    std::lock_guard lock(mutex);
    return posts;
  }

  // Runs an add and waits for its completion; answers how often it was called (on the GUI thread).
  int runAdd(const std::function<void(SafeBoxViewModel::Completion)>& add, int timeoutMs = 30000) {
    auto calls = std::make_shared<int>(0);
    auto onGui = std::make_shared<bool>(true);
    add([calls, onGui] {
      ++*calls;
      *onGui = *onGui && QThread::currentThread() == qApp->thread();
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return *calls > 0; }, timeoutMs));
    EXPECT_TRUE(testsupport::drain());
    EXPECT_TRUE(*onGui);
    return *calls;
  }
  SafeBoxMessagePtr onlyItem() {
    const QList<SafeBoxMessagePtr> all = SafeBoxMessage::listAll();
    EXPECT_EQ(all.size(), 1);
    return all.value(0);
  }

  std::unique_ptr<SafeBoxViewModel> model;
  QStringList errors;
  platform::NotificationCenter::ObserverToken token;
  std::mutex mutex;
  std::vector<Post> posts;
};

TEST_F(SafeBoxViewModelTest, PictureIsStoredAsJpegAndThumbnailWithItsSize) {
  struct Case {
    int width, height, bigWidth, bigHeight, thumbWidth, thumbHeight;
  };
  for (const Case& c : {Case{4000, 3000, 2560, 1920, 640, 480}, Case{500, 300, 500, 300, 500, 300}}) {
    SCOPED_TRACE(c.width);
    SafeBoxMessage::deleteAll();
    QImage picture(c.width, c.height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithImage(picture, done); }), 1);
    const SafeBoxMessagePtr item = onlyItem();
    ASSERT_TRUE(item);
    const qint64 id = *item->identifier;
    EXPECT_EQ(item->messageType, SafeBoxMessage::kKindImage);
    EXPECT_EQ(item->sender, "alice");
    EXPECT_EQ(item->global_id, 0);
    const QJsonObject info = item->mediaInfo();
    EXPECT_EQ(info.value("image_path").toString(), QStringLiteral("keep_local_%1.jpg").arg(id));
    EXPECT_EQ(info.value("thumb_path").toString(), QStringLiteral("keep_local_%1_thumb.jpg").arg(id));
    EXPECT_EQ(info.value("image_width").toDouble(), c.width);
    EXPECT_EQ(info.value("image_height").toDouble(), c.height);
    EXPECT_FALSE(info.contains("image_key"));
    EXPECT_FALSE(info.contains("thumb_key"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(info.value("zip_password").toString()).hasMatch());

    for (const auto& [name, w, h] : {std::tuple{info.value("image_path").toString(), c.bigWidth, c.bigHeight},
                                     std::tuple{info.value("thumb_path").toString(), c.thumbWidth, c.thumbHeight}}) {
      QImageReader reader(keepPath(name));
      EXPECT_EQ(reader.format(), "jpeg") << name.toStdString();
      EXPECT_EQ(reader.size(), QSize(w, h)) << name.toStdString();
    }
  }
  const std::vector<Post> seen = postsNow();
  ASSERT_EQ(seen.size(), 2u);
  for (const Post& post : seen) {
    EXPECT_EQ(post.account, "alice");
    EXPECT_TRUE(post.storedBefore);
  }
  // Each item has a password of its own.
  EXPECT_NE(seen[0].item->mediaInfo().value("zip_password"), seen[1].item->mediaInfo().value("zip_password"));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SafeBoxViewModelTest, FailedPictureLeavesNoRowNoFileAndIsTold) {
  // A text item first, so the next identifier is known.
  model->createSafeBoxWithText(QStringLiteral("before"));
  ASSERT_TRUE(testsupport::spinUntil([] { return SafeBoxMessage::listAll().size() == 1; }, 10000));
  const qint64 next = *SafeBoxMessage::listAll().value(0)->identifier + 1;
  // The picture's place is taken by a folder: the thumbnail is written, the picture is not.
  ASSERT_TRUE(QDir().mkpath(keepPath(QStringLiteral("keep_local_%1.jpg").arg(next)) + "/inside"));

  QImage picture(800, 600, QImage::Format_RGB32);
  picture.fill(Qt::red);
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithImage(picture, done); }), 1);
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 1);
  EXPECT_FALSE(QFile::exists(keepPath(QStringLiteral("keep_local_%1_thumb.jpg").arg(next))));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(errors[0].isEmpty());
  EXPECT_NE(errors[0], "msg_safebox_add_failed");  // a text, not its key

  // A picture that cannot be rendered at all.
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithImage(QImage(), done); }), 1);
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 1);
  EXPECT_EQ(errors.size(), 2);
  // Only the text was announced.
  EXPECT_EQ(postsNow().size(), 1u);
}

TEST_F(SafeBoxViewModelTest, VideoIsConvertedWithItsThumbnail) {
  const QString clip = testsupport::freshDir("sbvideo") + "/clip.mp4";
  ASSERT_TRUE(testclips::writeClip(clip, {320, 240, 1, false}));
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithVideoUrl(QUrl::fromLocalFile(clip), done); }, 120000), 1);
  const SafeBoxMessagePtr item = onlyItem();
  ASSERT_TRUE(item);
  const qint64 id = *item->identifier;
  EXPECT_EQ(item->messageType, SafeBoxMessage::kKindVideo);
  const QJsonObject info = item->mediaInfo();
  EXPECT_EQ(info.value("video_path").toString(), QStringLiteral("keep_local_%1.mp4").arg(id));
  EXPECT_EQ(info.value("thumb_path").toString(), QStringLiteral("keep_local_%1_thumb.jpg").arg(id));
  for (const char* key : {"thumb_key", "video_key"}) {
    EXPECT_TRUE(info.value(key).isString()) << key;
    EXPECT_EQ(info.value(key).toString(), "") << key;
  }
  EXPECT_EQ(info.value("video_size").toDouble(-1), 0);
  EXPECT_EQ(info.value("video_duration").toDouble(-1), 0);
  EXPECT_EQ(info.value("image_width").toDouble(), 320);
  EXPECT_EQ(info.value("image_height").toDouble(), 240);
  EXPECT_GT(QFileInfo(keepPath(info.value("video_path").toString())).size(), 0);
  EXPECT_EQ(QImageReader(keepPath(info.value("thumb_path").toString())).format(), "jpeg");
  EXPECT_EQ(postsNow().size(), 1u);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SafeBoxViewModelTest, FailedConversionRollsBackAndCompletes) {
  const QString bogus = testsupport::writeFreshFile("sbvideo", "broken.mp4", "this is no video at all");
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithVideoUrl(QUrl::fromLocalFile(bogus), done); }, 120000), 1);
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
  EXPECT_TRUE(keepFolderNames().isEmpty()) << keepFolderNames().join(',').toStdString();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_TRUE(postsNow().empty());
}

TEST_F(SafeBoxViewModelTest, FileIsCopiedUnderItsSafeName) {
  const QByteArray bytes = QByteArray("%PDF-1.4 report ").repeated(1000);
  for (const QString& name : {QStringLiteral("report.pdf"), QStringLiteral("..\x01..\tsecret..pdf"),
                              QString(240, QChar('r')) + QStringLiteral(".pdf")}) {
    SCOPED_TRACE(name.toStdString());
    SafeBoxMessage::deleteAll();
    const QString source = testsupport::writeFreshFile("sbfile", name, bytes);
    ASSERT_FALSE(source.isEmpty());
    EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithFileUrl(QUrl::fromLocalFile(source), done); }), 1);
    const SafeBoxMessagePtr item = onlyItem();
    ASSERT_TRUE(item);
    const qint64 id = *item->identifier;
    const QJsonObject info = item->mediaInfo();
    const QString local = info.value("file_path").toString();
    if (name == "report.pdf") {
      EXPECT_EQ(local, QStringLiteral("keep_local_%1_report.pdf").arg(id));
    }
    EXPECT_TRUE(local.startsWith(QStringLiteral("keep_local_%1_").arg(id)));
    EXPECT_FALSE(local.contains('/'));
    EXPECT_FALSE(local.contains(".."));
    EXPECT_FALSE(local.contains(QChar(1)));
    EXPECT_LE(local.toUtf8().size(), 255);
    EXPECT_EQ(local, item->fetchFileNameIsUploaded(false));
    EXPECT_EQ(info.value("file_name").toString(), name);
    EXPECT_EQ(info.value("file_size").toDouble(), bytes.size());
    EXPECT_EQ(info.value("file_key").toString("x"), "");
    EXPECT_EQ(info.value("ori_path").toString("x"), "");
    EXPECT_EQ(info.value("expired").toDouble(-1), 0);
    QFile copy(keepPath(local));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    EXPECT_TRUE(keepFolderNames().contains(local));
  }
  EXPECT_EQ(postsNow().size(), 3u);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SafeBoxViewModelTest, NothingIsMadeWithoutAFileOrAnAccount) {
  // A file that is gone.
  EXPECT_EQ(runAdd([&](auto done) {
              model->createSafeBoxWithFileUrl(QUrl::fromLocalFile(testsupport::freshDir("sbgone") + "/gone.pdf"), done);
            }),
            1);
  EXPECT_EQ(errors.size(), 1);

  // Nobody signed in: every add completes and makes nothing.
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  const QString source = testsupport::writeFreshFile("sbfile", "plan.txt", "plan");
  QImage picture(50, 50, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithImage(picture, done); }), 1);
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithFileUrl(QUrl::fromLocalFile(source), done); }), 1);
  EXPECT_EQ(runAdd([&](auto done) { model->createSafeBoxWithVideoUrl(QUrl::fromLocalFile(source), done); }), 1);
  model->createSafeBoxWithText(QStringLiteral("nobody"));
  EXPECT_TRUE(testsupport::drain());
  signIn(QStringLiteral("alice"));
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
  EXPECT_TRUE(postsNow().empty());
}

TEST_F(SafeBoxViewModelTest, TextIsStoredAndAnnouncedAtOnce) {
  model->createSafeBoxWithText(QStringLiteral("remember the milk"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return postsNow().size() == 1; }, 10000));
  const SafeBoxMessagePtr item = onlyItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->messageType, SafeBoxMessage::kKindText);
  EXPECT_EQ(item->mediaInfo(), (QJsonObject{{"msg", "remember the milk"}}));
  EXPECT_TRUE(item->isGroup);
  EXPECT_EQ(postsNow()[0].account, "alice");
}

}  // namespace
