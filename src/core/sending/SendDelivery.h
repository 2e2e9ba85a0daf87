#pragma once
// What single, batch and media publishing do alike once the service took a one-to-one row: its
// lifetime, the peer as stored now, and the burn timer of a read-to-delete row to a bot.
#include <memory>

class Chat;
class Contact;

namespace delivery {

// The lifetime of a confirmed row: the default, or the contact's shorter non-zero one.
double messageLifetime(const std::shared_ptr<Contact>& contact);
// The peer as stored now (its lifetime may have changed since publishing), else as it was.
std::shared_ptr<Contact> currentContact(const std::shared_ptr<Contact>& contact);
// A bot reads at once: a read-to-delete row to it starts burning when it is confirmed (the row is
// hidden at once when its due date has passed, else handed to the due-date list).
void startBurnTimer(const std::shared_ptr<Chat>& row);

}  // namespace delivery
