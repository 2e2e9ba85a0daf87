/*
 * Fills the hooks through which other windows reach the settings: the photo crop sheet, the
 * settings pages, the live refresh of an open one-to-one chat, and the main window's opening and
 * closing of the settings window. All access to that window goes through one accessor that makes
 * it on first use. The installing call also sets up the calendar.
 */
#include "app/SettingsWiring.h"

#include <QCoreApplication>

#include "app/CalendarWiring.h"
#include "core/foundation/Log.h"
#include "ui/anongroup/create/AnonymousGroupCreateLater.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/feedback/SettingFeedbackViewController.h"
#include "ui/foundation/HookSlot.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupMembersLater.h"
#include "ui/im/IMViewController.h"
#include "ui/settings/SettingsLater.h"
#include "ui/settings/crop/CropImageViewController.h"
#include "ui/settings/crop/CropImageWindow.h"
#include "ui/settings/pages/HotKeyViewController.h"
#include "ui/settings/pages/LanguageRelaunch.h"
#include "ui/settings/pages/SettingAboutViewController.h"
#include "ui/settings/pages/SettingAppearanceViewController.h"
#include "ui/settings/pages/SettingBlockListViewController.h"
#include "ui/settings/pages/SettingChatViewController.h"
#include "ui/settings/pages/SettingLanguageViewController.h"
#include "ui/settings/pages/SettingNotificationViewController.h"
#include "ui/settings/window/SettingsMainViewController.h"
#include "ui/settings/window/SettingsWindow.h"

namespace app {

namespace {

SettingsWindow& settingsWindow() {
  // Made at the first call and not deleted, so no widget destructor runs during static cleanup,
  // when the application object may be gone. A close request makes the window too if it is the
  // first call.
  static auto* window = new SettingsWindow;
  return *window;
}

// Group, anonymous-group and join photos are cropped square (type 1), handed back, not uploaded.
constexpr qint32 kHandBackCrop = 1;

// The four hooks differ in the type of their window but share one crop call and one crop type, so
// a change to kHandBackCrop reaches all of them. `done` is moved into the crop window; the hook
// must not use it afterwards.
void installCropSheets() {
  uihooks::hook(&creategrouplater::Later::cropGroupPhoto) = [](CreateGroupViewController& window, const QImage& image,
                                                               std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  uihooks::hook(&groupmemberslater::Later::openCropImageWindow) =
      [](EditGroupViewController& window, const QImage& image, std::function<void(const QImage&)> done) {
        cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
      };
  uihooks::hook(&groupjoinlater::Later::cropPhoto) = [](QWidget& window, const QImage& image,
                                                        std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  uihooks::hook(&anongroupcreatelater::Later::cropImage) =
      [](AnonymousGroupCreateViewController& window, const QImage& image, std::function<void(const QImage&)> done) {
        cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
      };
}

// No page exists until its hook is called. Each call makes a new page without a parent, so the
// caller has to take ownership.
void installPages() {
  uihooks::hook(&settingslater::Later::aboutPage) = [] {
    return static_cast<QWidget*>(new SettingAboutViewController);
  };
  uihooks::hook(&settingslater::Later::feedbackPage) = [] {
    return static_cast<QWidget*>(new SettingFeedbackViewController);
  };
  uihooks::hook(&settingslater::Later::notificationPage) = [] {
    return static_cast<QWidget*>(new SettingNotificationViewController);
  };
  uihooks::hook(&settingslater::Later::blockListPage) = [] {
    return static_cast<QWidget*>(new SettingBlockListViewController);
  };
  uihooks::hook(&settingslater::Later::chatPage) = [] { return static_cast<QWidget*>(new SettingChatViewController); };
  uihooks::hook(&settingslater::Later::languagePage) = [] {
    return static_cast<QWidget*>(new SettingLanguageViewController);
  };
  uihooks::hook(&settingslater::Later::appearancePage) = [] {
    return static_cast<QWidget*>(new SettingAppearanceViewController);
  };
  uihooks::hook(&settingslater::Later::shortcutPage) = [] { return static_cast<QWidget*>(new HotKeyViewController); };
}

// An open one-to-one chat takes a new wallpaper, bubble colour or font size at once.
void installChatAppearance() {
  IMViewController::hook(&imlater::Later::reloadAppearanceSetting) = [](IMViewController& view,
                                                                        const platform::Notification&) {
    // The notification is not read, so both steps run whichever setting changed: a new font size
    // also refreshes the background, and a new wallpaper also rebuilds the rows.
    view.updateBGImageView();
    view.rebuildRows();
  };
}

}  // namespace

void installSettings() {
  installCropSheets();
  installCalendar();
  installPages();
  installChatAppearance();
}

void settingsWindows(MainViewController::FeatureWindows& features) {
  features.showSetting = [](MainViewController* main, std::optional<int> preItem) {
    QWidget* over = main ? main->window() : nullptr;
    // Tests whether a page was given, not its number: page 0 is opened like any other, and only a
    // missing value just brings the window to the front.
    if (preItem) {
      settingsWindow().open(*preItem, over);
    } else {
      settingsWindow().bringToFront(over);
    }
  };
  features.closeSettingWindow = [](MainViewController*) { settingsWindow().closeAll(); };
  // The closer already in `features` is copied before the slot is overwritten and runs first.
  // Windows that set their closer without such a copy must do so before this call, or the settings
  // window would no longer be closed with the rest.
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    settingsWindow().closeAll();
  };
}

}  // namespace app
