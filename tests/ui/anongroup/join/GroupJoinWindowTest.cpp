// The join-group window against the service emulator: the group pane from a code or a record,
// the code join of ordinary and official groups, the sub-group join, and the anonymous join with
// a nickname.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "../../../core/anongroup/AnonymousGroupTestSupport.h"
#include "OpenAlerts.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/join/GroupJoinWindow.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

constexpr qint64 kRoom = 8001;

// Names of the notifications posted while it lives, and the "group" of each chat opened.
class Posted {
 public:
  Posted() {
    for (const QString& name :
         {foundation::kLocalNotificationProcessNotification, foundation::kContactDataUpdateNotification})
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(
          name, {}, platform::DispatchQueue::main(), [this, name](const platform::Notification& n) {
            names << name;
            if (name == foundation::kLocalNotificationProcessNotification)
              groups << n.userInfo.value(QStringLiteral("group")).toLongLong();
          });
  }
  ~Posted() {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  }
  QStringList names;
  QList<qint64> groups;

 private:
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

class GroupJoinWindowTest : public anontest::AnonymousServiceTest {
 protected:
  void TearDown() override {
    testsupport::closeAlerts();
    window.closeAll();
    groupjoinlater::setLater({});
    AnonymousServiceTest::TearDown();
  }
  GroupJoinViewController* view() { return window.viewController(); }
  bool windowOpen() { return window.windowController() && window.windowController()->isVisible(); }
  QString actionTitle() { return view()->addButton->text(); }
  QString letters() { return view()->groupNameAvatarContentView->nameLabel->text(); }
  QVariantMap code(qint64 type, const QString& title) {
    return QVariantMap{{"type", type},       {"creator", kRoom}, {"title", title},
                       {"photoKey", ""},     {"memberCount", 3}, {"introduction", "we stay up"},
                       {"classification", 2}};
  }
  void seedCode(bool anonymous) {
    emulator->control("profile.addRoom", {{"room", kRoom}, {"anonymous", anonymous}, {"title", "Night owls"}});
    emulator->control("profile.addQrToken",
                      {{"token", "code-1"}, {"kind", anonymous ? "anonymous-chatroom" : "chatroom"}, {"room", kRoom}});
  }

  GroupJoinWindow window;
};

TEST_F(GroupJoinWindowTest, AnAnonymousCodeShowsItsIntroductionAndAsksForANicknameBeforeJoining) {
  seedCode(true);
  window.open(nullptr, code(5, QStringLiteral("Night owls")), QStringLiteral("code-1"), nullptr);
  EXPECT_EQ(letters(), QStringLiteral("Ni"));
  EXPECT_EQ(view()->groupIntroductionTextView->text(), QStringLiteral("we stay up"));
  EXPECT_FALSE(view()->anonymousIconImageView->isHidden());
  EXPECT_EQ(actionTitle(), QStringLiteral("Join"));
  testsupport::saveSnapshot(window.windowController(), QStringLiteral("anongroup-join-anonymous-group-pane"));

  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  EXPECT_TRUE(view()->groupInfoContentView->isHidden());
  EXPECT_FALSE(view()->joinContentView->isHidden());
  EXPECT_TRUE(emulator->requests("/brisvane/qrcode/action").isEmpty());

  // An empty nickname sends nothing; more than 30 characters cannot be typed.
  QTest::mouseClick(view()->confirmButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/qrcode/action").isEmpty());
  QTest::keyClicks(view()->inputView, QString(31, QLatin1Char('x')));
  EXPECT_EQ(view()->inputView->text().size(), 30);
  view()->inputView->clear();
  QTest::keyClicks(view()->inputView, QStringLiteral("Owl"));
  EXPECT_EQ(view()->nameAvatarContentView->nameLabel->text(), QStringLiteral("O"));
  testsupport::saveSnapshot(window.windowController(), QStringLiteral("anongroup-join-anonymous-nickname-pane"));

  // The back button keeps what was typed.
  QTest::mouseClick(view()->backButton, Qt::LeftButton);
  EXPECT_FALSE(view()->groupInfoContentView->isHidden());
  EXPECT_EQ(view()->inputView->text(), QStringLiteral("Owl"));
  view()->groupInfoContentView->hide();
  view()->joinContentView->show();

  Posted posted;
  QTest::mouseClick(view()->confirmButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen() && !posted.groups.isEmpty(); }, 15000));
  const QJsonObject body = lastBody("/brisvane/qrcode/action");
  EXPECT_EQ(body.value("token").toString(), QStringLiteral("code-1"));
  EXPECT_EQ(body.value("displayName").toString(), QStringLiteral("Owl"));
  const GroupInfoPtr stored = GroupInfo::readByGroupID(kRoom);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, 1);
  EXPECT_EQ(posted.groups, QList<qint64>{kRoom});
}

