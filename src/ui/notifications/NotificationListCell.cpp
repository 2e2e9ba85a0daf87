#include "ui/notifications/NotificationListCell.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/notifications/NotificationContent.h"
#include "ui/notifications/NotificationListServices.h"

namespace {

NotificationListCell::AvatarImageProvider& avatarProvider() {
  static NotificationListCell::AvatarImageProvider provider;
  return provider;
}

// Reaction value -> GIF name, as the catalogue answered (GUI thread only).
QHash<QString, QString>& gifNames() {
  static QHash<QString, QString> names;
  return names;
}
QSet<QString>& gifLookups() {
  static QSet<QString> pending;
  return pending;
}

bool usablePhotoKey(const QString& photoKey) {
  return !photoKey.isEmpty() && photoKey != QLatin1String("0") &&
         !photoKey.contains(QLatin1String("NEED_CHECK_PHOTO")) &&
         !photoKey.contains(QLatin1String("user_alive_photo_key"));
}

}  // namespace

void NotificationListCell::resetReactionGifNamesForTesting() {
  gifNames().clear();
  gifLookups().clear();
}

void NotificationListCell::setAvatarImageProvider(AvatarImageProvider provider) {
  avatarProvider() = std::move(provider);
}

NotificationListCell::NotificationListCell() : self_(std::make_shared<NotificationListCell*>(this)) {}

NotificationListCell::~NotificationListCell() = default;

void NotificationListCell::prepareForReuse() {
  reuseKey_.clear();
  nameAvatarHidden_ = true;
  avatarImage_ = QImage();
  smallIconName_.clear();
  gifName_.clear();
  gifReuseKey_ = QStringLiteral("");
  bottomRightText_.clear();
  topText_.clear();
  topFormats_.clear();
}

void NotificationListCell::setupWithNotificationInfo(const NotificationInfoPtr& info) {
  if (!info || !info->notificationMessage) return;
  const NotificationMessage& row = *info->notificationMessage;
  unreadDotHidden_ = !row.unread;
  reuseKey_ = row.messageId ? QString::number(*row.messageId) : QString();
  bottomLeftText_ = StyleUtil::getPostTimeStringByDate(row.time);
  setupTexts(*info);
}

void NotificationListCell::showInitials(const QString& text, const QColor& color) {
  nameAvatarHidden_ = false;
  initialsText_ = text;
  initialsColor_ = color;
}

void NotificationListCell::contactAvatar(const ContactPtr& contact, bool botImage, const QString& shownName) {
  if (!contact) {
    // Nobody to show: the name the row shows gives the letter.
    showInitials(foundation::personInitials(shownName), StyleUtil::getAvatarBGColorByAccountName(shownName));
    return;
  }
  if (botImage && contact->isBotAccount()) {
    avatarImage_ = StyleUtil::getImageByName(QString::fromLatin1(kBotImage));
    nameAvatarHidden_ = true;
    return;
  }
  showInitials(foundation::personInitials(contact->searchKey()),
               StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
  requestPhoto(contact->photoKey, PhotoKind::User);
}

void NotificationListCell::setupContactAvatar(const NotificationInfo& info) {
  const ContactPtr& contact = info.contact;
  if (!contact) {
    contactAvatar(contact, false, info.senderDisplayName);
    return;
  }
  LoginManager& login = LoginManager::instance();
  const bool self = contact->accountName == login.loginAccountName();
  showInitials(foundation::personInitials(contact->searchKey()),
               StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
  requestPhoto(self ? login.loginPhotoKey() : contact->photoKey, PhotoKind::User);
}

void NotificationListCell::setupSelfAvatar() {
  LoginManager& login = LoginManager::instance();
  avatarImage_ = QImage();
  // The user's own letter and colour, as every other window draws them.
  showInitials(foundation::personInitials(login.loginDisplayName()),
               StyleUtil::getAvatarBGColorByAccountName(login.loginAccountName()));
  requestPhoto(login.loginPhotoKey(), PhotoKind::User);
}

void NotificationListCell::groupAvatar(const GroupInfoPtr& group) {
  if (!group) {
    showInitials(QStringLiteral("G"), StyleUtil::getAvatarBGColor(0));
    return;
  }
  const QString key = group->searchKey();
  showInitials(foundation::groupInitials(key), StyleUtil::getAvatarBGColor(group->groupId.value_or(0)));
  requestPhoto(group->photoKey, PhotoKind::User);
}

void NotificationListCell::requestPhoto(const QString& photoKey, PhotoKind kind) {
  const AvatarImageProvider& provider = avatarProvider();
  if (!provider || !usablePhotoKey(photoKey)) return;
  std::weak_ptr<NotificationListCell*> row = self_;
  const QString expected = reuseKey_;
  const QImage now = provider(photoKey, [row, expected, kind](const QImage& image) {
    if (const auto alive = row.lock()) (*alive)->photoArrived(expected, image, kind);
  });
  if (!now.isNull()) {
    avatarImage_ = now;
    nameAvatarHidden_ = true;
  }
}

void NotificationListCell::photoArrived(const QString& key, const QImage& image, PhotoKind kind) {
  // The row may show another entry by now: a picture for the one it showed is dropped.
  const bool applied = key == reuseKey_;
  if (applied) {
    if (!image.isNull()) {
      avatarImage_ = image;
      nameAvatarHidden_ = true;
    } else if (kind == PhotoKind::Post) {
      avatarImage_ = QImage();
    }
  }
  if (arrivedHandler_) arrivedHandler_(key, applied);
}

void NotificationListCell::requestReactionGif(const QString& value) {
  gifReuseKey_ = reuseKey_;
  if (const auto known = gifNames().constFind(value); known != gifNames().constEnd()) {
    gifName_ = *known;
    return;
  }
  const notificationlist::Services services = notificationlist::services();
  if (!services.reactionGifName || gifLookups().contains(value)) return;
  gifLookups().insert(value);
  std::weak_ptr<NotificationListCell*> row = self_;
  const QString expected = reuseKey_;
  services.reactionGifName(value, [row, expected, value](const QString& gifName) {
    platform::DispatchQueue::main()->async([row, expected, value, gifName] {
      gifLookups().remove(value);
      gifNames().insert(value, gifName);
      const auto alive = row.lock();
      if (!alive) return;
      NotificationListCell& cell = **alive;
      const bool applied = cell.gifReuseKey_ == expected && cell.reuseKey_ == expected;
      if (applied) cell.gifName_ = gifName;
      if (cell.arrivedHandler_) cell.arrivedHandler_(expected, applied);
    });
  });
}
