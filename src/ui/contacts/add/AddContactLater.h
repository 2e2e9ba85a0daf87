#pragma once
// Work of the add-contact window built elsewhere: the window calls each hook at its moment; an
// unset hook is logged and does nothing. Registered once at start on the GUI thread.
#include <QString>
#include <QWidget>
#include <functional>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

class AddContactViewController;

namespace addcontactlater {

struct Later {
  // The profile window's content (made once for each profile window the recommendation list
  // opens; the window takes it over). Null: no window opens.
  std::function<QWidget*(AddContactViewController&)> makeContactProfile;
  // Shows the account in a content made by makeContactProfile, before the window shows.
  std::function<void(QWidget* profile, const ContactPtr& contact)> setSelectContact;
  // The join window's content for a recommended group, filled with the group and its join token
  // and redrawn (a fresh one for every group; the window takes it over). Null: nothing opens.
  std::function<QWidget*(AddContactViewController&, const GroupInfoPtr& group, const QString& qrCodeToken)>
      makeGroupJoin;
};

void setLater(Later later);
const Later& later();

}  // namespace addcontactlater
