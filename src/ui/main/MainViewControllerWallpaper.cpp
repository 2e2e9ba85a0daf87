// One chat's wallpaper chooser: asked for by the conversation's settings panel, run as a modal
// titled window over the main window. The room's key is read and written off the GUI thread.
#include <QPointer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/main/MainViewController.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"

namespace {

const QString kChatWallpaperTitleKey = QStringLiteral("Chat Wallpaper");
// The one-to-one room of a contact.
constexpr qint64 kOneToOneRoomType = 0;
constexpr int kWindowHeight = 520;

ContactPtr contactOf(const QVariant& object) {
  return object.metaType() == QMetaType::fromType<ContactPtr>() ? object.value<ContactPtr>() : nullptr;
}

GroupInfoPtr groupOf(const QVariant& object) {
  return object.metaType() == QMetaType::fromType<GroupInfoPtr>() ? object.value<GroupInfoPtr>() : nullptr;
}

}  // namespace

ChatWallpaperViewController* MainViewController::wallpaperViewController() const {
  return wallpaperViewController_;
}

void MainViewController::showWallpaperSettingFromNotif(const platform::Notification& notification) {
  const ContactPtr contact = contactOf(notification.object);
  const GroupInfoPtr group = groupOf(notification.object);
  if (!contact && !group) return;
  wallpaperCurrentRoomInfo_ = notification.object;
  const quint64 request = ++wallpaperRequest_;

  if (!wallpaperViewController_) {
    auto* chooser = new ChatWallpaperViewController(this);
    chooser->hide();
    QPointer<MainViewController> self(this);
    chooser->delegate.onCancelButton = [self](ChatWallpaperViewController* c) {
      if (self) self->chatWallpaperViewControllerOnCancelButton(c);
    };
    chooser->delegate.onSaveButton = [self](ChatWallpaperViewController* c) {
      if (self) self->chatWallpaperViewControllerOnSaveButton(c);
    };
    chooser->setShowAddButton(true);
    chooser->setShowResetView(true);
    wallpaperViewController_ = chooser;
  }

  QPointer<MainViewController> self(this);
  const auto open = [self, request](const QString& key) {
    if (!self || self->wallpaperRequest_ != request || !self->wallpaperViewController_) return;
    // Without a key the chooser keeps the default key it had.
    if (!key.isEmpty()) self->wallpaperViewController_->setDefaultWallpaperKey(key);
    self->closeWallpaperWindow();
    auto* windowController =
        new CustomTittleWindowController(foundation::localized(kChatWallpaperTitleKey), self.data());
    connect(windowController, &CustomTittleWindowController::didCloseWindow, self.data(),
            &MainViewController::wallpaperWindowDidClose);
    self->wallpaperWindowViewController_ = windowController;
    windowController->setContentViewController(self->wallpaperViewController_);
    // Tall enough for three rows of tiles above the default row and the buttons.
    windowController->resize(windowController->width(), std::max(windowController->height(), kWindowHeight));
    self->runModalForWindow(windowController, self->wallpaperViewController_, false);
  };
  if (group) {
    open(group->bgFileName);
    return;
  }
  const std::optional<qint64> contactId = contact->contactId();
  workQueue_->async([contactId, open] {
    const ChatRoomPtr room = ChatRoom::readByContactID(contactId, kOneToOneRoomType);
    const QString key = room ? room->bgFileName : QString();
    platform::DispatchQueue::main()->async([open, key] { open(key); });
  });
}

void MainViewController::chatWallpaperViewControllerOnCancelButton(ChatWallpaperViewController*) {
  runModalForWindow(wallpaperWindowViewController_, wallpaperViewController_, true);
}

void MainViewController::chatWallpaperViewControllerOnSaveButton(ChatWallpaperViewController* chooser) {
  // A second press while the first save is on its way stores nothing more.
  if (!chooser || wallpaperSaving_) return;
  const QVariant object = wallpaperCurrentRoomInfo_;
  const ContactPtr contact = contactOf(object);
  const GroupInfoPtr group = groupOf(object);
  const QString key = chooser->selectWallpaperKey();
  // A built-in picture needs no cache entry; only a picture of the wallpaper folder is loaded.
  const bool builtIn = !StyleUtil::getImageByName(key).isNull();
  // The shown record takes the key here; its copy is written off the GUI thread.
  GroupInfoPtr stored;
  if (group) {
    group->bgFileName = key;
    stored = std::make_shared<GroupInfo>(*group);
  }
  const std::optional<qint64> contactId = contact ? contact->contactId() : std::nullopt;
  const bool hasContact = static_cast<bool>(contact);
  wallpaperSaving_ = true;
  QPointer<MainViewController> self(this);
  QPointer<CustomTittleWindowController> windowController = wallpaperWindowViewController_;
  workQueue_->async([self, windowController, object, key, builtIn, stored, hasContact, contactId] {
    bool updated = false;
    if (hasContact) {
      if (const ChatRoomPtr room = ChatRoom::readByContactID(contactId, kOneToOneRoomType)) {
        room->bgFileName = key;
        room->updateChatBGFileName();
        updated = true;
      }
    } else if (stored) {
      stored->updateChatBGFileName();
      updated = true;
    }
    if (updated && !builtIn) {
      // Keys are plain names inside the wallpaper folder; anything else names no file.
      if (const std::optional<QString> path = chatwallpaper::customWallpaperPath(key))
        DNMRMediaFileManager::instance().storeImage(chatwallpaper::readWallpaperImage(*path), key);
    }
    platform::DispatchQueue::main()->async([self, windowController, object] {
      platform::NotificationCenter::defaultCenter().post(foundation::kWallpaperChangeNotification, object);
      if (!self) return;
      self->wallpaperSaving_ = false;
      self->runModalForWindow(windowController, nullptr, true);
    });
  });
}

void MainViewController::closeWallpaperWindow() {
  if (CustomTittleWindowController* windowController = wallpaperWindowViewController_) {
    windowController->closeWindow();
    // A window never shown reports no closing.
    wallpaperWindowDidClose(windowController);
  }
}

void MainViewController::wallpaperWindowDidClose(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  // The chooser outlives its window: it is made once and keeps its state between requests.
  if (windowController->contentViewController() == wallpaperViewController_.data()) {
    if (QWidget* chooser = windowController->takeContentViewController()) {
      chooser->setParent(this);
      chooser->hide();
    }
  }
  if (wallpaperWindowViewController_ == windowController) wallpaperWindowViewController_ = nullptr;
  windowController->deleteLater();
}
