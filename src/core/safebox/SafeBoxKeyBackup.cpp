#include "core/safebox/SafeBoxKeyBackup.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include "core/api/ApiTypes.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxTexts.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace st = safeboxtexts;

namespace {

std::optional<qint64> numberOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  return platform::checkedInt64(value);  // exact: no double in between
}

// 64 hex digits, as every client makes the key.
bool isSafeboxKey(const QString& key) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
  return hex.match(key).hasMatch();
}

}  // namespace

namespace safeboxbackup {

Backup fromReply(const QJsonObject& reply) {
  Backup backup;
  backup.reply = reply;
  backup.status = static_cast<int>(api::replyStatus(reply));
  backup.hashId = numberOf(reply.value(st::kHashId));
  backup.encryptedKey = reply.value(st::kEncryptedKey).toString();
  backup.passwordHash = reply.value(st::kPasswordHash).toString();
  backup.lastCreateTime = numberOf(reply.value(st::kLastCreateTime));
  return backup;
}

void getKeepBackupKey(const QString& userId, const QString& token, std::function<void(const Backup&)> completion) {
  api::SafeBoxCalls::instance().getKeepBackupKeyWithUserID(
      userId, token,
      [completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                           const std::optional<platform::Error>& error) {
        Backup backup;
        if (!error && data.isObject()) backup = fromReply(data.object());
        platform::DispatchQueue::main()->async([completion, backup] {
          if (completion) completion(backup);
        });
      });
}

KeyCheck checkBackup(const Backup& backup, std::optional<qint64> localHashId, bool showPassword) {
  if (backup.status == st::kBackupNone) {
    DLogInfo(st::kNoBackupLog);
    return KeyCheck::NeedSync;
  }
  if (backup.status != st::kBackupPresent) return KeyCheck::Nothing;
  if (!backup.hashId) {
    DLogWarn(st::kNoHashIdLog);
    return KeyCheck::NoHashId;
  }
  if (localHashId && *localHashId == *backup.hashId) return KeyCheck::Nothing;
  if (localHashId) DLogInfo(st::kNewKeyLog, QString::number(*backup.hashId), QString::number(*localHashId));
  return showPassword ? KeyCheck::NeedPassword : KeyCheck::NoPrompt;
}

Unlock unlockWithPassword(const QString& password, const QString& passwordHash, const QString& encryptedKey) {
  Unlock result;
  const QString digest = crypto::sha224(password);
  if (passwordHash.isEmpty() || digest.isNull() || digest != passwordHash) {
    DLogInfo(st::kHashNotMatchLog, "checkPassword");
    result.errorCode = 2;
    return result;
  }
  const QString contentKey = HashKey::safeboxHashContentKey();
  const QString passwordKey = crypto::sha256(password);
  QString plain;
  if (!contentKey.isEmpty() && !passwordKey.isNull() && !encryptedKey.isEmpty())
    plain = HashKey::decodeStr(encryptedKey, contentKey, passwordKey);
  const QJsonDocument document = MiscUtil::receiveJson(plain);
  if (plain.isEmpty() || !document.isObject()) {
    DLogInfo(st::kDecodeFailLog, "checkPassword");
    result.errorCode = 1;
    return result;
  }
  auto key = std::make_shared<HashKey>();
  key->initWithDictionary(document.object().toVariantMap());
  if (!isSafeboxKey(key->key)) {
    // Without a usable key it is no key record: storing it would lock every item away.
    DLogInfo(st::kDecodeFailLog, "checkPassword");
    result.errorCode = 1;
    return result;
  }
  result.key = std::move(key);
  return result;
}

bool restoreKey(const HashKey& key, std::optional<qint64> lastCreateTime, const QString& accountName) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) return false;
  bool stored = false;
  queue->inDatabase([&](database::Connection& db) {
    // The key first: when it cannot be stored, no item is lost for it.
    stored = HashKey::setSafeboxHashKey(key.key, key.hashId, key.createDate, db);
    if (stored && lastCreateTime) SafeBoxMessage::deleteCreateTimeLessThanOrEqualTo(*lastCreateTime, db);
  });
  return stored;
}

QString wrongPasswordText(int errorCode) {
  return platform::stringWithFormat(foundation::localized(st::kIncorrectPasswordKey), QString::number(errorCode));
}

}  // namespace safeboxbackup
