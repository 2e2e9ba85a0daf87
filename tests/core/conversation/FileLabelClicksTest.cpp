// The links under a file row, by kind of conversation, sender and send state.
#include <gtest/gtest.h>

#include "core/conversation/FileLabelClicks.h"

namespace {

using conversation::FileLabelStep;
using conversation::Kind;

TEST(FileLabelClicksTest, FailedOwnFilesResendOrDeleteSentOnesOpenWithTheSecondLinkReceivedWithTheFirst) {
  struct Case {
    Kind kind;
    bool ownSender;
    bool failed;
    qint64 index;
    FileLabelStep step;
  };
  const Case cases[] = {
      {Kind::OneToOne, true, true, 0, FileLabelStep::Resend},
      {Kind::OneToOne, true, true, 1, FileLabelStep::Delete},
      {Kind::OneToOne, true, false, 0, FileLabelStep::None},
      {Kind::OneToOne, true, false, 1, FileLabelStep::Open},
      {Kind::OneToOne, false, false, 0, FileLabelStep::Open},
      {Kind::OneToOne, false, false, 1, FileLabelStep::None},
      // A received file that counts as failed still only opens: nothing of it can be resent.
      {Kind::Group, false, true, 0, FileLabelStep::Open},
      {Kind::Group, false, true, 1, FileLabelStep::None},
      {Kind::AnonymousGroup, true, true, 1, FileLabelStep::Delete},
      {Kind::AnonymousGroup, true, false, 1, FileLabelStep::Open},
      // Every row of a broadcast list is the user's own, whoever the record names.
      {Kind::Broadcast, false, true, 0, FileLabelStep::Resend},
      {Kind::Broadcast, false, false, 0, FileLabelStep::None},
      {Kind::Broadcast, false, false, 1, FileLabelStep::Open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " own " << c.ownSender << " failed " << c.failed
                                    << " index " << c.index);
    EXPECT_EQ(conversation::fileLabelStep(c.kind, c.ownSender, c.failed, c.index), c.step);
  }
}

}  // namespace
