// The secret-chat wizard driven by key and mouse events against the service emulator: the pages
// and their buttons, the photos of each page, the creation with what it sends, the settings sent
// once the group exists, and a refused creation that leaves everything in place.
#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "../../../core/anongroup/AnonymousGroupTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/create/AnonymousGroupCreateLater.h"
#include "ui/anongroup/create/AnonymousGroupCreatePhotoView.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/create/AnonymousGroupCreateWindow.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

QImage picture(const QColor& color, int w = 120, int h = 90) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

class WizardTest : public anontest::AnonymousServiceTest {
 protected:
  void SetUp() override {
    AnonymousServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    vc.reset();
    anongroupcreatelater::setLater({});
    AnonymousGroupCreateViewController::setImageFileChooserForTesting({});
    AnonymousServiceTest::TearDown();
  }

  AnonymousGroupCreateViewController& open() {
    vc = std::make_unique<AnonymousGroupCreateViewController>();
    vc->closeWindowCompletion = [this] { ++closed; };
    vc->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(vc.get()));
    return *vc;
  }
  void type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
  }
  void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  PopupAlertViewController* alert() const {
    auto* window = qobject_cast<PopupAlertWindowController*>(vc->alertWindowController());
    return window ? window->contentViewController() : nullptr;
  }
  // Pictures the file dialog "chooses" and a crop sheet that hands back a fixed crop.
  void pickPictures(const QImage& crop) {
    const QString path = dir.filePath("chosen.png");
    picture(Qt::gray).save(path);
    AnonymousGroupCreateViewController::setImageFileChooserForTesting([path](QWidget*) { return path; });
    anongroupcreatelater::setLater({[this, crop](AnonymousGroupCreateViewController& window, const QImage& image,
                                                 std::function<void(const QImage&)> done) {
      EXPECT_EQ(&window, vc.get());
      EXPECT_FALSE(image.isNull());
      ++crops;
      done(crop);
    }});
  }
  void fillBothPages() {
    type(vc->groupNameInput(), "Night owls");
    type(vc->groupDescInput(), "after hours");
    click(vc->nextBtn());
    type(vc->nickNameInput(), "Owl");
  }
  QJsonObject createBody() { return lastBody("/brisvane/anonymous-room/data"); }

  QTemporaryDir dir;
  std::unique_ptr<AnonymousGroupCreateViewController> vc;
  int closed = 0;
  int crops = 0;
};

TEST_F(WizardTest, PagesButtonsAndTheNextButtonFollowTheFields) {
  open();
  EXPECT_TRUE(vc->firstPage()->isVisible());
  EXPECT_FALSE(vc->secondPage()->isVisible());
  EXPECT_EQ(vc->previousBtn()->style(), 1);
  EXPECT_EQ(vc->nextBtn()->style(), 2);
  EXPECT_EQ(vc->previousBtn()->text(), foundation::localized("btn_cancel"));
  EXPECT_EQ(vc->nextBtn()->text(), foundation::localized("Next Step"));
  EXPECT_FALSE(vc->nextBtn()->isEnabled()) << "an empty name";
  type(vc->groupNameInput(), "N");
  EXPECT_TRUE(vc->nextBtn()->isEnabled());
  QTest::keyClick(vc->groupNameInput(), Qt::Key_Backspace);
  EXPECT_FALSE(vc->nextBtn()->isEnabled());

  // Limits of the fields.
  type(vc->groupNameInput(), QString(40, 'n'));
  EXPECT_EQ(vc->groupNameInput()->text().size(), 30);
  vc->groupDescInput()->setPlainText(QString(250, 'd'));
  EXPECT_EQ(vc->groupDescInput()->toPlainText().size(), 200);
  vc->groupDescInput()->clear();

  // Enter in the name moves on to the description.
  QTest::keyClick(vc->groupNameInput(), Qt::Key_Return);
  EXPECT_TRUE(vc->groupDescInput()->hasFocus());
  type(vc->groupDescInput(), "after hours");
  testsupport::saveSnapshot(vc.get(), "anongroup-wizard-page1");

  click(vc->nextBtn());
  EXPECT_EQ(vc->pageIndex(), 1);
  EXPECT_FALSE(vc->firstPage()->isVisible());
  EXPECT_TRUE(vc->secondPage()->isVisible());
  EXPECT_EQ(vc->previousBtn()->text(), foundation::localized("Previous Step"));
  EXPECT_EQ(vc->nextBtn()->text(), foundation::localized("btn_create"));
  EXPECT_EQ(vc->nickNameInput()->placeholderText(), foundation::localized("Enter nickname"));
  EXPECT_FALSE(vc->nextBtn()->isEnabled()) << "an empty nickname";
  type(vc->nickNameInput(), "Owl");
  EXPECT_TRUE(vc->nextBtn()->isEnabled());
  testsupport::saveSnapshot(vc.get(), "anongroup-wizard-page2");

  // Back keeps every entry; back again closes.
  click(vc->previousBtn());
  EXPECT_EQ(vc->pageIndex(), 0);
  EXPECT_EQ(vc->groupNameInput()->text(), QString(30, 'n'));
  EXPECT_EQ(vc->groupDescInput()->toPlainText(), QStringLiteral("after hours"));
  EXPECT_TRUE(vc->nextBtn()->isEnabled());
  click(vc->nextBtn());
  EXPECT_EQ(vc->nickNameInput()->text(), QStringLiteral("Owl"));
  click(vc->previousBtn());
  EXPECT_EQ(closed, 0);
  click(vc->previousBtn());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/").isEmpty());
}

