// The members view's row menu, contact card, invitation window and group photo.
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>

#include "core/api/ApiTypes.h"
#include "core/database/MessageHooks.h"
#include "core/engine/IMManagerKeys.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/AvatarImageViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupInviteContactViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/groupmanage/members/GroupMembersLater.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace groupmembertexts;

// Builds the entries for one row's menu, in display order. A row without a contact, or no selected
// group, gives an empty list. The viewer's own row and bot rows return early, so the ban and
// transfer entries further down are reached for other people's rows only.
QList<EditGroupViewController::MenuItem> EditGroupViewController::rowMenuItems(int row) const {
  QList<MenuItem> items;
  const ContactPtr contact = contactAt(row);
  if (!contact || !selectGroup_) return items;
  if (isOwnContact(contact)) {
    if (selfPosition_ == groupmembers::kPositionAdmin) items << MenuItem{kDismissAdminKey, MenuAction::RemoveAdmin};
    // Offered on the viewer's own row while haveAdmin_ is false. For example, an ordinary member
    // then sees this entry followed by the leave entry; once haveAdmin_ is true, just the leave
    // entry remains.
    if (selfPosition_ != groupmembers::kPositionAdmin && selfPosition_ != groupmembers::kPositionOwner && !haveAdmin_)
      items << MenuItem{kMakeAdminKey, MenuAction::SetAdmin};
    if ((selfPosition_ == groupmembers::kPositionAdmin || selfPosition_ == groupmembers::kPositionCreator) &&
        isBannedMember(contact))
      items << MenuItem{kBannedReleaseKey, MenuAction::UnBan};
    items << MenuItem{kLeaveKey, MenuAction::Leave};
    return items;
  }
  const int position = positionOf(contact);
  // A bot's row has no ban or transfer entry. It gets the position change that fits its current
  // position, if there is one, and always the remove entry.
  if (contact->isBotAccount()) {
    if (position == groupmembers::kPositionMember) items << MenuItem{kMakeAdminKey, MenuAction::SetAdmin};
    if (position == groupmembers::kPositionAdmin) items << MenuItem{kDismissAdminKey, MenuAction::RemoveAdmin};
    items << MenuItem{kRemoveFromGroupKey, MenuAction::RemoveMember};
    return items;
  }
  // This entry depends on the viewer's own position; the ones after it follow the position and ban
  // state of the row's member. An owner looking at a banned plain member gets transfer, make
  // admin, release and remove, in that order.
  if (selfPosition_ == groupmembers::kPositionOwner) items << MenuItem{kTransferOwnerKey, MenuAction::TransferRoot};
  if (position == groupmembers::kPositionMember) items << MenuItem{kMakeAdminKey, MenuAction::SetAdmin};
  if (position == groupmembers::kPositionAdmin) items << MenuItem{kDismissAdminKey, MenuAction::RemoveAdmin};
  if (isBannedMember(contact))
    items << MenuItem{kBannedReleaseKey, MenuAction::UnBan};
  else
    items << MenuItem{kBannedKey, MenuAction::Ban};
  items << MenuItem{kRemoveFromGroupKey, MenuAction::RemoveMember};
  return items;
}

// Replaces a menu that is still around with a new one for the clicked row. The entries come from
// rowMenuItems, and a chosen one ends up in performMenuAction with its action and row number.
void EditGroupViewController::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  if (!cell) return;
  const int row = cell->row;
  if (rowMenu_) rowMenu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : rowMenuItems(row)) {
    QAction* action = menu->addAction(foundation::localized(item.key));
    const MenuAction what = item.action;
    QPointer<EditGroupViewController> weakSelf(this);
    connect(action, &QAction::triggered, this, [weakSelf, what, row] {
      if (weakSelf) weakSelf->performMenuAction(what, row);
    });
  }
  rowMenu_ = menu;
  // popup() returns at once, so the menu has to outlive this method. It lives on the heap and
  // deletes itself on close, and the choice arrives later through the triggered signal.
  menu->popup(QCursor::pos());
}

// Turns a menu choice into the matching group operation. The contact is looked up again from the
// row, and a row that no longer has one is ignored.
void EditGroupViewController::performMenuAction(MenuAction action, int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact) return;
  // A group without a type counts as type 0 and so is not anonymous. Only the two ban cases pass
  // this flag on.
  const bool anonymous = selectGroup_ && selectGroup_->type.value_or(0) == 1;
  switch (action) {
    case MenuAction::SetAdmin:
      return setPosition(contact, groupmembers::kPositionAdmin, row);
    case MenuAction::RemoveAdmin:
      // Taking away admin rights is the same call as granting them, with the plain member position
      // as the target.
      return setPosition(contact, groupmembers::kPositionMember, row);
    case MenuAction::Ban:
      return doUpdateMember(contact->accountName, true, anonymous);
    case MenuAction::UnBan:
      return doUpdateMember(contact->accountName, false, anonymous);
    case MenuAction::RemoveMember:
      return removeMember(row);
    case MenuAction::Leave:
      return leaveGroup();
    case MenuAction::TransferRoot:
      return transferRoot(row);
  }
}

