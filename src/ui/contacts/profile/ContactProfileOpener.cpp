/*
 * Finds an owner's profile window by object name among its direct children, so no separate
 * registry is needed. open() fills the window it finds or builds one, then sets the reason and
 * contact and brings it to the front. Closing takes the name away, which is what makes the window
 * unfindable.
 */
#include "ui/contacts/profile/ContactProfileOpener.h"

#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace contactprofile {

namespace {
const QString kWindowName = QStringLiteral("contactProfileWindow");
}  // namespace

EditContactViewController* makeForRequest(const forwarding::ContactCardRequest& request) {
  auto* profile = new EditContactViewController;
  profile->applyRequest(request);
  return profile;
}

CustomTittleWindowController* openWindow(QWidget* owner) {
  if (!owner) return nullptr;
  // Direct children only: a profile window belonging to a widget deeper inside the owner is not
  // mistaken for this owner's.
  return owner->findChild<CustomTittleWindowController*>(kWindowName, Qt::FindDirectChildrenOnly);
}

CustomTittleWindowController* open(QWidget* owner, const ContactPtr& contact, qint64 reason) {
  if (!owner || !contact) return nullptr;
  CustomTittleWindowController* window = openWindow(owner);
  EditContactViewController* profile =
      window ? qobject_cast<EditContactViewController*>(window->contentViewController()) : nullptr;
  if (!window || !profile) {
    window = new CustomTittleWindowController(foundation::localized(editcontact::kContactEditTitleKey), owner);
    window->setObjectName(kWindowName);
    profile = new EditContactViewController;
    window->setContentViewController(profile);
    QPointer<CustomTittleWindowController> weakWindow(window);
    // Closing through the profile can run this twice, by the completion and by the window's
    // signal; the guarded pointer and deleteLater() both allow that.
    const auto forget = [weakWindow] {
      if (!weakWindow) return;
      // Unnamed at once, so that an open right after this makes a new window.
      weakWindow->setObjectName(QString());
      weakWindow->deleteLater();
    };
    profile->closeWindowCompletion = forget;
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, forget);
  }
  profile->reason = reason;
  profile->setSelectContact(contact);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace contactprofile
