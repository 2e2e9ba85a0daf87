// Forwarding and multi-copy in the group chat view: the retention check on the first tick, the
// selection bar's state, and the copied transcript (order, day lines, member names).
#include <QApplication>
#include <QClipboard>
#include <QDateTime>

#include "GroupMessageMenuTestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ToastTipView.h"

namespace groupmenutest {
namespace {

class GroupMessageOpsForwardTest : public GroupMenuTest {
 protected:
  // The toast showing now (the view keeps one at a time).
  QString toastText() {
    for (ToastTipView* toast : view->findChildren<ToastTipView*>(Qt::FindDirectChildrenOnly))
      if (!toast->isHidden()) return toast->notifyLabel()->text();
    return {};
  }
  // A stored text of `sender` at a local date and time.
  GroupChatPtr textAt(const QString& sender, const QDateTime& local, const QString& text) {
    const double seconds = static_cast<double>(local.toSecsSinceEpoch());
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(grouptest::kGroupId))
                            .sender(sender)
                            .kind(0)
                            .text(payload({{"msg", text}}))
                            .status(2)
                            .time(seconds)
                            .serverTime(seconds)
                            .globalId(static_cast<qint64>(seconds))
                            .build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
};

TEST_F(GroupMessageOpsForwardTest, AFileOlderThanTheRetentionPeriodIsNotTickedAndTheToastSaysWhy) {
  addGroup();
  const QString file = payload({{"file_name", "old.pdf"}, {"file_key", "k"}});
  const GroupChatPtr old = stored({.kind = 8, .age = 31 * 86400.0, .text = file});
  const GroupChatPtr recent = stored({.kind = 8, .age = 86400.0, .text = file});
  makeView();
  showView();
  view->forwardMessageByObject(subject(rowOf(old)));
  EXPECT_TRUE(view->messageSelecting());
  EXPECT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectForward);
  EXPECT_TRUE(view->selectObjects.isEmpty());
  EXPECT_TRUE(view->textContentView->isHidden());
  EXPECT_EQ(toastText(),
            foundation::localized(QStringLiteral("The retention period has expired, and forwarding is not possible.")));
  // Cancelling brings the input back.
  view->onSelectCancelButton();
  EXPECT_FALSE(view->textContentView->isHidden());

  view->forwardMessageByObject(subject(rowOf(recent)));
  ASSERT_EQ(view->selectObjects.size(), 1);
  EXPECT_EQ(view->selectObjects.first()->chatId(), recent->chatId());
  EXPECT_EQ(view->selectConfirmButton->title(),
            foundation::localized(QStringLiteral("forward_btn")) + QStringLiteral(" (1)"));
}

TEST_F(GroupMessageOpsForwardTest, MultiCopyPutsATranscriptInTimeOrderWithDayLinesAndGroupNames) {
  addGroup();
  const GroupChatPtr newYear =
      textAt(QStringLiteral("bob"), QDateTime(QDate(2025, 1, 1), QTime(0, 5)), "happy new year");
  const GroupChatPtr eve = textAt(QStringLiteral("alice"), QDateTime(QDate(2024, 12, 31), QTime(23, 55)), "almost");
  const GroupChatPtr gone = textAt(QStringLiteral("carol"), QDateTime(QDate(2025, 1, 1), QTime(0, 7)), "bye");
  makeView();
  showView();
  view->multiCopyMessageByObject(subject(rowOf(newYear)));
  EXPECT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectCopy);
  ASSERT_EQ(view->selectObjects.size(), 1);
  EXPECT_EQ(view->selectConfirmButton->title(),
            foundation::localized(QStringLiteral("item_msg_copy")) + QStringLiteral(" (1)"));
  // Ticked out of time order, as the rows' boxes add them.
  view->selectObjects << gone << eve;
  view->onSelectConfirmButton();
  // carol has left the group: an empty name between the two spaces.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2024-12-31\n23:55 Alice almost\n2025-01-01\n"
                                                              "00:05 Bob happy new year\n00:07  bye"));
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_TRUE(view->selectObjects.isEmpty());
  EXPECT_FALSE(view->textContentView->isHidden());
  EXPECT_EQ(toastText(), foundation::localized(QStringLiteral("Copied to Clipboard")));
}

}  // namespace
}  // namespace groupmenutest
