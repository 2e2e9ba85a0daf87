// The chat's wallpaper behind the message table: the room's own choice, else the account's, the
// plain choice "wallpaper_default" or the built-in default "wallpaper_00".
//
// A key names a built-in wallpaper ("wallpaper_..." of the application's images) or a picture this
// client saved in the documents folder, by its plain file name. Keys come from synchronised
// settings, so anything else (separators, a leading dot, a name that resolves outside the folder
// through a link, a missing file, no picture) is refused and the default wallpaper shows. Files are
// read off the GUI thread.
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerWallpaperKeys.h"
#include "ui/im/IMViewFiles.h"

namespace imwallpaper {

bool isBuiltInWallpaperKey(const QString& key) {
  return key.startsWith(QLatin1String("wallpaper_")) && key != kWhiteColorWallpaperKey &&
         !StyleUtil::getImageByName(key).isNull();
}

Choice resolve(const QString& roomKey, const QString& globalKey) {
  const QString key = !roomKey.isEmpty() ? roomKey : (!globalKey.isEmpty() ? globalKey : kDefaultWallpaperKey);
  if (key == kWhiteColorWallpaperKey) return Choice{true, {}};
  if (isBuiltInWallpaperKey(key)) return Choice{false, StyleUtil::getImageByName(key)};
  if (const std::optional<QString> path = customWallpaperPath(key)) {
    const QImage image = chatwallpaper::readWallpaperImage(*path);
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
  chatwallpaper::applyWallpaper(vc_.tableView(), backgroundView_, image);
}

void IMViewFiles::wallPaperChangeNotif(const platform::Notification& notification) {
  if (notification.object.metaType() != QMetaType::fromType<ContactPtr>()) return;
  const ContactPtr contact = notification.object.value<ContactPtr>();
  const ContactPtr peer = vc_.peerContact();
  if (!contact || !peer || !contact->contactId() || contact->contactId() != peer->contactId()) return;
  vc_.reloadRoomInfoThen([](IMViewController& vc) { vc.files().updateBGImageView(); });
}
