// The group chat view's look: the header by group kind, its auto-delete and disband texts, the
// tool buttons by kind, the layout at two sizes, and renderings of ordinary and anonymous chats.
#include <QDateTime>
#include <QTimeZone>

#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"

namespace grouptest {
namespace {

// Writes a group and its messages to the test database, builds the real view over them and reads
// back its widgets' texts, visibility and geometry. Settings and columns are written before
// makeView(), so that the view opens with them. Loops that need a new group for each case call
// TearDown() and SetUp() themselves, while the geometry test keeps its data and replaces only the
// view. The last test also saves snapshots at two sizes.
constexpr qint64 kDay = 86400;
constexpr qint64 kNever = GroupIMViewController::kKeptForever;

class GroupViewLayoutTest : public GroupViewTest {
 protected:
  // The default delete time is set through a static call and would outlast the test, so it is put
  // back here. The loops call this too, which is why a case sets its default only after SetUp().
  void TearDown() override {
    InAppSettingManager::setDefaultDeleteMsgCountTime(kNever);
    GroupViewTest::TearDown();
  }
  // A column name cannot be bound as an SQL parameter, so it is put into the statement's text;
  // value and id are bound. Call addGroup() first: an UPDATE that matches no row is no SQL error,
  // so the expectation would not notice a missing group.
  void setGroupColumn(const char* column, const QVariant& value) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE GroupInfo SET %1 = ? WHERE id = ?").arg(QLatin1String(column)), {value, kGroupId}));
    });
  }
};

TEST_F(GroupViewLayoutTest, TheHeaderNamesTheGroupWithItsMembersAndWrapsLongNamesWhenNarrow) {
  struct Case {
    QString name;
    int width;
    bool wrapped;
  };
  // Both length and width decide: 14 and 16 characters fit at 700, while the name of 27 characters
  // wraps at 700 but not at 1000.
  for (const Case& c :
       {Case{QStringLiteral("Weekend hikers"), 700, false}, Case{QStringLiteral("1234567890123456"), 700, false},
        Case{QStringLiteral("Weekend hikers of the north"), 700, true},
        Case{QStringLiteral("Weekend hikers of the north"), 1000, false}}) {
    SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.width));
    // The framework calls SetUp() once per test, so the loop ends that round and starts another.
    // The last round is ended by the framework's own TearDown().
    TearDown();
    SetUp();
    addGroup(0, 1, c.name);
    makeView(QSize(c.width, 600));
    showView();
    EXPECT_EQ(view->headView->nameLabel()->text(), c.name + QStringLiteral(" (3)"));
    // A maximum width of 400 is the mark of a wrapped name; comparing the two booleans also fails
    // when a short name gets that limit.
    EXPECT_EQ(view->headView->nameLabel()->maximumWidth() == 400, c.wrapped);
  }
}

TEST_F(GroupViewLayoutTest, TheAutoDeleteTimeIsTheShortestSourceAndNamesWhoSetIt) {
  struct Case {
    qint64 appDefault;
    qint64 groupTime;
    qint64 ownTime;
    qint64 shown;  // 0: hidden
    const char* toolTipKey;
  };
  // A time of 0 counts as not set and never wins as the shortest. One day as the app's default
  // beats the group's seven and is worded as the user's own choice; the group's 3600 s beats that
  // day and gets the neutral wording; the user's two days beat the group's seven.
  for (const Case& c :
       {Case{kDay, 7 * kDay, 0, kDay, "chat_history_keep_for_you"}, Case{kDay, 3600, 0, 3600, "chat_history_keep_for"},
        Case{kNever, kNever, 0, 0, nullptr}, Case{kNever, 0, 0, 0, nullptr},
        Case{kNever, 7 * kDay, 2 * kDay, 2 * kDay, "chat_history_keep_for_you"}}) {
    SCOPED_TRACE(std::to_string(c.appDefault) + "/" + std::to_string(c.groupTime) + "/" + std::to_string(c.ownTime));
    TearDown();
    SetUp();
    InAppSettingManager::setDefaultDeleteMsgCountTime(c.appDefault);
    addGroup();
    setGroupColumn("send_due_date", c.groupTime);
    setGroupColumn("msg_delete_time", c.ownTime);
    makeView();
    showView();
    if (c.shown == 0) {
      EXPECT_TRUE(view->headView->historyView()->isHidden());
      EXPECT_TRUE(view->headView->historyLabel()->text().isEmpty());
      // A hidden time has no tooltip key to compare.
      continue;
    }
    const QString duration = MiscUtil::convertTimerStringByTimeInterval(c.shown);
    EXPECT_FALSE(view->headView->historyView()->isHidden());
    EXPECT_EQ(view->headView->historyLabel()->text(), duration);
    // The tooltips of the area and its button are joined, so the check passes when one of them
    // holds the text and the other is empty, whichever it is.
    EXPECT_EQ(view->headView->historyView()->toolTip() + view->headView->historyBtn()->toolTip(),
              foundation::localized(QString::fromLatin1(c.toolTipKey)).replace(QStringLiteral("%@"), duration));
  }
}

