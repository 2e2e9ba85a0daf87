#pragma once
// Where a sticker's pictures are, made from the two ids a sticker message carries. The ids come
// from peers, so they are checked before any path or address is made from them: the set id is a
// positive decimal integer, the sticker id is made of [A-Za-z0-9_-] only. The local still file is
// "<sticker folder>/<set id>/<sticker id>.png" and never leaves the sticker folder; the remote
// pictures live on the sticker persistence host under "StickerProduct/<set id>/<sticker id>".
// Plain values, made on any thread; nothing is created on disk.
#include <QString>
#include <QUrl>
#include <optional>

namespace cells {

struct StickerLocation {
  qint64 stickerSetID = 0;
  QString stickerID;
  // 2 when the sticker id begins "st2_" (an animation), 3 for "st3_" (a GIF), else 1 (a still).
  int stickerType = 1;
  QUrl fileURL;       // the local still image
  QUrl URL;           // "https://<host>/StickerProduct/<set>/<id>.png" (the deployment's port)
  QUrl lottieURL;     // the same with ".json", type 2 only
  QUrl customGifURL;  // the same with ".gif", type 3 only

  // None when an id fails the check (or there is no persistence host).
  static std::optional<StickerLocation> make(qint64 stickerSetID, const QString& stickerID);
  // The set id as written in a payload ("123"); none unless it is a positive decimal integer.
  static std::optional<StickerLocation> make(const QString& stickerSetID, const QString& stickerID);

  static bool isStickerSetID(const QString& text);
  static bool isStickerID(const QString& text);
  static int stickerTypeOf(const QString& stickerID);
  // The sticker folder of the program's support folder.
  static QString stickerFolder();
  // True when the path, with "..", "." and symbolic links of its existing part resolved, names an
  // entry strictly inside the sticker folder.
  static bool isInsideStickerFolder(const QString& path);
};

}  // namespace cells
