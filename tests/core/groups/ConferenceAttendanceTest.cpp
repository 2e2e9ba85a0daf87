// The one "left" test of conference-call messages that the chat list, the group rows, the
// message cells and the notification bodies share.
#include <gtest/gtest.h>

#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupChat.h"

namespace {

TEST(ConferenceAttendance, OnlyTheNumberTwoInAJsonObjectIsALeave) {
  struct Case {
    const char* text;
    bool leave;
  };
  const Case cases[] = {
      {R"({"conference_call_attendance":2})", true},
      {R"({"conference_call_attendance":2.0,"room":"1234"})", true},
      {R"({"conference_call_attendance":1})", false},
      {R"({"conference_call_attendance":"2"})", false},
      {R"({"conference_call_attendance":3})", false},
      {R"({"conference_call_attendance":null})", false},
      {R"({"other":2})", false},
      {R"([2])", false},
      {"2", false},
      {"not json", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GroupChat record;
    record.messageType = 130;
    record.setText(QString::fromUtf8(c.text));
    EXPECT_EQ(conferenceattendance::isLeave(record), c.leave);
    // A notification's body has only the text.
    EXPECT_EQ(conferenceattendance::isLeave(QString::fromUtf8(c.text)), c.leave);
  }
  // A record without any text at all.
  EXPECT_FALSE(conferenceattendance::isLeave(GroupChat()));
}

TEST(ConferenceAttendance, ATextChangedLaterIsReadAgain) {
  GroupChat record;
  record.setText(QStringLiteral(R"({"conference_call_attendance":1})"));
  EXPECT_FALSE(conferenceattendance::isLeave(record));
  record.setText(QStringLiteral(R"({"conference_call_attendance":2})"));
  EXPECT_TRUE(conferenceattendance::isLeave(record));
}

}  // namespace