TEST_F(WizardTest, EmptyNameOrNicknameShowsItsAlertAndStays) {
  open();
  vc->onNextBtn();
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->alertLabel()->text(), QStringLiteral("Group name cannot be empty"));
  EXPECT_EQ(vc->pageIndex(), 0);
  alert()->window()->close();
  testsupport::spinFor(0);
  type(vc->groupNameInput(), "Night owls");
  click(vc->nextBtn());
  vc->onNextBtn();
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->alertLabel()->text(), QStringLiteral("Nickname cannot be empty"));
  EXPECT_EQ(vc->pageIndex(), 1);
}

TEST_F(WizardTest, ACameraSetsThePhotoOfThePageShownAndOnlyCropped) {
  open();
  // Without a crop sheet nothing is taken.
  const QString path = dir.filePath("chosen.png");
  picture(Qt::gray).save(path);
  AnonymousGroupCreateViewController::setImageFileChooserForTesting([path](QWidget*) { return path; });
  click(vc->groupAvatarView()->cameraButton());
  EXPECT_FALSE(vc->groupImgData());

  pickPictures(picture(Qt::red, 64, 64));
  click(vc->groupAvatarView()->cameraButton());
  EXPECT_EQ(crops, 1);
  ASSERT_TRUE(vc->groupImgData());
  EXPECT_FALSE(vc->userImgData());
  EXPECT_EQ(QImage::fromData(*vc->groupImgData()).pixelColor(10, 10).red(), 255) << "JPEG of the crop";
  EXPECT_FALSE(vc->groupAvatarView()->image().isNull());

  type(vc->groupNameInput(), "Night owls");
  click(vc->nextBtn());
  pickPictures(picture(Qt::blue, 64, 64));
  // The same action on page two sets the own photo.
  vc->onGroupAvatarBtn();
  ASSERT_TRUE(vc->userImgData());
  EXPECT_GT(QImage::fromData(*vc->userImgData()).pixelColor(10, 10).blue(), 200);
  EXPECT_EQ(QImage::fromData(*vc->groupImgData()).pixelColor(10, 10).red(), 255) << "the group photo stays";
  testsupport::saveSnapshot(vc.get(), "anongroup-wizard-page2-photo");
}

TEST_F(WizardTest, CreationWithoutSettingsSendsNoSurvivalTimeNorBackgroundAndCloses) {
  open();
  fillBothPages();
  click(vc->nextBtn());
  EXPECT_TRUE(vc->creating());
  EXPECT_FALSE(vc->nextBtn()->isEnabled()) << "disabled while creating";
  vc->onNextBtn();  // a second press while it runs sends nothing more
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 20000)) << errors.join("; ").toStdString();
  EXPECT_EQ(emulator->requests("/brisvane/anonymous-room/data").size(), 1);
  const QJsonObject body = createBody();
  EXPECT_EQ(body.value("title").toString(), QStringLiteral("Night owls"));
  EXPECT_EQ(body.value("introduction").toString(), QStringLiteral("after hours"));
  EXPECT_EQ(body.value("nickname").toString(), QStringLiteral("Owl"));
  EXPECT_EQ(body.value("messageSurvivalLimit").toDouble(), -1.0);
  EXPECT_FALSE(body.contains("backgroundImg")) << QJsonDocument(body).toJson().toStdString();
  EXPECT_TRUE(emulator->requests("/user_service/v3/").isEmpty()) << "no photo, no upload";
  EXPECT_TRUE(emulator->requests("/api/v4/anonymous-chatroom/permission/chat").isEmpty());
}

