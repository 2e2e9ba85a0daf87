// A picture of a secret chat's join QR code, dropped on or pasted into the add-contact window,
// against the service emulator: the code is read, looked up as a clicked code would be, the main
// window's join window opens for that group, and the user joins it under a nickname.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "../../../core/anongroup/AnonymousGroupTestSupport.h"
#include "OpenAlerts.h"
#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/contacts/QRCodeManager.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/join/GroupJoinWindow.h"
#include "ui/chat/QRCodeLinks.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

constexpr qint64 kRoom = 8301;
const QString kTitle = QStringLiteral("Night owls");

class GroupJoinFromPictureTest : public anontest::AnonymousServiceTest {
 protected:
  void SetUp() override {
    AnonymousServiceTest::SetUp();
    if (HasFatalFailure()) return;
    addcontactlater::setLater({});
    // The main window's answer to the join request: its join window with the request.
    joinToken = platform::NotificationCenter::defaultCenter().addObserver(
        chatlinks::kPopupJoinGroupNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          requests.append(n.userInfo);
          joinWindow.open(n.userInfo, nullptr);
        });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(joinToken);
    testsupport::closeAlerts();
    joinWindow.closeAll();
    addContact.closeAll();
    groupjoinlater::setLater({});
    QApplication::clipboard()->clear();
    AnonymousServiceTest::TearDown();
  }

  // bob's secret chat, open to joins by code; answers the picture of its join code as the
  // invitation's QR code carries it.
  QImage groupCodePicture() {
    const QJsonObject room =
        emulator
            ->control("chatroom.create",
                      {{"id", kRoom}, {"root", "bob"}, {"title", kTitle}, {"adminLevel", anongroup::kQRCodeInviteBit}})
            .toObject();
    const QString token = room.value("qrcodeToken").toString();
    EXPECT_FALSE(token.isEmpty());
    return QRCodeManager::createQRCodeImageWithString(AnonymousGroupAddModel::groupQRCodeString(token), 320);
  }
  bool joinWindowOpen() { return joinWindow.windowController() && joinWindow.windowController()->isVisible(); }

  AddContactWindow addContact;
  GroupJoinWindow joinWindow;
  QList<QVariantMap> requests;
  platform::NotificationCenter::ObserverToken joinToken = 0;
};

TEST_F(GroupJoinFromPictureTest, APictureOfTheJoinCodeDroppedOnTheAddContactWindowOpensTheGroupsJoinWindow) {
  const QImage picture = groupCodePicture();
  ASSERT_FALSE(picture.isNull());
  addContact.open({}, nullptr);
  AddContactViewController* view = addContact.viewController();
  ASSERT_TRUE(view);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  QMimeData mime;
  mime.setData(QStringLiteral("image/png"), bytes);
  const QPoint middle = view->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  ASSERT_TRUE(enter.isAccepted());
  EXPECT_TRUE(view->dropOverlay()->isVisible());
  testsupport::spinUntil([] { return false; }, 50);
  testsupport::saveSnapshot(addContact.windowController(), QStringLiteral("add_contact_qrcode_drop"));
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  EXPECT_FALSE(view->dropOverlay()->isVisible());

  ASSERT_TRUE(testsupport::spinUntil([&] { return joinWindowOpen(); }, 15000))
      << "the code did not lead to the join window: " << qPrintable(testsupport::confirmText(view));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_FALSE(requests.first().contains(chatlinks::kJoinGroupKey)) << "the group is not stored yet";
  EXPECT_EQ(emulator->requests("/brisvane/qrcode/info").size(), 1);
  GroupJoinViewController* join = joinWindow.viewController();
  ASSERT_TRUE(join);
  EXPECT_TRUE(join->isAnonymousGroup());
  EXPECT_EQ(join->groupNameLabel->text(), kTitle);
  EXPECT_EQ(join->groupDataDict.value(QStringLiteral("creator")).toLongLong(), kRoom);
  testsupport::spinUntil([] { return false; }, 50);
  testsupport::saveSnapshot(joinWindow.windowController(), QStringLiteral("add_contact_qrcode_join_window"));

  // Joining from there is the join of a clicked code.
  QTest::mouseClick(join->addButton, Qt::LeftButton);
  ASSERT_FALSE(join->joinContentView->isHidden());
  join->inputView->setFocus();
  QTest::keyClicks(join->inputView, QStringLiteral("Owl"));
  QTest::mouseClick(join->confirmButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return GroupInfo::readByGroupID(kRoom) != nullptr; }, 15000));
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->type, 1);
  const QJsonObject members =
      emulator->control("chatroom.room", {{"id", kRoom}}).toObject().value("members").toObject();
  EXPECT_EQ(members.value(accountName).toObject().value("nickname").toString(), QStringLiteral("Owl"));
}

TEST_F(GroupJoinFromPictureTest, APastedPhotoOfTheCodeTurnedAndSmallerReachesTheSameJoinWindow) {
  const QImage code = groupCodePicture();
  // As a phone photo of a screen gives it: turned, smaller, on a grey desk.
  QImage photo(900, 700, QImage::Format_RGB32);
  photo.fill(QColor(120, 120, 120));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(450, 350);
    painter.rotate(-14);
    painter.scale(0.8, 0.8);
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
  }
  QApplication::clipboard()->setImage(photo);
  addContact.open({}, nullptr);
  AddContactViewController* view = addContact.viewController();
  ASSERT_TRUE(view);
  view->emailTextField()->setFocus();
  QTest::keyClick(view->emailTextField(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(testsupport::spinUntil([&] { return joinWindowOpen(); }, 15000))
      << qPrintable(testsupport::confirmText(view));
  EXPECT_EQ(joinWindow.viewController()->groupNameLabel->text(), kTitle);
}

}  // namespace
