// DNMRIMMessageReceiveServicer, patchReceive_: the entries of fetched pages per topic kind.
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QUuid>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/database/records/ProcessedSequenceId.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"

namespace {

using foundation::integerExistForKey;

constexpr const char* kPayloadNilLog = "receive 1v1 message payload is nil";
constexpr const char* kNoTopicUserLog = "receive 1v1 message no topicUser";
constexpr const char* kHaveGroupIdLog = "receive 1v1 message but have group_id";
constexpr const char* kNoSenderLog = "receive no sender message";
constexpr const char* kSenderMismatchLog = "receive 1v1 message sender %@ does not match the service's sender %@";
constexpr const char* kNotOwnTopicLog = "不是自己的Topic sender也不是自己 就不要處理這條訊息了";
constexpr const char* kBlockedLog = "receive Block user message. %@";
constexpr const char* kOldTypeLog = "receive old type message";
constexpr const char* kLogUploadLog = "receive log upload request from own device";
constexpr const char* kLogUploadIgnoredLog = "ignore log upload request from %@";

constexpr int kNoKind = -1;

using foundation::kTypeAlbumCoverChanged;
using foundation::kTypeAlbumPosted;
using foundation::kTypeCallHistory;
using foundation::kTypeContactCard;
using foundation::kTypeFile;
using foundation::kTypeGif;
using foundation::kTypeKanbanAllCardsMoved;
using foundation::kTypeKanbanCardAdded;
using foundation::kTypeKanbanDueDateAdded;
using foundation::kTypeKanbanShared;
using foundation::kTypePin;
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypePostShared;
using foundation::kTypeReaction;
using foundation::kTypeSticker;
using foundation::kTypeText;
using foundation::kTypeTransferPoint;
using foundation::kTypeVideo;
using foundation::kWireBotDelete;
using foundation::kWireBusinessMenu;
using foundation::kWireDelete;
using foundation::kWireDeleteForMe;
using foundation::kWireDeleteRooms;
using foundation::kWireEdit;
using foundation::kWireImage;
using foundation::kWireKeyAsked;
using foundation::kWireKeySaved;
using foundation::kWireLogUpload;
using foundation::kWireOtherImage;
using foundation::kWireOtherText;
using foundation::kWireReminder;
using foundation::kWireReminderNoRead;
using foundation::kWireScheduledFile;
using foundation::kWireScheduledImage;
using foundation::kWireScheduledText;
using foundation::kWireScheduledVideo;
using foundation::kWireScheduledVoice;
using foundation::kWireVoice;

bool isOldKind(int kind) {
  switch (kind) {
    case 80:
    case 81:
    case kWireKeySaved:
    case kWireKeyAsked:
    case 120:
    case 121:
    case 122:
    case 123:
    case 3000:
    case 3001:
      return true;
    default:
      return false;
  }
}

// Content kinds that every one-to-one topic stores.
bool isBasicContentKind(int kind) {
  return kind == kTypeText || kind == kWireImage || kind == kTypeFile || kind == kWireOtherText ||
         kind == kWireOtherImage;
}

// Content kinds of the message box and the secret base.
bool isSecretBaseContentKind(int kind) {
  if (isBasicContentKind(kind)) return true;
  if (kind >= kTypeAlbumPosted && kind <= kTypeAlbumCoverChanged) return true;
  if (kind >= kTypeKanbanCardAdded && kind <= kTypeKanbanAllCardsMoved) return true;
  switch (kind) {
    case kWireVoice:
    case kTypeVideo:
    case kTypeGif:
    case kTypePin:
    case kTypeSticker:
    case kTypeContactCard:
    case kTypeReaction:
    case kWireScheduledText:
    case kTypePostAdded:
    case kTypePostShared:
    case kTypePostCommented:
    case kTypeTransferPoint:
      return true;
    default:
      return false;
  }
}

bool isMessageBoxContentKind(int kind) {
  if (isSecretBaseContentKind(kind)) return true;
  switch (kind) {
    case kTypeCallHistory:
    case kWireScheduledImage:
    case kWireScheduledVoice:
    case kWireScheduledVideo:
    case kWireScheduledFile:
    case kTypeKanbanShared:
    case kTypeKanbanDueDateAdded:
      return true;
    default:
      return false;
  }
}

// Control kinds whose repeated delivery is recognised by sequence id.
bool isSequenceCheckedKind(int kind) {
  switch (kind) {
    case 12:
    case kWireDelete:
    case kWireEdit:
    case kWireDeleteForMe:
    case kWireDeleteRooms:
    case 77:
    case 80:
    case 81:
    case 91:
    case kWireKeyAsked:
    case kTypeReaction:
      return true;
    default:
      return false;
  }
}

int kindOfNumber(const std::optional<qint64>& kind) {
  if (!kind || *kind < std::numeric_limits<int>::min() || *kind > std::numeric_limits<int>::max()) return kNoKind;
  return static_cast<int>(*kind);
}

int kindOf(const QJsonObject& payload) {
  return kindOfNumber(integerExistForKey(payload, QStringLiteral("type")));
}

int kindOf(const engine::EnvelopeFields& fields) {
  return kindOfNumber(foundation::integerOfValue(fields[engine::EnvelopeFields::Type]));
}

QString newBatchTag() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<qint64> presentNumber(qint64 value) {
  return value != 0 ? std::optional<qint64>(value) : std::nullopt;
}

// The envelope's sender, when the service vouches for it: the record's own sender (filled by
// the service from the publishing login) must be the same account. `normalise` maps both names
// to the form the topic uses before they are compared. Null when the record must be dropped.
QString checkedSender(const GetMessageResult& record, const std::function<QString(const QString&)>& normalise) {
  const QString envelopeSender = foundation::stringOfValue(record.fields[engine::EnvelopeFields::UserId]);
  if (envelopeSender.isEmpty()) {
    DLogInfo(kNoSenderLog);
    return {};
  }
  const QString serviceSender = record.sender.isEmpty() ? QString() : normalise(record.sender);
  const QString sender = normalise(envelopeSender);
  if (serviceSender.isEmpty() || serviceSender != sender) {
    DLogWarn(kSenderMismatchLog, envelopeSender, record.sender);
    return {};
  }
  return sender;
}

QString displayNameOf(const engine::EnvelopeFields& fields, const QString& sender) {
  const QString displayName = foundation::stringOfValue(fields[engine::EnvelopeFields::DisplayName]);
  if (!displayName.isNull()) return displayName;
  const QString encoded = foundation::stringOfValue(fields[engine::EnvelopeFields::DisplayNameB64]);
  if (!encoded.isNull()) {
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) return QString::fromUtf8(*decoded);
  }
  return sender;
}

