#include "ui/chat/ChatWallpaper.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "platform/AppFolders.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatwallpaper {

namespace {

constexpr int kLargestWallpaperSide = 3840;

QImage readBounded(QImageReader& reader) {
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && std::max(size.width(), size.height()) > kLargestWallpaperSide)
    reader.setScaledSize(size.scaled(kLargestWallpaperSide, kLargestWallpaperSide, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

std::optional<QString> customWallpaperPath(const QString& key) {
  if (key.isEmpty() || key.startsWith(QLatin1Char('.')) || key.contains(QLatin1Char('/')) ||
      key.contains(QLatin1Char('\\')) || key.contains(QChar(0)) || QDir::isAbsolutePath(key))
    return std::nullopt;
  const QString path = StyleUtil::getImagePathWithWallPaperKey(key);
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (!info.isFile()) return std::nullopt;
  // A link inside the folder may point anywhere: the file it resolves to must be inside too.
  const QString folder = QFileInfo(platform::AppFolders::documents()).canonicalFilePath();
  const QString resolved = info.canonicalFilePath();
  if (folder.isEmpty() || !resolved.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
  return resolved;
}

QImage readWallpaperImage(const QString& path) {
  QImageReader reader(path);
  return readBounded(reader);
}

QImage readWallpaperImage(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return readBounded(reader);
}

void applyWallpaper(IMTableView* table, IMBackgroundView* background, const QImage& image) {
  const bool shown = !image.isNull();
  // Without a wallpaper the table paints its own grey; over one it is transparent.
  table->setBackgroundColor(shown ? QColor(Qt::transparent) : palette::chatBackground());
  table->viewport()->setAutoFillBackground(!shown);
  // An opaque viewport would leave the old pixels under its transparent fill.
  table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !shown);
  table->viewport()->update();
  background->setImage(image);
  background->setVisible(shown);
  background->lower();
}

}  // namespace chatwallpaper
