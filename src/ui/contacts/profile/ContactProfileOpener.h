#pragma once
// Opening the contact profile. Each owner (a list, a window) keeps one profile window: opening
// again while it is open shows the next contact in the same window; closing it forgets it.
// GUI thread only.
#include <QString>

#include "core/rooms/Contact.h"

class CustomTittleWindowController;
class EditContactViewController;
class QWidget;

namespace forwarding {
struct ContactCardRequest;
}

namespace contactprofile {

// The profile for a chat view's request (member inputs, reason, contact); the caller's window
// takes it over.
EditContactViewController* makeForRequest(const forwarding::ContactCardRequest& request);

// Opens or reuses the owner's profile window on the contact with the reason the add request
// will carry. Nothing opens without a contact or owner. Returns the window (null when none).
CustomTittleWindowController* open(QWidget* owner, const ContactPtr& contact, qint64 reason);
// The owner's open profile window, or null.
CustomTittleWindowController* openWindow(QWidget* owner);

}  // namespace contactprofile
