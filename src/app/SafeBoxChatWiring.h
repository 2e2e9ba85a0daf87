#pragma once
// Keeping chat messages in the safe box from the one-to-one and the group chat views: the menu's
// rule and its action. The key is read and the key backup asked for off the GUI thread; without
// a key the sync-password sheet opens (or, when the server holds no backup, the user is asked to
// turn sync on on the mobile device), and "Saved Successfully" is shown once the item is kept.
// Registered once at start on the GUI thread.
#include "ui/chat/ChatMessageSubject.h"

class DNMRAlertBaseViewController;

namespace app {

void installSafeBoxChat();

namespace safeboxchat {
// A text, picture, voice, video or file message that is sent, not read-to-delete, whose file is
// still there or fetchable, and whose row is still shown; an album photo by its own rule.
bool canKeepMessage(const ChatMessageSubject& subject);
// Keeps the subject's record for the signed-in account; `view` shows what the user is told.
void keepMessageByChat(DNMRAlertBaseViewController& view, const ChatMessageSubject& subject);
}  // namespace safeboxchat

}  // namespace app
