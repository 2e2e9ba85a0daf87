// The chat settings menu: its items by the kind of peer, and the actions that ask the main
// window, the service or later work for something (settings, favourite, a group with the peer,
// photos, report, muting, a window of its own).
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "core/chatlist/ChatRoomActions.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using chatlist::ChatRoomActions;

namespace {

void post(const QString& name, const QVariant& object, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

}  // namespace

void IMViewController::onHeadViewSettingButton() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* item : createMenuItems(menu)) menu->addAction(item);
  settingMenu_ = menu;
  menu->popup(QCursor::pos());
}

QMenu* IMViewController::settingMenuForTesting() const {
  return settingMenu_;
}

QList<QAction*> IMViewController::createMenuItems(QObject* owner) {
  QList<QAction*> items;
  auto item = [&](const QString& key, MenuAction action) {
    items.append(createMenuItemWithTitle(foundation::localized(key), action, owner));
  };
  auto separator = [&] {
    auto* line = new QAction(owner);
    line->setSeparator(true);
    items.append(line);
  };
  const std::shared_ptr<Contact> peer = peerContact();
  item(imhead::kOpenInWindowKey, &IMViewController::menuOpenInWindow);
  separator();
  item(imhead::kChatroomSettingsKey, &IMViewController::onMenuChatSettingButton);
  item(peer && peer->favorite ? imhead::kRemoveFavoriteKey : imhead::kAddFavoriteKey,
       &IMViewController::onFavoriteButton);
  if (peer && peer->isSBAccount()) {
    item(imhead::kPhotosKey, &IMViewController::onGalleryButton);
    item(imhead::kDeleteAllChatsKey, &IMViewController::onMenuDeleteAllChatsButton);
    return items;
  }
  item(imhead::kCreateGroupKey, &IMViewController::onCreateGroupButton);
  item(peer && peer->mute ? imhead::kMuteOnKey : imhead::kMuteOffKey, &IMViewController::onMenuMuteButton);
  item(imhead::kPhotosKey, &IMViewController::onGalleryButton);
  item(imhead::kDeleteAllChatsKey, &IMViewController::onMenuDeleteAllChatsButton);
  separator();
  // The service's own account can be neither unfriended, blocked nor reported.
  if (peer && peer->isBrisvaneOfficial()) return items;
  if (peer && peer->isFriend) item(imhead::kUnfriendKey, &IMViewController::onMenuRemoveButton);
  item(imhead::kBlockKey, &IMViewController::onMenuBlockButton);
  item(imhead::kReportKey, &IMViewController::onReportButton);
  return items;
}

QAction* IMViewController::createMenuItemWithTitle(const QString& title, MenuAction action, QObject* owner) {
  auto* item = new QAction(title, owner);
  // The view is the context: an item of a menu that outlives the view does nothing.
  connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
  return item;
}

void IMViewController::menuOpenInWindow(QAction* /*item*/) {
  if (!headServices().openInWindow) {
    DLogWarn("a window of its own is not available; nothing is done");
    return;
  }
  headServices().openInWindow(*this);
}

void IMViewController::onMenuChatSettingButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  post(foundation::kPopupAnonymousGroupAdminSettingNotification, QVariant(),
       {{imhead::kRoomInfoKey, QVariant::fromValue(peer)},
        {imhead::kPreIndexKey, peer->isSBAccount() ? imhead::kSettingsPageHideout : imhead::kSettingsPageContact}});
}

void IMViewController::onCreateGroupButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  post(foundation::kPopupCreateGroupNotification, QVariant(),
       {{imhead::kTypeKey, imhead::kNormalGroupType}, {imhead::kContactKey, QVariant::fromValue(peer)}});
}

void IMViewController::onGalleryButton(QAction* /*item*/) {
  if (!roomInfo) return;
  post(imhead::kShowGalleryNotification,
       QVariantList{QVariant::fromValue(roomInfo), QVariant::fromValue(static_cast<QObject*>(this))});
}

void IMViewController::onFavoriteButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  const bool isFavorite = !peer->favorite;
  // The request reads the session off the GUI thread, from a copy nothing else changes.
  const ChatRoomActions::FavoriteObject target = peer->copy();
  QPointer<IMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, target, isFavorite] {
    ChatRoomActions::updateFavoriteToServer(isFavorite, target, [weakSelf, isFavorite](const QString& failure) {
      // A refused or failed request changes nothing and says nothing.
      if (!weakSelf || !failure.isNull()) return;
      const std::shared_ptr<Contact> current = weakSelf->peerContact();
      if (!current) return;
      ChatRoomActions::setFavorite(current, isFavorite, [] {
        post(foundation::kContactDataUpdateNotification, QVariant());
        post(foundation::kChatlistDataUpdateNotification, QVariant());
      });
    });
  });
}

void IMViewController::onMenuMuteButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  const std::shared_ptr<Contact> copy = peer->copy();
  copy->mute = !peer->mute;
  const bool mute = copy->mute;
  const ChatRoomPtr room = roomInfo;
  storePeer(
      copy, [](Contact& c) { c.updateMute(); }, [mute](const Contact& stored) { return stored.mute == mute; },
      [](IMViewController& vc, const std::shared_ptr<Contact>& stored, bool ok) {
        const std::shared_ptr<Contact> current = vc.peerContact();
        if (current && stored && current->contactId() == stored->contactId()) current->mute = stored->mute;
        if (!ok) vc.showAlert(foundation::localized(imhead::kUnknownErrorKey));
      },
      [room] {
        // The room changed: the chat list and the header redraw.
        post(foundation::kMessageUpdatedImmediateNotification, QVariant(),
             {{engine::hub::kChatKey, QVariant::fromValue(room)},
              {engine::hub::kTypeKey, ChatRoomActions::kRoomChangedUpdateType}});
      });
}

void IMViewController::onReportButton(QAction* /*item*/) {
  if (!illegalReportWindowViewController) {
    const std::shared_ptr<Contact> peer = peerContact();
    // A report needs someone to report.
    const std::optional<qint64> target = peer ? imhead::knownId(peer->userId) : std::nullopt;
    if (!target) {
      DLogWarn("report: the contact has no user id");
      showAlert(foundation::localized(imhead::kUnknownErrorKey));
      return;
    }
    if (!headServices().illegalReportViewController) {
      DLogWarn("the report window is not available; nothing is done");
      return;
    }
    QWidget* content = headServices().illegalReportViewController(false, *target);
    if (!content) return;
    // Both live as long as the view, so later reports reopen the same window and target.
    auto* window = new CustomTittleWindowController(foundation::localized(imhead::kReportKey), this);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &IMViewController::didCloseWindow);
    window->setContentViewController(content);
    illegalReportWindowViewController = window;
    illegalReportViewController = content;
  }
  illegalReportWindowViewController->show();
  illegalReportWindowViewController->raise();
  illegalReportWindowViewController->activateWindow();
}
