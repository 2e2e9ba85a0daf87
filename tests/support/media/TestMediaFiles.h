#pragma once
// Real files of each kind the chat views send, made in a folder the test owns: pictures, a
// one-pixel GIF, sparse files of any size and short silent videos of a given length.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QUrl>

#include "TestClips.h"
#include "TestSupport.h"

namespace testmediafiles {

inline QUrl picture(const QString& dir, const QString& name, const char* format, QSize size = QSize(40, 30)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x44, 0x88, 0xcc));
  const QString path = QDir(dir).filePath(name);
  QImageWriter writer(path, format);
  return writer.write(image) ? QUrl::fromLocalFile(path) : QUrl();
}

// A one-pixel GIF (Qt writes no GIF).
inline constexpr unsigned char kGifBytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                              0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                              0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
inline QUrl gif(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QUrl();
  file.write(reinterpret_cast<const char*>(kGifBytes), sizeof kGifBytes);
  return QUrl::fromLocalFile(path);
}

// A file of `size` bytes that takes no room on the disk.
inline QUrl sparse(const QString& dir, const QString& name, qint64 size) {
  const QString path = QDir(dir).filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) return QUrl();
  return QUrl::fromLocalFile(path);
}

// A tiny silent MP4 of that many seconds, made once per length for the whole run.
inline QUrl video(double seconds) {
  const QString path =
      QDir(testsupport::processTempRoot()).filePath(QStringLiteral("clip-%1.mp4").arg(seconds, 0, 'f', 1));
  if (!QFile::exists(path)) {
    testclips::Clip clip;
    clip.width = 64;
    clip.height = 48;
    clip.seconds = seconds;
    clip.withAudio = false;
    if (!testclips::writeClip(path, clip)) return QUrl();
  }
  return QUrl::fromLocalFile(path);
}

}  // namespace testmediafiles