TEST_F(GroupJoinWindowTest, AnOrdinaryCodeJoinsAtOnceStoresTheGroupWithItsTokenAndOpensIt) {
  seedCode(false);
  window.open(nullptr, code(1, QStringLiteral("Team")), QStringLiteral("code-1"), nullptr);
  EXPECT_TRUE(view()->groupIntroductionTextView->text().isEmpty());
  EXPECT_TRUE(view()->anonymousIconImageView->isHidden());
  testsupport::saveSnapshot(window.windowController(), QStringLiteral("anongroup-join-ordinary-group-pane"));
  Posted posted;
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }, 15000));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return posted.names.contains(foundation::kContactDataUpdateNotification); }));
  EXPECT_EQ(posted.groups.first(), kRoom);
  EXPECT_FALSE(lastBody("/brisvane/qrcode/action").contains("displayName"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return entries().size() == 1; }, 15000));
  const GroupInfoPtr stored = GroupInfo::readByGroupID(kRoom);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->groupName, QStringLiteral("Team"));
  EXPECT_EQ(stored->qrCodeToken, QStringLiteral("code-1"));
  EXPECT_EQ(stored->relation, 1);
  EXPECT_EQ(stored->lastReceiveMessageId, -1);
  EXPECT_EQ(entries().first().type, 5);
  EXPECT_EQ(retained->requests(), QStringList{QStringLiteral("info %1").arg(kRoom)});
}

TEST_F(GroupJoinWindowTest, RefusedCodeJoinsShowTheirTextAndKeepTheWindow) {
  const QList<QPair<int, QString>> cases{
      {57, QStringLiteral("This invitation is no longer valid, or you cannot join this group. (57)")},
      {3, QStringLiteral("Unknown error (3)")}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    emulator->respond(
        {{"path", "/brisvane/qrcode/action"}, {"status", 200}, {"json", QJsonObject{{"status", status}}}});
    window.open(nullptr, code(1, QStringLiteral("Team")), QStringLiteral("code-1"), nullptr);
    QTest::mouseClick(view()->addButton, Qt::LeftButton);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::confirmText(view()).isEmpty(); }, 15000));
    EXPECT_EQ(testsupport::confirmText(view()), text);
    testsupport::closeAlerts();
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(windowOpen());
  }
  EXPECT_FALSE(GroupInfo::readByGroupID(kRoom));
}

TEST_F(GroupJoinWindowTest, AJoinedGroupOpensItsChatAtOnceAndAnOfficialOneOnlyAfterTheJoin) {
  const GroupInfoPtr joined = storeGroup(kRoom, 0, 0);
  Posted posted;
  window.open(joined, {}, {}, nullptr);
  EXPECT_EQ(actionTitle(), QStringLiteral("Chat"));
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.groups.isEmpty(); }));
  EXPECT_EQ(posted.groups, QList<qint64>{kRoom});
  EXPECT_FALSE(windowOpen());
  EXPECT_TRUE(emulator->requests("/brisvane/qrcode/action").isEmpty());

  // An official group not yet joined: the code join first, then its chat, posted once.
  const GroupInfoPtr official = storeGroup(kRoom + 1, 0, 0);
  official->official_group = 1;
  official->relation = 0;
  official->qrCodeToken = QStringLiteral("code-1");
  emulator->control("profile.addRoom", {{"room", kRoom + 1}, {"title", "Official"}});
  emulator->control("profile.addQrToken", {{"token", "code-1"}, {"kind", "chatroom"}, {"room", kRoom + 1}});
  emulator->respond({{"path", "/brisvane/qrcode/action"}, {"delayMs", 300}});
  posted.groups.clear();
  window.open(official, {}, {}, nullptr);
  EXPECT_EQ(actionTitle(), QStringLiteral("Join"));
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  EXPECT_TRUE(posted.groups.isEmpty()) << "nothing opens before the join succeeded";
  EXPECT_TRUE(windowOpen());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen() && !posted.groups.isEmpty(); }, 15000));
  EXPECT_EQ(posted.groups, QList<qint64>{kRoom + 1});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(posted.groups.size(), 1);
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom + 1)->relation, 1);
}

