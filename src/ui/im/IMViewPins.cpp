#include "ui/im/IMViewPins.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

#include "core/database/records/MessagePayload.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/DispatchQueue.h"
#include "ui/im/IMViewController.h"

namespace {

const QString kPinFailedKey = QStringLiteral("msg_pin_failed");

std::optional<double>& graceForTesting() {
  static std::optional<double> seconds;
  return seconds;
}

}  // namespace

void IMViewPins::setSendingGraceForTesting(std::optional<double> seconds) {
  graceForTesting() = seconds;
}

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
  if (pin.sender != vc_.senderId || pin.global_id) return false;
  const std::optional<double> grace = graceForTesting();
  return grace ? messagepayload::isExpired(pin, *grace) : pin.checkChatIsExpired();
}

void IMViewPins::checkFailedPins() {
  QList<qint64> suspects;
  for (const ChatPtr& pin : std::as_const(pinChats)) {
    if (!pin || !pin->chatId() || !failedOwnPin(*pin)) continue;
    const qint64 id = *pin->chatId();
    if (failedTold_.contains(id) || failedChecking_.contains(id)) continue;
    failedChecking_.insert(id);
    suspects.append(id);
  }
  if (suspects.isEmpty()) return;
  // The listed record may be older than the stored row, which the service's answer updated: only
  // a pin still unsent as stored has failed.
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([suspects, weakView] {
    QList<ChatPtr> stored;
    for (const qint64 id : suspects)
      if (ChatPtr pin = Chat::readEvenHide(id)) stored.append(pin);
    platform::DispatchQueue::main()->async([suspects, stored, weakView] {
      if (!weakView) return;
      IMViewPins& self = weakView->pins();
      for (const qint64 id : suspects) {
        self.failedChecking_.remove(id);
        // A row no longer stored leaves the list, so that it is not read again at every tick.
        const bool found =
            std::any_of(stored.begin(), stored.end(), [id](const ChatPtr& pin) { return pin->chatId() == id; });
        if (!found) self.pinChats.removeIf([id](const ChatPtr& entry) { return entry && entry->chatId() == id; });
      }
      QList<ChatPtr> failed;
      for (const ChatPtr& pin : stored) {
        // One dropped from the list meanwhile stays dropped.
        const bool listed = std::any_of(self.pinChats.begin(), self.pinChats.end(),
                                        [&](const ChatPtr& entry) { return samePin(entry, pin); });
        if (!listed) continue;
        if (self.failedOwnPin(*pin))
          failed.append(pin);
        else
          self.ChatPinList<Chat>::addPinChat(pin);  // the stored record in the listed one's place
      }
      self.dropFailedPins(failed);
      self.pinTableViewReload();
    });
  });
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

// ---- Pinning ----

void IMViewPins::pinMessageByObject(const IMMessageUIModelPtr& model) {
  const MessagePtr record = pinnableRecord(model);
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!record || !peer) return;
  PersistentIMManager::instance().sendMessagePinInfo(record->getMessageString(), peer->accountName, pinInfoOf(*record));
}
