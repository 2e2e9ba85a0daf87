#pragma once
// A group's conference-call message (kind 130): its payload's "conference_call_attendance" says
// whether the sender joined (1) or left (2) the group's conference room. One test for the chat
// list's preview, the group view's rows and the message cells, so that all three agree.
#include <QString>

class MessageProtocol;

namespace conferenceattendance {

extern const QString kKey;
inline constexpr int kJoined = 1;
inline constexpr int kLeft = 2;

// YES only when the record's text is a JSON object whose attendance is the number 2; a text "2",
// another number, a missing key or a text that is not JSON count as a join.
bool isLeave(const MessageProtocol& record);
// The same test on a message's text (a notification's body has no record).
bool isLeave(const QString& text);

}  // namespace conferenceattendance
