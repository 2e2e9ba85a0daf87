#pragma once
// The call manager at start-up, the last of the managers: the user web socket's call
// announcements, the engine's call records, the call windows and the chat header's calls.
namespace app {
void installCalls();
}
