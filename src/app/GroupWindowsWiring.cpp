#include "app/GroupWindowsWiring.h"

#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/create/CreateGroupWindow.h"
#include "ui/groupmanage/members/GroupMemberWindows.h"

namespace app {

namespace {

// One each for the program's life: their windows go when the main window closes its pop-ups.
GroupMemberWindows& memberWindows() {
  static auto* windows = new GroupMemberWindows;
  return *windows;
}

CreateGroupWindow& createGroupWindow() {
  static auto* window = new CreateGroupWindow;
  return *window;
}

QWidget* over(MainViewController* main) {
  return main ? main->window() : nullptr;
}

}  // namespace

void groupWindows(MainViewController::FeatureWindows& features) {
  features.showCreateGroup = [](MainViewController* main, const QVariantMap& userInfo) {
    createGroupWindow().open(userInfo, over(main));
  };
  features.showEditGroup = [](MainViewController* main, const QVariantMap& userInfo) {
    memberWindows().openEditGroup(userInfo, over(main));
  };
  features.showGroupBanMember = [](MainViewController* main, const QVariantMap& userInfo) {
    memberWindows().openBanMembers(userInfo, over(main));
  };
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    createGroupWindow().closeAll();
    memberWindows().closeAll();
  };
}

}  // namespace app
