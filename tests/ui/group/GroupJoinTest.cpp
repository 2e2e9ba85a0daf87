// The join bar of an invited account (its banner and the view's answers to its four events), the
// favourite sent to the service, the rows rebuilt for new appearance settings and the draft kept
// when the application stops being active.
#include <QTest>
#include <QThread>

#include "GroupJoinTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupJoinView.h"
#include "ui/group/GroupWallpaper.h"

namespace grouptest {
namespace {

struct RecordingDelegate : GroupJoinViewDelegate {
  QList<int> events;
  void groupJoinViewEvent(int event, QObject* para1, QObject* para2) override {
    EXPECT_FALSE(para1);
    EXPECT_FALSE(para2);
    events << event;
  }
};

class GroupJoinViewTest : public GroupJoinTest {
 protected:
  void SetUp() override {
    GroupJoinTest::SetUp();
    for (const QString& name : {foundation::kChatlistDataUpdateNotification, foundation::kGroupKickNotification,
                                foundation::kPopupEditGroupNotification})
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(
          name, {}, nullptr, [this](const platform::Notification& n) {
            std::lock_guard lock(mutex_);
            posted_.push_back({n.name, n.userInfo.value(QStringLiteral("group")).value<GroupInfoPtr>()});
          });
  }
  void TearDown() override {
    for (const auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    GroupJoinTest::TearDown();
  }
  struct Posted {
    QString name;
    GroupInfoPtr group;
  };
  std::vector<Posted> posted() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  void clearPosted() {
    std::lock_guard lock(mutex_);
    posted_.clear();
  }
  GroupJoinView* joinBar() { return qobject_cast<GroupJoinView*>(view->groupJoinView()); }

 private:
  std::mutex mutex_;
  std::vector<Posted> posted_;
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

TEST_F(GroupJoinViewTest, TheBannerShowsTheOtherMembersPhotosFromTheFourthViewDown) {
  struct Case {
    const char* name;
    QStringList members;
    int filled;
  };
  const QString me = accountName;
  const Case cases[] = {
      {"two entries, one the user", {me, "alice"}, 1},
      {"more than four others", {"alice", "bob", me, "carol", "dave", "erin"}, 4},
      {"only the user", {me}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonArray entries;
    for (const QString& name : c.members) entries.append(member(name, name.toUpper()));
    GroupJoinView banner(QRect(0, 0, 640, 480));
    banner.setupUI(memberJSON(entries));
    EXPECT_EQ(banner.filledMemberImages(), c.filled);
    for (int i = 0; i < GroupJoinView::kMemberPhotoCount; ++i) {
      const bool expected = i >= GroupJoinView::kMemberPhotoCount - c.filled;
      EXPECT_EQ(!banner.memberImage[i]->pixmap().isNull(), expected) << "memberImage" << i + 1;
    }
  }

  GroupJoinView banner(QRect(0, 0, 640, 480));
  banner.setupUI(QStringLiteral("[]"));
  EXPECT_EQ(banner.inviteJoinGroupMessage->palette().color(QPalette::WindowText),
            StyleUtil::colorWithHex(QStringLiteral("8d92a6")));
  EXPECT_EQ(banner.inviteJoinGroupMessage->font().pixelSize(), 12);
  EXPECT_EQ(banner.inviteJoinGroupMessage->textInteractionFlags(), Qt::NoTextInteraction);
  const std::pair<CursorButton*, const char*> buttons[] = {
      {banner.acceptBtn, "Join"}, {banner.refuseBtn, "Declined"}, {banner.blockBtn, "block"}};
  for (const auto& [button, key] : buttons) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(button->attributedTitle());
    EXPECT_EQ(button->attributedTitle()->text, foundation::localized(QString::fromLatin1(key)));
    EXPECT_NE(button->attributedTitle()->text, QString()) << "the key has a text";
    EXPECT_EQ(button->attributedTitle()->foregroundColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));
    EXPECT_EQ(button->attributedTitle()->font->pixelSize(), 14);
  }

  // The longest texts of the languages, in a narrow pane: the line wraps inside its frame.
  BundleEx::setLanguage(QStringLiteral("my"));
  GroupJoinView narrow(QRect(0, 0, 420, 400));
  narrow.setupUI(memberJSON(QJsonArray{member(QStringLiteral("alice"), QStringLiteral("Alice")),
                                       member(QStringLiteral("bob"), QStringLiteral("Bob")),
                                       member(QStringLiteral("carol"), QStringLiteral("Carol"))}));
  narrow.inviteJoinGroupMessage->setText(
      foundation::localized(QStringLiteral("%@ has invited you to the group. Join the group and start chatting!"))
          .replace(QStringLiteral("%@"), QStringLiteral("Alice")));
  narrow.layoutContent();
  const QRect line = narrow.inviteJoinGroupMessage->geometry();
  EXPECT_GE(line.left(), 0);
  EXPECT_LE(line.right(), narrow.width());
  EXPECT_LT(line.bottom(), narrow.acceptBtn->geometry().top()) << "both in the panel";
  testsupport::saveSnapshot(&narrow, QStringLiteral("group_join_bar_my"));
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(GroupJoinViewTest, EachPartOfTheBannerSendsItsEventAndNothingWithoutADelegate) {
  GroupJoinView banner(QRect(0, 0, 640, 480));
  banner.setupUI(memberJSON(QJsonArray{member(QStringLiteral("alice"), QStringLiteral("Alice"))}));
  banner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
  RecordingDelegate delegate;
  banner.delegate = &delegate;
  for (QWidget* part :
       std::initializer_list<QWidget*>{banner.acceptBtn, banner.refuseBtn, banner.blockBtn, banner.memberBannerView})
    QTest::mouseClick(part, Qt::LeftButton, {}, part->rect().center());
  EXPECT_EQ(delegate.events, (QList<int>{0, 1, 2, 3}));
  // A click on a member's photo is a click on the member area.
  QWidget* photo = banner.memberImage[GroupJoinView::kMemberPhotoCount - 1];
  QTest::mouseClick(banner.memberBannerView, Qt::LeftButton, {}, photo->geometry().center());
  EXPECT_EQ(delegate.events.size(), 5);
  EXPECT_EQ(delegate.events.last(), 3);

  banner.delegate = nullptr;
  QTest::mouseClick(banner.acceptBtn, Qt::LeftButton);
}

TEST_F(GroupJoinViewTest, AcceptingMovesTheViewToMemberWithoutRebuildingItAndAFailureChangesNothing) {
  addGroup(0, 0);
  addMessages(3);
  recordJoinCalls();
  makeView();
  showView();
  GroupIMViewController* const shown = view.get();
  const GroupInfoPtr roomInfo = view->roomInfo_;
  GroupJoinView* bar = joinBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->delegate != nullptr, true);
  EXPECT_EQ(bar->filledMemberImages(), 2) << "alice and bob, not the user";
  EXPECT_TRUE(view->rows.isEmpty());
  clearPosted();

  membershipResult = 0;
  QTest::mouseClick(bar->acceptBtn, Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].operation, QStringLiteral("accept"));
  EXPECT_EQ(recorded[0].group, roomInfo);
  EXPECT_EQ(joinBar(), bar) << "a failed accept leaves the bar for another try";
  EXPECT_EQ(view->roomInfo_->relation, 0);
  EXPECT_TRUE(posted().empty());

