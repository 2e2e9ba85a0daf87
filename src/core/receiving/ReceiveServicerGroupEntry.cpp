// DNMRIMMessageReceiveServicer, patchReceive_: pages of group and anonymous-group message boxes.
// Each record is checked (the group is known, the account is a receiver, the sender is the one the
// service vouches for) and handed by its kind to the group processing; afterwards the read times
// that other members' messages imply are applied on the internal queue.
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <limits>
#include <optional>

#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/ChatRoomLastMessages.h"

namespace {

constexpr const char* kPayloadNilLog = "receive 1v1 message payload is nil";
constexpr const char* kBeforeInviteLog = "receive group(id: %@) message server time before invite time";
constexpr const char* kSenderMismatchLog = "receive group message sender %@ does not match the service's sender %@";
constexpr const char* kMessageBox = "MessageBox";

constexpr int kGroupType = 0;
constexpr int kAnonymousGroupType = 1;

using foundation::kTypeAlbumCoverChanged;
using foundation::kTypeAlbumPosted;
using foundation::kTypeConference;
using foundation::kTypeContactCard;
using foundation::kTypeFile;
using foundation::kTypeGif;
using foundation::kTypeKanbanAllCardsMoved;
using foundation::kTypeKanbanCardAdded;
using foundation::kTypeKanbanDueDateAdded;
using foundation::kTypePin;
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypePostShared;
using foundation::kTypeReaction;
using foundation::kTypeSticker;
using foundation::kTypeText;
using foundation::kTypeVideo;
using foundation::kWireDelete;
using foundation::kWireEdit;
using foundation::kWireGroupAnnouncement;
using foundation::kWireImage;
using foundation::kWireReminder;
using foundation::kWireScheduledFile;
using foundation::kWireScheduledImage;
using foundation::kWireScheduledText;
using foundation::kWireScheduledVideo;
using foundation::kWireScheduledVoice;
using foundation::kWireVoice;

// Content kinds both group forms store.
bool isContentKind(int kind) {
  if (kind >= kTypeAlbumPosted && kind <= kTypeAlbumCoverChanged) return true;
  if (kind >= kTypeKanbanCardAdded && kind <= kTypeKanbanAllCardsMoved) return true;
  switch (kind) {
    case kTypeText:
    case kWireImage:
    case kWireVoice:
    case kTypeVideo:
    case kTypeGif:
    case kTypeFile:
    case kTypePin:
    case kTypeSticker:
    case kTypeContactCard:
    case kTypeConference:
    case kTypeReaction:
    case kWireScheduledText:
    case kTypePostAdded:
    case kTypePostShared:
    case kTypePostCommented:
      return true;
    default:
      return false;
  }
}

// Content kinds only groups store (scheduled media and one kanban notice).
bool isGroupOnlyContentKind(int kind) {
  return kind == kWireScheduledImage || kind == kWireScheduledVoice || kind == kWireScheduledVideo ||
         kind == kWireScheduledFile || kind == kTypeKanbanDueDateAdded;
}

// Whether the envelope came from this very device; only deletes and edits ask, so content rows
// read the sending device once, with their other fields.
bool isOwnDeviceEcho(const engine::EnvelopeFields& fields, bool selfMsg, const QString& deviceUuid) {
  return selfMsg && !deviceUuid.isEmpty() &&
         foundation::stringOfValue(fields[engine::EnvelopeFields::Uuid]) == deviceUuid;
}

// The kind of an envelope; an absent "type" is a text.
int kindOf(const engine::EnvelopeFields& fields) {
  const std::optional<qint64> kind = foundation::integerOfValue(fields[engine::EnvelopeFields::Type]);
  if (!kind) return kTypeText;
  if (*kind < std::numeric_limits<int>::min() || *kind > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(*kind);
}

std::optional<qint64> presentNumber(qint64 value) {
  return value != 0 ? std::optional<qint64>(value) : std::nullopt;
}

// The group id of a topic "<kind>/<id>/MessageBox"; none for any other form.
std::optional<qint64> groupIdOfTopic(const QStringList& parts) {
  if (parts.size() < 3 || parts.at(2) != QLatin1String(kMessageBox)) return std::nullopt;
  bool ok = false;
  const qint64 id = parts.at(1).toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A record of a group page that names its group: the group and the service's numbers.
struct GroupRecord {
  qint64 groupId = 0;
  std::optional<qint64> globalId;
  std::optional<qint64> serverTime;
  std::optional<qint64> topicSequenceId;
};

// Nullopt for a record without payload (logged) or one whose topic names no group.
std::optional<GroupRecord> groupRecordOf(const GetMessageResultPtr& record) {
  if (!record || record->payload.isEmpty()) {
    DLogInfo(kPayloadNilLog);
    return std::nullopt;
  }
  const std::optional<qint64> groupId = groupIdOfTopic(DNMRIMMessageReceiveServicer::splitTopic(record->topic));
  if (!groupId) return std::nullopt;
  return GroupRecord{*groupId, presentNumber(record->globalId), presentNumber(record->serverTime),
                     presentNumber(record->topicSequenceId)};
}

// Deletes and edits; those this device sent come back as echoes and were applied when sent. False
// when a row was not stored.
bool processDeleteOrEdit(DNMRIMMessageReceiveServicer& servicer, int kind, const GroupRecord& at, const QString& owner,
                         const QJsonObject& payload, const QString& sender, bool selfMsg, bool ownDeviceEcho,
                         database::Connection& db) {
  if (ownDeviceEcho) return true;
  if (kind == kWireDelete) {
    return servicer.processGroup_processDeleteMessageWithGroupID(at.groupId, owner, payload, sender, selfMsg,
                                                                 at.serverTime, db);
  }
  if (kind == kWireEdit) {
    return servicer.processGroup_processEditMessageWithGroupID(at.groupId, owner, payload, sender, selfMsg, at.globalId,
                                                               at.topicSequenceId, at.serverTime, db);
  }
  return true;
}

// Per group: the last incoming content message of the page (its sender and server time).
struct ReadMark {
  QString sender;
  double checkTime = 0;  // seconds since 1970
  qint64 groupId = 0;
};
using ReadMarks = QMap<QString, ReadMark>;

void noteReadMark(ReadMarks& marks, qint64 groupId, const QString& sender, std::optional<qint64> serverTime) {
  ReadMark mark;
  mark.sender = sender;
  mark.checkTime = static_cast<double>(serverTime.value_or(0)) / 1000.0;
  mark.groupId = groupId;
  marks.insert(QString::number(groupId), mark);
}

}  // namespace

bool DNMRIMMessageReceiveServicer::patchReceive_receiveChatRoomMessageBox(const engine::FetchedPage& page,
                                                                          const QString& topic,
                                                                          database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  const QString account = userName();
  const QString deviceUuid = uuid();
  ReadMarks marks;
  // Each group's last message is written once, before the page is announced.
  const rooms::LastMessageHold lastMessages(db);

  // A page holds one group's records, and nothing in it changes the group's invite time: each
  // stored group is read once per page.
  QHash<qint64, GroupInfoPtr> pageGroups;
  receiving::PageScope scope(*this, page, receiving::PageChecks::Form::Group);
  for (const GetMessageResultPtr& record : page) {
    const std::optional<GroupRecord> at = groupRecordOf(record);
    if (!at) continue;
    const QJsonObject& payload = record->payload;
    const qint64 groupId = at->groupId;

    GroupInfoPtr group = pageGroups.value(groupId);
    if (!group) {
      group = GroupInfo::readByGroupID(groupId, db);
      if (group) pageGroups.insert(groupId, group);
    }
    if (group) {
      // Messages from before the account joined are not the account's to see.
      if (group->receiveInviteTime &&
          *group->receiveInviteTime * 1000.0 > static_cast<double>(at->serverTime.value_or(0))) {
        DLogInfo(kBeforeInviteLog, groupId);
        continue;
      }
    } else if (!autoAddGroupID(groupId, kGroupType, db)) {
      return receiving::pageNotStored(*this, topic, record->sequenceId);
    }

    const int kind = kindOf(record->fields);
    // The page's sets follow what texts write; any other kind may write what they hold.
    if (kind != kTypeText) scope.checks().stopFollowing();
    if (kind == kWireGroupAnnouncement) {
      if (!processGroupMessage_processGroupAnnounceMessage(groupId, account, payload, at->globalId, at->topicSequenceId,
                                                           at->serverTime, db)) {
        return receiving::pageNotStored(*this, topic, record->sequenceId);
      }
      continue;
    }
    const QString sender = foundation::stringOfValue(record->fields[engine::EnvelopeFields::UserId]);
    if (sender.isNull()) continue;
    // The service fills in who published the record; an envelope naming someone else is forged.
    if (record->sender != sender) {
      DLogWarn(kSenderMismatchLog, sender, record->sender);
      continue;
    }
    const bool selfMsg = !account.isEmpty() && sender == account;
    const QString receiver = foundation::stringOfValue(record->fields[engine::EnvelopeFields::Receiver]);
    if (!selfMsg && !GroupChat::checkReceiverListStr(receiver, account)) continue;

    bool stored = true;
    if (isContentKind(kind) || isGroupOnlyContentKind(kind)) {
      stored = processGroupMessage_processMessageWithControlType(kind, groupId, false, account, record->fields, sender,
                                                                 selfMsg, at->globalId, at->topicSequenceId,
                                                                 at->serverTime, db);
      if (stored && !selfMsg) noteReadMark(marks, groupId, sender, at->serverTime);
    } else if (kind == kWireDelete || kind == kWireEdit) {
      stored = processDeleteOrEdit(*this, kind, *at, account, payload, sender, selfMsg,
                                   isOwnDeviceEcho(record->fields, selfMsg, deviceUuid), db);
    } else if (kind == kWireReminder) {
      processGroup_processReminderMessageWithGroupID(groupId, account, payload, sender, selfMsg, at->globalId,
                                                     at->topicSequenceId, at->serverTime, db);
    }
    if (!stored) return receiving::pageNotStored(*this, topic, record->sequenceId);
  }

  if (!marks.isEmpty()) {
    asyncOnInternalQueue([marks](DNMRIMMessageReceiveServicer& self) {
      const QString owner = self.userName();
      for (const ReadMark& mark : marks) {
        self.processGroupMessage_processRceiveReadTime(mark.checkTime, mark.sender, mark.groupId);
        self.processGroupMessage_processBurnMsgRceiveReadTime(mark.checkTime, mark.groupId, owner);
      }
    });
  }
  return true;
}

bool DNMRIMMessageReceiveServicer::patchReceive_receiveAnonymousChatRoomMessageBox(const engine::FetchedPage& page,
                                                                                   const QString& topic,
                                                                                   database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  const QString deviceUuid = uuid();
  ReadMarks marks;
  // Per group, the owner name of the read-time follow-up.
  QMap<QString, QString> owners;
  const rooms::LastMessageHold lastMessages(db);
  receiving::PageScope scope(*this, page, receiving::PageChecks::Form::Group);

  for (const GetMessageResultPtr& record : page) {
    const std::optional<GroupRecord> at = groupRecordOf(record);
    if (!at) continue;
    const QJsonObject& payload = record->payload;
    const qint64 groupId = at->groupId;
    if (!autoAddGroupID(groupId, kAnonymousGroupType, db))
      return receiving::pageNotStored(*this, topic, record->sequenceId);

    // Members appear under their anonymous names, which the service does not vouch for by name.
    const QString sender = foundation::stringOfValue(record->fields[engine::EnvelopeFields::UserId]);
    if (sender.isNull()) continue;
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId, db);
    const QString ownName = group && !group->anonymous_name.isEmpty() ? group->anonymous_name : QString();
    const bool selfMsg = !ownName.isNull() && sender == ownName;

    const int kind = kindOf(record->fields);
    if (kind != kTypeText) scope.checks().stopFollowing();
    const QString receiver = foundation::stringOfValue(record->fields[engine::EnvelopeFields::Receiver]);
    // Without an anonymous name the account is addressed only by "*".
    const bool addressed =
        ownName.isNull() ? receiver == QLatin1String("*") : GroupChat::checkReceiverListStr(receiver, ownName);
    if (!selfMsg && !addressed) continue;

    bool stored = true;
    if (isContentKind(kind)) {
      stored = processGroupMessage_processMessageWithControlType(kind, groupId, false, ownName, record->fields, sender,
                                                                 selfMsg, at->globalId, at->topicSequenceId,
                                                                 at->serverTime, db);
      if (stored && !selfMsg) {
        noteReadMark(marks, groupId, sender, at->serverTime);
        owners.insert(QString::number(groupId), ownName.isNull() ? userName() : ownName);
      }
    } else if (kind == kWireDelete || kind == kWireEdit) {
      stored = processDeleteOrEdit(*this, kind, *at, ownName, payload, sender, selfMsg,
                                   isOwnDeviceEcho(record->fields, selfMsg, deviceUuid), db);
    }
    if (!stored) return receiving::pageNotStored(*this, topic, record->sequenceId);
  }

  if (!marks.isEmpty()) {
    asyncOnInternalQueue([marks, owners](DNMRIMMessageReceiveServicer& self) {
      for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        const ReadMark& mark = it.value();
        self.processGroupMessage_processRceiveReadTime(mark.checkTime, mark.sender, mark.groupId);
        self.processGroupMessage_processBurnMsgRceiveReadTime(mark.checkTime, mark.groupId, owners.value(it.key()));
      }
    });
  }
  return true;
}