TEST_F(GroupJoinWindowTest, ASubGroupThatNeedsTheMainGroupFirstSaysSoAndStaysOpen) {
  const GroupInfoPtr sub = storeGroup(kRoom, 0, 0);
  sub->mainGroupId = 77;
  sub->relation = 0;
  emulator->respond({{"prefix", "/api/v5/sub-chatroom"}, {"status", 200}, {"json", QJsonObject{{"status", 1203}}}});
  window.open(sub, {}, {}, nullptr);
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::confirmText(view()).isEmpty(); }, 15000));
  EXPECT_EQ(testsupport::confirmText(view()), QStringLiteral("Join the main group first to join this sub-group."));
  EXPECT_TRUE(windowOpen());
}

TEST_F(GroupJoinWindowTest, TheLetterAvatarTakesUpToTwoCharacters) {
  const QList<QPair<QString, QString>> cases{{"A", "A"}, {"", ""}, {"Owls!", "Ow"}};
  for (const auto& [title, shown] : cases) {
    SCOPED_TRACE(title.toStdString());
    window.open(nullptr, code(1, title), {}, nullptr);
    EXPECT_EQ(letters(), shown);
  }
}

TEST_F(GroupJoinWindowTest, ACroppedPhotoIsCompressedAndShownButNotUploadedBeforeTheJoin) {
  QImage picked(120, 80, QImage::Format_RGB32);
  picked.fill(Qt::darkGreen);
  const QString path =
      QDir::temp().filePath(QStringLiteral("join-photo-%1.png").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(picked.save(path));
  int crops = 0;
  groupjoinlater::setLater({[&](QWidget&, const QImage& image, std::function<void(const QImage&)> done) {
    ++crops;
    done(image.copy(0, 0, 80, 80));
  }});
  window.open(nullptr, code(5, QStringLiteral("Night owls")), QStringLiteral("code-1"), nullptr);
  view()->chooseImageFile = [path] { return path; };
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  QTest::mouseClick(view()->photoClearButton, Qt::LeftButton);
  EXPECT_EQ(crops, 1);
  EXPECT_FALSE(view()->compressData().isEmpty());
  EXPECT_TRUE(view()->nameAvatarContentView->isHidden());
  EXPECT_TRUE(emulator->requests("/user_service/v3/").isEmpty());
  QFile::remove(path);
}

TEST_F(GroupJoinWindowTest, JoiningAGroupStoredBeforeKeepsItsOtherFieldsAndListsAnAnonymousOneNowhere) {
  seedCode(false);
  const GroupInfoPtr before = storeGroup(kRoom, 0, 1);
  before->relation = 0;
  before->introduction = QStringLiteral("kept");
  before->subTopicTime = 1234.0;
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(before->updateWithDB(db));
    before->updateIntroductionWithDB(db);
  });
  window.open(nullptr, code(1, QStringLiteral("Renamed")), QStringLiteral("code-1"), nullptr);
  QTest::mouseClick(view()->addButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !windowOpen(); }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !retained->requests().isEmpty(); }, 15000));
  ASSERT_TRUE(testsupport::drain());
  const GroupInfoPtr after = GroupInfo::readByGroupID(kRoom);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->groupName, QStringLiteral("Renamed"));
  EXPECT_EQ(after->relation, 1);
  EXPECT_EQ(after->introduction, QStringLiteral("kept"));
  EXPECT_FALSE(after->subTopicTime.has_value());
  EXPECT_TRUE(entries().isEmpty()) << "a group of type 1 gets no list entry";
}

}  // namespace
