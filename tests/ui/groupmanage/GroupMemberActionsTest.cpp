// The members window's actions against the emulator: refused role changes with their own texts,
// leaving (success closes and tells the chat list), the owner's way out through the successor
// chooser, and the owner transfer that takes the transfer item away at once.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/groupmanage/members/GroupMembersLater.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using Action = EditGroupViewController::MenuAction;
using namespace groupmembertexts;

// Drives a real members window against an emulated service and checks the alerts, requests and
// notifications that follow. A test stores a group locally with addGroup, and mirrors it on the
// emulator with groups.create where the service has to answer. It then calls open, performs a menu
// action, and reads the result through alert, answer or the window's own group. The local list and
// the emulator's list are separate, so a test can make them disagree to provoke a refusal.
class MemberActions : public chatlisttest::ChatListActionsTest {
 protected:
  // Alerts are closed while their window still exists, then the window goes, then pending stores
  // finish. The base class may take its fixtures down only after that, since a store still running
  // could otherwise touch them.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    }
    view.reset();
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  // Asks the emulator which id it gave an account, so that local entries carry the id the service
  // will recognise. A name that is not in the group yields 0, because missing JSON values convert
  // to empty objects and zero.
  qint64 userIdOn(qint64 groupId, const QString& name) {
    return emulator->control("groups.state", {{"id", groupId}})
        .toObject()
        .value("members")
        .toObject()
        .value(name)
        .toObject()
        .value("userId")
        .toInteger();
  }
  static QJsonObject entry(const QString& name, int position, qint64 userId) {
    return {{"userName", name}, {"position", position}, {"userId", userId}, {"displayName", name}};
  }
  // Stays void because ASSERT_TRUE can only be used in a function that returns nothing. The
  // completion is set before the group, so an early close would be counted too.
  void open(qint64 groupId) {
    view = std::make_unique<EditGroupViewController>();
    view->closeWindowCompletion = [this] { ++closed; };
    view->setSelectGroup(GroupInfo::readByGroupID(groupId));
    view->show();
    // The member contacts come off the GUI thread: the rows are there once the list filled.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->membersLoading(); }));
  }
  // Rows are looked up by account name just before each use, because a role change can reorder
  // them. It gives -1 when the name is not listed.
  int rowOf(const QString& name) const {
    const QList<ContactPtr>& rows = view->shownMembers();
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i]->accountName == name) return i;
    return -1;
  }
  // Null while no alert is up. Callers fetch it afresh each time, as the pointer belongs to
  // whichever alert is showing now.
  PopupAlertViewController* alert() const {
    auto* window = qobject_cast<PopupAlertWindowController*>(view->alertWindowController());
    return window ? window->contentViewController() : nullptr;
  }
  // Leaves the alert open. On a timeout it records a failure and returns an empty text, so the
  // caller's comparison fails as well rather than crashing.
  QString waitForAlertText() {
    EXPECT_TRUE(testsupport::spinUntil([&] { return alert() != nullptr; }, 15000));
    return alert() ? alert()->alertLabel()->text() : QString();
  }
  // Answers the question that is up; its text.
  QString answer(int index) {
    // Index 0 presses the yes button, any other index the no button. The text is copied before the
    // click, since the click may take the alert away.
    PopupAlertViewController* shown = alert();
    EXPECT_NE(shown, nullptr);
    if (!shown) return {};
    const QString text = shown->alertLabel()->text();
    QTest::mouseClick(index == 0 ? shown->yesButton() : shown->noButton(), Qt::LeftButton);
    testsupport::spinFor(0);
    return text;
  }
  QStringList menuKeys(int row) const {
    QStringList out;
    for (const auto& item : view->rowMenuItems(row)) out << item.key;
    return out;
  }

  std::unique_ptr<EditGroupViewController> view;
  // Counts close requests rather than flagging them, so a window that asks to close twice is
  // noticed.
  int closed = 0;
};