TEST_F(GroupViewLayoutTest, TheDisbandDateIsTheCalendarDayOfTheTimestamp) {
  // The last evening of a year, in the device's zone.
  const QDateTime evening(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::systemTimeZone());
  // Half an hour before midnight, a conversion in UTC would give 2027/01/01 in zones west of
  // Greenwich. A week-based year would be wrong too: where the week holding 1 January is week 1,
  // this Thursday already belongs to 2027.
  EXPECT_EQ(GroupIMViewController::disbandDateText(evening.toMSecsSinceEpoch()), QStringLiteral("2026/12/31"));
  addGroup();
  setGroupColumn("disband_timestamp", evening.toMSecsSinceEpoch());
  makeView();
  showView();
  EXPECT_FALSE(view->headView->disbandTimeView()->isHidden());
  EXPECT_EQ(view->headView->disbandTimeLabel()->text(), QStringLiteral("Disband at 2026/12/31"));
}

TEST_F(GroupViewLayoutTest, ToolButtonsAndHeaderAreasFollowTheGroupKind) {
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    TearDown();
    SetUp();
    addGroup(type);
    makeView();
    showView();
    const bool anonymous = type == 1;
    // For an anonymous group these two buttons are not created at all, so code using them has to
    // check for null; the call button below exists but is hidden.
    EXPECT_EQ(view->contactInfoButton == nullptr, anonymous);
    EXPECT_EQ(view->scheduleButton == nullptr, anonymous);
    EXPECT_TRUE(view->fileButton && view->stickerButton && view->captureButton);
    EXPECT_TRUE(view->headView->callButton()->isHidden());
    EXPECT_EQ(view->headView->postContentView()->isHidden(), anonymous);
    // Binding in one direction only: an anonymous group must hide the kanban area, while an
    // ordinary one may show or hide it.
    EXPECT_TRUE(view->headView->kanbanContentView()->isHidden() || !anonymous);
    EXPECT_FALSE(view->textView->isReadOnly());
  }
}

TEST_F(GroupViewLayoutTest, TheViewsFillTheViewAtEverySize) {
  addGroup();
  addMessages(12);
  for (const QSize size : {QSize(520, 420), QSize(1100, 800)}) {
    SCOPED_TRACE(size.width());
    // The old view goes before its successor is built; the group and its 12 messages stay in the
    // database.
    view.reset();
    makeView(size);
    showView();
    const QRect table = view->tableView()->geometry();
    const QRect head = view->headView->geometry();
    const QRect input = view->textContentView->geometry();
    const QRect toolbar = view->toolbarContentView->geometry();
    EXPECT_EQ(head.top(), 0);
    EXPECT_EQ(head.width(), size.width());
    EXPECT_GT(table.top(), head.bottom());
    EXPECT_LT(table.bottom(), toolbar.top());
    // QRect::bottom() is top + height - 1, so the + 1 here and below means that the areas touch
    // without a gap or an overlap.
    EXPECT_EQ(toolbar.bottom() + 1, input.top());
    EXPECT_EQ(input.bottom() + 1, size.height());
    EXPECT_EQ(table.width(), size.width());
    // Every tool button lies inside the toolbar.
    for (const BoardCursorButton* button : {view->fileButton, view->burnUnreadButton, view->stickerButton}) {
      // A button may be absent, and an absent one is skipped. Geometry is relative to the parent,
      // so the toolbar's rectangle is taken from the origin.
      if (button) {
        EXPECT_TRUE(QRect(QPoint(0, 0), toolbar.size()).contains(button->geometry())) << button->geometry().x();
      }
    }
  }
}

TEST_F(GroupViewLayoutTest, RendersOrdinaryAndAnonymousChatsWithSeveralMembers) {
  for (const int type : {0, 1}) {
    TearDown();
    SetUp();
    addGroup(type, 1, type ? QStringLiteral("Quiet corner") : QStringLiteral("Weekend hikers"));
    // In the anonymous group the user's own message carries this name instead of the account name.
    const QString me = type ? QStringLiteral("me-anon") : accountName;
    const QStringList texts{QStringLiteral("Who is in for Saturday?"), QStringLiteral("Me! Where do we meet?"),
                            QStringLiteral("At the north gate, 8 am."), QStringLiteral("Count me in too"),
                            QStringLiteral("Bring water, it will be hot")};
    // Paired with texts by index, so both lists must keep the same length.
    const QStringList senders{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("alice"), me,
                              QStringLiteral("bob")};
    for (int n = 0; n < texts.size(); ++n) addMessage(senders[n], n, texts[n]);
    makeView(QSize(720, 560));
    showView();
    // One row per message and no others; a fatal check, because rows are indexed below.
    ASSERT_EQ(view->rows.size(), 5u);
    testsupport::spinFor(100);
    // Members show under their names in the group.
    EXPECT_EQ(view->rows[0]->senderDisplayName, QStringLiteral("Alice"));
    EXPECT_EQ(view->rows[1]->senderDisplayName, QStringLiteral("Bob"));
    const QString name = type ? QStringLiteral("group-view-anonymous") : QStringLiteral("group-view-ordinary");
    testsupport::saveSnapshot(view.get(), name);
    // The narrow pane of a small main window.
    view->resize(460, 420);
    // Gives the event loop time to lay out and paint the new size before the snapshot.
    testsupport::spinFor(100);
    testsupport::saveSnapshot(view.get(), name + QStringLiteral("-narrow"));
  }
}

}  // namespace
}  // namespace grouptest
