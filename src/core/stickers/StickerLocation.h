#pragma once
// Where a sticker's pictures are, made from its two ids: the one builder of the sticker record and
// the sticker bubbles. The ids may come from peers, so they are checked before any path or address
// is made from them: the set id is a positive integer, the sticker id is made of [A-Za-z0-9_-]
// only, at most 128 characters (so neither can step out of its folder). The local still file is
// "<sticker folder>/<set id>/<sticker id>.png"; the remote pictures live on the sticker
// persistence host under "StickerProduct/<set id>/<sticker id>" with ".png", ".json" or ".gif".
// Pure computations, except isInsideStickerFolder (it resolves links) and the one writer of
// sticker files, which both belong off the GUI thread.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QImage;

namespace stickers {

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

  // The local still file; empty when an id fails the check. Creates nothing.
  static QString stillFilePath(qint64 stickerSetID, const QString& stickerID);
  // "https://<host>/StickerProduct/<set>/<id>.<ending>" on the current persistence host; empty
  // when an id fails the check or the host text is no host name.
  static QUrl remoteURL(qint64 stickerSetID, const QString& stickerID, const char* ending);
  // The kind's own file beside the still one: "<set folder>/<id>.json" or ".gif".
  static QString besideStill(const QString& stillPath, const char* ending);

  static bool isStickerSetID(const QString& text);
  static bool isStickerID(const QString& text);
  static bool hasPlainIds(qint64 stickerSetID, const QString& stickerID);
  static int stickerTypeOf(const QString& stickerID);
  // The sticker folder of the program's support folder.
  static QString stickerFolder();
  // True when the path, with "..", "." and symbolic links of its existing part resolved, names an
  // entry strictly inside the sticker folder. Reads the disk: off the GUI thread.
  static bool isInsideStickerFolder(const QString& path);
  // The one writer of sticker files: only inside the sticker folder (checked again once the
  // file's folder is made, as a link put in its place would lead out), through a temporary file
  // renamed into place when whole. Writes the disk: off the GUI thread.
  static bool writeFile(const QString& path, const QByteArray& bytes);
  // A still's local copy, as PNG, through writeFile.
  static bool writeStill(const QString& path, const QImage& image);

  // Every read or write of a sticker file calls noteFileWork on the thread doing it, so tests can
  // tell that none happens on the GUI thread. The watch costs one atomic load while none is set.
  static void setFileWorkObserverForTesting(std::function<void()> observer);
  static void noteFileWork();
};

}  // namespace stickers