  membershipResult = 1;
  QTest::mouseClick(bar->acceptBtn, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->groupJoinView() && view->rows.size() == 3; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view.get(), shown);
  EXPECT_EQ(view->roomInfo_, roomInfo);
  EXPECT_EQ(view->roomInfo_->relation, 1);
  EXPECT_FALSE(view->textView->isReadOnly());
  EXPECT_TRUE(view->fileButton->isEnabled());
  EXPECT_TRUE(view->burnUnreadButton->isEnabled());
  EXPECT_TRUE(view->toolbarContentView->isVisible());
  EXPECT_TRUE(view->textContentView->isVisible());
  EXPECT_TRUE(view->headView->postButton()->isVisible());
  std::vector<std::pair<QString, GroupInfoPtr>> names;
  for (const Posted& p : posted()) names.emplace_back(p.name, p.group);
  EXPECT_EQ(names, (std::vector<std::pair<QString, GroupInfoPtr>>{{foundation::kChatlistDataUpdateNotification, {}}}));
  testsupport::saveSnapshot(view.get(), QStringLiteral("group_view_joined"));
}

TEST_F(GroupJoinViewTest, DecliningOrBlockingLeavesTheGroupAndTheMemberAreaOpensTheEditor) {
  struct Case {
    const char* operation;
    CursorButton* GroupJoinView::*button;
  };
  const Case cases[] = {{"leave", &GroupJoinView::refuseBtn}, {"block", &GroupJoinView::blockBtn}};
  addGroup(0, 0);
  recordJoinCalls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    recorded.clear();
    makeView();
    showView();
    ASSERT_TRUE(joinBar());
    clearPosted();
    QTest::mouseClick(joinBar()->*c.button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::drain());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].operation, QString::fromLatin1(c.operation));
    EXPECT_EQ(recorded[0].group, view->roomInfo_);
    const std::vector<Posted> after = posted();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, foundation::kChatlistDataUpdateNotification);
    EXPECT_EQ(after[1].name, foundation::kGroupKickNotification);
    EXPECT_EQ(after[1].group, view->roomInfo_);
    EXPECT_TRUE(joinBar()) << "the main window closes the chat";
  }

  // The member area asks the main window for the group's editor at once, with no service call.
  recorded.clear();
  clearPosted();
  QTest::mouseClick(joinBar()->memberBannerView, Qt::LeftButton);
  const std::vector<Posted> editor = posted();
  ASSERT_EQ(editor.size(), 1u);
  EXPECT_EQ(editor[0].name, QStringLiteral("MainVCPopupEditGroupVC"));
  EXPECT_EQ(editor[0].group, view->roomInfo_);
  EXPECT_TRUE(recorded.empty());

  // An answer after the view is gone does nothing.
  membershipResult = 1;
  QTest::mouseClick(joinBar()->refuseBtn, Qt::LeftButton);
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(posted().size(), 1u);
}

