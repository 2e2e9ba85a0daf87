// The group chat's settings menu: its items by the kind of group and the account's state, and
// the actions that only change a flag or ask the main window for something.
#include "ui/group/GroupHeadMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/LinkRule.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/ChatHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

using chatlist::ChatRoomActions;

namespace groupheadmenu {

// Decides what leaveConfirmed does with the service's answer: true deletes the group's stored
// record, while false, which 31 gives, shows a refusal and keeps it.
bool leaveStatusMeansLeft(qint64 status) {
  return status == 1 || status == 2 || status == 51;
}

}  // namespace groupheadmenu

namespace {

using namespace groupheadmenu;

void post(const QString& name, const QVariant& object, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

// A group without a stored type counts as ordinary.
bool isAnonymous(const GroupInfo& group) {
  return group.type.value_or(0) == 1;
}

// The invitation text comes from the service: it is copied only when it carries a link and every
// link in it is one the checked link path would open.
bool linkTextIsSafe(const QString& text) {
  const QList<links::LinkMatch> found = links::findLinks(text);
  // Needed because the loop below can only refuse a link it finds; a text with none would fall
  // through to true.
  if (found.isEmpty()) return false;
  for (const links::LinkMatch& link : found) {
    if (links::checkLink(QUrl(link.url)) != links::LinkVerdict::Open) return false;
  }
  return true;
}

}  // namespace

void GroupHeadMenu::onHeadViewSettingButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group || group->relation == 0) return;
  // Held through a QPointer, so the member turns null by itself once the menu is destroyed.
  settingMenu_ = chathead::popup(&vc_, entries());
}

QList<QAction*> GroupHeadMenu::createMenuItems(QObject* owner) {
  return chathead::buildItems(entries(), owner, &vc_);
}

// The view's source decides the items, so ordinary and anonymous groups can differ without a
// branch here. A view without a source gives an empty list.
QList<chathead::Entry> GroupHeadMenu::entries() {
  ConversationSource* source = vc_.source();
  return source ? source->headMenuEntries() : QList<chathead::Entry>();
}

QList<chathead::Entry> GroupSource::headMenuEntries() {
  QList<chathead::Entry> items;
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group) return items;
  GroupIMViewController* vc = &view_;
  // Pairs a text key with one of the menu's methods. The entry keeps the view and the method but
  // not the group: the handler reads roomInfo_ again when clicked, so it acts on the group shown
  // at that moment.
  const auto item = [vc](const QString& key, void (GroupHeadMenu::*action)()) {
    return chathead::Entry{key, [vc, action] { (vc->headMenu().*action)(); }};
  };
  const bool anonymous = isAnonymous(*group);
  items << chathead::Entry{kOpenInWindowKey, [vc] { vc->openInWindow(); }} << chathead::separator();
  // Offered only when both conditions hold: a level of 0x30 contains 0x10 and passes, 0x20 does
  // not. An ordinary group never gets this item, whatever its level.
  if (anonymous && (group->member_admin_level & kMemberInviteBit))
    items << item(kInviteFriendsKey, &GroupHeadMenu::onMenuInviteButton);
  items << item(anonymous ? kSecretChatSettingsKey : kGroupSettingsKey, &GroupHeadMenu::onMenuGroupAdminButton);
  // The favourite key names what a press will do, so a group that is already a favourite offers
  // removal.
  items << item(group->favorite ? kRemoveFavoriteKey : kAddFavoriteKey, &GroupHeadMenu::onFavoriteButton);
  items << item(group->mute ? kMuteOnKey : kMuteOffKey, &GroupHeadMenu::onMenuMuteButton);
  // The item depends on the link held at this press; as the list is rebuilt each time, a link that
  // arrives later shows up at the next opening.
  if (!view_.shareGroupLink.isEmpty()) items << item(kCopyLinkKey, &GroupHeadMenu::onMenuCopyLinkButton);
  items << item(kPhotosKey, &GroupHeadMenu::onGalleryButton);
  items << item(kDeleteAllChatsKey, &GroupHeadMenu::onMenuDeleteAllChatsButton) << chathead::separator();
  items << item(kLeaveKey, &GroupHeadMenu::onMenuLeaveButton);
  items << item(kReportKey, &GroupHeadMenu::onReportButton);
  return items;
}

void GroupHeadMenu::onMenuMuteButton() {
  if (const GroupInfoPtr group = vc_.roomInfo_) ChatRoomActions::muteGroup(group, {});
}