void EditGroupViewController::groupMemberCellViewAction(GroupMemberCellView* cell) {
  if (!cell || !selectGroup_ || selectGroup_->isNotJoinGroup()) return;
  const ContactPtr contact = contactAt(cell->row);
  if (!contact) return;
  // With the private chat bit set, the card is refused only when the viewer is no admin and the
  // contact is no friend. A plain member can therefore still open a friend's card, while a
  // stranger's card brings up the alert.
  if ((selectGroup_->member_admin_level & kPrivateChatBit) && !isAdmin() && !contact->isFriend) {
    showAlert(foundation::localized(kPrivateChatDisabledKey));
    return;
  }
  showContactInfo(contact);
}

// Opens the contact card and, for a viewer with admin rights, adds the group controls to it. The
// viewer's own account opens nothing. The card is taken from the returned window's content, and
// without a card of the expected type the method stops before remembering the window.
void EditGroupViewController::showContactInfo(const ContactPtr& contact) {
  if (!contact || contact->accountName == LoginManager::instance().loginAccountName()) return;
  CustomTittleWindowController* window = contactprofile::open(this, contact, kReasonMetInGroup);
  auto* card = window ? qobject_cast<EditContactViewController*>(window->contentViewController()) : nullptr;
  if (!card) return;
  editContactWindowController_ = window;
  // Both flags start out false and are raised only in the admin branch, so a bot's card, the
  // owner's card and a card seen by a non-admin stay without them.
  card->viewAsGroupAdmin = false;
  card->viewShowRemoveUser = false;
  const int position = positionOf(contact);
  if (!contact->isBotAccount() && isAdmin() && position != groupmembers::kPositionOwner) {
    for (const QJsonValue& value : groupmembers::memberArray(selectGroup_->memberList)) {
      const QJsonObject entry = value.toObject();
      if (entry.value(QStringLiteral("userName")).toString() != contact->accountName) continue;
      // A missing banExpiredTime counts as 0, which means not banned; a value above 0 marks the
      // contact as banned.
      card->setSelectContactIsBanned(platform::checkedInt64(entry.value(QStringLiteral("banExpiredTime"))).value_or(0) >
                                     0);
      const int entryPosition = entry.value(QStringLiteral("position")).toInt();
      // The creator is reported to the card as an admin too, since both positions count here.
      card->setSelectContactIsAdmin(entryPosition == groupmembers::kPositionAdmin ||
                                    entryPosition == groupmembers::kPositionCreator);
      // The first entry with this account name decides. If none matches, neither setter is called,
      // but the delegate and admin flags below are still applied.
      break;
    }
    card->setGroupDelegate(this, this);
    // The remove control needs both the admin branch and the feature switch, whereas
    // viewAsGroupAdmin needs the branch alone.
    if (FeatureControl::instance().showRmoveMemberInCard()) card->viewShowRemoveUser = true;
    card->viewAsGroupAdmin = true;
  }
  // Shown again with the group-admin inputs in place.
  card->setSelectContact(contact);
}

void EditGroupViewController::addBtnAction() {
  showInviteVC();
}

// Keeps one invitation window at a time. While inviteWindowController_ is set, a further call just
// shows that window and raises it; otherwise a new one is built and placed first.
void EditGroupViewController::showInviteVC() {
  if (!selectGroup_) return;
  if (!inviteWindowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kInviteTitleKey));
    auto* invite = new GroupInviteContactViewController;
    window->setContentViewController(invite);
    // Handing over the group also starts the read of the people who can be invited, so the lists
    // fill some time after the window appears.
    invite->setSelectGroup(selectGroup_);
    QPointer<EditGroupViewController> weakSelf(this);
    QPointer<CustomTittleWindowController> weakWindow(window);
    invite->closeWindowCompletion = [weakSelf, weakWindow] {
      // The pointer is cleared only if it still refers to this window, so a late completion from
      // an old window can't make the view forget a newer one.
      if (weakSelf && weakSelf->inviteWindowController_ == weakWindow.data())
        weakSelf->inviteWindowController_ = nullptr;
      // The completion is called from inside a method of the invitation view, which belongs to
      // this window, so deletion has to wait for the event loop.
      if (weakWindow) weakWindow->deleteLater();
    };
    connect(window, &CustomTittleWindowController::didCloseWindow, this,
            [this](CustomTittleWindowController* closed) { didCloseWindow(closed); });
    inviteWindowController_ = window;
    // Beside this window, tops level.
    if (const QWidget* host = this->window(); host && host != window) {
      const QRect frame = host->frameGeometry();
      // QRect::right() is left plus width minus one. A host frame at x 100 and 600 wide has its
      // right edge at 699, so the invitation window goes to x 704.
      window->move(frame.right() + 5, frame.top());
    }
  }
  inviteWindowController_->show();
  inviteWindowController_->raise();
}

