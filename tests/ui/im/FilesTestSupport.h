#pragma once
// Fixture of the file-sending tests: the input fixture's room and recorded sends, real files made
// in a temporary folder (pictures, GIFs, sparse files of a given size, short videos of a given
// length), the main window's pop-up alerts recorded in the same list, and the free space told.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include "InputTestSupport.h"
#include "TestClips.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Format.h"
#include "ui/chat/IMDragView.h"
#include "ui/im/IMViewControllerFilesPlan.h"

namespace filestest {

class FilesTest : public inputtest::InputTest {
 protected:
  void SetUp() override {
    inputtest::InputTest::SetUp();
    if (HasFatalFailure()) return;
    dir = testsupport::freshDir(QStringLiteral("files"));
    imfiles::setFreeDiskspaceForTesting([this] { return freeSpace; });
    alertToken = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, {}, nullptr, [this](const platform::Notification& n) {
          calls << QStringLiteral("alert %1").arg(n.userInfo.value(QStringLiteral("msg")).toString());
        });
    imfiles::Sender files = imfiles::sender();
    files.sendMediaObjects = [this](const QList<filetransfer::MediaUploadObjectPtr>& objects, const QString& peer,
                                    bool unGroupSend) {
      QStringList kinds;
      for (const auto& o : objects)
        kinds << (o->gifData.isEmpty() ? QStringLiteral("photo") : QStringLiteral("gif%1").arg(o->gifData.size()));
      calls << QStringLiteral("media %1 %2 %3").arg(kinds.join(QLatin1Char(','))).arg(peer).arg(unGroupSend);
    };
    imfiles::setSenderForTesting(files);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(alertToken);
    imfiles::setFreeDiskspaceForTesting({});
    inputtest::InputTest::TearDown();
  }

  QUrl picture(const QString& name, const char* format, QSize size = QSize(40, 30)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x44, 0x88, 0xcc));
    const QString path = QDir(dir).filePath(name);
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return QUrl::fromLocalFile(path);
  }
  // A one-pixel GIF (Qt writes no GIF).
  QUrl gif(const QString& name) {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                          0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return QUrl::fromLocalFile(path);
  }
  // A file of `size` bytes that takes no room on the disk.
  QUrl sparse(const QString& name, qint64 size) {
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return QUrl::fromLocalFile(path);
  }
  QUrl text(const QString& name) {
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes\n");
    return QUrl::fromLocalFile(path);
  }
  // A tiny silent MP4 of that many seconds, made once per length for the whole run.
  static QUrl video(double seconds) {
    const QString path =
        QDir(testsupport::processTempRoot()).filePath(QStringLiteral("clip-%1.mp4").arg(seconds, 0, 'f', 1));
    if (!QFile::exists(path)) {
      testclips::Clip clip;
      clip.width = 64;
      clip.height = 48;
      clip.seconds = seconds;
      clip.withAudio = false;
      EXPECT_TRUE(testclips::writeClip(path, clip));
    }
    return QUrl::fromLocalFile(path);
  }
  QString tip(const char* key) { return QStringLiteral("alert ") + foundation::localized(QString::fromLatin1(key)); }
  // Waits until the sends of one call were carried out.
  void settle() {
    ASSERT_TRUE(testsupport::drain());
    testsupport::spinFor(20);
  }

  QString dir;
  quint64 freeSpace = 1ull << 40;
  platform::NotificationCenter::ObserverToken alertToken = 0;
};

}  // namespace filestest
