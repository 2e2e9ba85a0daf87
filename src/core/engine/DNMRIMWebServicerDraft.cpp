// Draft payloads and job rows: a draft travels to the account's other devices encrypted with a
// key-table key of the account's secret-base name, so only the account reads it back.
#include <QDateTime>
#include <QJsonDocument>

#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

// Used to encrypt and also written into the payload as hash_type, so the decoder learns the type
// from there and not from this constant.
constexpr int kDraftHashType = 6;

std::mutex& switchMutex() {
  static std::mutex mutex;
  return mutex;
}
// Guarded by switchMutex. An empty optional means no override, which differs from a forced false.
std::optional<bool>& forcedSwitch() {
  static std::optional<bool> enabled;
  return enabled;
}

// For the user alice this gives #secretbase_alice. Encoding and decoding both derive the draft key
// from this name, so a change here would make existing payloads undecodable.
QString secretBaseName(const QString& userName) {
  return platform::stringWithFormat("%@secretbase_%@", QStringLiteral("#"), userName);
}

// The draft key: the key-table entry picked by the secret-base name's code-unit sum.
QString draftKey(const QString& userName) {
  return HashKey::getGroupAESByAccountName(secretBaseName(userName));
}

}  // namespace

bool DNMRIMWebServicer::draftSyncEnabled() {
  {
    // The lock covers only the override and is released before FeatureControl is asked.
    std::lock_guard lock(switchMutex());
    if (forcedSwitch()) return *forcedSwitch();
  }
  return !FeatureControl::instance().disableDraftSync();
}

void DNMRIMWebServicer::setDraftSyncEnabledForTesting(std::optional<bool> enabled) {
  std::lock_guard lock(switchMutex());
  // Passing an empty optional removes the override, and FeatureControl decides again.
  forcedSwitch() = enabled;
}

qint32 DNMRIMWebServicer::getTxtNum(const QString& text) {
  return HashKey::getTxtNum(text);
}

QString DNMRIMWebServicer::createHashContentKey(const QString& accountName, const QString& secretBaseName) {
  // The fixed +0000 suffix is correct because the time is taken in UTC. With second precision,
  // calls for one account within the same second hash the same text and get the same key.
  const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
  // For alice the hashed text is topic+alice+, then the time, then +#secretbase_alice.
  return crypto::sha1(platform::stringWithFormat("topic+%@+%@+%@", accountName, now, secretBaseName));
}

QString DNMRIMWebServicer::draft_createPayload(const QString& text, const QString& userName) {
  const QString key = draftKey(userName);
  const QString contentKey = createHashContentKey(userName, secretBaseName(userName));
  // Failures return a null string, which draft_createSyncDraftJobFromTopic recognises and refuses,
  // so a failed payload never becomes a job row.
  if (key.isEmpty() || contentKey.isEmpty()) return QString();
  const QString cipher = HashKey::encodeStr(text, key, contentKey, kDraftHashType);
  // Tests for null and not for empty, so only a missing result counts as a failed encryption.
  if (cipher.isNull()) return QString();
  // The content key has to travel with the cipher: it depends on the time of encryption, so the
  // decoder cannot work it out again.
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), cipher},
                                                  {QStringLiteral("hash_content_key"), contentKey},
                                                  {QStringLiteral("hash_type"), kDraftHashType}});
}

// An empty optional means the payload could not be read, while an empty string is a valid result:
// a draft whose text is empty. Callers must keep the two apart.
std::optional<QString> DNMRIMWebServicer::draft_decodePayload(const QString& payload, const QString& userName) {
  const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
  // Text that is not valid JSON gives a null document, so it is refused here together with arrays.
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue content = object.value(QStringLiteral("hash_content"));
  const QJsonValue contentKey = object.value(QStringLiteral("hash_content_key"));
  const QJsonValue hashType = object.value(QStringLiteral("hash_type"));
  // All three fields are required. The type is only checked for presence at this point; its range
  // is checked by the conversion below.
  if (!content.isString() || !contentKey.isString() || hashType.isUndefined() || hashType.isNull()) {
    return std::nullopt;
  }
  const std::optional<int> type = platform::checkedInt32(hashType);  // 2^32 + 6 is no type 6
  const QString key = draftKey(userName);
  // Besides a type that does not fit, this refuses a user name for which the key table gives no
  // key.
  if (!type || key.isEmpty()) return std::nullopt;
  const QString text = HashKey::decodeStr(content.toString(), contentKey.toString(), key, *type);
  if (text.isNull()) return std::nullopt;
  return text;
}

// Builds and stores the row without telling anyone; draft_addSyncDraftJobFromTopic does the
// hand-over. A null result means that nothing was stored.
std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::draft_createSyncDraftJobFromTopic(const QString& topic,
                                                                                        const QString& payload,
                                                                                        const QString& userName,
                                                                                        const QString& oriText,
                                                                                        bool isGroup, qint64 roomId) {
  // The payload is tested for null and not for empty, matching what draft_createPayload returns on
  // failure. The user name is needed because it selects the database below.
  if (!draftSyncEnabled() || payload.isNull() || topic.isEmpty() || userName.isEmpty()) return nullptr;
  auto row = std::make_shared<UnFinishedControl>();
  row->control_type = UnFinishedControl::kDraftSync;
  // The encrypted payload is itself JSON text and is nested here as a string, so a reader parses
  // the row first and then the inner payload.
  row->payload = MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("topic"), topic},
                                                          {QStringLiteral("payload"), payload},
                                                          {QStringLiteral("isGroup"), isGroup},
                                                          {QStringLiteral("roomId"), roomId},
                                                          {QStringLiteral("oriText"), oriText}});
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName);
  if (!queue) return nullptr;
  bool stored = false;
  // Both the row and the flag are used right after this call, so the code relies on inDatabase
  // having run the block by the time it returns.
  queue->inDatabase([&](database::Connection& db) { stored = row->createWithDB(db); });
  if (!stored) {
    DLogWarn("#SDS - draft job not stored");
    return nullptr;
  }
  return row;
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::draft_addSyncDraftJobFromTopic(const QString& topic,
                                                                                     const QString& payload,
                                                                                     const QString& oriText,
                                                                                     bool isGroup, qint64 roomId) {
  auto row = draft_createSyncDraftJobFromTopic(topic, payload, userName(), oriText, isGroup, roomId);
  // The Draft area is told only about a row already in the database, so a job it works on also
  // exists in storage. If storing failed, the area is not called and the caller gets null.
  if (row) callArea(AreaKind::Draft, [&](DNMRIMWebServicerArea& a) { a.draft_addSyncDraftWithControl(row); });
  return row;
}
