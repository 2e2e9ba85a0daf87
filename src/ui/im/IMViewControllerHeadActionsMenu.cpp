// The chat settings menu: its items by the kind of peer, and the actions that ask the main
// window, the service or later work for something (settings, favourite, a group with the peer,
// photos, report, muting, a window of its own).
#include <QAction>
#include <QMenu>

#include "core/chatlist/ChatRoomActions.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatHeadMenu.h"
#include "ui/chat/ChatHeadReport.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"
#include "ui/shell/CustomTittleWindowController.h"

using chatlist::ChatRoomActions;

namespace {

void post(const QString& name, const QVariant& object, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

}  // namespace

// The entries are built afresh at each press, so the favourite and mute labels follow the contact
// as it is at that moment.
void IMViewController::onHeadViewSettingButton() {
  settingMenu_ = chathead::popup(this, source_.headMenuEntries());
}

QMenu* IMViewController::settingMenuForTesting() const {
  return settingMenu_;
}

// Starts from the same entry list as the settings button, so a change in headMenuEntries reaches
// both.
QList<QAction*> IMViewController::createMenuItems(QObject* owner) {
  return chathead::buildItems(source_.headMenuEntries(), owner, this);
}

// Builds the list by the kind of peer, with early returns cutting it short. A friend who is
// neither an SB account nor the official one gets all twelve entries, two of them separators; a
// peer who is no friend lacks Unfriend. Without a peer the ordinary list is still built, minus
// Unfriend, so the handlers must check for a contact themselves.
QList<chathead::Entry> OneToOneSource::headMenuEntries() {
  // The entries capture this plain pointer, not a weak one, so they must not be run once the view
  // is gone.
  IMViewController* vc = &view_;
  // The actions take the item that ran them; none of them reads it.
  const auto item = [vc](const QString& key, void (IMViewController::*action)(QAction*)) {
    return chathead::Entry{key, [vc, action] { (vc->*action)(nullptr); }};
  };
  const std::shared_ptr<Contact> peer = vc->peerContact();
  QList<chathead::Entry> items;
  items << item(imhead::kOpenInWindowKey, &IMViewController::menuOpenInWindow) << chathead::separator();
  items << item(imhead::kChatroomSettingsKey, &IMViewController::onMenuChatSettingButton);
  // The key names what the press will do, so a favourite contact gets the one for removing.
  items << item(peer && peer->favorite ? imhead::kRemoveFavoriteKey : imhead::kAddFavoriteKey,
                &IMViewController::onFavoriteButton);
  // An SB account's list ends here: no group, muting, unfriending, blocking or reporting is
  // offered for it.
  if (peer && peer->isSBAccount()) {
    items << item(imhead::kPhotosKey, &IMViewController::onGalleryButton);
    items << item(imhead::kDeleteAllChatsKey, &IMViewController::onMenuDeleteAllChatsButton);
    return items;
  }
  items << item(imhead::kCreateGroupKey, &IMViewController::onCreateGroupButton);
  // Set mute gives kMuteOnKey; unset mute, or no peer, gives kMuteOffKey. The same action flips
  // the flag either way.
  items << item(peer && peer->mute ? imhead::kMuteOnKey : imhead::kMuteOffKey, &IMViewController::onMenuMuteButton);
  items << item(imhead::kPhotosKey, &IMViewController::onGalleryButton);
  items << item(imhead::kDeleteAllChatsKey, &IMViewController::onMenuDeleteAllChatsButton) << chathead::separator();
  // The service's own account can be neither unfriended, blocked nor reported.
  if (peer && peer->isBrisvaneOfficial()) return items;
  // unfriendReplied clears isFriend on the shown contact once the row holds the change, so the
  // next menu leaves this entry out.
  if (peer && peer->isFriend) items << item(imhead::kUnfriendKey, &IMViewController::onMenuRemoveButton);
  // This entry can only ask for blocking, whatever isBlock holds; unblocking goes through
  // onUnBlockButton, which is not in this list.
  items << item(imhead::kBlockKey, &IMViewController::onMenuBlockButton);
  items << item(imhead::kReportKey, &IMViewController::onReportButton);
  return items;
}

void IMViewController::menuOpenInWindow(QAction* /*item*/) {
  // The hook may be unset, so it is tested before the call; the user then sees no change and only
  // the log tells.
  if (!headServices().openInWindow) {
    DLogWarn("a window of its own is not available; nothing is done");
    return;
  }
  headServices().openInWindow(*this);
}

void IMViewController::onMenuChatSettingButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  // The room-info key carries the contact here, not a ChatRoom, and it is the shared object itself
  // rather than a copy. A receiver must read it as that type, and what it changes there changes
  // this view's contact too.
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

// Works from the room alone, so unlike its neighbours it needs no contact.
void IMViewController::onGalleryButton(QAction* /*item*/) {
  if (!roomInfo) return;
  chathead::showGallery(QVariant::fromValue(roomInfo), this);
}

void IMViewController::onFavoriteButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  // The wanted value is fixed at the press, and the shown contact is left alone until the reply.
  // Two quick presses on a contact that is no favourite therefore both ask for true; the second
  // does not undo the first.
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
      ChatRoomActions::setFavorite(current, isFavorite, chathead::favoriteStored);
    });
  });
}

// The flag is flipped on a copy, and storePeer writes it, reads the row back and reports what it
// holds. The shown contact keeps its old value until then, so a second press before that writes
// the same value again.
void IMViewController::onMenuMuteButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  const std::shared_ptr<Contact> copy = peer->copy();
  copy->mute = !peer->mute;
  const bool mute = copy->mute;
  // Held by itself because storePeer runs the announcement after a successful write even when the
  // view is already gone.
  const ChatRoomPtr room = roomInfo;
  storePeer(
      copy, [](Contact& c) { c.updateMute(); }, [mute](const Contact& stored) { return stored.mute == mute; },
      [](IMViewController& vc, const std::shared_ptr<Contact>& stored, bool ok) {
        const std::shared_ptr<Contact> current = vc.peerContact();
        // The view may show another contact by now, and stored is null when no row was found. The
        // value comes from the row, so after a failed write the shown flag still matches the
        // database.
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
  const std::shared_ptr<Contact> peer = peerContact();
  // A report needs someone to report.
  const std::optional<qint64> target = peer ? imhead::knownId(peer->userId) : std::nullopt;
  // With a report window already there, a missing id does not stop the press. Without one, the
  // factory below dereferences the target, so a contact with no known id ends here with an alert.
  if (!illegalReportWindowViewController && !target) {
    DLogWarn("report: the contact has no user id");
    showAlert(foundation::localized(imhead::kUnknownErrorKey));
    return;
  }
  chathead::showReport(*this, illegalReportWindowViewController, illegalReportViewController,
                       [this, target]() -> QWidget* {
                         const auto& make = headServices().illegalReportViewController;
                         return make ? make(false, *target) : nullptr;
                       });
}
