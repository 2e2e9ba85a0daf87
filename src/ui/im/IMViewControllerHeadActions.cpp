// The header's buttons, calls, the kanban of the chat and the input bar's contact-card button;
// the services of later work they reach.
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatPostList.h"
#include "ui/im/IMViewController.h"

namespace {

imhead::Services& services() {
  static imhead::Services s;
  return s;
}

void unavailable(const char* what) {
  DLogWarn("%s is not available; nothing is done", what);
}

}  // namespace

void IMViewController::setHeadServices(imhead::Services s) {
  services() = std::move(s);
}

const imhead::Services& IMViewController::headServices() {
  return services();
}

void IMViewController::onHeadViewAvatarImgOrLabel() {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || peer->isBlock) return;
  if (peer->isSBAccount()) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kPopupAnonymousGroupAdminSettingNotification, QVariant(),
        {{imhead::kRoomInfoKey, QVariant::fromValue(peer)}, {imhead::kPreIndexKey, imhead::kSettingsPageHideout}});
    return;
  }
  if (!headServices().showContactInfo) return unavailable("the contact card");
  headServices().showContactInfo(*this, peer, imhead::kContactInfoReasonHeader);
}

void IMViewController::onHeadViewAlertIcon() {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || peer->illegalAlert != 1) return;
  showAlert(platform::stringWithFormat("%@\n%@", foundation::localized(imhead::kSuspiciousUserKey),
                                       foundation::localized(imhead::kPhishingWarningKey)));
}

void IMViewController::onHeadViewPostButton() {
  postList().togglePostListFromHeader();
}

void IMViewController::onHeadViewSearchButton() {
  // A one-to-one chat has no members to search by.
  if (!headServices().showSearchView) return unavailable("the in-chat search");
  headServices().showSearchView(*this, roomInfo, headView, false);
}

void IMViewController::onHeadViewScheduleButton() {
  if (!headServices().showScheduleListVC) return unavailable("the scheduled-message list");
  headServices().showScheduleListVC(*this);
}

void IMViewController::onHeadViewCallButton() {
  DLogInfo("onHeadViewCallButton");
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  QPointer<IMViewController> weakSelf(this);
  // A contact without a display name is asked about by an empty name, never "(null)".
  const QString name = peer->displayName.isNull() ? QStringLiteral("") : peer->displayName;
  showConfirm(platform::stringWithFormat(foundation::localized(imhead::kCallConfirmKey), name),
              [weakSelf, peer](PopupAlertViewController*, qint32 index) {
                if (index == 0 && weakSelf) weakSelf->call(peer, false);
              });
}

void IMViewController::onHeadViewVideoCallButton() {
  if (const std::shared_ptr<Contact> peer = peerContact()) call(peer, true);
}

void IMViewController::call(const std::shared_ptr<Contact>& contact, bool isVideo) {
  if (!contact) return;
  if (!headServices().callFreeCallWithAccountName) return unavailable("calling");
  headServices().callFreeCallWithAccountName(contact->accountName,
                                             isVideo ? imhead::kCallTypeVideo : imhead::kCallTypeVoice);
}

void IMViewController::onHeadViewKanbanButton() {
  openKanbn();
}

void IMViewController::openKanbn() {
  const QString roomId = createRoomIDString();
  if (roomId.isNull()) {
    DLogWarn("openKanbn: the chat has no room id");
    return;
  }
  // The request travels as the notification's object; the main window opens no kanban for the
  // personal hideout, whose two halves are equal.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kShowKanbanNotification,
      QVariantMap{{QString::fromLatin1(chatspecial::kShowKanbanRoomIdKey), roomId}});
}

QString IMViewController::createRoomIDString() const {
  const std::shared_ptr<Contact> peer = peerContact();
  const qint64 own = LoginManager::instance().user_id();
  if (!peer || own <= 0) return QString();
  if (peer->isSBAccount()) return chatposts::oneToOneRoomId(own, own, true);
  const std::optional<qint64> peerId = imhead::knownId(peer->userId);
  if (!peerId) return QString();
  return chatposts::oneToOneRoomId(own, *peerId, false);
}

void IMViewController::onContactInfoButton(QWidget* /*sender*/) {
  if (!headServices().showContactChooseViewController) return unavailable("the contact chooser");
  QPointer<IMViewController> weakSelf(this);
  headServices().showContactChooseViewController(
      *this, [weakSelf](const std::optional<QList<std::shared_ptr<Contact>>>& chosen) {
        if (!weakSelf || !chosen) return;
        const std::shared_ptr<Contact> peer = weakSelf->peerContact();
        if (peer) {
          for (const std::shared_ptr<Contact>& contact : *chosen) {
            if (contact)
              PersistentIMManager::instance().sendContactInfoWithContactAccountName(contact->accountName,
                                                                                    peer->accountName);
          }
        }
        // The input empties even when nothing was chosen.
        weakSelf->finishSendMessage();
      });
}
