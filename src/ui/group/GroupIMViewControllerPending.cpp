// SCAFFOLDING FOR PARALLEL WORK, NEVER LANDS: the entry points one part calls in another that is
// being built at the same time. Each part deletes its own entries here as it defines them.
#include "core/foundation/Log.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupPins.h"

#define PENDING(name) DLogWarn("group view: %@ is being built", QStringLiteral(name))

// Pins and admin actions.
void GroupPins::loadPinMessage() {
  PENDING("load pins");
}
void GroupPins::addPinChat(const GroupChatPtr&) {
  PENDING("add pin");
}
void GroupPins::pinTableViewReloadDispatchToMainQueue(bool) {
  PENDING("pin reload");
}
void GroupPins::pinMessageByObject(const IMMessageUIModelPtr&) {
  PENDING("pin");
}
void GroupAdminActions::doAdminDelete(const Records&) {
  PENDING("admin delete");
}
void GroupAdminActions::onBannedMember(const ChatMessageSubject&) {
  PENDING("ban");
}
void GroupAdminActions::onUnBannedMember(const ChatMessageSubject&) {
  PENDING("release");
}
void GroupAdminActions::showRootLeaveAlert(const GroupInfoPtr&) {
  PENDING("root leave");
}

// Group menu, wallpaper, dropped files.
void GroupHeadMenu::onGalleryButton() {
  PENDING("gallery");
}
void GroupHeadMenu::openKanbn() {
  PENDING("kanban");
}
void GroupHeadMenu::closeAllSubWindow() {
  PENDING("close sub-windows");
}
