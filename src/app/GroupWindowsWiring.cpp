/*
 * Routes the main window's group requests to a few long-lived window keepers and registers the
 * pages that group windows borrow from one another. Each keeper is made at first use and shared by
 * all later requests, and one chained closer shuts what they opened.
 */
#include "app/GroupWindowsWiring.h"

#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/create/AnonymousGroupCreateWindow.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/join/GroupJoinWindow.h"
#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"
#include "ui/anongroup/profile/AnonymousGroupProfileViewController.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/foundation/HookSlot.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/create/CreateGroupWindow.h"
#include "ui/groupmanage/members/GroupMemberWindows.h"
#include "ui/groupmanage/subgroups/SubGroupLater.h"
#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/groupsettings/window/GroupSettingsWindow.h"

namespace app {

namespace {

// One each for the program's life: their windows go when the main window closes its pop-ups.
GroupMemberWindows& memberWindows() {
  // The object is never deleted, so no destructor touches widgets during static destruction, when
  // the application object may be gone. The functions below do the same.
  static auto* windows = new GroupMemberWindows;
  return *windows;
}

CreateGroupWindow& createGroupWindow() {
  static auto* window = new CreateGroupWindow;
  return *window;
}

GroupSettingsWindow& settingsWindow() {
  static auto* window = new GroupSettingsWindow;
  return *window;
}

GroupJoinWindow& joinWindow() {
  static auto* window = new GroupJoinWindow;
  return *window;
}

AnonymousGroupCreateWindow& anonymousCreateWindow() {
  static auto* window = new AnonymousGroupCreateWindow;
  return *window;
}

// The top-level window that the group windows open over; a null main window gives null, and they
// open without one.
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
  features.showGroupInvite = [](MainViewController* main, const QVariantMap& userInfo) {
    memberWindows().openInvite(userInfo, over(main));
  };
  features.showGroupSettings = [](MainViewController* main, const QVariantMap& userInfo) {
    settingsWindow().open(userInfo, over(main));
  };
  features.showJoinGroup = [](MainViewController* main, const QVariantMap& userInfo) {
    joinWindow().open(userInfo, over(main));
  };
  // This wizard takes no details, so the request's map is ignored.
  features.showCreateAnonymousGroup = [](MainViewController* main, const QVariantMap&) {
    anonymousCreateWindow().open(over(main));
  };
  // The earlier closer is copied into the capture before the assignment replaces it, which chains
  // the two. Code that later assigns closeFeatureWindows without such a capture would cut these
  // windows off.
  features.closeFeatureWindows = [before = features.closeFeatureWindows](MainViewController* main) {
    if (before) before(main);
    // The accessor makes the keeper if nothing has used it yet, so closing works even when no such
    // window was ever opened.
    createGroupWindow().closeAll();
    memberWindows().closeAll();
    settingsWindow().closeAll();
    joinWindow().closeAll();
    anonymousCreateWindow().closeAll();
  };
}

void installGroupPages() {
  uihooks::hook(&groupsettingslater::Later::profilePage) = [](const ChatroomSettingRoom& room,
                                                              qint32 mode) -> QWidget* {
    auto* page = new AnonymousGroupProfileViewController;
    // The group is tried first, and only its form takes `mode`. A room with neither group nor
    // contact still gets a page, but one without room info.
    if (room.group())
      page->setRoomInfo(room.group(), mode);
    else if (room.contact())
      page->setRoomInfo(room.contact());
    return page;
  };
  uihooks::hook(&groupsettingslater::Later::anonymousMembersPage) = [](const GroupInfoPtr& group) -> QWidget* {
    auto* page = new AnonymousGroupMemberViewController;
    page->setGroupInfo(group);
    return page;
  };

  // Built by a static function, not through the joinWindow() keeper that serves the main window's
  // requests.
  uihooks::hook(&subgrouplater::Later::groupJoinViewController) = [](const GroupInfoPtr& subGroup) -> QWidget* {
    return GroupJoinWindow::makeForSubGroup(subGroup);
  };

  uihooks::hook(&addcontactlater::Later::makeGroupJoin) = [](AddContactViewController&, const GroupInfoPtr& group,
                                                             const QString& qrCodeToken) -> QWidget* {
    auto* content = new GroupJoinViewController;
    content->groupInfo = group;
    content->qrCodeToken = qrCodeToken;
    // Comes last because the page reads the group and the token set above; fields set afterwards
    // would need another reload.
    content->reloadUI();
    return content;
  };
}

}  // namespace app
