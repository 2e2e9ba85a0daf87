// Saving the name, the remark and the photo of the profile page.
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/anongroup/profile/AnonymousGroupProfileViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/NameAvatarView.h"

namespace {

constexpr qint64 kNoPermission = 31;
// Size type of a profile photo: 600 points wide.
constexpr int kPhotoSizeType = 2;

}  // namespace

void AnonymousGroupProfileViewController::onSaveButton() {
  const QString text = groupNameInputView->text();
  if (group_)
    saveGroupName(text);
  else if (contact_)
    saveContactName(text);
}

void AnonymousGroupProfileViewController::saveGroupName(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  const QString account = LoginManager::instance().loginAccountName();
  if (const auto receive = std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
          DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account)))
    receive->removeGroupInfoCache(group_->groupId);
  QPointer<AnonymousGroupProfileViewController> self(this);
  auto ended = [self](bool) {
    if (self) self->endEditing(self->groupNameInputView);
  };
  if (isAnonymous()) {
    if (!groupModel_) return;
    if (mode_ == kOwnProfileMode)
      groupModel_->editProfile(text, {}, false, ended);
    else
      groupModel_->editGroupProfile(text, {}, false, ended);
    return;
  }
  const GroupInfoPtr group = group_;
  GroupIMManager::instance().changeGroupName(text, group_, [self, group, text](qint64 code, const QJsonValue&) {
    platform::DispatchQueue::main()->async([self, group, text, code] {
      // The service took the name: the settings window's pages share this record and show it
      // now (the stored row follows with the group's next refresh).
      if (code == 1) group->groupName = text;
      if (!self) return;
      if (code == 1) {
        self->nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(text, 2));
        self->endEditing(self->groupNameInputView);
      } else if (code == kNoPermission) {
        self->showAlert(platform::stringWithFormat(
            "%@\n%@", foundation::localized(foundation::textkey::kNoPermission),
            foundation::localized(QStringLiteral("Only group admin and creator have permissions"))));
      } else {
        self->showAlert(LoginManager::getErrorMsgFromState(code));
      }
    });
  });
}

void AnonymousGroupProfileViewController::saveContactName(const QString& text) {
  if (text == contact_->searchKey()) {
    endEditing(groupNameInputView);
    return;
  }
  if (!editContactModel_) return;
  QPointer<AnonymousGroupProfileViewController> self(this);
  const ContactPtr contact = contact_;
  editContactModel_->editContactPersonSetting(
      contact->accountName, text, QString(), std::nullopt, std::nullopt, std::nullopt, [self, contact, text] {
        if (!self) return;
        self->endEditing(self->groupNameInputView);
        contact->editDisplayName = text.isEmpty() ? QString() : text;
        contact->setSearchKey(contact->editDisplayName.isEmpty() ? contact->displayName : contact->editDisplayName);
        contact->updateEditDisplayName();
        self->getInfo();
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post(foundation::kContactDataUpdateNotification, {},
                    QVariantMap{{QStringLiteral("updateID"), QVariant::fromValue(contact->contactId().value_or(0))}});
        center.post(foundation::kChatlistDataUpdateNotification);
      });
}

void AnonymousGroupProfileViewController::onRemarkSaveButton() {
  if (!contact_ || !editContactModel_) return;
  const QString text = remarkInputView->text();
  if (text == contact_->remark) {
    endEditing(remarkInputView);
    return;
  }
  QPointer<AnonymousGroupProfileViewController> self(this);
  const ContactPtr contact = contact_;
  editContactModel_->editContactPersonSetting(
      contact->accountName, QString(), text, std::nullopt, std::nullopt, std::nullopt, [self, contact, text] {
        if (!self) return;
        contact->remark = text;
        contact->updateRemark();
        self->endEditing(self->remarkInputView);
        self->getInfo();
        platform::NotificationCenter::defaultCenter().post(
            foundation::kContactDataUpdateNotification, {},
            QVariantMap{{QStringLiteral("updateID"), QVariant::fromValue(contact->contactId().value_or(0))}});
      });
}

void AnonymousGroupProfileViewController::onCancelButton(QPushButton* button) {
  getInfo();
  endEditing(button == cancelButton ? groupNameInputView : remarkInputView);
}

void AnonymousGroupProfileViewController::onPhotoButton() {
  if (contact_) {
    // The stored profile photo opens in its default application, through the checked launcher.
    filelaunch::openOrReveal(DNMRMediaFileManager::getProfilePathByFileName(contact_->photoKey));
    return;
  }
  if (!group_) return;
  const QString path = chooseImageFile ? chooseImageFile()
                                       : QFileDialog::getOpenFileName(
                                             this, foundation::localized(foundation::textkey::kSelect), QString(),
                                             QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  if (path.isEmpty()) return;
  const QImage picked = QImageReader(path).read();
  if (picked.isNull()) return;
  const auto& crop = groupjoinlater::later().cropPhoto;
  if (!crop) {
    DLogDebug("profile page: no crop sheet for the photo");
    return;
  }
  QPointer<AnonymousGroupProfileViewController> self(this);
  crop(*this, picked, [self](const QImage& cropped) {
    if (self) self->uploadImageSuccess(cropped);
  });
}

void AnonymousGroupProfileViewController::uploadImageSuccess(const QImage& image) {
  if (image.isNull() || !groupModel_) return;
  const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, kPhotoSizeType);
  if (!data || data->isEmpty()) return;
  compressData_ = *data;
  QPointer<AnonymousGroupProfileViewController> self(this);
  auto shown = [self, image](bool) {
    if (self) self->showPhoto(image);
  };
  if (mode_ == kOwnProfileMode)
    groupModel_->editProfilePhotoData(compressData_, shown);
  else
    groupModel_->editGroupProfile(QString(), compressData_, false, shown);
}