void GroupHeadMenu::onMenuInviteButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  // The chooser answers later, when the view may be gone, hence the weak pointer. The group is
  // captured itself, so the invitation is for the one the chooser was opened for, even if the
  // view's group has changed since.
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.showForwardChooseViewControllerWithSBContact(
      false, false, [weakView, group](const QList<choose::Entry>& targets, bool) {
        if (!weakView || targets.isEmpty()) return;
        // This hook may be unset; calling an empty std::function would throw, so that case is
        // logged and nothing is sent.
        const auto& send = GroupIMViewController::later().sendGroupLinkToSelectedContacts;
        if (!send) {
          DLogWarn("group view: sending the invitation link is not available");
          return;
        }
        send(*weakView, group, targets);
      });
}

void GroupHeadMenu::onMenuCopyLinkButton() {
  // The check and the clipboard work on this one copy, so what was checked is exactly what is
  // copied: the whole text, not just its link.
  const QString text = vc_.shareGroupLink;
  if (text.isEmpty()) return;
  if (!linkTextIsSafe(text)) {
    DLogWarn("group view: the share link was not copied: it holds no link that may be opened");
    return;
  }
  QClipboard* pasteboard = QGuiApplication::clipboard();
  pasteboard->clear();
  pasteboard->setText(text);
}

void GroupHeadMenu::onMenuGroupAdminButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  // Nothing is opened here: whoever observes the notification does that, and relies on these two
  // userInfo names for the group and the starting page.
  post(kGroupSettingNotification, QVariant(),
       {{QStringLiteral("roomInfo"), QVariant::fromValue(group)}, {QStringLiteral("preIndex"), kSettingsPreIndex}});
}

void GroupHeadMenu::onFavoriteButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  // The wanted value is fixed before the request, and the answer stores that value instead of
  // flipping the flag again. If the flag changes while the service is answering, the result still
  // matches what the service accepted.
  const bool isFavorite = !group->favorite;
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.updateFavoriteToServer(isFavorite, group, [weakView, group, isFavorite](bool ok) {
    // A refusal was shown by the request; the flag stays.
    if (!weakView || !ok) return;
    ChatRoomActions::setFavorite(group, isFavorite, chathead::favoriteStored);
  });
}

void GroupHeadMenu::onGalleryButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  chathead::showGallery(QVariant::fromValue(group), &vc_);
}

namespace groupheadmenu {

// Priority 101 builds these strings before namespace-scope objects of default priority, in other
// source files too, so such objects can read them during start-up. Without it the order between
// source files is unspecified and a reader could meet a string not yet constructed. A new key that
// is read that early needs the attribute as well.
[[gnu::init_priority(101)]] const QString kOpenInWindowKey = QStringLiteral("Open in seperate window");
[[gnu::init_priority(101)]] const QString kInviteFriendsKey = QStringLiteral("Invite friends");
[[gnu::init_priority(101)]] const QString kGroupSettingsKey = QStringLiteral("Group Settings");
[[gnu::init_priority(101)]] const QString kSecretChatSettingsKey = QStringLiteral("Secret Chat Settings");
// Some keys are symbolic names and others are the English text itself. Either way the exact
// characters are the key, so rewording one also changes which text is looked up.
[[gnu::init_priority(101)]] const QString kMuteOnKey = QStringLiteral("item_mute_turn_on");
[[gnu::init_priority(101)]] const QString kMuteOffKey = QStringLiteral("item_mute_turn_off");
[[gnu::init_priority(101)]] const QString kCopyLinkKey = QStringLiteral("Copy Link");
[[gnu::init_priority(101)]] const QString kPhotosKey = QStringLiteral("Photos");
[[gnu::init_priority(101)]] const QString kDeleteAllChatsKey = QStringLiteral("Delete all chats");
[[gnu::init_priority(101)]] const QString kLeaveKey = QStringLiteral("Leave");
[[gnu::init_priority(101)]] const QString kReportKey = QStringLiteral("Report");
[[gnu::init_priority(101)]] const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
[[gnu::init_priority(101)]] const QString kDeleteAllInfoKey =
    QStringLiteral("Are you sure you want to delete this chat? This action cannot be restored.");
[[gnu::init_priority(101)]] const QString kLeaveRefusedKey = QStringLiteral("msg_leave_group_no_permission");

}  // namespace groupheadmenu
