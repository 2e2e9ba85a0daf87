// SCAFFOLDING FOR PARALLEL WORK, NEVER LANDS: the entry points one part calls in another that is
// being built at the same time. Each part deletes its own entries here as it defines them.
#include "core/foundation/Log.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

#define PENDING(name) DLogWarn("group view: %@ is being built", QStringLiteral(name))

// Message menu, rules and operations.
void GroupMessageMenu::createMenuAndShowByUImodel(const ChatMessageSubject&, const QString&) {
  PENDING("menu");
}
bool GroupMessageMenu::canQuickUnsend(const IMMessageUIModel&) {
  return false;
}
bool GroupMessageMenu::checkModelCanDeleteForAll(const ChatMessageSubject&) {
  return false;
}
void GroupMessageOps::resendMessageByObject(const IMMessageUIModelPtr&) {
  PENDING("resend");
}
void GroupMessageOps::deleteMessageByDatas(const Records&, bool) {
  PENDING("delete");
}
void GroupMessageOps::deleteMessageByRow(int, bool) {
  PENDING("delete row");
}
void GroupMessageOps::saveAsFileByObject(const ChatMessageSubject&) {
  PENDING("save as");
}
void GroupMessageOps::openFolderByObject(const IMMessageUIModelPtr&) {
  PENDING("open folder");
}
void GroupMessageOps::editMessageByObject(const IMMessageUIModelPtr&) {
  PENDING("edit");
}
void GroupMessageOps::editLastMessage() {
  PENDING("edit last");
}
