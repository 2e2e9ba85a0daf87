// The direct re-send of forwarded messages: each message goes to the sending managers again, by
// kind, with the forwarded-from value the source option allows. Group types are read and the
// managers called off the GUI thread, in the order of the entries.
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageForward.h"

namespace {

// Send statuses the managers are given for forwarded media.
constexpr int kStatusImage = 2;
constexpr int kStatusVoice = 1;
constexpr int kStatusVideo = 3;
constexpr int kStatusFile = 1;
constexpr int kStatusAlbum = 2;

// Type 1 is the anonymous kind. A group that is not found, or has no type, counts as not
// anonymous, so the source stays named. Reads the database, so it runs on the re-send queue.
bool readAnonymousGroup(qint64 groupId) {
  const GroupInfoPtr group = GroupInfo::readByGroupID(groupId);
  return group && group->type.value_or(0) == 1;
}

// The default performer, run on the re-send queue. An empty account name selects the group
// manager, and only the chosen manager is set; resend() has already dropped calls with neither
// target.
void sendWithManagers(const forwarding::ResendCall& call, const QString& accountName, std::optional<qint64> groupId) {
  const bool toGroup = accountName.isEmpty();
  PersistentIMManager* persistent = toGroup ? nullptr : &PersistentIMManager::instance();
  GroupIMManager* group = toGroup ? &GroupIMManager::instance() : nullptr;
  // Texts and contact cards carry no status; the 0 they get here is not passed on.
  const int status = call.sendStatus.value_or(0);
  switch (call.messageType) {
    case MessageProtocol::kTypeText:
      if (persistent) {
        persistent->sendMessageQuoteInfo(call.text, accountName, std::nullopt, std::nullopt, call.forwardFrom);
      } else {
        group->sendMessageForwardFrom(call.text, groupId, std::nullopt, std::nullopt, call.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeImage:
      if (persistent) {
        persistent->sendImageTypeMessageToReceiver(accountName, status, call.mediaInfo, call.forwardFrom);
      } else {
        group->sendImageTypeMessageToReceiverGroupID(groupId, status, call.mediaInfo, call.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeVoice:
      if (persistent) {
        persistent->sendVoiceTypeMessageToReceiver(accountName, status, call.mediaInfo, call.forwardFrom);
      } else {
        group->sendVoiceTypeMessageToReceiverGroupID(groupId, status, call.mediaInfo, call.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeVideo:
      if (persistent) {
        persistent->sendVideoTypeMessageToReceiver(accountName, status, call.mediaInfo, call.forwardFrom);
      } else {
        group->sendVideoTypeMessageToReceiverGroupID(groupId, status, call.mediaInfo, call.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeFile:
      if (persistent) {
        persistent->sendFileTypeMessageToReceiver(accountName, status, call.mediaInfo, call.forwardFrom);
      } else {
        group->sendFileTypeMessageToReceiverGroupID(groupId, status, call.mediaInfo, call.forwardFrom);
      }
      break;
    case MessageProtocol::kTypeContactCard:
      if (persistent) {
        persistent->sendContactInfoWithContactAccountName(call.contactUserName, accountName);
      } else {
        group->sendContactInfoWithContactAccountName(call.contactUserName, groupId);
      }
      break;
    case MessageProtocol::kTypeAlbum:
      if (persistent) {
        persistent->sendAlbumTypeMessageToReceiver(accountName, status, call.mediaInfos, call.forwardFrom);
      } else {
        group->sendAlbumTypeMessageToReceiverGroupID(groupId, status, call.mediaInfos, call.forwardFrom);
      }
      break;
    // resendCall gives no call for other kinds, so nothing is expected to arrive here.
    default:
      break;
  }
}

// Current performer, by reference so that tests can replace it. resend() copies it before
// queueing.
BaseMessageForward::ResendPerformer& performer() {
  static BaseMessageForward::ResendPerformer performer = sendWithManagers;
  return performer;
}

// Kept like the performer, and likewise copied by resend() before queueing.
forwarding::AnonymousGroupCheck& anonymousCheck() {
  static forwarding::AnonymousGroupCheck check = readAnonymousGroup;
  return check;
}

}  // namespace

namespace forwarding {

// Builds the call without sending anything. The source starts as hidden and is named only when the
// option is on and the message does not come from an anonymous group. The check is asked at most
// once per call, which resend() relies on when it notes a single group id.
std::optional<ResendCall> resendCall(const ForwardInfo& info, bool showMessageSource,
                                     const AnonymousGroupCheck& isAnonymousGroup) {
  if (const auto* photos = std::get_if<QList<std::shared_ptr<AlbumMedia>>>(&info.message)) {
    ResendCall call;
    call.messageType = MessageProtocol::kTypeAlbum;
    call.sendStatus = kStatusAlbum;
    for (const auto& photo : *photos) {
      // Null photos and photos without a payload are left out, the others keep their order: of
      // three photos with a null second one, the first and third are sent.
      if (!photo) continue;
      if (const std::optional<QJsonObject> payload = photo->txtDict()) call.mediaInfos.append(*payload);
    }
    call.forwardFrom = kHiddenSource;
    // The first photo speaks for the whole album: its group is checked and its sender is named. If
    // it is null the source stays hidden, even when later photos have a sender.
    if (showMessageSource && !photos->isEmpty() && photos->first()) {
      const auto& first = photos->first();
      const bool anonymous = first->isGroup() && isAnonymousGroup(first->chatroomId.value_or(0));
      if (!anonymous) call.forwardFrom = first->sender;
    }
    return call;
  }
  const auto& record = std::get<std::shared_ptr<MessageProtocol>>(info.message);
  // Only one-to-one and group message records are re-sent one by one.
  if (!record || !(dynamic_cast<Chat*>(record.get()) || dynamic_cast<GroupChat*>(record.get()))) return std::nullopt;
  ResendCall call;
  // A missing kind becomes -1 and ends in the default case as not re-sent.
  call.messageType = record->messageType.value_or(-1);
  call.forwardFrom = kHiddenSource;
  if (showMessageSource) {
    // The check is skipped for one-to-one records, whose source can be named without reading a
    // group.
    const bool anonymous = record->isGroup() && isAnonymousGroup(record->chatroomId.value_or(0));
    if (!anonymous) call.forwardFrom = record->sender;
  }
  // A record without a payload gives an empty object, so a media kind still yields a call, with
  // empty media info.
  const QJsonObject payload = record->txtDict().value_or(QJsonObject());
  switch (call.messageType) {
    case MessageProtocol::kTypeText:
      call.text = record->getMessageString();
      return call;
    case MessageProtocol::kTypeImage:
      call.sendStatus = kStatusImage;
      break;
    case MessageProtocol::kTypeVoice:
      call.sendStatus = kStatusVoice;
      break;
    case MessageProtocol::kTypeVideo:
      call.sendStatus = kStatusVideo;
      break;
    case MessageProtocol::kTypeFile:
      call.sendStatus = kStatusFile;
      break;
    case MessageProtocol::kTypeContactCard:
      call.contactUserName = payload.value(QStringLiteral("user_name")).toString();
      // The managers' contact card call takes no forwarded-from value, so the one set above is
      // dropped.
      call.forwardFrom.clear();
      return call;
    // Albums end here too when they come as a single record: they are re-sent only as a list of
    // photos.
    default:
      return std::nullopt;
  }
  // Reached by the four media kinds only; texts and contact cards have returned by now.
  call.mediaInfo = payload;
  return call;
}

}  // namespace forwarding

// The parameter hides the function of the same name, hence the `::`. An empty performer restores
// the managers. Re-sends already queued keep the performer they were given.
void BaseMessageForward::setResendPerformerForTesting(ResendPerformer performer) {
  ::performer() = performer ? std::move(performer) : ResendPerformer(sendWithManagers);
}

// An empty check restores the database read.
void BaseMessageForward::setAnonymousGroupCheckForTesting(forwarding::AnonymousGroupCheck check) {
  anonymousCheck() = check ? std::move(check) : forwarding::AnonymousGroupCheck(readAnonymousGroup);
}

// The account name wins when an entry has both targets, so one entry is never sent twice. Entries
// are queued in list order.
void BaseMessageForward::sendMessageWithForwardInfos(const QList<forwarding::ForwardInfo>& infos,
                                                     bool showMessageSource) {
  for (const forwarding::ForwardInfo& info : infos) {
    if (!info.accountName.isEmpty()) {
      sendMessage(info.message, info.accountName, showMessageSource);
    } else if (info.groupId) {
      sendMessage(info.message, info.groupId, showMessageSource);
    }
  }
}

void BaseMessageForward::sendMessage(const forwarding::ForwardedMessage& message, const QString& accountName,
                                     bool showMessageSource) {
  resend({message, accountName, std::nullopt}, showMessageSource);
}

// An unset id is accepted and dropped in resend().
void BaseMessageForward::sendMessage(const forwarding::ForwardedMessage& message, std::optional<qint64> groupId,
                                     bool showMessageSource) {
  resend({message, QString(), groupId}, showMessageSource);
}

// Works in two halves: the call is built at once from the records, then one queued task settles
// the source and sends.
void BaseMessageForward::resend(const forwarding::ForwardInfo& info, bool showMessageSource) {
  // With neither target the performer would choose the group manager and have no id to give it.
  if (info.accountName.isEmpty() && !info.groupId) return;
  // The records are read here, on the GUI thread; only the group's type is read off it, and
  // decides whether the source stays named.
  std::optional<qint64> groupToCheck;
  std::optional<forwarding::ResendCall> call =
      forwarding::resendCall(info, showMessageSource, [&groupToCheck](qint64 groupId) {
        groupToCheck = groupId;
        return false;
      });
  if (!call) {
    DLogInfo("forward re-send: a message of this kind is not re-sent");
    return;
  }
  // Both are copied here so that the queued task does not read the replaceable slots from another
  // thread.
  const ResendPerformer send = ::performer();
  const forwarding::AnonymousGroupCheck check = anonymousCheck();
  // One serial queue keeps the re-sends in the order they were asked for.
  static const auto queue = platform::DispatchQueue::create("DNMR.BaseMessageForward.resend");
  // Check and send share one task, so a slow group read delays later re-sends but cannot let them
  // overtake. `mutable` lets the task change its own copy of the call.
  queue->async([info, call = *call, groupToCheck, send, check]() mutable {
    if (groupToCheck && check(*groupToCheck)) call.forwardFrom = forwarding::kHiddenSource;
    send(call, info.accountName, info.groupId);
  });
}
