// DNMRIMMessageReceiveServicer, announcement_: the account's announcement topic. Activity notices
// become entries of the in-app notification list; key announcements (a peer saved a key for the
// account, or asks for one) go to the key area on the internal queue. Nothing here logs the
// announcement's contents: they name keys.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/shell/FeatureControl.h"

namespace {

using foundation::integerExistForKey;
using foundation::stringExistForKey;

constexpr const char* kPayloadNilLog = "receive 1v1 message payload is nil";
constexpr const char* kKeySenderMismatchLog =
    "receive key announcement sender %@ does not match the service's sender %@";

// Stands for a missing, non-integer or out-of-range "type". It matches none of the kinds tested
// below only as long as no handled kind is -1, so such a payload is dropped at the
// kWireKeyAnnouncement test.
constexpr int kNoKind = -1;

using foundation::kActivityComment;
using foundation::kActivityCommentMention;
using foundation::kActivityNewPost;
using foundation::kActivityNotice;
using foundation::kActivityPostLiked;
using foundation::kActivityReply;
using foundation::kWireKeyAnnouncement;
using foundation::kWireKeyAsked;
using foundation::kWireKeySaved;

const QString kType = QStringLiteral("type");
const QString kUserId = QStringLiteral("user_id");
const QString kGroupId = QStringLiteral("group_id");
const QString kHashContent = QStringLiteral("hash_content");
const QString kSendTime = QStringLiteral("send_time");
const QString kTime = QStringLiteral("time");
const QString kMsg = QStringLiteral("msg");
const QString kKeyId = QStringLiteral("keyId");
const QString kKeyOwner = QStringLiteral("keyOwner");

// The kinds that are listed only while showMomment() is on. kActivityNotice is left out on purpose
// of this set, because announcement_processMessage takes it whatever that switch says.
bool isPostActivityKind(int kind) {
  return kind == kActivityPostLiked || kind == kActivityCommentMention || kind == kActivityComment ||
         kind == kActivityNewPost || kind == kActivityReply;
}

int kindOf(const QJsonObject& dict) {
  const std::optional<qint64> kind = integerExistForKey(dict, kType);
  // The range is checked before the cast, since a narrowed value could pass for a real kind:
  // 4294967297 cut to 32 bits would read as 1.
  if (!kind || *kind < std::numeric_limits<int>::min() || *kind > std::numeric_limits<int>::max()) return kNoKind;
  return static_cast<int>(*kind);
}

// The Base64 text under "hash_content" decoded to text; null when absent or not Base64.
QString decodedHashContent(const QJsonObject& payload) {
  const QJsonValue value = payload.value(kHashContent);
  if (!value.isString()) return {};
  // With AbortOnBase64DecodingErrors a bad character fails the whole decode; the default mode
  // would skip it and hand on altered text.
  const auto decoded =
      QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  return QString::fromUtf8(*decoded);
}

// Milliseconds to seconds, divided as double so the fraction stays: 1500 gives 1.5, where an
// integer division would give 1. An absent key stays nullopt rather than becoming time 0.
std::optional<double> dateOf(const QJsonObject& payload, const QString& key) {
  const std::optional<qint64> ms = integerExistForKey(payload, key);
  if (!ms) return std::nullopt;
  return double(*ms) / 1000.0;
}

}  // namespace

bool DNMRIMMessageReceiveServicer::patchReceive_receiveAnnouncement(const engine::FetchedPage& page, const QString&,
                                                                    database::Connection& db) {
  // The page's rows go to the hub in one task once the page is done.
  const IMManager::PushBatch announced;
  for (const GetMessageResultPtr& record : page) {
    // A null record or a refused announcement costs only itself; the loop goes on and the page
    // still answers true.
    if (!record) {
      DLogInfo(kPayloadNilLog);
      continue;
    }
    // The record's 0 means "no value" and becomes nullopt here. Further down, no global id skips
    // the duplicate check and no server time leaves the entry's time unset, instead of working
    // with 0.
    announcement_processMessage(
        record->payload, record->topic, record->globalId != 0 ? std::optional<qint64>(record->globalId) : std::nullopt,
        record->serverTime != 0 ? std::optional<qint64>(record->serverTime) : std::nullopt, record->sender, db);
  }
  return true;
}

