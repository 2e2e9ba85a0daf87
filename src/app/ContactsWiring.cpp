#include "app/ContactsWiring.h"

#include "core/contacts/ContactChecks.h"
#include "core/contacts/SuggestedFriendManager.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/HookSlot.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/hcaptcha/HCaptchaWindowController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewHeadServices.h"
#include "ui/main/MainViewController.h"

namespace app {

namespace {

// One for the program's life: its windows go when the main window closes its pop-ups.
AddContactWindow& addContactWindow() {
  static auto* window = new AddContactWindow;
  return *window;
}

}  // namespace

void installContacts() {
  MainViewController::setContactListFactory(
      [](MainViewController* host) -> QWidget* { return ContactListViewController::makeForHost(host); });
  contactlistlater::Later later = contactlistlater::later();
  // Read on the list's loader queue: the manager's list blocks on the database.
  later.getSuggestedFriendList = [] { return SuggestedFriendManager::instance().getSuggestedFriendList(); };
  // The row menu's "edit" opens the profile, one window for the list.
  later.editContact = [](ContactListViewController& owner, const ContactPtr& contact) {
    contactprofile::open(&owner, contact, 0);
  };
  contactlistlater::setLater(std::move(later));
  // Rows ask the file transfer's avatar loader, as the chat list's rows do.
  ContactTableCellView::setAvatarImageProvider(
      [](const QString& photoKey, ContactTableCellView::AvatarArrived arrived) {
        return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
      });
  BlockTableCellView::setAvatarImageProvider([](const QString& photoKey, BlockTableCellView::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  });
  // A deleted account's record answers the application's own picture, which the interface holds.
  Contact::setApplicationImageProvider([](const QString& name) { return StyleUtil::getImageByName(name); });

  // The chat views' contact card is the contact profile.
  forwarding::Services forward = BaseMessageForward::services();
  forward.editContactViewController = [](const forwarding::ContactCardRequest& request) -> QWidget* {
    return contactprofile::makeForRequest(request);
  };
  BaseMessageForward::setServices(std::move(forward));
  uihooks::hook(&editcontactlater::Later::loadAvatarImage) = [](const QString& photoKey,
                                                                editcontactlater::Later::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  };
  // Calls go to the call manager the chat header uses, read when the call starts.
  uihooks::hook(&editcontactlater::Later::callFreeCallWithAccountName) = [](const QString& accountName, int callType) {
    const auto call = IMViewController::headServices().callFreeCallWithAccountName;
    if (call)
      call(accountName, callType);
    else
      DLogDebug("contact profile: no call manager registered");
  };

  // The add-contact window's recommended accounts open the profile.
  uihooks::hook(&addcontactlater::Later::makeContactProfile) = [](AddContactViewController&) -> QWidget* {
    return new EditContactViewController;
  };
  uihooks::hook(&addcontactlater::Later::setSelectContact) = [](QWidget* content, const ContactPtr& contact) {
    if (auto* profile = qobject_cast<EditContactViewController*>(content)) profile->setSelectContact(contact);
  };

  // Searches and adds that meet the hCaptcha challenge solve it in its window.
  contacthcaptcha::setRunner(
      [](contacthcaptcha::Solved solved) { HCaptchaWindowController::doHcaptchaOnSuccess(std::move(solved)); });
}

void addContactWindows(MainViewController::FeatureWindows& features) {
  features.showAddContact = [](MainViewController* main, const QVariantMap& userInfo) {
    addContactWindow().open(userInfo, main ? main->window() : nullptr);
  };
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    addContactWindow().closeAll();
  };
}

}  // namespace app
