#include "app/ContactsWiring.h"

#include "core/contacts/SuggestedFriendManager.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/Log.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewHeadServices.h"
#include "ui/main/MainViewController.h"

namespace app {

void installContacts() {
  MainViewController::setContactListFactory(
      [](MainViewController* host) -> QWidget* { return ContactListViewController::makeForHost(host); });
  contactlistlater::Later later = contactlistlater::later();
  // Read on the list's loader queue: the manager's list blocks on the database.
  later.getSuggestedFriendList = [] { return SuggestedFriendManager::instance().getSuggestedFriendList(); };
  contactlistlater::setLater(std::move(later));
  // Rows ask the file transfer's avatar loader, as the chat list's rows do.
  ContactTableCellView::setAvatarImageProvider(
      [](const QString& photoKey, ContactTableCellView::AvatarArrived arrived) {
        return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
      });
  BlockTableCellView::setAvatarImageProvider([](const QString& photoKey, BlockTableCellView::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  });

  // The chat views' contact card is the contact profile.
  forwarding::Services forward = BaseMessageForward::services();
  forward.editContactViewController = [](const forwarding::ContactCardRequest& request) -> QWidget* {
    return contactprofile::makeForRequest(request);
  };
  BaseMessageForward::setServices(std::move(forward));
  editcontactlater::Later profile = editcontactlater::later();
  profile.loadAvatarImage = [](const QString& photoKey, editcontactlater::Later::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  };
  // Calls go to the call manager the chat header uses, read when the call starts.
  profile.callFreeCallWithAccountName = [](const QString& accountName, int callType) {
    const auto call = IMViewController::headServices().callFreeCallWithAccountName;
    if (call)
      call(accountName, callType);
    else
      DLogDebug("contact profile: no call manager registered");
  };
  editcontactlater::setLater(std::move(profile));
}

}  // namespace app
