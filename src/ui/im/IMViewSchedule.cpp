#include "ui/im/IMViewSchedule.h"

#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace imschedule {

namespace {

// The peer's read-to-delete writes, in the order they were chosen.
const platform::DispatchQueue::Ptr& burnQueue() {
  static const platform::DispatchQueue::Ptr queue = platform::DispatchQueue::create(QStringLiteral("DNMR.IMView.Burn"));
  return queue;
}

}  // namespace

chatschedule::ChatScheduleMode& of(IMViewController& view) {
  return chatschedule::ChatScheduleMode::of(view, [&view] {
    QPointer<IMViewController> weak(&view);
    chatschedule::Parts parts;
    parts.room = [weak] { return chatschedule::Room{weak ? weak->roomInfo : nullptr, nullptr}; };
    parts.roomName = [weak] {
      const std::shared_ptr<Contact> peer = weak ? weak->peerContact() : nullptr;
      return peer ? peer->searchKey() : QString();
    };
    parts.hidesCount = [weak] {
      const std::shared_ptr<Contact> peer = weak ? weak->peerContact() : nullptr;
      return peer && (peer->isBotAccount() || peer->isSBAccount());
    };
    parts.enteringMode = [weak] {
      if (!weak) return;
      setBurnMode(*weak, false);
      weak->quoteEdit().selectMessageViewOnCloseButton();
    };
    return chatschedule::withFrame(view, std::move(parts));
  });
}

void setBurnMode(IMViewController& view, bool on) {
  view.burnMode = on;
  if (on) chatschedule::leave(view);
  const qint64 seconds = std::exchange(view.selectedBurnTime, std::nullopt).value_or(0);
  const std::shared_ptr<Contact> peer = view.peerContact();
  if (peer && peer->readToDeleteTime.value_or(0) != seconds) {
    peer->readToDeleteTime = seconds;
    peer->burnMsgSwitch = seconds != 0;
    const auto row = std::make_shared<Contact>(*peer);
    const std::optional<qint64> roomId = view.roomInfo ? view.roomInfo->chatRoomId() : std::nullopt;
    const QString account = LoginManager::instance().loginAccountName();
    burnQueue()->async([row, roomId, account] {
      row->updateBurnMsgSwitchAndReadDeleteTime();
      // The next received message reads the room, and its new time, again.
      if (const auto receiver = DNMRIMMessageReceiveServicer::forAccount(account))
        receiver->removeChatroomCache(roomId);
    });
    view.createAnnounceChat(seconds);
  }
  if (view.burnUnreadButton) view.burnUnreadButton->setSelected(on);
  view.updateInputPlaceHolder();
}

}  // namespace imschedule
