#pragma once
// Fixture of the file-sending tests: the input fixture's room and recorded sends, real files made
// in a temporary folder (pictures, GIFs, sparse files of a given size, short videos of a given
// length), the main window's pop-up alerts recorded in the same list, and the free space told.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include "InputTestSupport.h"
#include "TestMediaFiles.h"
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
    const QUrl url = testmediafiles::picture(dir, name, format, size);
    EXPECT_FALSE(url.isEmpty()) << name.toStdString();
    return url;
  }
  QUrl gif(const QString& name) {
    const QUrl url = testmediafiles::gif(dir, name);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  QUrl sparse(const QString& name, qint64 size) {
    const QUrl url = testmediafiles::sparse(dir, name, size);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  QUrl text(const QString& name) {
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes\n");
    return QUrl::fromLocalFile(path);
  }
  static QUrl video(double seconds) {
    const QUrl url = testmediafiles::video(seconds);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  QString tip(const char* key) { return QStringLiteral("alert ") + foundation::localized(QString::fromLatin1(key)); }
  // Waits until the sends of one call were carried out.
  void settle() { ASSERT_TRUE(testsupport::drain()); }

  QString dir;
  quint64 freeSpace = 1ull << 40;
  platform::NotificationCenter::ObserverToken alertToken = 0;
};

}  // namespace filestest
