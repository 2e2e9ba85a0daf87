#include "ui/im/IMViewPins.h"

#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/im/IMViewController.h"

namespace {

const QString kGlobalId = QStringLiteral("global_id");
const QString kPinFailedKey = QStringLiteral("msg_pin_failed");

}  // namespace

IMViewPins::IMViewPins(IMViewController& vc) : ChatPinList<Chat>(vc), vc_(vc) {}

IMViewPins::~IMViewPins() = default;

void IMViewPins::loadPinMessage() {
  readRoomPins({});
}

void IMViewPins::readRoomPins(QList<ChatPtr> hide) {
  if (!vc_.roomInfo || !vc_.roomInfo->chatRoomId()) return;
  const int roomId = static_cast<int>(*vc_.roomInfo->chatRoomId());
  readPins([roomId] { return Chat::listPinMessageWithChatRoomID(roomId); }, std::move(hide));
}

void IMViewPins::addPinChat(const ChatPtr& pin) {
  if (!pin) return;
  if (failedOwnPin(*pin)) {
    dropFailedPins({pin});
    return;
  }
  ChatPinList<Chat>::addPinChat(pin);
}

bool IMViewPins::failedOwnPin(const Chat& pin) const {
  // A pin the service never took: still sending past its grace time, without a server id.
  return pin.sender == vc_.senderId && !pin.global_id && pin.checkChatIsExpired();
}

void IMViewPins::checkFailedPins() {
  QList<ChatPtr> failed;
  for (const ChatPtr& pin : std::as_const(pinChats))
    if (pin && failedOwnPin(*pin)) failed.append(pin);
  dropFailedPins(failed);
}

void IMViewPins::dropFailedPins(const QList<ChatPtr>& failed) {
  QList<ChatPtr> copies;
  for (const ChatPtr& pin : failed) {
    const qint64 id = pin->chatId().value_or(0);
    if (failedTold_.contains(id)) continue;
    failedTold_.insert(id);
    removePinChat(pin);
    copies.append(pin->copy());
  }
  if (copies.isEmpty()) return;
  pinTableViewReload();
  vc_.showAlert(foundation::localized(kPinFailedKey));
  // The failed notice is hidden, then the list is what is stored.
  readRoomPins(copies);
}

void IMViewPins::relayoutView() {
  vc_.viewDidLayout();
}

void IMViewPins::scrollToPinned(const MessagePtr& message) {
  vc_.scrollToChat(message, true);
}

// ---- Pinning ----

void IMViewPins::pinMessageByObject(const IMMessageUIModelPtr& model) {
  const std::shared_ptr<MessageProtocol> record = model ? model->tag : nullptr;
  if (!record || !record->global_id) {
    DLogError("pinMessage: - pinRefChat no global_id");
    return;
  }
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  QJsonObject pinInfo;
  pinInfo.insert(kGlobalId, *record->global_id);
  PersistentIMManager::instance().sendMessagePinInfo(record->getMessageString(), peer->accountName, pinInfo);
}