void DNMRIMMessageReceiveServicer::announcement_processMessage(const QJsonObject& payload, const QString& topic,
                                                               std::optional<qint64> global_id,
                                                               std::optional<qint64> server_time,
                                                               const QString& serviceSender, database::Connection& db) {
  const QStringList parts = splitTopic(topic);
  if (parts.size() < 2) return;
  const QString topicOwner = parts.at(1);
  const int kind = kindOf(payload);
  // The mere presence of "group_id" refuses the payload, even with a null value.
  if (payload.contains(kGroupId) || !payload.value(kUserId).isString()) return;
  // Only the account's own topic counts: the second part of the topic must be exactly this
  // servicer's user name.
  if (topicOwner != userName()) return;
  const QString sender = payload.value(kUserId).toString();

  // A post kind with the switch off does not enter this branch; it falls through to the key check
  // below and is dropped there.
  if (kind == kActivityNotice || (isPostActivityKind(kind) && FeatureControl::instance().showMomment())) {
    // A page can be delivered again, so an entry already listed under this kind and global id ends
    // the work before any decoding.
    if (global_id && receiving::ReceiveNotifications::checkExist(kind, *global_id, db)) return;
    const QString content = decodedHashContent(payload);
    // The parse is only a test that the content is JSON; the entry keeps the decoded text itself.
    if (content.isEmpty() || MiscUtil::receiveJson(content).isNull()) return;
    receiving::NotificationListEntry entry;
    entry.type = kind;
    entry.sender = sender;
    entry.globalId = global_id;
    entry.groupId = 0;
    if (server_time) entry.time = double(*server_time) / 1000.0;
    entry.content = content;
    entry.dbAccountName = userName();
    receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
    return;
  }

  if (kind != kWireKeyAnnouncement) return;
  // A key announcement makes this device fetch or upload keys: only the service's word on who
  // sent it counts.
  if (serviceSender.isEmpty() || serviceSender != sender) {
    DLogWarn(kKeySenderMismatchLog, sender, serviceSender);
    return;
  }
  const std::optional<double> sendTime = dateOf(payload, kSendTime);
  std::optional<double> time = dateOf(payload, kTime);
  // "time" falls back to "send_time"; both stay nullopt when neither is given. Only the key
  // request below uses them.
  if (!time) time = sendTime;

  // The announcement is wrapped twice: "hash_content" is Base64 of a JSON object, whose "msg" is a
  // string that holds JSON text again. Each layer that is missing or of the wrong shape ends the
  // work without a log line.
  const QString outerText = decodedHashContent(payload);
  if (outerText.isEmpty()) return;
  const QJsonDocument outer = MiscUtil::receiveJson(outerText);
  if (!outer.isObject()) return;
  const QJsonValue msgValue = outer.object().value(kMsg);
  if (!msgValue.isString() || msgValue.toString().isEmpty()) return;
  const QJsonDocument innerDocument = MiscUtil::receiveJson(msgValue.toString());
  if (!innerDocument.isObject()) return;
  const QJsonObject inner = innerDocument.object();

  // Handed on as the raw JSON value, undefined when the key is absent, so the key handlers have to
  // cope with any type.
  const QJsonValue keyId = inner.value(kKeyId);
  QString keyOwner = stringExistForKey(inner, kKeyOwner);
  // An announcement that names no owner is about the sender's own key.
  if (keyOwner.isEmpty()) keyOwner = sender;
  // The outer "type" only said that this is a key announcement; the inner one tells a saved key
  // from a request. Any other inner kind is ignored.
  const int innerKind = kindOf(inner);
  if (innerKind == kWireKeySaved) {
    // Everything is captured by value because the task outlives this call. The page's connection
    // is not passed along: it belongs to the page's own work.
    asyncOnInternalQueue([sender, keyId, keyOwner](DNMRIMMessageReceiveServicer& self) {
      self.key_someUserSaveKey(sender, keyId, keyOwner);
    });
  } else if (innerKind == kWireKeyAsked) {
    asyncOnInternalQueue([sender, keyId, keyOwner, sendTime, time](DNMRIMMessageReceiveServicer& self) {
      self.key_someUserAskKey(sender, keyId, keyOwner, sendTime, time);
    });
  }
}