TEST_F(MemberActions, RefusedRoleChangesShowTheirOwnTexts) {
  // alice holds no role on the service here: 31.
  emulator->control("groups.create", {{"id", 900}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  const qint64 me = LoginManager::instance().user_id();
  // The stored entry gives alice position 9 while the emulator has her as a plain member under
  // bob. The window therefore sends the change and the refusal comes from the service.
  addGroup(900, "Theirs", {entry("alice", 9, me), entry("bob", 0, userIdOn(900, "bob"))});
  open(900);
  view->performMenuAction(Action::SetAdmin, rowOf("bob"));
  EXPECT_EQ(waitForAlertText(), foundation::localized(kAdminOnlyKey));
  // Dismisses the first refusal, so that the next wait cannot be satisfied by the old alert.
  answer(0);
  EXPECT_EQ(view->selectGroup()->memberPositionWithUserName("bob").toInt(), 0);

  // Too many administrators.
  emulator->control("groups.create", {{"id", 901}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  // With a limit of 0 the very first promotion is already one too many, so one member is enough
  // for this case.
  emulator->control("groups.setAdminLimit", {{"limit", 0}});
  addGroup(901, "Mine", {entry("alice", 11, me), entry("bob", 0, userIdOn(901, "bob"))});
  view->setSelectGroup(GroupInfo::readByGroupID(901));
  view->performMenuAction(Action::SetAdmin, rowOf("bob"));
  EXPECT_EQ(waitForAlertText(), foundation::localized(kTooManyAdminsKey));
}

TEST_F(MemberActions, LeavingClosesTheWindowAndTellsTheChatList) {
  emulator->control("groups.create", {{"id", 910}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  const qint64 me = LoginManager::instance().user_id();
  addGroup(910, "Leave", {entry("alice", 0, me), entry("bob", 11, userIdOn(910, "bob"))});
  open(910);
  QList<QVariantMap> kicked;
  // The observer writes into a local list by reference, so it has to be removed before the test
  // returns.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGroupKickNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { kicked << n.userInfo; });
  view->performMenuAction(Action::Leave, 0);
  EXPECT_EQ(answer(0), foundation::localized(kConfirmLeaveKey));
  // An alert ends the wait too: a refused leave then fails on the count below at once instead of
  // using up the 15 seconds.
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed > 0 || alert() != nullptr; }, 15000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(kicked.size(), 1);
  EXPECT_EQ(kicked[0].value("group").value<GroupInfoPtr>()->groupId, 910);
}

TEST_F(MemberActions, TheOwnerLeavesAloneDirectlyAndOtherwiseThroughTheSuccessorChooser) {
  const qint64 me = LoginManager::instance().user_id();
  // The only member is the owner, so the plain leave question appears. It is answered with no, and
  // the same window goes on to the second group.
  addGroup(920, "Solo", {entry("alice", 11, me)});
  open(920);
  view->performMenuAction(Action::Leave, 0);
  EXPECT_EQ(answer(1), foundation::localized(kConfirmLeaveKey));

  // With bob and carl present the owner gets the successor question instead, and yes opens the
  // chooser.
  addGroup(921, "Crowd", {entry("alice", 11, me), entry("bob", 0, 2), entry("carl", 9, 3)});
  view->setSelectGroup(GroupInfo::readByGroupID(921));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->membersLoading(); }));
  view->performMenuAction(Action::Leave, 0);
  EXPECT_EQ(answer(0), foundation::localized(kAppointOwnerKey));
  CustomTittleWindowController* window = view->chooseForwardWindowController();
  ASSERT_NE(window, nullptr);
  auto* chooser = qobject_cast<ChooseContactViewController*>(window->contentViewController());
  ASSERT_NE(chooser, nullptr);
  QStringList offered;
  for (const choose::Entry& e : chooser->contacts.value_or(QList<choose::Entry>()))
    if (const auto c = choose::contactOf(e)) offered << c->accountName;
  // Sorted because only the set matters here. Alice missing from it shows that the owner cannot be
  // chosen as her own successor.
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"bob", "carl"}));
  // Confirming with nobody chosen does nothing.
  chooser->onSendButton({});
  // That no request was sent can only be judged once outstanding work has run out. The two checks
  // below also cover the declined leave of the first group.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests("/api/v4/chatroom/leave").isEmpty());
  EXPECT_EQ(closed, 0);
}

