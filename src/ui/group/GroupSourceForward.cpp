// The group chats' answers to forwarding, multi-copy and saving; an anonymous group's members are
// named as the group lists them there.
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupSource.h"

void GroupSource::forwardModeOpening() {
  view_.hideMentioningView();
  view_.selectMessageViewOnCloseButton();
  if (view_.textContentView) view_.textContentView->hide();
  if (view_.toolbarContentView) view_.toolbarContentView->hide();
}

void GroupSource::forwardModeEnded(bool emptySelection) {
  // A suspended group's notice and an invitation's join bar keep the input away.
  view_.messageMenu().endSelectMode(emptySelection);
}

QString GroupSource::copiedSenderName(const QString& sender) {
  if (!view_.roomInfo_) return QString();
  // Until the view's member read is in, a member is named as the member list names them (as the
  // rows are), and the contacts are not read here.
  if (const std::optional<QString> interim = view_.memberNames().interimName(view_.roomInfo_, sender)) return *interim;
  if (!view_.roomInfo_->hasMemberContacts()) return QString();
  for (const ContactPtr& member : view_.roomInfo_->getMemberUsers()) {
    if (!member || member->accountName != sender) continue;
    return member->editDisplayName.isEmpty() ? member->displayName : member->editDisplayName;
  }
  // A member who has left the group: no name.
  return QString();
}

std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> GroupSource::savedRecordReader() {
  return [](qint64 chatId) -> std::shared_ptr<MessageProtocol> { return GroupChat::read(chatId); };
}
