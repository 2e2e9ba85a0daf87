#include "app/SettingsWiring.h"

#include <QCoreApplication>

#include "app/CalendarWiring.h"
#include "core/foundation/Log.h"
#include "ui/anongroup/create/AnonymousGroupCreateLater.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/feedback/SettingFeedbackViewController.h"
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
  static auto* window = new SettingsWindow;
  return *window;
}

// Group, anonymous-group and join photos are cropped square (type 1), handed back, not uploaded.
constexpr qint32 kHandBackCrop = 1;

void installCropSheets() {
  creategrouplater::Later create = creategrouplater::later();
  create.cropGroupPhoto = [](CreateGroupViewController& window, const QImage& image,
                             std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  creategrouplater::setLater(std::move(create));
  groupmemberslater::Later members = groupmemberslater::later();
  members.openCropImageWindow = [](EditGroupViewController& window, const QImage& image,
                                   std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  groupmemberslater::setLater(std::move(members));
  groupjoinlater::Later join = groupjoinlater::later();
  join.cropPhoto = [](QWidget& window, const QImage& image, std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  groupjoinlater::setLater(std::move(join));
  anongroupcreatelater::Later anonymous = anongroupcreatelater::later();
  anonymous.cropImage = [](AnonymousGroupCreateViewController& window, const QImage& image,
                           std::function<void(const QImage&)> done) {
    cropimagewindow::open(&window, image, kHandBackCrop, std::move(done));
  };
  anongroupcreatelater::setLater(std::move(anonymous));
}

void installPages() {
  settingslater::Later pages = settingslater::later();
  pages.aboutPage = [] { return static_cast<QWidget*>(new SettingAboutViewController); };
  pages.feedbackPage = [] { return static_cast<QWidget*>(new SettingFeedbackViewController); };
  pages.notificationPage = [] { return static_cast<QWidget*>(new SettingNotificationViewController); };
  pages.blockListPage = [] { return static_cast<QWidget*>(new SettingBlockListViewController); };
  pages.chatPage = [] { return static_cast<QWidget*>(new SettingChatViewController); };
  pages.languagePage = [] { return static_cast<QWidget*>(new SettingLanguageViewController); };
  pages.appearancePage = [] { return static_cast<QWidget*>(new SettingAppearanceViewController); };
  pages.shortcutPage = [] { return static_cast<QWidget*>(new HotKeyViewController); };
  settingslater::setLater(std::move(pages));
}

// An open one-to-one chat takes a new wallpaper, bubble colour or font size at once.
void installChatAppearance() {
  IMViewController::hook(&imlater::Later::reloadAppearanceSetting) = [](IMViewController& view,
                                                                        const platform::Notification&) {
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
    if (preItem) {
      settingsWindow().open(*preItem, over);
    } else {
      settingsWindow().bringToFront(over);
    }
  };
  features.closeSettingWindow = [](MainViewController*) { settingsWindow().closeAll(); };
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    settingsWindow().closeAll();
  };
}

}  // namespace app
