// The profile's actions: chat, calls, posts, favourite, room settings, the ID's copy menu, the
// avatar, the tag dialog and adding a stranger.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QMenu>

#include "core/contacts/ContactTarget.h"
#include "core/contacts/EditContactModel.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/AvatarImageViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"

using namespace editcontact;

namespace {

platform::NotificationCenter& center() {
  return platform::NotificationCenter::defaultCenter();
}

// Contact record writes of the profiles, one at a time, off the GUI thread.
const platform::DispatchQueue::Ptr& recordQueue() {
  // The function-local static is created on the first call and then lives on, so every open
  // profile sends its writes through this one queue.
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ContactProfile.records"));
  return queue;
}

}  // namespace

// Runs work on the record queue and afterwards done on the main queue, so done finds the write
// finished. pendingWork_ goes up here and down in the main-queue step, which keeps the counter on
// the GUI thread as long as callers start from there. Either function may be empty:
// saveEditTextView passes none for done.
void EditContactViewController::writeRecord(std::function<void()> work, std::function<void()> done) {
  QPointer<EditContactViewController> weakSelf(this);
  ++pendingWork_;
  // Both functions are moved into the job and must hold what they need by value, because the view
  // may be gone when they run. Callers therefore capture a copy of the contact and not the view's
  // members.
  recordQueue()->async([weakSelf, work = std::move(work), done = std::move(done)] {
    if (work) work();
    platform::DispatchQueue::main()->async([weakSelf, done] {
      // The counter belongs to the view, so it is only touched while the view still exists.
      if (weakSelf) --weakSelf->pendingWork_;
      // Listeners read the record again, so the notices follow the write even without the view.
      if (done) done();
    });
  });
}

// Posts the account name for the chat and then closes the profile. Without a contact, or for one
// who is not a friend, nothing is posted and the profile stays open.
void EditContactViewController::chatBtnAction() {
  if (!selectContact_ || !selectContact_->isFriend) return;
  center().post(foundation::kLocalNotificationProcessNotification, {}, {{kChatKeyName, selectContact_->accountName}});
  closeSelf();
}

// The call is started through a function registered in editcontactlater. It is looked up at every
// click, so one registered after the profile was opened still works; until then the click only
// leaves a log line.
void EditContactViewController::onCallBtn() {
  if (!selectContact_) return;
  const auto call = editcontactlater::later().callFreeCallWithAccountName;
  if (!call) {
    DLogDebug("contact profile: no call manager registered for a voice call");
    return;
  }
  call(selectContact_->accountName, 0);
}

void EditContactViewController::onVideoCallBtn() {
  if (!selectContact_) return;
  const auto call = editcontactlater::later().callFreeCallWithAccountName;
  if (!call) {
    DLogDebug("contact profile: no call manager registered for a video call");
    return;
  }
  // The 1 asks for a video call; onCallBtn passes 0 in the same place for a voice call.
  call(selectContact_->accountName, 1);
}

// A contact without a user ID is posted with the ID 0.
void EditContactViewController::onMomentBtn() {
  if (!selectContact_) return;
  // The dictionary is the notice's object.
  center().post(kShowPersonalMomentNotification,
                QVariant(QVariantMap{{kMomentTargetIDKey, QVariant::fromValue(selectContact_->userId.value_or(0))}}));
}

// Asks the service to flip the flag and changes the contact only when it answers. If the flag is
// false, favorite becomes true, the button is put back to unchecked, and after the answer the
// contact gets true, the view is refreshed and the record is written.
void EditContactViewController::onFavoriteButton() {
  if (!selectContact_) return;
  const bool favorite = !selectContact_->favorite;
  // The button shows the stored flag until the service confirmed the change.
  favoriteButton->setChecked(selectContact_->favorite);
  QPointer<EditContactViewController> weakSelf(this);
  // Keeps the contact that was clicked, so the answer is applied to it even if selectContact_
  // points to another one by then.
  const ContactPtr contact = selectContact_;
  updateFavoriteToServer(favorite, contact, [weakSelf, contact, favorite](bool ok) {
    if (!ok || !weakSelf) return;
    contact->favorite = favorite;
    weakSelf->reloadContactInfo();
    // The copy is taken after the flag was set, so the row carries the new value to the record
    // queue.
    const ContactPtr row = contact->copy();
    weakSelf->writeRecord([row] { row->updateFavorite(); },
                          [] {
                            center().post(foundation::kContactDataUpdateNotification);
                            center().post(foundation::kChatlistDataUpdateNotification);
                          });
  });
}

