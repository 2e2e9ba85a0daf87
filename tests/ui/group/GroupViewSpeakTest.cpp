// The group chat view's input by the group's state: the placeholder of a banned user, of silenced
// members, of an anonymous group and of a free one, and a suspended group's notice in place of
// the input.
#include <QTextDocumentFragment>

#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupSuspendTipView.h"

namespace {

using grouptest::GroupViewTest;

class GroupViewSpeak : public GroupViewTest {
 protected:
  // Taken as plain text, so that the comparisons do not depend on the placeholder's formatting.
  QString placeholder() const { return view->textView->placeHolderString().toPlainText(); }
  // Polls, since the placeholder may change some time after the call that causes it.
  bool placeholderIs(const QString& text) {
    return testsupport::spinUntil([&] { return placeholder() == text; });
  }
};

TEST_F(GroupViewSpeak, ThePlaceholderSaysWhyTheUserMayNotSpeak) {
  addGroup();
  makeView();
  showView();
  EXPECT_TRUE(placeholderIs(foundation::localized(QStringLiteral("msg_type_message")))) << placeholder().toStdString();
  EXPECT_TRUE(view->speakLimits().canSpeak());

  view->roomInfo_->switchChat = false;
  // Changing the field does not refresh the input by itself, so the refresh is asked for. The ban
  // below goes through a setter and needs no such call.
  view->updateInputPlaceHolder();
  EXPECT_TRUE(
      placeholderIs(foundation::localized(QStringLiteral("The administrator has disabled members from chatting"))));
  EXPECT_FALSE(view->speakLimits().canSpeak());

  // Chatting is allowed again first, so that the ban is the sole reason left for the placeholder
  // to name.
  view->roomInfo_->switchChat = true;
  view->setIsBannedSpeaking(true);
  EXPECT_TRUE(placeholderIs(foundation::localized(QStringLiteral("You are banned"))));
  EXPECT_EQ(view->speakLimits().limitSpeakingTimeLeft(), GroupSpeakLimits::kFullStop);
}

TEST_F(GroupViewSpeak, ABanStoredWithTheGroupHoldsFromTheStart) {
  addGroup();
  makeView();
  // Set after the view is made but before it is shown, so the first showing already finds the ban.
  view->roomInfo_->ban_expired_time = 9999;
  showView();
  EXPECT_TRUE(view->isBannedSpeaking());
  EXPECT_TRUE(placeholderIs(foundation::localized(QStringLiteral("You are banned"))));
}

TEST_F(GroupViewSpeak, AnAnonymousGroupShowsTheUsersOwnNickname) {
  addGroup(1);
  makeView();
  showView();
  const ContactPtr self = view->roomInfo_->memberContactDict().value(QStringLiteral("me-anon"));
  ASSERT_TRUE(self);
  // An empty key would match an empty placeholder and let the next check pass without a nickname
  // being shown.
  ASSERT_FALSE(self->searchKey().isEmpty());
  EXPECT_TRUE(placeholderIs(self->searchKey())) << placeholder().toStdString();
}

TEST_F(GroupViewSpeak, ASuspendedGroupShowsItsNoticeInPlaceOfTheInput) {
  addGroup();
  addMessages(4);
  makeView();
  view->roomInfo_->chatroom_function_control = 4;
  showView();
  GroupSuspendTipView* notice = view->groupSuspendTipView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return notice->isVisible(); }));
  EXPECT_FALSE(view->textContentView->isVisible());
  // The notice takes a strip of fixed height along the bottom, over the full width, and the table
  // must end above it.
  EXPECT_EQ(notice->geometry(),
            QRect(0, view->height() - GroupSuspendTipView::kHeight, view->width(), GroupSuspendTipView::kHeight));
  EXPECT_LE(view->tableView()->geometry().bottom(), notice->geometry().top());
  testsupport::saveSnapshot(view.get(), QStringLiteral("group-view-suspended"));

  // Cleared by the service: the next showing brings the input back.
  view->roomInfo_->chatroom_function_control = 0;
  // Called directly, without hiding and showing the view. The swap between notice and input is
  // expected to be done when it returns.
  view->groupSuspendUpdateUI();
  EXPECT_TRUE(notice->isHidden());
  EXPECT_TRUE(view->textContentView->isVisible());
}

}  // namespace