bool EditGroupViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == avatarImageView_ && event->type() == QEvent::MouseButtonRelease) {
    onAvatarImageView();
    // Returning true consumes the release, so the image view doesn't handle it as well. Other
    // events go on to the base class.
    return true;
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void EditGroupViewController::onAvatarImageView() {
  // Without a real photo in the header there is nothing to enlarge, and the click has no effect.
  if (!headerShowsPhoto_) return;
  auto* viewer = new AvatarImageViewController;
  viewer->setupImageWithImage(headerPhoto_);
  showVC(viewer, QString());
}

void EditGroupViewController::photoBtnAction() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  // A cancelled dialog gives an empty path and ends here. A file that Qt can't decode gives a null
  // image, which openCropImageWindow drops.
  if (!path.isEmpty()) openCropImageWindow(QImage(path));
}

// The crop window is reached through a registered function rather than a direct dependency. With
// none registered, the request is logged and dropped.
void EditGroupViewController::openCropImageWindow(const QImage& image) {
  if (image.isNull()) return;
  const auto& open = groupmemberslater::later().openCropImageWindow;
  if (!open) {
    DLogDebug("group members: no crop window registered");
    return;
  }
  // The crop result can come after this view is gone, so the callback holds it weakly.
  QPointer<EditGroupViewController> weakSelf(this);
  open(*this, image, [weakSelf](const QImage& cropped) {
    if (weakSelf) weakSelf->uploadImageSuccess(cropped);
  });
}

// Despite its name this starts the upload: it receives the cropped picture, compresses it and
// sends it. The controls locked here are unlocked in the reply handler, whatever the outcome.
void EditGroupViewController::uploadImageSuccess(const QImage& image) {
  if (image.isNull() || !selectGroup_ || !selectGroup_->groupId) return;
  const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, 2);
  if (!data) return;
  addBtn_->setEnabled(false);
  auto* host = qobject_cast<CustomTittleWindowController*>(window());
  if (host && host->closeButton()) host->closeButton()->setEnabled(false);
  QPointer<EditGroupViewController> weakSelf(this);
  // The group is held by the callback itself, so the new key goes to the group the upload was
  // started for even if the view has selected another since.
  const GroupInfoPtr group = selectGroup_;
  const QByteArray bytes = *data;
  LoginManager::instance().uploadChatRoomPhoto(
      bytes, true, *group->groupId,
      [weakSelf, group, bytes, image](const api::ReplyData& reply, const api::HttpResponse&,
                                      const std::optional<platform::Error>& error) {
        // An error from the request takes precedence over the status inside the reply. Status and
        // key are worked out before the hop to the main queue, where the widgets are touched.
        const qint64 status = error ? error->code : api::replyStatus(reply.json);
        const QString key = reply.json.toObject().value(QStringLiteral("key")).toString();
        platform::DispatchQueue::main()->async([weakSelf, group, bytes, image, status, key] {
          if (!weakSelf) return;
          weakSelf->addBtn_->setEnabled(true);
          auto* window = qobject_cast<CustomTittleWindowController*>(weakSelf->window());
          if (window && window->closeButton()) window->closeButton()->setEnabled(true);
          // Success needs a key as well as the OK status; an OK reply with an empty key is handled
          // by the last branch.
          if (status == groupmembers::kStatusOK && !key.isEmpty()) {
            group->photoKey = key;
            // The group's picture is the crop from now on, for every view that asks the cache.
            DNMRMediaFileManager::instance().storeImage(
                image, filetransfer::AvatarLoader::groupCacheKey(group->groupId.value_or(0)));
            weakSelf->showHeaderPhoto(image);
            // Announced once the row holds the new key: open views re-read it on the announcement.
            platform::DispatchQueue::global()->async([group, bytes, key] {
              // Saving runs on a background queue, and the announcement is posted from the main
              // queue after both calls have returned.
              group->saveProfilePhotoData(bytes, key);
              group->updatePhotoKey();
              platform::DispatchQueue::main()->async([group] {
                // Type 4 is what the banned members list listens for; on it, that list rereads its
                // group and reloads.
                platform::NotificationCenter::defaultCenter().post(
                    foundation::kMessageUpdatedImmediateNotification, QVariant(),
                    {{engine::hub::kChatKey, QVariant::fromValue(group)}, {engine::hub::kTypeKey, 4}});
              });
            });
          } else if (status == groupmembers::kStatusNoPermission) {
            DLogWarn("group photo upload refused: %@", status);
            weakSelf->showAlert(QStringLiteral("%1\n%2").arg(foundation::localized(kNoPermissionKey),
                                                             foundation::localized(kAdminOnlyKey)));
          } else {
            DLogWarn("group photo upload failed: %@", status);
            weakSelf->showAlert(LoginManager::getErrorMsgFromState(status));
          }
        });
      });
}
