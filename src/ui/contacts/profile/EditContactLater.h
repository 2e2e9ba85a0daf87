#pragma once
// Work of the contact profile built elsewhere: the profile calls each hook at its moment; an unset
// hook is logged and does nothing. Registered once at start on the GUI thread.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/rooms/Contact.h"

namespace editcontactlater {

struct Later {
  // An outgoing call to the account: 0 voice, 1 video. The call window and its checks are the
  // call manager's.
  std::function<void(const QString& accountName, int callType)> callFreeCallWithAccountName;
  // The tag dialog's content for the contact (it saves the tags itself); the profile's window
  // for other views takes it over. Null: nothing opens.
  std::function<QWidget*(const ContactPtr& contact)> contactTagSelectViewController;
  // The contact's picture by photo key: the cached image at once (null when none), or later
  // through `arrived` on the GUI thread.
  using AvatarArrived = std::function<void(const QImage& image)>;
  std::function<QImage(const QString& photoKey, AvatarArrived arrived)> loadAvatarImage;
};

void setLater(Later later);
// A copy of the registered hooks.
Later later();

}  // namespace editcontactlater