// Senders already looked up in this page: a page mostly holds a few senders' messages, and the
// contact row does not change while the page is stored.
// The value is the blocked contact's account name, or null when the sender is not blocked.
using BlockedSenders = QHash<QString, QString>;

bool isBlockedSender(const QString& sender, database::Connection& db, BlockedSenders& known) {
  auto it = known.constFind(sender);
  if (it == known.constEnd()) {
    const ContactPtr contact = Contact::readByAccountName(sender, db);
    it = known.insert(sender, contact && contact->isBlock ? contact->accountName : QString());
  }
  if (it.value().isNull()) return false;
  DLogInfo(kBlockedLog, it.value());
  return true;
}

// The sender of a message-box record when the record is taken: it belongs to a one-to-one topic,
// the service vouches for its sender, the account is a party to it, the sender is not blocked
// (others are added to the contacts first) and its kind is still in use. Empty when it is dropped.
QString acceptedSender(DNMRIMMessageReceiveServicer& servicer, const GetMessageResultPtr& record, int kind,
                       const QString& account, BlockedSenders& blocked, database::Connection& db) {
  if (!record) {
    DLogInfo(kPayloadNilLog);
    return {};
  }
  // The topic's second part, "user/<owner>/...", read in place.
  const QString& topic = record->topic;
  const qsizetype ownerStart = topic.indexOf(QLatin1Char('/')) + 1;
  const qsizetype ownerEnd = ownerStart > 0 ? topic.indexOf(QLatin1Char('/'), ownerStart) : -1;
  const QStringView topicOwner =
      ownerStart > 0 ? QStringView(topic).mid(ownerStart, ownerEnd < 0 ? -1 : ownerEnd - ownerStart) : QStringView();
  if (topicOwner.isEmpty()) {
    DLogInfo(kNoTopicUserLog);
    return {};
  }
  if (record->fields.contains(engine::EnvelopeFields::GroupId)) {
    DLogInfo(kHaveGroupIdLog);
    return {};
  }
  const QString sender = checkedSender(*record, [](const QString& name) { return name; });
  if (sender.isEmpty()) return {};
  if (topicOwner != account && sender != account) {
    DLogInfo(kNotOwnTopicLog);
    return {};
  }
  if (sender != account) {
    servicer.autoAddContactByName(sender, displayNameOf(record->fields, sender), QString(), db);
    if (isBlockedSender(sender, db, blocked)) return {};
  }
  if (isOldKind(kind)) {
    DLogInfo(kOldTypeLog);
    return {};
  }
  return sender;
}

