// The chat view's own part of its pages (the shared pages are ui/chat/ChatPager.cpp): the
// personal hideout's welcome tip and the album rows whose items come late.
#include "core/rooms/Contact.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

void IMViewController::watchAlbumRows() {
  if (!std::exchange(albumRowsWatched_, true))
    connect(this, &BaseMessageViewController::albumMediasDidLoad, this, &IMViewController::albumRowReady);
}

IMMessageUIModelPtr IMViewController::createEndToEndTipMessageWithDate(double date) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || !peer->isSBAccount()) return nullptr;
  return createHideoutIntroductionUIModel(date);
}

void IMViewController::albumRowReady(const std::shared_ptr<MessageProtocol>& album) {
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(album);
  if (!chat || !roomInfo || chat->chatroomId != roomInfo->chatRoomId()) return;
  addDataSourceByNewChat(chat);
  reloadMessageTable();
}
