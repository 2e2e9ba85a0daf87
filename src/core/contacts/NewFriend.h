#pragma once
// What follows every accepted add, whichever window made it: the new-friend list reloads when
// next shown, the tab bar's badge is counted again, and the in-app notification list gets an
// entry from the new friend. Blocks on the account's write queue: call it off the GUI thread,
// after the contact row was marked friend.
#include <QString>

namespace contactadds {

void noteNewFriend(const QString& accountName, const QString& loginAccountName);

}  // namespace contactadds
