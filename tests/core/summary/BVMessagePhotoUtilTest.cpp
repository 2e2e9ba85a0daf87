// The message photo thumbnails against alice's database and the emulator: a cached key answers
// without the database, an unknown global id never answers, a local file that is no picture and a
// failed download give the placeholder with their flags; completions come on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <atomic>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/summary/BVMessagePhotoUtil.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

QImage filled(const char* colour, int side = 8) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(QColor(QString::fromLatin1(colour)));
  return image;
}

class PhotoUtilTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    BVMessagePhotoUtil::setNamedImageLoader([](const QString& name) {
      return name == QStringLiteral("image_expired_alert_message") ? filled("#FF0000", 3) : QImage();
    });
  }
  void TearDown() override {
    BVMessagePhotoUtil::setNamedImageLoader({});
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  struct Answer {
    std::atomic<int> calls{0};
    QImage image;
    bool expired = false;
    bool onGuiThread = false;
  };
  static BVMessagePhotoUtil::Completion recorder(const std::shared_ptr<Answer>& answer) {
    return [answer](const QImage& image, bool expired) {
      answer->image = image;
      answer->expired = expired;
      answer->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      ++answer->calls;
    };
  }
};

TEST_F(PhotoUtilTest, CachedKeyAnswersWithoutTheDatabase) {
  DNMRMediaFileManager::instance().storeImage(filled("#00FF00"), QStringLiteral("cached-thumb.jpg"));
  auto answer = std::make_shared<Answer>();
  // An account without any database: only the cache can answer.
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(QStringLiteral("cached-thumb.jpg"), 424242,
                                                          QStringLiteral("nobody-here"), recorder(answer));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answer->calls.load() == 1; }, 10000));
  EXPECT_EQ(answer->image.pixelColor(0, 0), QColor("#00FF00"));
  EXPECT_FALSE(answer->expired);
  EXPECT_TRUE(answer->onGuiThread);
}

TEST_F(PhotoUtilTest, UnknownGlobalIdWithoutFileNeverAnswers) {
  auto answer = std::make_shared<Answer>();
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(QStringLiteral("absent-thumb.jpg"), 987654,
                                                          QStringLiteral("alice"), recorder(answer));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(answer->calls.load(), 0);
}

TEST_F(PhotoUtilTest, UnreadableFileAndFailedDownloadGiveThePlaceholder) {
  const int bob = [&] {
    ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), 0);
    return room && room->chatRoomId() ? int(*room->chatRoomId()) : 0;
  }();
  // A local file that is no picture: the placeholder, not expired.
  QFile file(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("broken-thumb.jpg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  auto local = std::make_shared<Answer>();
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(QStringLiteral("broken-thumb.jpg"), nullptr,
                                                          QStringLiteral("alice"), recorder(local));
  ASSERT_TRUE(testsupport::spinUntil([&] { return local->calls.load() == 1; }, 10000));
  EXPECT_EQ(local->image.size(), QSize(3, 3));
  EXPECT_FALSE(local->expired);

  // An image whose thumbnail the service does not hold: the placeholder, expired.
  const ChatPtr image = messagerows::chat(bob)
                            .sender("bob")
                            .kind(2)
                            .globalId(3001)
                            .text(R"({"thumb_key":"thumbs/none-3001","thumb_size":10})")
                            .store();
  auto download = std::make_shared<Answer>();
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(QStringLiteral("thumb-3001.jpg"), 3001,
                                                          QStringLiteral("alice"), recorder(download));
  ASSERT_TRUE(testsupport::spinUntil([&] { return download->calls.load() == 1; }, 30000));
  EXPECT_EQ(download->image.size(), QSize(3, 3));
  EXPECT_TRUE(download->expired);
  EXPECT_TRUE(download->onGuiThread);

  // Another kind is never fetched.
  const ChatPtr text = messagerows::chat(bob).sender("bob").globalId(3002).text(R"({"msg":"x"})").store();
  auto none = std::make_shared<Answer>();
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(QStringLiteral("thumb-3002.jpg"), text,
                                                          QStringLiteral("alice"), recorder(none));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(none->calls.load(), 0);
}

}  // namespace