TEST_F(MemberActions, AConfirmedTransferTakesTheTransferItemAwayAtOnce) {
  emulator->control("groups.create", {{"id", 930}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const qint64 me = LoginManager::instance().user_id();
  addGroup(930, "Hand", {entry("alice", 11, me), entry("bob", 0, userIdOn(930, "bob"))});
  open(930);
  ASSERT_EQ(menuKeys(rowOf("bob")).first(), kTransferOwnerKey);
  view->performMenuAction(Action::TransferRoot, rowOf("bob"));
  EXPECT_EQ(answer(0), foundation::localized(kTransferConfirmKey));
  // Alice's own position falls from 11 to 0 in the group the window holds, without reopening it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->selfPosition() == 0; }, 15000));
  EXPECT_FALSE(menuKeys(rowOf("bob")).contains(kTransferOwnerKey));
  // A fresh cell is bound after the transfer, so its badge comes from the current data. Bob's row
  // is looked up again because the new roles may have moved it.
  GroupMemberCellView cell;
  view->tableView()->bindCell(cell, rowOf("bob"));
  EXPECT_EQ(cell.positionText(), foundation::localized(kOwnerKey));
}

}  // namespace

namespace {

using MemberPhoto = MemberActions;

// The alias gives these tests a suite name of their own on the same fixture.
TEST_F(MemberPhoto, AChosenPictureGoesToTheCropHookAndTheCropIsUploadedAndStored) {
  const qint64 me = LoginManager::instance().user_id();
  addGroup(940, "Pictures", {entry("alice", 11, me)});
  open(940);
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  // Unset: nothing happens.
  groupmemberslater::setLater({});
  view->openCropImageWindow(picture);
  QList<QSize> asked;
  groupmemberslater::Later later;
  later.openCropImageWindow = [&](EditGroupViewController& window, const QImage& image,
                                  std::function<void(const QImage&)> cropped) {
    EXPECT_EQ(&window, view.get());
    asked << image.size();
    // Hands back an 80 by 80 square cut from the 120 by 80 picture, before the hook returns. The
    // upload has therefore begun by the time openCropImageWindow comes back.
    cropped(image.copy(0, 0, 80, 80));
  };
  groupmemberslater::setLater(later);
  // Only notifications of type 4 count, and the observer is in place before the crop, so none can
  // be missed.
  int roomChanges = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedImmediateNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { roomChanges += n.userInfo.value("type").toInt() == 4 ? 1 : 0; });
  view->openCropImageWindow(picture);
  // The hook refers to locals of this test and must not outlive them.
  groupmemberslater::setLater({});
  EXPECT_EQ(asked, QList<QSize>{QSize(120, 80)});
  // Checked before any event loop runs: the button is off while the upload is under way and on
  // again once the change is announced.
  EXPECT_FALSE(view->addBtn()->isEnabled());
  ASSERT_TRUE(testsupport::spinUntil([&] { return roomChanges > 0; }, 15000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(view->addBtn()->isEnabled());
  EXPECT_EQ(alert(), nullptr) << (alert() ? alert()->alertLabel()->text().toStdString() : std::string());
  EXPECT_TRUE(view->headerShowsPhoto());
  EXPECT_TRUE(view->selectGroup()->photoKey.startsWith(QStringLiteral("group-photo-")));
  EXPECT_EQ(roomChanges, 1);
  // The window's group has the new key first and the stored row follows later, hence a second
  // wait.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return GroupInfo::readByGroupID(940)->photoKey == view->selectGroup()->photoKey; }, 15000));

  // A later change of the group (its name here) leaves the photo in the header while the view
  // reads its picture again, also when that is no longer in memory and the service does not
  // answer: the header showed the initials until the picture came back.
  DNMRMediaFileManager::instance().removeImageForKey(filetransfer::AvatarLoader::groupCacheKey(940));
  // With the memory copy and the file gone and each request dropped, no source is left to reload
  // from. A photo still in the header must be the one that was kept.
  QFile::remove(filetransfer::AvatarLoader::profilePhotoPath(view->selectGroup()->photoKey));
  emulator->respond({{"prefix", "/"}, {"times", -1}, {"drop", true}});
  const GroupInfoPtr renamed = GroupInfo::readByGroupID(940);
  renamed->groupName = QStringLiteral("Pictures of the trip");
  renamed->update();
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, QVariant(),
      {{engine::hub::kChatKey, QVariant::fromValue(renamed)}, {engine::hub::kTypeKey, 4}});
  // The new name proves that the window has handled the notification; checking the photo earlier
  // would prove nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->groupNameLabel()->text() == renamed->groupName; }, 15000));
  EXPECT_TRUE(view->headerShowsPhoto());
  emulator->control("clearResponses");
}

}  // namespace
