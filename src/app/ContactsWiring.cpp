#include "app/ContactsWiring.h"

#include "core/contacts/ContactChecks.h"
#include "core/contacts/SuggestedFriendManager.h"
#include "core/filetransfer/AvatarLoader.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/hcaptcha/HCaptchaWindowController.h"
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
  contactlistlater::setLater(std::move(later));
  // Rows ask the file transfer's avatar loader, as the chat list's rows do.
  ContactTableCellView::setAvatarImageProvider(
      [](const QString& photoKey, ContactTableCellView::AvatarArrived arrived) {
        return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
      });
  BlockTableCellView::setAvatarImageProvider([](const QString& photoKey, BlockTableCellView::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  });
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
