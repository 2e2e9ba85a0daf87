// The one-to-one chat view's own go-back-to-reply bar: a click on a reply's quote jumps to the
// quoted message and shows the bar right above the input bar; the bar's button scrolls back to the
// reply and removes the bar. Rendered in English and Thai.
#include "InputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/foundation/CursorButton.h"
#include "ui/im/IMViewCellClicks.h"

namespace {

class GoBackBar : public inputtest::InputTest {
 protected:
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    inputtest::InputTest::TearDown();
  }
  int rowOfGlobalId(const IMViewController& v, qint64 globalId) const {
    for (int i = 0; i < v.messages.size(); ++i)
      if (v.messages[i]->tag && v.messages[i]->tag->global_id == globalId) return i;
    return -1;
  }
};

TEST_F(GoBackBar, AQuoteClickShowsTheBarAboveTheInputAndItsButtonGoesBack) {
  // No service replaces the bar: the view shows its own.
  IMViewCellClicks::setServices({});
  const double now = QDateTime::currentSecsSinceEpoch();
  addText(QStringLiteral("peer"), QStringLiteral("Where do we meet tomorrow?"), now - 3000, 901);
  for (int i = 0; i < 30; ++i)
    addText(QStringLiteral("peer"), QStringLiteral("filler %1").arg(i), now - 2000 + i, 910 + i);
  roomtest::Msg reply;
  reply.room = roomId;
  reply.owner = accountName;
  reply.time = reply.serverTime = now - 60;
  reply.globalId = 990;
  reply.text = QStringLiteral("{\"msg\":\"At the station\",\"quote\":{\"global_id\":901}}");
  addMessage(reply);

  struct Case {
    const char* language;
    QString label;
  };
  for (const Case& c : {Case{"en", QStringLiteral("Go back to reply")}, Case{"th", QString()}}) {
    SCOPED_TRACE(c.language);
    BundleEx::setLanguage(QString::fromLatin1(c.language));
    IMViewController& v = shownInput();
    ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfGlobalId(v, 990) >= 0; }));
    v.tableViewScrollToBottom();
    IMTableCellView* cell = v.tableView()->viewAtRow(rowOfGlobalId(v, 990), true);
    ASSERT_TRUE(cell);
    v.tableViewDidClickCustomViewByCell(cell);
    ASSERT_TRUE(testsupport::spinUntil([&] { return chatgoback::goBackReplyViewShown(v); }));
    ASSERT_TRUE(testsupport::spinUntil([&] { return v.yellowBGChat && v.yellowBGChat->global_id == 901; }));
    const QString label = v.goBackReplyLabel->text();
    if (c.label.isEmpty())
      EXPECT_TRUE(!label.isEmpty() && label != QStringLiteral("Go back to reply")) << "translated";
    else
      EXPECT_EQ(label, c.label);
    const QRect bar = v.goBackReplyContentView->geometry();
    EXPECT_EQ(bar.height(), chatgoback::kBarHeight);
    EXPECT_EQ(bar.width(), v.width());
    EXPECT_EQ(bar.bottom() + 1, v.inputBarFrame().top());
    EXPECT_FALSE(testsupport::saveSnapshot(window.get(), QStringLiteral("im-go-back-bar-%1").arg(c.language)).isNull());

    // The button scrolls back to the reply and removes the bar with its callback.
    v.goBackReplyButton->click();
    EXPECT_FALSE(chatgoback::goBackReplyViewShown(v));
    EXPECT_FALSE(v.goBackReplyBlock);
    window.reset();
  }
}

}  // namespace
