// Control information about messages that already exist: how far the user read a peer's
// messages, the deletion of own messages for everyone and the new text of an edited message.
// An edit changes the stored row only once the service confirmed it, so the user never sees a
// text the peer did not get; a control that could not be handed over is reported as failed.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <atomic>
#include <chrono>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/MessageApiRecords.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"

namespace {

constexpr int kDeleteForAllType = 70;
const QString kMessageBoxTopic = QStringLiteral("user/%1/MessageBox");

// Unset: the engine's resend lifetime plus a little, after which an unconfirmed edit is dropped.
std::atomic<double> editConfirmWaitOverride{-1};

double editConfirmWaitSeconds() {
  const double wait = editConfirmWaitOverride.load();
  return wait >= 0 ? wait : DNMRWebApi_SendMessage_Input::kExpirySeconds + 10.0;
}

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

QString millisecondsText(double seconds) {
  return platform::stringWithFormat("%.0f", seconds * 1000.0);
}

std::shared_ptr<DNMRIMWebServicer> webServicer() {
  return DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
}

// Reports the outcome of one control once, whichever of confirmation and time-out comes first.
struct ControlOutcome {
  PersistentIMManager::ControlCompletion completion;
  std::atomic<bool> reported{false};
  void report(bool published) {
    if (reported.exchange(true)) return;
    if (completion) completion(published);
  }
};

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

QString PersistentIMManager::deleteMsgsStringFormMessages(const QList<ChatPtr>& rows) {
  const QString account = LoginManager::instance().loginAccountName();
  QJsonArray list;
  for (const ChatPtr& row : rows) {
    if (!row || row->sender != account) continue;
    if (!row->fromDevice) {
      DLogWarn("Delete msg fail from Device is null");
      continue;
    }
    // A row made on this device is named by its own id; one that came back from another of the
    // account's devices by the id its author gave it.
    const bool ownDevice = *row->fromDevice == 1;
    const std::optional<double> time = ownDevice ? row->time : row->tr_time;
    QJsonObject element;
    element.insert(QStringLiteral("id"),
                   ownDevice ? QJsonValue(row->chatId().value_or(0)) : QJsonValue(row->tr_id.value_or(0)));
    element.insert(QStringLiteral("time"), millisecondsText(time.value_or(0)));
    element.insert(QStringLiteral("msg_from"), *row->fromDevice);
    if (row->global_id) element.insert(QStringLiteral("global_id"), *row->global_id);
    if (row->server_time)
      element.insert(QStringLiteral("server_time"), millisecondsText(*row->server_time).toLongLong());
    list.append(element);
  }
  return MiscUtil::ObjToString(list);
}

void PersistentIMManager::sendDeleteMessages(const QList<ChatPtr>& rows, const QString& receiver,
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
    LoginManager& login = LoginManager::instance();
    const QString account = login.loginAccountName();
    QJsonObject envelope;
    envelope.insert(QStringLiteral("type"), kDeleteForAllType);
    envelope.insert(QStringLiteral("user_id"), account);
    envelope.insert(QStringLiteral("delete_msgs"), deleteMsgs);
    envelope.insert(QStringLiteral("from"), 1);
    envelope.insert(QStringLiteral("receiver"), receiver);
    envelope.insert(QStringLiteral("send_time"), millisecondsText(networkNow()));
    envelope.insert(QStringLiteral("uuid"), login.loginUUID());

    // Each box gets a stored job row that goes out until the service takes it, so a delete
    // survives a restart; a row that cannot be stored reports the delete failed.
    const QString peerTopic = kMessageBoxTopic.arg(receiver);
    const QString ownTopic = kMessageBoxTopic.arg(account);
    std::shared_ptr<UnFinishedControl> peerJob;
    std::shared_ptr<UnFinishedControl> ownJob;
    if (const auto web = webServicer()) {
      peerJob = web->syncDelete_addDeleteForAllJobWith(envelope, peerTopic);
      ownJob = web->syncDelete_addDeleteForAllJobWith(envelope, ownTopic);
    } else {
      peerJob = DNMRIMWebServicer::syncDelete_createDeleteForAllJob(envelope, peerTopic, account);
      ownJob = DNMRIMWebServicer::syncDelete_createDeleteForAllJob(envelope, ownTopic, account);
    }
    if (!peerJob || !ownJob) DLogWarn("sendDeleteMessages: the delete job for %@ could not be stored", receiver);
    finish(peerJob && ownJob);
  });
}

// ---- edit ----

void PersistentIMManager::setEditConfirmWaitForTesting(std::optional<double> seconds) {
  editConfirmWaitOverride.store(seconds.value_or(-1));
}

void PersistentIMManager::sendEditMessage(const ChatPtr& row, const QString& receiver, const QString& newContent,
                                          ControlCompletion completion) {
  auto outcome = std::make_shared<ControlOutcome>();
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
    QJsonObject text = MiscUtil::receiveJson(row->text()).object();
    text.insert(QStringLiteral("msg"), newContent);
    const ChatPtr edited = row->copy();
    edited->setText(MiscUtil::dictionaryToString(text));
    edited->edited = 1;
    edited->send_time = networkNow();
    edited->fromUUID = LoginManager::instance().loginUUID();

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
        const ChatPtr stored = Chat::read(row->chatId().value_or(0));
        if (stored) {
          stored->setText(edited->text());
          stored->edited = edited->edited;
          stored->send_time = edited->send_time;
          stored->fromUUID = edited->fromUUID;
          stored->update();
          MessageHooks::pushMessageNeedUpdateInQueue(stored);
        }
        row->setText(edited->text());
        row->edited = edited->edited;
        row->send_time = edited->send_time;
        row->fromUUID = edited->fromUUID;
        outcome->report(true);
      });
    });
    const auto wait = std::chrono::milliseconds(static_cast<qint64>(editConfirmWaitSeconds() * 1000.0));
    const qint64 chatId = *row->chatId();
    internalQueue_->after(wait, [outcome, chatId] {
      if (outcome->reported.load()) return;
      DLogWarn("edit of message %d not published: not confirmed by the service", chatId);
      outcome->report(false);
    });
  });
}
