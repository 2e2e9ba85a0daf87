#pragma once
// The peer of a call window test: a friend contact of the signed-in account with a display name
// (and a photo key when the test needs one), not yet stored.
#include <memory>

#include "core/rooms/Contact.h"

namespace callpeople {

inline std::shared_ptr<Contact> friendContact(const QString& account, const QString& name,
                                              const QString& photoKey = {}) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->displayName = name;
  contact->photoKey = photoKey;
  contact->isFriend = true;
  return contact;
}

}  // namespace callpeople
