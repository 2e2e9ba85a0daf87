// What the one-to-one chat decides for the scrolling, the input bar's tools and the hot keys: the
// pages wait for the first showing, the go-down button is reset on every showing, a kept capture
// goes to the peer, and so do a sticker or a GIF chosen in the sticker window (or to the schedule),
// the burn mode and the search are later work (IMViewController::later()).
#include <QImage>

#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewCellClicksServices.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/OneToOneSource.h"

bool OneToOneSource::followsScrolling() const {
  return view_.configed_;
}

void OneToOneSource::wentDown() {
  imcellclicks::hideGoBackBar(view_);
}

void OneToOneSource::composeSendPicture(const QImage& image) {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (!peer) return;
  PersistentIMManager::instance().sendPhoto(image, peer->accountName, QString());
}

void OneToOneSource::composeOpenFiles() {
  view_.fileBtnAction();
}

void OneToOneSource::composeSendSticker(const imrowitems::RowSticker& sticker) {
  if (const auto& send = IMViewController::inputServices().sendSticker)
    send(view_, sticker, false);
  else
    DLogWarn("%s sending stickers is not available", "onSelectSticker");
}

void OneToOneSource::composeSendGIF(const QString& gifId) {
  if (chatschedule::isOn(view_)) {
    if (const auto& schedule = IMViewController::inputServices().sendScheduleGIF)
      schedule(view_, gifId);
    else
      DLogWarn("%s scheduled messages are not available", "didTapGiphyKey");
    return;
  }
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (gifId.isEmpty() || !peer) return;
  PersistentIMManager::instance().sendGIF(gifId, peer->accountName);
}

void OneToOneSource::composeSetBurnMode(bool on) {
  if (const auto& setBurnMode = IMViewController::later().setBurnMode) setBurnMode(view_, on);
}

std::shared_ptr<MessageProtocol> OneToOneSource::composeBurnNotice(double now) {
  if (!view_.roomInfo) return nullptr;
  auto chat = std::make_shared<Chat>();
  chat->chatroomId = static_cast<int>(view_.roomInfo->chatRoomId().value_or(0));
  chat->tr_id = 1;
  chat->tr_time = now;
  return chat;
}

void OneToOneSource::frameOpenSearch(bool onMembers) {
  if (const auto& showSearchView = IMViewController::later().showSearchView) showSearchView(view_, onMembers);
}

void OneToOneSource::frameOpenSettings() {
  view_.onMenuChatSettingButton(nullptr);
}
