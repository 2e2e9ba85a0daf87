#pragma once
// Fixture of the gallery tests: a signed-in account (its database and media folder), the gallery's
// services replaced where a test needs to see or answer a call and restored afterwards, and small
// builders of pictures, picture messages and post files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/gallery/GalleryItemModel.h"
#include "ui/gallery/GalleryServices.h"

namespace gallerytest {

// A picture with a diagonal band, so that a rendering shows where it was scaled and placed.
inline QImage picture(QSize size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::white, size.width() / 12.0));
  painter.drawLine(QPoint(0, size.height()), QPoint(size.width(), 0));
  return image;
}

inline QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class GalleryTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
    DNMRMediaFileManager::instance().clearCache();
    // Nothing in these tests may reach the network or the desktop unless a test says so.
    gallery::Services& s = gallery::services();
    s.downloadThumb = [this](const gallery::RowPtr&, auto done) {
      ++thumbDownloads;
      done(std::nullopt, 0);
    };
    s.downloadPhoto = [this](const gallery::RowPtr&, auto done) {
      ++photoDownloads;
      done(QString(), 0, QStringLiteral("not in tests"));
    };
    s.openFile = [this](const QString& path) { opened << path; };
    s.savePanel = [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
      proposals << proposed;
      if (!answer.isNull()) chosen(answer);
    };
  }
  void TearDown() override {
    testsupport::drain();
    gallery::services() = gallery::defaultServices();
    DNMRMediaFileManager::instance().clearCache();
    BundleEx::setLanguage(QStringLiteral("en"));
    SignedInTest::TearDown();
  }

  // Writes the bytes under the name in the account's media folder; the full path.
  QString writeMedia(const QString& name, const QByteArray& bytes) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // A picture message of `sender` with the payload, sent `ageDays` ago.
  template <typename Record = Chat>
  std::shared_ptr<Record> photoMessage(const QJsonObject& payload, const QString& sender = QStringLiteral("bob"),
                                       double ageDays = 0, qint64 globalId = 9001) {
    auto row = std::make_shared<Record>();
    row->chatroomId = 7;
    row->messageType = foundation::kTypeImage;
    row->sendStatus = 2;
    row->show = 1;
    row->sender = sender;
    row->global_id = globalId;
    row->time = QDateTime::currentSecsSinceEpoch() - ageDays * 86400;
    row->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    return row;
  }

  int thumbDownloads = 0;
  int photoDownloads = 0;
  QStringList opened;
  QStringList proposals;
  QString answer;
};

}  // namespace gallerytest
