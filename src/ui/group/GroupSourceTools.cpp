// What a group (ordinary or anonymous) decides for the scrolling, the input bar's tools and the hot
// keys: the pages wait for the first showing, the speaking limit comes before a capture, a kept
// capture goes to the group at once (schedule mode or not), a sticker or a GIF chosen in the sticker
// window goes to the group (or to the schedule), and the lifetime is the group's.
#include <QImage>

#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"
#include "ui/group/GroupSpeakLimits.h"

bool GroupSource::followsScrolling() const {
  return view_.configed_;
}

void GroupSource::wentDown() {
  chatgoback::hideGoBackReplyView(view_);
}

bool GroupSource::composeMaySend() {
  if (view_.speakLimits_->canSpeak()) return true;
  view_.speakLimits_->showlimitSpeakingToast();
  return false;
}

void GroupSource::composeSendPicture(const QImage& image) {
  if (!view_.roomInfo_ || !view_.roomInfo_->groupId) return;
  GroupIMViewController::sendCalls().sendPhoto(image, *view_.roomInfo_->groupId);
}

void GroupSource::composeOpenFiles() {
  view_.fileBtnAction();
}

void GroupSource::composeSendSticker(const imrowitems::RowSticker& sticker) {
  if (const auto& send = GroupIMViewController::later().sendSticker)
    send(view_, sticker, false);
  else
    DLogWarn("%s sending stickers is not available", "onSelectSticker");
}

void GroupSource::composeSendGIF(const QString& gifId) {
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  if (chatschedule::isOn(view_)) {
    if (later.sendScheduleGIF)
      later.sendScheduleGIF(view_, gifId);
    else
      DLogWarn("%s scheduled messages are not available", "didTapGiphyKey");
    return;
  }
  const GroupInfoPtr group = view_.roomInfo();
  if (gifId.isEmpty() || !group || !group->groupId) return;
  GroupIMManager::instance().sendGIF(gifId, group->groupId);
}

void GroupSource::composeSetBurnMode(bool on) {
  view_.setBurnMode(on);
}

std::shared_ptr<MessageProtocol> GroupSource::composeBurnNotice(double now) {
  if (!view_.roomInfo_ || !view_.roomInfo_->groupId) return nullptr;
  auto chat = std::make_shared<GroupChat>();
  chat->chatroomId = static_cast<int>(*view_.roomInfo_->groupId);
  chat->server_time = now;
  chat->tr_time = now;
  chat->tr_id = 1;
  chat->receivedMemeber = QStringLiteral("");
  return chat;
}

void GroupSource::frameOpenSearch(bool onMembers) {
  if (const auto& showSearchView = GroupIMViewController::later().showSearchView) showSearchView(view_, onMembers);
}

void GroupSource::frameOpenSettings() {
  view_.headMenu().onMenuGroupAdminButton();
}
