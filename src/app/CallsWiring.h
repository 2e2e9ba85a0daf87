#pragma once
// The call manager at start-up, the last of the managers: the user web socket's call
// announcements, the engine's call records, the call windows and the chat header's calls.
namespace app {
void installCalls();
// Ends the call in progress, if any, as its hang-up button would, and runs the events until the
// peer has been told (or the time is over; false then). Called once the event loop has ended,
// before the windows go: a quit or a language restart never leaves the peer in a dead call.
bool endCallsBeforeExit(int timeoutMs = 5000);
}  // namespace app
