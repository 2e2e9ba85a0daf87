// What a text bubble asks of the chat view for its quote: the quoted record (read off the GUI
// thread on a miss, then answered from the view's cache) and the quoted sender's name.
#include "IMViewTestSupport.h"
#include "core/database/records/MessageProtocol.h"

namespace {

using imtest::IMViewTest;

class TextItemAnswers : public IMViewTest {};

TEST_F(TextItemAnswers, TheQuotedRecordAndItsSendersName) {
  roomtest::Msg quoted;
  quoted.room = roomId;
  quoted.globalId = 900;
  quoted.serverTime = 1700000000.0;
  quoted.text = QStringLiteral("{\"msg\":\"the question\"}");
  addMessage(quoted);
  IMViewController& vc = makeView();
  vc.loadViewIfNeeded();
  EXPECT_EQ(vc.getCacheChatByDelegate(900), nullptr) << "not read yet";
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.getCacheChatByDelegate(900) != nullptr; }));
  EXPECT_EQ(vc.getCacheChatByDelegate(900)->getMessageString(), QStringLiteral("the question"));
  EXPECT_EQ(vc.getCacheChatByDelegate(901), nullptr);

  EXPECT_EQ(vc.getDisplayNameByDelegate(QStringLiteral("peer")),
            vc.getDisplayNameFromAccountName(QStringLiteral("peer")));
  EXPECT_FALSE(vc.getDisplayNameByDelegate(QStringLiteral("peer")).isEmpty());
}

}  // namespace
