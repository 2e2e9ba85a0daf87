#pragma once
// The main window meets the contact tab: its list is made for the main window's contacts tab, and
// takes its suggested friends from the suggested-friend manager and its rows' pictures from the
// avatar loader; the chat views' contact card is the contact profile. Registered once at start
// on the GUI thread.

namespace app {

void installContacts();

}  // namespace app
