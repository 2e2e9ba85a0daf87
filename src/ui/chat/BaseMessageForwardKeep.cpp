/*
 * Turns a kept item into queued sends, one for each chosen target with an account name or group
 * id. Items without a file go straight to the send queue; for the others the thumbnail is zipped
 * on a worker, the server is asked for a message file, and its reply is merged into the item's
 * payload back on the main queue. Both paths end in the same fan-out, which takes the current
 * sender from a shared slot and runs it on one serial queue. Nothing is queued for a file item
 * until the reply has given a file key.
 */
#include "ui/chat/BaseMessageForwardKeep.h"

#include <QFile>
#include <QPointer>

#include "core/api/calls/SafeBoxCalls.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"

namespace st = safeboxtexts;

namespace {

// Marks the end of the file keys taken from the reply; v2Key adds it where it is missing.
const QString kV2 = QStringLiteral("@v2");
const QString kObjectId = QStringLiteral("object_id");
const QString kAttachObjectId = QStringLiteral("attach_object_id");
const QString kUserName = QStringLiteral("user_name");

// Send statuses the managers are given for kept media.
constexpr int kStatusImage = 2;
constexpr int kStatusVoice = 1;
constexpr int kStatusVideo = 3;
constexpr int kStatusFile = 1;
// Not a send status: the value of the reply's "status" that means the item was copied.
constexpr int kStatusOk = 1;

// Exactly one of the two managers is set: an empty account name means a group send, so whoever
// fills a KeepSend must leave the name empty only when a group id is given. Kept images, voice and
// video have manager calls of their own, while files use the same call as a direct re-send.
void sendWithManagers(const forwardkeep::KeepSend& send) {
  const bool toGroup = send.accountName.isEmpty();
  PersistentIMManager* one = toGroup ? nullptr : &PersistentIMManager::instance();
  GroupIMManager* group = toGroup ? &GroupIMManager::instance() : nullptr;
  const QString& to = send.accountName;
  const std::optional<qint64>& id = send.groupId;
  switch (send.messageType) {
    case MessageProtocol::kTypeText:
      if (one) {
        one->sendMessageQuoteInfo(send.text, to, std::nullopt, std::nullopt, send.forwardFrom);
      } else {
        group->sendMessageForwardFrom(send.text, id, std::nullopt, std::nullopt, send.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeImage:
      if (one) {
        one->sendKeepImageTypeMessageToReceiver(to, kStatusImage, send.info, send.forwardFrom);
      } else {
        group->sendKeepImageTypeMessageToReceiverGroupID(id, kStatusImage, send.info, send.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeVoice:
      if (one) {
        one->sendKeepVoiceTypeMessageToReceiver(to, kStatusVoice, send.info, send.forwardFrom);
      } else {
        group->sendKeepVoiceTypeMessageToReceiverGroupID(id, kStatusVoice, send.info, send.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeVideo:
      if (one) {
        one->sendKeepVideoTypeMessageToReceiver(to, kStatusVideo, send.info, send.forwardFrom);
      } else {
        group->sendKeepVideoTypeMessageToReceiverGroupID(id, kStatusVideo, send.info, send.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeFile:
      if (one) {
        one->sendFileTypeMessageToReceiver(to, kStatusFile, send.info, send.forwardFrom);
      } else {
        group->sendFileTypeMessageToReceiverGroupID(id, kStatusFile, send.info, send.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeContactCard: {
      const QString user = send.info.value(kUserName).toString();
      // The card is sent by user name alone, so without one there is nothing to send.
      if (user.isEmpty()) break;
      if (one) {
        one->sendContactInfoWithContactAccountName(user, to);
      } else {
        group->sendContactInfoWithContactAccountName(user, id);
      }
      break;
    }
    default:
      DLogInfo("forward keep: a kept item of this kind is not sent");
      break;
  }
}

// The slot is handed out by reference so that setKeepSenderForTesting can replace its content. It
// has no lock, so sends already queued must not read it.
forwardkeep::KeepSender& sender() {
  static forwardkeep::KeepSender sender = sendWithManagers;
  return sender;
}

// The managers store and send on the calling thread: one serial queue keeps the sends in order.
void queueSend(forwardkeep::KeepSend send) {
  static const auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.BaseMessageForward.keep"));
  // The sender is copied when the send is queued, not when it runs: replacing it later leaves
  // waiting sends with the one they started with.
  queue->async([send = std::move(send), perform = sender()] { perform(send); });
}

// The zipped thumbnail of an image or video item, or empty (the forward goes on without one).
QByteArray zippedThumbnail(const SafeBoxMessage& item) {
  // A missing kind becomes -1, which matches neither kind below, so such an item gets no
  // thumbnail.
  const int kind = item.messageType.value_or(-1);
  if (kind != SafeBoxMessage::kKindImage && kind != SafeBoxMessage::kKindVideo) return {};
  const QJsonObject payload = item.mediaInfo();
  if (payload.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getKeepFilePathByFileName(payload.value(st::kThumbPath).toString());
  std::optional<QByteArray> zipped;
  // An empty path, a file that is gone and a failed zip all leave `zipped` unset and share the one
  // warning below.
  if (!path.isEmpty() && QFile::exists(path))
    zipped = filetransfer::ZipPacking::zipFileToUploadData(path, payload.value(st::kZipPassword).toString());
  if (!zipped) {
    // The item's payload holds its zip password: only its identifier is logged.
    DLogWarn("%s - missing file - %@", "forwardKeep", QString::number(item.identifier.value_or(0)));
    return {};
  }
  return *zipped;
}

// What the user is told when the server did not copy the item.
QString refusalText(const QJsonObject& reply, const std::optional<platform::Error>& error) {
  // A numeric status other than 1 decides the text, even when there is an error as well: status 5
  // with an error gives the login manager's text for 5. The error's own text is used only when the
  // reply has no numeric status.
  const QJsonValue status = reply.value(QStringLiteral("status"));
  if (status.isDouble() && status.toInteger() != kStatusOk)
    return LoginManager::getErrorMsgFromState(status.toInteger());
  if (error && !status.isDouble()) return DNMRBaseModel::getErrorMsgWithObj(*error);
  // Accepted without a file key: nothing could be sent.
  return BundleEx::localizedStringForKey(foundation::textkey::kUnknownError);
}

}  // namespace

namespace forwardkeep {

// Can be applied twice without harm: "abc" becomes "abc@v2", and "abc@v2" stays as it is. An empty
// key would become "@v2", so callers check for that first.
QString v2Key(const QString& key) {
  return key.endsWith(kV2) ? key : key + kV2;
}

std::optional<QJsonObject> forwardedMediaInfo(const SafeBoxMessage& item, const QJsonObject& reply) {
  // A status that is missing or not a number reads as -1 and is refused like any other value than
  // 1.
  if (reply.value(QStringLiteral("status")).toInt(-1) != kStatusOk) return std::nullopt;
  // Going through a variant also accepts a key sent as a number, which a plain toString() on the
  // JSON value would turn into an empty string.
  const QString object = reply.value(kObjectId).toVariant().toString();
  // A key of "@v2" alone would name no file.
  if (object.isEmpty()) return std::nullopt;
  const QString fileKey = v2Key(object);
  QString thumbKey;
  const QString attach = reply.value(kAttachObjectId).toVariant().toString();
  if (!attach.isEmpty()) {
    thumbKey = v2Key(attach);
  } else if (item.messageType == SafeBoxMessage::kKindImage) {
    thumbKey = fileKey + kV2;
  }
  // The payload is the base and only the keys are replaced, so its other entries travel with the
  // send. The edits are made on a local object and do not reach the item.
  QJsonObject info = item.mediaInfo();
  info.remove(st::kGifKey);
  const QString keyName = item.mediaInfo_key_key();
  if (!keyName.isEmpty()) info.insert(keyName, fileKey);
  // With no new thumbnail key, as for a video whose reply has no attachment id, the payload's own
  // thumbnail entry is left as it was.
  if (!thumbKey.isEmpty()) info.insert(item.mediaInfo_key_thumb_key(), thumbKey);
  return info;
}

void setKeepSenderForTesting(KeepSender sender) {
  ::sender() = sender ? std::move(sender) : KeepSender(sendWithManagers);
}

}  // namespace forwardkeep

// Call on the GUI thread: the view is shown alerts and the login is read here. A null item is
// ignored.
void BaseMessageViewController::forwardKeep(const SafeBoxMessagePtr& item, const QList<choose::Entry>& targets,
                                            std::function<void(bool)> completion) {
  if (!item) return;
  const int kind = item->messageType.value_or(-1);
  // Sends to every chosen contact and group; other entries are skipped.
  auto sendToAll = [targets](const QString& text, int type, const QJsonObject& info, const QString& from) {
    for (const choose::Entry& target : targets) {
      if (const choose::ContactEntry contact = choose::contactOf(target)) {
        // An empty account name must be skipped here, since the sender would take it for a group
        // send without an id.
        if (!contact->accountName.isEmpty()) queueSend({text, type, info, from, contact->accountName, std::nullopt});
      } else if (const choose::GroupEntry group = choose::groupOf(target)) {
        if (group->groupId) queueSend({text, type, info, from, QString(), group->groupId});
      }
    }
  };
  if (!BaseMessageForward::isMessageTypeWithFile(kind)) {
    sendToAll(item->getMessageString(), kind, QJsonObject(), item->sender);
    return;
  }

  // The user id and token are read now and passed by value, so the worker does not touch the login
  // manager.
  const LoginManager& login = LoginManager::instance();
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  const SafeBoxMessagePtr copy = item->copy();
  // Handed through the worker and the reply but tested only on the main queue. If the view is gone
  // by then, nothing is sent or shown, even when the server has copied the item.
  const QPointer<BaseMessageViewController> view(this);
  // Zipping reads the thumbnail file: off the GUI thread, as is the call.
  platform::DispatchQueue::global()->async([copy, userId, token, view, sendToAll, completion] {
    const QByteArray attachment = zippedThumbnail(*copy);
    api::SafeBoxCalls::instance().keepToFileWithUserID(
        userId, token, copy->keep_key, attachment,
        [copy, view, sendToAll, completion](const api::ReplyData& data, const api::HttpResponse&,
                                            const std::optional<platform::Error>& error) {
          // The reply data is a reference given to this callback, so its object is taken before
          // the hop to the main queue.
          const QJsonObject reply = data.object();
          platform::DispatchQueue::main()->async([copy, view, sendToAll, completion, reply, error] {
            if (!view) return;
            // An error rules the reply out, whatever keys it names.
            const std::optional<QJsonObject> info =
                error ? std::nullopt : forwardkeep::forwardedMediaInfo(*copy, reply);
            if (!info) {
              view->showAlert(refusalText(reply, error));
              return;
            }
            sendToAll(QString(""), copy->messageType.value_or(-1), *info, copy->sender);
            if (completion) completion(true);
          });
        });
  });
}