// Turns the contact into a target and sends it as a list with one entry. The model's callback
// carries no result of its own, so completion is handed true when it arrives.
void EditContactViewController::updateFavoriteToServer(bool favorite, const ContactPtr& contact,
                                                       std::function<void(bool)> completion) {
  const std::optional<ContactTarget> target = ContactTarget::targetWithContact(contact);
  if (!target) return;
  editContactModel_->changeFavoriteContacts({*target}, favorite, [completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

void EditContactViewController::onSettingButton() {
  if (!selectContact_) return;
  center().post(foundation::kPopupAnonymousGroupAdminSettingNotification, {},
                {{kRoomInfoKey, QVariant::fromValue(selectContact_)}, {kPreIndexKey, QVariant::fromValue(1u)}});
}

// A click and a right click on the ID label open the same menu; other labels that report to this
// view are ignored.
void EditContactViewController::userClickLabel(IMTableCellBottomLabel* label) {
  if (label == accountIdLabel) showCopyIdMenu();
}

void EditContactViewController::userRightClickLabel(IMTableCellBottomLabel* label) {
  if (label == accountIdLabel) showCopyIdMenu();
}

void EditContactViewController::showCopyIdMenu() {
  // Closes a menu left from an earlier click, so two copy menus are not open side by side.
  if (copyIdMenu_) copyIdMenu_->close();
  auto* menu = new QMenu(this);
  // popup() below returns at once, so the menu has to outlive this method. It is made on the heap
  // and deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(foundation::localized(kCopyKey), this, [this] { onIdCopy(); });
  copyIdMenu_ = menu;
  menu->popup(QCursor::pos());
}

void EditContactViewController::onIdCopy() {
  if (!selectContact_) return;
  // The account name, even while the label shows the custom ID.
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(selectContact_->accountName);
}

// Opens the avatar in a viewer of its own. A picture already on show is used directly; otherwise
// one is requested by photoKey. Bot and temporary accounts only have the stock picture set by
// applyAvatar, so a click on it opens nothing.
void EditContactViewController::onAvatarImageView() {
  if (!selectContact_) return;
  // A hidden nameAvatarContentView means that a picture and not the initials is on show, because
  // applyAvatar hides it whenever it sets a pixmap.
  if (const QPixmap shown = avatarImageView->pixmap(); !shown.isNull() && nameAvatarContentView->isHidden() &&
                                                       !selectContact_->isBotAccount() &&
                                                       !selectContact_->isTempCsdAccount()) {
    showAvatarImage(shown.toImage());
    return;
  }
  if (selectContact_->isTempCsdAccount() || selectContact_->isBotAccount()) return;
  const auto load = editcontactlater::later().loadAvatarImage;
  if (!load || selectContact_->photoKey.isEmpty()) {
    if (!load) DLogDebug("contact profile: no avatar loader registered");
    return;
  }
  QPointer<EditContactViewController> weakSelf(this);
  // The loader hands back an image at once or reports one later through the callback. A null
  // return opens nothing for now; the viewer follows if an image arrives while the profile still
  // exists.
  const QImage cached = load(selectContact_->photoKey, [weakSelf](const QImage& image) {
    if (weakSelf && !image.isNull()) weakSelf->showAvatarImage(image);
  });
  if (!cached.isNull()) showAvatarImage(cached);
}

void EditContactViewController::showAvatarImage(const QImage& image) {
  auto* viewer = new AvatarImageViewController;
  viewer->setupImageWithImage(image);
  showVC(viewer, QString());
}

void EditContactViewController::showContactTagSelectVC() {
  if (!selectContact_) return;
  const auto make = editcontactlater::later().contactTagSelectViewController;
  if (!make) {
    DLogDebug("contact profile: no tag dialog registered");
    return;
  }
  // The registered factory may return null, and then no dialog is shown.
  if (QWidget* dialog = make(selectContact_)) showVC(dialog, foundation::localized(kTagsTitleKey));
}

// ---- Adding a stranger ----

void EditContactViewController::onAddFriendBtn() {
  if (!selectContact_) return;
  // A bot is added as type 0 and anyone else as type 1, the same numbers reloadContactInfo uses to
  // look up tags.
  const int targetType = selectContact_->isBotAccount() ? 0 : 1;
  QPointer<EditContactViewController> weakSelf(this);
  editContactModel_->addContact(selectContact_->accountName, targetType, reason, QString(), QString(), QString(),
                                [weakSelf] {
                                  if (weakSelf) weakSelf->addContactSucceeded();
                                });
}

// Asks for the text of the captcha and repeats the add request with it and the captcha's ID.
// Target, reason and type are copied into the callback, since the user answers after this method
// has returned.
void EditContactViewController::showAddContactVerifyCaptch(const QImage& image, const QString& targetName,
                                                           qint64 addReason, int targetType, const QString& captchaId) {
  QPointer<EditContactViewController> weakSelf(this);
  showCaptchaImageVC(image, [weakSelf, targetName, addReason, targetType, captchaId](const QString& text) {
    if (!weakSelf) return;
    // The type comes before the reason here, the reverse of this method's own parameters. Both are
    // integers, so swapping them would still compile.
    weakSelf->editContactModel_->reAddContactWithTargetName(targetName, targetType, addReason, captchaId, text,
                                                            QString());
  });
}

// Makes the stranger a friend in memory first, so that reloadContactInfo already shows a friend's
// buttons, and then writes the same fields to the record from a copy.
void EditContactViewController::addContactSucceeded() {
  const ContactPtr contact = selectContact_;
  if (!contact) return;
  contact->isFriend = true;
  contact->isNewFriend = true;
  contact->status = 1;
  // Seconds since 1970 with the milliseconds as the fraction: 1700000000500 ms becomes
  // 1700000000.5.
  contact->confirmDate = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  contact->isBlock = false;
  reloadContactInfo();
  const ContactPtr row = contact->copy();
  writeRecord([row] { row->updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock(); },
              [] {
                // The flag is set before the notices go out, so their listeners already find it
                // set.
                DataBaseManager::instance().setContactDataUpdate(true);
                center().post(foundation::kUpdateTabbarAppIconBadgeNotification);
                center().post(foundation::kContactDataUpdateNotification);
              });
}
