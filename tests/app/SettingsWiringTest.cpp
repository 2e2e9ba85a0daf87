// The settings window as the program wires it: the settings button brings it up and it goes with
// the other feature windows; its pages come from the page areas; the group windows' pictures go
// through the crop sheet.
#include <QApplication>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "app/SettingsWiring.h"
#include "ui/anongroup/create/AnonymousGroupCreateLater.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/members/GroupMembersLater.h"
#include "ui/settings/SettingsLater.h"
#include "ui/settings/crop/CropImageViewController.h"
#include "ui/settings/pages/HotKeyViewController.h"
#include "ui/settings/pages/SettingLanguageViewController.h"
#include "ui/settings/window/SettingsMainViewController.h"

namespace {

// Fixture for tests that install page makers and croppers into registries shared by the whole
// process. It empties them after each test and finds windows by type rather than by a kept
// pointer.
class SettingsWiringTest : public chatlisttest::ChatListActionsTest {
 protected:
  // Each registry is overwritten with an empty value, so nothing installed by one test is still
  // there for the next. This runs before the base fixture's own teardown.
  void TearDown() override {
    settingslater::setLater({});
    creategrouplater::setLater({});
    groupmemberslater::setLater({});
    groupjoinlater::setLater({});
    anongroupcreatelater::setLater({});
    ChatListActionsTest::TearDown();
  }
  // Finds a T that is itself a visible top-level window or sits at any depth inside one, and
  // returns null if there is none. Hidden windows are skipped, so a window that was closed but not
  // yet deleted counts as gone.
  template <typename T>
  static T* shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* found = qobject_cast<T*>(widget)) return found;
      if (auto* found = widget->findChild<T*>()) return found;
    }
    return nullptr;
  }
};

TEST_F(SettingsWiringTest, TheSettingsButtonBringsTheWindowUpAndItGoesWithTheFeatureWindows) {
  MainViewController::FeatureWindows features;
  app::settingsWindows(features);
  // A missing entry ends the test here, before either one is called.
  ASSERT_TRUE(features.showSetting && features.closeFeatureWindows);
  features.showSetting(nullptr, std::nullopt);
  ASSERT_TRUE(testsupport::spinUntil([] { return shown<SettingsMainViewController>() != nullptr; }));
  features.closeFeatureWindows(nullptr);
  EXPECT_TRUE(testsupport::spinUntil([] { return shown<SettingsMainViewController>() == nullptr; }));
}

TEST_F(SettingsWiringTest, PagesAndCropSheetsAreRegistered) {
  app::installSettings();
  const settingslater::Later& pages = settingslater::later();
  for (const auto& maker : {pages.aboutPage, pages.feedbackPage, pages.notificationPage, pages.blockListPage,
                            pages.chatPage, pages.languagePage, pages.appearancePage, pages.shortcutPage}) {
    ASSERT_TRUE(maker);
    // The maker hands over a bare pointer; the test owns the page and deletes it at the end of
    // each round.
    std::unique_ptr<QWidget> page(maker());
    EXPECT_NE(page, nullptr);
  }
  // A non-null page could still be the wrong one, so two makers are called again and the type of
  // their page is checked.
  std::unique_ptr<QWidget> language(pages.languagePage());
  EXPECT_NE(qobject_cast<SettingLanguageViewController*>(language.get()), nullptr);
  std::unique_ptr<QWidget> keys(pages.shortcutPage());
  EXPECT_NE(qobject_cast<HotKeyViewController*>(keys.get()), nullptr);

  // The join window's picture opens the crop sheet, which hands the square back.
  ASSERT_TRUE(creategrouplater::later().cropGroupPhoto && groupmemberslater::later().openCropImageWindow &&
              anongroupcreatelater::later().cropImage && groupjoinlater::later().cropPhoto);
  QWidget owner;
  owner.resize(400, 400);
  owner.show();
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  groupjoinlater::later().cropPhoto(owner, picture, [](const QImage&) {});
  EXPECT_TRUE(testsupport::spinUntil([] { return shown<CropImageViewController>() != nullptr; }));
  // The sheet can be a top-level window or a child of one, so both are matched, as in shown().
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() &&
        (qobject_cast<CropImageViewController*>(widget) || widget->findChild<CropImageViewController*>()))
      widget->close();
}

}  // namespace
