// The chat's wallpaper behind the message table: the room's own choice, else the account's, the
// plain choice "wallpaper_default" or the built-in default "wallpaper_00".
//
// A key names a built-in wallpaper ("wallpaper_..." of the application's images) or a picture this
// client saved in the documents folder, by its plain file name. Keys come from synchronised
// settings, so anything else (separators, a leading dot, a name that resolves outside the folder
// through a link, a missing file, no picture) is refused and the default wallpaper shows. Files are
// read off the GUI thread.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/AppFolders.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerWallpaperKeys.h"
#include "ui/im/IMViewFiles.h"

namespace imwallpaper {

namespace {
constexpr int kLargestWallpaperSide = 3840;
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

bool isBuiltInWallpaperKey(const QString& key) {
  return key.startsWith(QLatin1String("wallpaper_")) && key != kWhiteColorWallpaperKey &&
         !StyleUtil::getImageByName(key).isNull();
}

Choice resolve(const QString& roomKey, const QString& globalKey) {
  const QString key = !roomKey.isEmpty() ? roomKey : (!globalKey.isEmpty() ? globalKey : kDefaultWallpaperKey);
  if (key == kWhiteColorWallpaperKey) return Choice{true, {}};
  if (isBuiltInWallpaperKey(key)) return Choice{false, StyleUtil::getImageByName(key)};
  if (const std::optional<QString> path = customWallpaperPath(key)) {
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    // A camera photo decodes to hundreds of megabytes; behind a chat a screen's size is enough.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > kLargestWallpaperSide)
      reader.setScaledSize(size.scaled(kLargestWallpaperSide, kLargestWallpaperSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull()) return Choice{false, image};
  }
  DLogWarn("wallpaper: refused a key that names no wallpaper");
  return Choice{false, StyleUtil::getImageByName(kDefaultWallpaperKey)};
}

}  // namespace imwallpaper

void IMViewFiles::updateBGImageView() {
  const quint64 generation = ++wallpaperGeneration_;
  if (!vc_.canUseBG()) {
    applyWallpaper(QImage());
    return;
  }
  const QString roomKey = vc_.roomInfo ? vc_.roomInfo->bgFileName : QString();
  // The view's own account name is set after the wallpaper is first asked for.
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<IMViewController> weakSelf(&vc_);
  platform::DispatchQueue::global()->async([weakSelf, generation, roomKey, account] {
    const QString globalKey = roomKey.isEmpty()
                                  ? AccountPreferenceManager::instance().getGlobalChatroomBackgroundFileName(account)
                                  : QString();
    const imwallpaper::Choice choice = imwallpaper::resolve(roomKey, globalKey);
    platform::DispatchQueue::main()->async([weakSelf, generation, choice] {
      if (!weakSelf || weakSelf->files().wallpaperGeneration_ != generation) return;
      weakSelf->files().applyWallpaper(choice.white ? QImage() : choice.image);
    });
  });
}

void IMViewFiles::applyWallpaper(const QImage& image) {
  const bool shown = !image.isNull();
  // Without a wallpaper the table paints its own grey; over one it is transparent.
  IMTableView* table = vc_.tableView();
  table->setBackgroundColor(shown ? QColor(Qt::transparent) : StyleUtil::colorWithHex(QStringLiteral("EDEDED")));
  table->viewport()->setAutoFillBackground(!shown);
  // An opaque viewport would leave the old pixels under its transparent fill.
  table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !shown);
  table->viewport()->update();
  backgroundView_->setImage(image);
  backgroundView_->setVisible(shown);
  backgroundView_->lower();
}

void IMViewFiles::wallPaperChangeNotif(const platform::Notification& notification) {
  if (notification.object.metaType() != QMetaType::fromType<ContactPtr>()) return;
  const ContactPtr contact = notification.object.value<ContactPtr>();
  const ContactPtr peer = vc_.peerContact();
  if (!contact || !peer || !contact->contactId() || contact->contactId() != peer->contactId()) return;
  vc_.reloadRoomInfoThen([](IMViewController& vc) { vc.files().updateBGImageView(); });
}