TEST_F(GroupJoinViewTest, AnInviterWithoutANameLeavesTheLineStartingWithHas) {
  addGroup(0, 0);
  updateGroup(QStringLiteral("inviter = ''"));
  makeView();
  showView();
  ASSERT_TRUE(joinBar());
  const QString line = joinBar()->inviteJoinGroupMessage->text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("has invited you"))) << line.toStdString();
}

TEST_F(GroupJoinViewTest, TheFavouriteGoesToTheServiceOffTheGuiThreadAndItsFailuresAreTold) {
  struct Answer {
    std::optional<platform::Error> error;
    QJsonValue reply;
  };
  struct Call {
    QList<QVariantMap> targets;
    bool isFavorite;
    std::optional<qint64> userId;
    QString token;
    bool offGuiThread;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  Answer answer;
  GroupIMViewController::JoinCalls join;
  QThread* const gui = QThread::currentThread();
  join.changeFavoriteContacts = [&](const QList<QVariantMap>& targets, bool isFavorite, std::optional<qint64> userId,
                                    const QString& token, auto done) {
    {
      std::lock_guard lock(mutex);
      calls.push_back({targets, isFavorite, userId, token, QThread::currentThread() != gui});
    }
    done(answer.error, answer.reply);
  };
  GroupIMViewController::setJoinCallsForTesting(join);
  addGroup();
  RecordingGroupView& recording = makeRecordingView();
  loadView();

  const QString unknown = foundation::localized(QStringLiteral("msg_unknown_error"));
  const QJsonValue accepted = QJsonObject{{QStringLiteral("status"), 1}};
  struct Case {
    const char* name;
    std::optional<qint64> errorCode;
    QJsonValue reply;
    QString alert;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"no network", -1009, {}, foundation::localized(QStringLiteral("msg_no_network")), false},
      {"timed out", -1001, {}, foundation::localized(QStringLiteral("msg_timeout")), false},
      {"lost", -1005, {}, foundation::localized(QStringLiteral("msg_timeout")), false},
      {"-599", -599, {}, foundation::localized(QStringLiteral("msg_timeout")), false},
      {"other error", 503, {}, QStringLiteral("%1 (503)").arg(unknown), false},
      {"refused", std::nullopt, QJsonObject{{QStringLiteral("status"), 7}}, QStringLiteral("%1 (7)").arg(unknown),
       false},
      {"accepted", std::nullopt, accepted, QString(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer.error =
        c.errorCode ? std::optional(platform::Error(platform::urlerror::kDomain, *c.errorCode)) : std::nullopt;
    answer.reply = c.reply;
    recording.alerts.clear();
    QList<bool> results;
    view->updateFavoriteToServer(true, view->roomInfo_, [&](bool ok) { results << ok; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QList<bool>{c.accepted});
    EXPECT_EQ(recording.alerts, c.alert.isNull() ? QStringList() : QStringList{c.alert});
  }
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(calls.size(), cases.size());
    const Call& first = calls.front();
    EXPECT_EQ(first.targets, (QList<QVariantMap>{{{QStringLiteral("contactType"), QStringLiteral("chatroom")},
                                                  {QStringLiteral("targetId"), kGroupId}}}));
    EXPECT_TRUE(first.isFavorite);
    EXPECT_EQ(first.userId, LoginManager::instance().user_id());
    EXPECT_EQ(first.token, LoginManager::instance().token());
    EXPECT_TRUE(first.offGuiThread);
    calls.clear();
  }

  // A contact goes by its user id; an object of neither kind sends nothing and answers nothing.
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("bob");
  contact->userId = 8;
  QList<bool> results;
  view->updateFavoriteToServer(false, contact, [&](bool ok) { results << ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !results.isEmpty(); }));
  view->updateFavoriteToServer(true, GroupIMViewController::FavoriteObject{}, [&](bool ok) { results << ok; });
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(results, QList<bool>{true});
  std::lock_guard lock(mutex);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].targets, (QList<QVariantMap>{{{QStringLiteral("contactType"), QStringLiteral("person")},
                                                   {QStringLiteral("targetId"), qint64{8}}}}));
  EXPECT_FALSE(calls[0].isFavorite);
}

