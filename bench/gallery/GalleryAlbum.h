#pragma once
// The gallery benchmark's album: one room of the benchmark's account holding its photo messages,
// each with its own full picture (a 1600 x 1200 JPEG) and thumbnail (350 x 263) in the account's
// media folder (past the eight drawn, hard links to them under names of their own), stored as the
// receive path leaves a received photo once both files are in.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace bench {

inline constexpr QSize kAlbumPictureSize{1600, 1200};
inline constexpr QSize kAlbumThumbSize{350, 263};

struct GalleryAlbum {
  qint64 contactId = 0;
  qint64 roomId = 0;
  int photos = 0;
  // Message i's file names in the media folder, and the bytes written in all.
  QStringList pictureNames;
  QStringList thumbNames;
  qint64 bytesWritten = 0;
};

// Draws a few distinct photos, writes every message's picture and thumbnail under names of its
// own (the same on every run) and the room with its messages into the keyed account file at
// `path`, the newest sent a minute ago; false with the reason in `error`.
bool writeGalleryAlbum(const QString& path, const QByteArray& passPhrase, const QString& account, int photos,
                       GalleryAlbum& album, QString& error);

}  // namespace bench
