// Control information about messages that already exist: how far the user read a peer's
// messages, the deletion of own messages for everyone and the new text of an edited message.
// An edit changes the stored row only once the service confirmed it, so the user never sees a
// text the peer did not get; a control that could not be handed over is reported as failed.
#include <QJsonArray>
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendControl.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace {

const QString kMessageBoxTopic = QStringLiteral("user/%1/MessageBox");

sendcontrol::ConfirmWait editConfirmWait;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

std::shared_ptr<DNMRIMWebServicer> webServicer() {
  return DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
}

}  // namespace

// ---- read time ----

void PersistentIMManager::sendReadTimeToSender(const QString& sender) {
  sendReadTimeToSender(sender, std::nullopt);
}

void PersistentIMManager::sendReadTimeToSender(const QString& sender, std::optional<double> date) {
  internalQueue_->async([sender, date] {
    if (sender.isEmpty()) {
      DLogWarn("Persistent IM Manager sendReadTimeToSender sender nil");
      return;
    }
    // Read here, the chat's desktop notification has nothing more to tell.
    if (IMManager* hub = IMManager::existing())
      hub->withdrawChatNotification(LoginManager::instance().loginAccountName(), sender);
    const double moment = date.value_or(networkNow());
    const ContactPtr contact = Contact::readByAccountName(sender);
    const int mode = (contact && contact->isFriend) ? engine::ReadArea::kModeNormal : engine::ReadArea::kModeDisable;
    const auto web = webServicer();
    if (!web) return;
    const auto area = engine::ReadArea::of(*web);
    if (!area) return;
    area->sendReadToTopic(kMessageBoxTopic.arg(sender), moment, sender, mode);
  });
}

void PersistentIMManager::sendBurnTimeToSelf(const ChatPtr& /*row*/) {}

// ---- delete for everyone ----

QString PersistentIMManager::deleteMsgsStringFormMessages(const QList<RowPtr>& rows) {
  const QString account = LoginManager::instance().loginAccountName();
  QJsonArray list;
  for (const RowPtr& row : rows) {
    if (!row || row->sender != account) continue;
    const auto chat = std::dynamic_pointer_cast<Chat>(row);
    // An album photo keeps no device: it is named by its own id, as the group deletes name it.
    if (!chat) {
      list.append(sendcontrol::deleteElement(row->chatId().value_or(0), row->time.value_or(0),
                                             row->fromDevice.value_or(0), *row));
      continue;
    }
    if (!row->fromDevice) {
      DLogWarn("Delete msg fail from Device is null");
      continue;
    }
    // A row made on this device is named by its own id; one that came back from another of the
    // account's devices by the id its author gave it.
    const bool ownId = *row->fromDevice == 1;
    const std::optional<double> time = ownId ? row->time : chat->tr_time;
    list.append(sendcontrol::deleteElement(ownId ? row->chatId().value_or(0) : chat->tr_id.value_or(0),
                                           time.value_or(0), *row->fromDevice, *row));
  }
  return MiscUtil::ObjToString(list);
}

void PersistentIMManager::sendDeleteMessages(const QList<RowPtr>& rows, const QString& receiver,
                                             ControlCompletion completion) {
  internalQueue_->async([this, rows, receiver, completion] {
    const auto finish = [&completion](bool queued) {
      if (completion) completion(queued);
    };
    if (rows.isEmpty() || receiver.isEmpty()) {
      DLogWarn("%s -- messages.count:%lu -- receiver: %@", "sendDeleteMessages",
               static_cast<unsigned long>(rows.size()), receiver);
      finish(false);
      return;
    }
    const QString deleteMsgs = deleteMsgsStringFormMessages(rows);
    if (deleteMsgs.isEmpty() || deleteMsgs == QStringLiteral("[]")) {
      finish(false);
      return;
    }
    const QString account = LoginManager::instance().loginAccountName();
    const QJsonObject envelope = sendcontrol::deleteForAllEnvelope(account, deleteMsgs, receiver);

    // Each box gets a stored job row that goes out until the service takes it, so a delete
    // survives a restart; a row that cannot be stored reports the delete failed.
    const auto peerJob = sendcontrol::storeDeleteForAllJob(envelope, kMessageBoxTopic.arg(receiver), account);
    const auto ownJob = sendcontrol::storeDeleteForAllJob(envelope, kMessageBoxTopic.arg(account), account);
    if (!peerJob || !ownJob) DLogWarn("sendDeleteMessages: the delete job for %@ could not be stored", receiver);
    finish(peerJob && ownJob);
  });
}

// ---- edit ----

void PersistentIMManager::setEditConfirmWaitForTesting(std::optional<double> seconds) {
  editConfirmWait.set(seconds);
}

void PersistentIMManager::sendEditMessage(const ChatPtr& row, const QString& receiver, const QString& newContent,
                                          ControlCompletion completion) {
  auto outcome = std::make_shared<sendcontrol::ControlOutcome>();
  outcome->completion = std::move(completion);
  internalQueue_->async([this, row, receiver, newContent, outcome] {
    if (Contact::checkAccountNameIsBusinessAccount(receiver)) {
      DLogInfo("bot 暫時不支援edit");
      outcome->report(false);
      return;
    }
    const auto fail = [&](const char* reason) {
      DLogWarn("edit of message %d not published: %s", row ? row->chatId().value_or(0) : 0, reason);
      outcome->report(false);
    };
    if (!row || !row->chatId()) return fail("no stored row");
    const ChatRoomPtr room = getChatroomFromCacheOrDBByName(receiver);
    if (!room || !room->ownContact) return fail("no room or contact");
    if (row->checkChatIsExpired()) return fail("the message is expired");

    // The edit travels on a copy; the row itself changes once the service has it.
    const ChatPtr edited = sendcontrol::editedCopy(*row, newContent);

    const QString payload = messageSendPreProcess(edited);
    if (payload.isNull()) return fail("no payload");
    const std::optional<QJsonObject> cipher = getChiperInfo(payload, room);
    if (!cipher) return fail("not encrypted");
    const QString envelope = MiscUtil::dictionaryToString(singleEnvelope(edited, room, *cipher, true));
    if (envelope.isNull()) return fail("no envelope");
    const auto web = webServicer();
    if (!web) return fail("no web servicer");

    web->message_send1v1Message(envelope, room->ownContact->accountName, [this, row, edited, outcome](int) {
      // Confirmed, even after the wait ran out: the peer has the text, so the row shows it.
      internalQueue_->async([row, edited, outcome] {
        sendcontrol::applyConfirmedEdit(*row, *edited);
        outcome->report(true);
      });
    });
    const qint64 chatId = *row->chatId();
    internalQueue_->after(editConfirmWait.get(),
                          [outcome, chatId] { sendcontrol::reportUnconfirmed(*outcome, "edit", chatId); });
  });
}
