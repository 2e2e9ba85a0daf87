// What the group chat view answers around its input: the placeholder in schedule mode and under
// a ban, members' names, a right click in a message's text, and links clicked in it.
#include <QTextDocumentFragment>

#include "GroupInputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageTextItem.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupInputAnswers : public GroupInputTest {
 protected:
  QString placeholder() const { return view->textView->placeHolderString().toPlainText(); }
};

TEST_F(GroupInputAnswers, SchedulePlaceholderGivesWayToTheBan) {
  addGroup();
  bool schedule = true;
  GroupIMViewController::Later later;
  later.scheduleMode = [&](GroupIMViewController&) { return schedule; };
  GroupIMViewController::setLater(later);
  GroupIMViewController& input = shownInput();
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("set_schedule_message")));
  input.setIsBannedSpeaking(true);
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("You are banned")));
  input.setIsBannedSpeaking(false);
  schedule = false;
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("msg_type_message")));
}

TEST_F(GroupInputAnswers, MembersAreNamedAsTheGroupKnowsThem) {
  addGroupWithMembers({{QStringLiteral("alice"), QStringLiteral("Alice in the group")}});
  const GroupChatPtr chat = addMessage(QStringLiteral("alice"), 0);
  GroupIMViewController& input = shownInput();
  EXPECT_EQ(input.getDisplayNameFromAccountName(QStringLiteral("alice")), QStringLiteral("Alice in the group"));
  EXPECT_EQ(input.getDisplayNameByDelegate(QStringLiteral("alice")), QStringLiteral("Alice in the group"));
  EXPECT_EQ(input.getDisplayNameFromGroupChat(*chat), QStringLiteral("Alice in the group"));
  // Not a member and unknown elsewhere: the account name itself.
  EXPECT_EQ(input.getDisplayNameFromAccountName(QStringLiteral("zed")), QStringLiteral("zed"));
}

TEST_F(GroupInputAnswers, ARightClickInATextOpensThatRowsMenuWithTheSelection) {
  addGroup();
  addMessage(QStringLiteral("alice"), 0, QStringLiteral("first"));
  addMessage(QStringLiteral("bob"), 1, QStringLiteral("second"));
  QList<std::pair<qint64, QString>> menus;
  GroupIMViewController::Later later;
  later.createMenuAndShowByUImodel = [&](GroupIMViewController&, const IMMessageUIModelPtr& model,
                                         const QString& selected) {
    menus.append({model->tag->global_id.value_or(0), selected});
  };
  GroupIMViewController::setLater(later);
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 2);
  auto* item = dynamic_cast<IMMessageTextItem*>(input.rows[1]->item.get());
  ASSERT_TRUE(item);
  input.messageTextItem(item, QStringLiteral("sec"));
  // An item of no row of this view opens nothing.
  IMMessageTextItem stranger(*input.rows[1]);
  input.messageTextItem(&stranger, QStringLiteral("x"));
  EXPECT_EQ(menus, (QList<std::pair<qint64, QString>>{{1001, QStringLiteral("sec")}}));
}

}  // namespace