TEST_F(GroupJoinViewTest, NewAppearanceSettingsRebuildEveryRowWhileShownAndResigningKeepsTheDraft) {
  addGroup();
  addMessages(4);
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 4);
  const QList<IMMessageUIModelPtr> before = view->rows;
  const std::vector<qint64> ids = rowIds();
  // The wallpaper is chosen again too.
  const auto shownWallpaper = [&] { return view->wallpaper().backgroundView()->image(); };
  const QImage chosen = StyleUtil::getImageByName(QStringLiteral("wallpaper_05"));
  ASSERT_FALSE(chosen.isNull());
  view->roomInfo_->bgFileName = QStringLiteral("wallpaper_05");

  platform::NotificationCenter::defaultCenter().post(QStringLiteral("D_Reload_Chat_Appearance"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownWallpaper() == chosen; }));
  ASSERT_EQ(view->rows.size(), before.size());
  EXPECT_EQ(rowIds(), ids);
  for (int i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(view->rows[i], before[i]) << "a new row";
    EXPECT_EQ(view->rows[i]->tag, before[i]->tag) << "from the same record";
  }
  EXPECT_EQ(view->tableView()->numberOfRows(), 4);

  // Hidden, the view no longer listens.
  view->hide();
  const QList<IMMessageUIModelPtr> hidden = view->rows;
  view->roomInfo_->bgFileName = QStringLiteral("wallpaper_07");
  platform::NotificationCenter::defaultCenter().post(QStringLiteral("D_Reload_Chat_Appearance"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(shownWallpaper(), chosen);
  EXPECT_EQ(view->rows, hidden);

  // The application stops being active: the typed text is stored as the group's draft.
  view->show();
  view->textView->setPlainText(QStringLiteral("see you at nine"));
  platform::NotificationCenter::defaultCenter().post(foundation::kApplicationWillResignActiveNotification);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return group()->getInputTextString() == QStringLiteral("see you at nine"); }));
}

}  // namespace
}  // namespace grouptest