TEST_F(WizardTest, PaneChoicesGoWithTheCreationOrAfterItAsTheRequestAllows) {
  QList<qint64> opened;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kLocalNotificationProcessNotification, {}, nullptr,
      [&](const platform::Notification& n) { opened << n.userInfo.value(QStringLiteral("group")).toLongLong(); });
  open();
  fillBothPages();
  vc->onGroupManagementButton();
  ASSERT_TRUE(vc->groupManagementWindowController());
  EXPECT_TRUE(vc->groupManagementVC()->isCreatingGroup);
  EXPECT_FALSE(vc->groupManagementVC()->isTempGroup);
  EXPECT_EQ(vc->groupManagementWindowController()->height(),
            AnonymousGroupCreateViewController::kGroupManagementHeight);
  CustomTittleWindowController* first = vc->groupManagementWindowController();
  vc->onGroupManagementButton();
  EXPECT_EQ(vc->groupManagementWindowController(), first) << "made once and shown again";

  // What the pane reports.
  const QImage background = picture(QColor(10, 200, 30), 333, 77);
  vc->deleteTimeChange(1800);
  vc->groupWallpaperChange(background);
  vc->adminLevelChange(16 | 2);
  vc->speakFrequencyChange(60);
  vc->groupBanAllMemberChange(true);
  EXPECT_FALSE(vc->switchChat());

  vc->onNextBtn();
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 20000)) << errors.join("; ").toStdString();
  const QJsonObject body = createBody();
  EXPECT_EQ(body.value("messageSurvivalLimit").toDouble(), 1800000.0);
  EXPECT_EQ(body.value("adminLevel").toInt(), 16) << "the create request always sends 16";
  const QString key = body.value("backgroundImg").toString();
  ASSERT_FALSE(key.isEmpty());
  const QByteArray sent = QByteArray::fromBase64(
      emulator->control("storage.object", {{"key", key}}).toObject().value("base64").toString().toLatin1());
  QBuffer buffer;
  buffer.setData(sent);
  QImageReader reader(&buffer);
  EXPECT_EQ(reader.format(), QByteArray("tiff"));
  EXPECT_EQ(reader.read().size(), background.size()) << "unscaled";

  // The rest goes once the group exists, for its id.
  ASSERT_EQ(opened.size(), 1);
  const qint64 roomId = opened.first();
  ASSERT_TRUE(emulator->waitForRequests("/api/v4/anonymous-chatroom/permission/chat", 1));
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/speaking-frequency", 1));
  ASSERT_TRUE(emulator->waitForRequests(
      QStringLiteral("/brisvane/chatroom/%1/%2/adminlevel").arg(anontest::kUserId).arg(roomId), 1));
  EXPECT_EQ(lastBody("/api/v4/anonymous-chatroom/permission/chat").value("chatroomId").toInteger(), roomId);
  EXPECT_FALSE(lastBody("/api/v4/anonymous-chatroom/permission/chat").value("switchChat").toBool(true));
  EXPECT_EQ(lastBody("/brisvane/chatroom/speaking-frequency").value("roomId").toInteger(), roomId);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(WizardTest, AFailedCreationShowsItsTextAndLeavesThePageReadyAgain) {
  struct Case {
    const char* what;
    QJsonObject script;
    bool withPhoto;
    QString text;  // null: any text
  };
  const Case cases[] = {
      {"create refused",
       {{"method", "POST"}, {"path", "/brisvane/anonymous-room/data"}, {"json", QJsonObject{{"status", 803}}}},
       false,
       foundation::localized("limit exceeded")},
      {"public key refused",
       {{"method", "GET"}, {"path", "/api/v4/chatroom/public-key"}, {"json", QJsonObject{{"status", 5}}}},
       false,
       QString()},
      {"photo not stored",
       {{"method", "POST"}, {"path", "/"}, {"status", 403}, {"body", "denied"}},
       true,
       "Upload fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emulator->clearRequests();
    emulator->respond(c.script);
    closed = 0;
    open();
    if (c.withPhoto) {
      pickPictures(picture(Qt::red, 64, 64));
      vc->onGroupAvatarBtn();
    }
    fillBothPages();
    click(vc->nextBtn());
    ASSERT_TRUE(testsupport::spinUntil([&] { return alert() != nullptr; }, 20000));
    if (!c.text.isNull()) {
      EXPECT_EQ(alert()->alertLabel()->text(), c.text);
    }
    EXPECT_FALSE(alert()->alertLabel()->text().isEmpty());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(vc->pageIndex(), 1);
    EXPECT_FALSE(vc->creating());
    EXPECT_TRUE(vc->nextBtn()->isEnabled());
    EXPECT_EQ(vc->groupNameInput()->text(), QStringLiteral("Night owls"));
    EXPECT_EQ(vc->nickNameInput()->text(), QStringLiteral("Owl"));
    alert()->window()->close();
    testsupport::spinFor(0);
    vc.reset();
  }
}

TEST_F(WizardTest, TheOpenerReplacesAWizardStillOpen) {
  AnonymousGroupCreateWindow opener;
  opener.open(nullptr);
  QPointer<CustomTittleWindowController> first = opener.windowController();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleStr(), foundation::localized("Create Secret Chat"));
  opener.viewController()->groupNameInput()->setText("draft");
  opener.open(nullptr);
  testsupport::spinFor(0);
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  ASSERT_TRUE(opener.viewController());
  EXPECT_TRUE(opener.viewController()->groupNameInput()->text().isEmpty()) << "a new, empty wizard";
  opener.viewController()->onPreviousBtn();  // cancel from page one
  testsupport::spinFor(0);
  EXPECT_FALSE(opener.windowController());
}

}  // namespace
