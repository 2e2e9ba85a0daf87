/*
 * Registers the contact chooser, the contact card and the avatar loader with the views that use
 * them. Each registration passes a function, so the work starts when a view calls it.
 * showOwnerChooser() builds a new window for each request and hands the selection back as plain
 * contacts.
 */
#include "app/ChooserWiring.h"

#include "core/filetransfer/AvatarLoader.h"
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewHeadServices.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace app {

void showOwnerChooser(QWidget* parent, const QString& title, const QString& confirmTitle,
                      const QList<std::shared_ptr<Contact>>& candidates,
                      std::function<void(const QList<std::shared_ptr<Contact>>& chosen)> onChosen) {
  auto* window = new CustomTittleWindowController(title, parent);
  auto* chooser = new ChooseContactViewController;
  window->setContentViewController(chooser);
  // A closed window deletes itself once control is back in the event loop; without this, each
  // request would leave a hidden window behind until its parent goes.
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  choose::setupOwnerChooser(*chooser, candidates, confirmTitle);
  chooser->onSendButton = [onChosen = std::move(onChosen)](const QList<choose::Entry>& selected) {
    QList<std::shared_ptr<Contact>> chosen;
    for (const choose::Entry& entry : selected) {
      // Entries that stand for no contact are dropped, so the list can be shorter than the
      // selection, or empty.
      if (const auto contact = choose::contactOf(entry)) chosen.append(contact);
    }
    if (onChosen) onChosen(chosen);
  };
  window->show();
  window->raise();
}

void installChooserServices() {
  ContactChooseCellView::setAvatarImageProvider(
      [](const QString& photoKey, ContactChooseCellView::AvatarArrived arrived) {
        return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
      });
  // Starts from the registered services, because setHeadServices() takes the whole set: a fresh
  // one would lose entries made elsewhere, such as the header's call function.
  imhead::Services head = IMViewController::headServices();
  head.showContactChooseViewController = [](IMViewController& vc, imhead::Services::ChosenContacts done) {
    vc.showContactChooseViewControllerAndCallback(
        [done = std::move(done)](const QList<std::shared_ptr<Contact>>& contacts) {
          // The caller may pass no callback, and calling an empty std::function would throw.
          if (done) done(contacts);
        });
  };
  // The contact card of the header's button and of a clicked QR code is the chat base's.
  head.showContactInfo = [](IMViewController& vc, const std::shared_ptr<Contact>& contact, int reason) {
    vc.showContactInfo(contact, reason, nullptr);
  };
  IMViewController::setHeadServices(head);
  // The message links keep a service set of their own, so the same contact card is registered a
  // second time, again on a copy that keeps the other entries.
  chatlinks::Services links = BaseMessageLinks::services();
  links.showContactInfo = [](BaseMessageViewController& vc, const std::shared_ptr<Contact>& contact, int reason) {
    vc.showContactInfo(contact, reason, nullptr);
  };
  BaseMessageLinks::setServices(std::move(links));
  ChatListContextMenu::setOwnerChooser(showOwnerChooser);
}

}  // namespace app