// The message box's kinds other than content, edits and deletes: a service account's menu, a
// request for the logs, reminders and unread reminders.
void processOtherKind(DNMRIMMessageReceiveServicer& servicer, int kind, const GetMessageResult& record,
                      const QString& sender, bool selfMsg, std::optional<qint64> globalId,
                      std::optional<qint64> serverTime, database::Connection& db, const QString& sn) {
  const QJsonObject& payload = record.payload;
  if (kind == kWireBusinessMenu) {
    servicer.process_BusinessAccountMenuMessage(sender, selfMsg, db, sn);
  } else if (kind == kWireLogUpload) {
    // Only the account's own devices may ask this one for its logs.
    if (selfMsg) {
      DLogInfo(kLogUploadLog);
      DNMRLogManager::instance()->zipArchiveAndUploadDDLogFileToServer();
    } else {
      DLogWarn(kLogUploadIgnoredLog, sender);
    }
  } else if (kind == kWireReminder) {
    servicer.process_ReminderMessage(payload, sender, selfMsg, globalId, record.topicSequenceId, serverTime, db, sn);
  } else if (kind == kWireReminderNoRead) {
    const std::optional<qint64> sendTime = integerExistForKey(payload, QStringLiteral("send_time"));
    servicer.process_ReminderNoReadMessage(payload, globalId, record.topicSequenceId,
                                           sendTime ? std::optional<double>(double(*sendTime) / 1000.0) : std::nullopt,
                                           db, sn);
  }
}

}  // namespace

bool DNMRIMMessageReceiveServicer::patchReceive_receiveMessageBox(const engine::FetchedPage& page, const QString& topic,
                                                                  database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  const QString account = userName();
  const QString deviceUuid = uuid();
  const QString sn = newBatchTag();
  const bool checkProcessed = !FeatureControl::instance().enableNewGetMessage();
  // Per peer, the server time of its last content message: it has read ours up to then.
  QMap<QString, double> readTimes;
  // Each room's last message is written once, before the page is announced.
  const rooms::LastMessageHold lastMessages(db);
  receiving::PageScope scope(*this, page, receiving::PageChecks::Form::OneToOne);
  receiving::PageChecks& checks = scope.checks();

  BlockedSenders blocked;
  for (const GetMessageResultPtr& record : page) {
    // The envelope's kind is read once here for every check below.
    const int kind = record ? kindOf(record->fields) : kNoKind;
    const QString sender = acceptedSender(*this, record, kind, account, blocked, db);
    if (sender.isEmpty()) continue;
    const QJsonObject& payload = record->payload;

    const bool selfMsg = sender == account;
    const std::optional<qint64> globalId = presentNumber(record->globalId);
    const std::optional<qint64> serverTime = presentNumber(record->serverTime);

    if (checkProcessed && isProcessedSequenceId(record->sequenceId, kind, db)) continue;

    // The page's sets follow what texts write; any other kind may write what they hold.
    if (kind != kTypeText) checks.stopFollowing();
    bool stored = true;
    if (isMessageBoxContentKind(kind)) {
      stored = process_MessageWithControlType(kind, record->fields, sender, selfMsg, globalId, record->topicSequenceId,
                                              serverTime, db, sn);
      if (stored && !selfMsg && serverTime) readTimes.insert(sender, static_cast<double>(*serverTime) / 1000.0);
    } else if (kind == kWireDelete || kind == kWireEdit) {
      // Only deletes and edits need the sending device: content rows read it with their fields.
      if (selfMsg && !deviceUuid.isEmpty() &&
          foundation::stringOfValue(record->fields[engine::EnvelopeFields::Uuid]) == deviceUuid)
        continue;
      if (kind == kWireDelete) {
        stored = process_DeleteMessage(payload, sender, selfMsg, serverTime, db, sn);
      } else {
        stored = process_EditMessage(payload, sender, selfMsg, globalId, record->topicSequenceId, serverTime, db, sn);
      }
    } else {
      processOtherKind(*this, kind, *record, sender, selfMsg, globalId, serverTime, db, sn);
    }

    if (!stored || !checks.recordProcessed(record->sequenceId, db))
      return receiving::pageNotStored(*this, topic, record->sequenceId);
  }
  if (!checks.writeProcessed(db))
    return receiving::pageNotStored(*this, topic,
                                    page.isEmpty() || !page.constLast() ? 0 : page.constLast()->sequenceId);

  if (!readTimes.isEmpty()) {
    asyncOnInternalQueue([readTimes](DNMRIMMessageReceiveServicer& self) {
      for (auto it = readTimes.constBegin(); it != readTimes.constEnd(); ++it) {
        self.processMessage_processRceiveReadTime(it.value(), it.key());
      }
    });
  }
  return true;
}

bool DNMRIMMessageReceiveServicer::isProcessedSequenceId(qint64 sequenceId, const QJsonObject& payload,
                                                         database::Connection& db) {
  return isProcessedSequenceId(sequenceId, kindOf(payload), db);
}

bool DNMRIMMessageReceiveServicer::isProcessedSequenceId(qint64 sequenceId, int kind, database::Connection& db) {
  receiving::PageChecks* const page = pageChecks();
  const qint64 earliest = page ? page->earliestSequenceId()
                               : AccountPreferenceManager::instance().getEarliestSequenceIDByAccountName(userName());
  const bool older = earliest != 0 && sequenceId < earliest;
  if (!isSequenceCheckedKind(kind)) return older;
  if (older) return true;
  return page ? page->isProcessed(sequenceId, db) : ProcessedSequenceId::readBySequenceId(sequenceId, db) != nullptr;
}

bool DNMRIMMessageReceiveServicer::patchReceive_receiveBotBroadcast(const engine::FetchedPage& page,
                                                                    const QString& topic, database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  const QString account = userName();
  const QString sn = newBatchTag();
  // Bots are named with a leading "@"; a bare name is the same bot.
  const auto botName = [account](const QString& name) {
    return (name == account || name.startsWith(QLatin1Char('@'))) ? name : QStringLiteral("@") + name;
  };
  const rooms::LastMessageHold lastMessages(db);
  receiving::PageScope scope(*this, page, receiving::PageChecks::Form::OneToOne);

  BlockedSenders blocked;
  for (const GetMessageResultPtr& record : page) {
    if (!record) {
      DLogInfo(kPayloadNilLog);
      continue;
    }
    const QStringList parts = splitTopic(record->topic);
    if (parts.size() != 3 || parts.at(0) != QLatin1String("bot") || !parts.at(1).startsWith(QLatin1Char('@')) ||
        parts.at(2) != QLatin1String("Broadcast")) {
      continue;
    }
    const QJsonObject& payload = record->payload;
    const QString sender = checkedSender(*record, botName);
    if (sender.isEmpty()) continue;
    if (sender != account) {
      autoAddContactByName(sender, QString(), QString(), db);
      if (isBlockedSender(sender, db, blocked)) continue;
    }

    const int kind = kindOf(record->fields);
    // The page's sets follow what texts write; any other kind may write what they hold.
    if (kind != kTypeText) scope.checks().stopFollowing();
    bool stored = true;
    if (isBasicContentKind(kind)) {
      stored = process_MessageWithControlType(kind, record->fields, sender, false, presentNumber(record->globalId),
                                              record->topicSequenceId, presentNumber(record->serverTime), db, sn);
    } else if (kind == kWireDelete || kind == kWireBotDelete) {
      stored = process_DeleteMessage(payload, sender, false, presentNumber(record->serverTime), db, sn);
    } else if (kind == kWireEdit) {
      stored = process_EditMessage(payload, sender, false, presentNumber(record->globalId), record->topicSequenceId,
                                   presentNumber(record->serverTime), db, sn);
    }
    if (!stored) return receiving::pageNotStored(*this, topic, record->sequenceId);
  }
  return true;
}

bool DNMRIMMessageReceiveServicer::patchReceive_receiveSecretbaseMessage(const engine::FetchedPage& page,
                                                                         const QString& topic,
                                                                         database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  const QString account = userName();
  const QString sn = newBatchTag();

  const QString secretBaseName = QStringLiteral("%1secretbase_%2").arg(QStringLiteral("#"), account);
  if (!Contact::readByAccountName(secretBaseName, db)) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = secretBaseName;
    if (!contact->createWithDB(db)) return receiving::pageNotStored(*this, topic, 0);
  }
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(secretBaseName, 0, db);
  if (!room || !room->chatRoomId()) return receiving::pageNotStored(*this, topic, 0);

  const rooms::LastMessageHold lastMessages(db);
  receiving::PageScope scope(*this, page, receiving::PageChecks::Form::OneToOne);
  for (const GetMessageResultPtr& record : page) {
    if (!record) {
      DLogInfo(kPayloadNilLog);
      continue;
    }
    const QJsonObject& payload = record->payload;
    const int kind = kindOf(record->fields);
    if (isOldKind(kind)) {
      DLogInfo(kOldTypeLog);
      continue;
    }
    const QString sender = checkedSender(*record, [](const QString& name) { return name; });
    if (sender.isEmpty()) continue;
    const bool selfMsg = sender == account;

    if (kind != kTypeText) scope.checks().stopFollowing();
    bool stored = true;
    if (isSecretBaseContentKind(kind)) {
      stored = process_MessageWithControlType(kind, record->fields, sender, selfMsg, presentNumber(record->globalId),
                                              record->topicSequenceId, presentNumber(record->serverTime), db, sn);
    } else if (kind == kWireEdit) {
      stored = process_EditMessage(payload, sender, true, presentNumber(record->globalId), record->topicSequenceId,
                                   presentNumber(record->serverTime), db, sn);
    }
    if (!stored) return receiving::pageNotStored(*this, topic, record->sequenceId);
  }
  return true;
}
