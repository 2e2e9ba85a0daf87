#pragma once
// The server's backup of the account's safe-box key and what this computer does with it: read
// it, decide what the key check does, and unlock it with the sync password. The backup itself is
// made, changed and removed only by the account's mobile device; this computer only reads it.
//
// The backup holds the key encrypted under the SHA-256 of the sync password (with the fixed
// safe-box content key every client shares) and the SHA-224 of the password, unsalted: the
// format is the other clients', kept as it is.
//
// The typed password is used for the two digests and dropped; it is never logged or stored.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class HashKey;

namespace safeboxbackup {

// The reply of GET ".../keepbackup/": status 1 a backup, 800 none, anything else (0 for no
// reply) a failure.
struct Backup {
  int status = 0;
  std::optional<qint64> hashId;  // only when "hash_id" is a number
  QString encryptedKey;
  QString passwordHash;
  std::optional<qint64> lastCreateTime;  // ms
  QJsonObject reply;                     // the whole reply
};
Backup fromReply(const QJsonObject& reply);

// Reads the backup of the account (user id and token); the completion runs on the main queue.
void getKeepBackupKey(const QString& userId, const QString& token, std::function<void(const Backup&)> completion);

// What the key check does with a backup, given the key id this computer holds (none: no key).
enum class KeyCheck {
  Nothing,       // a failed read, or the backup confirms the local key
  NeedPassword,  // a backup of another (or of a first) key, and the prompt is allowed
  NoPrompt,      // the same, with the prompt not allowed: nothing is asked
  NoHashId,      // status 1 without a numeric "hash_id": logged only
  NeedSync,      // no backup: the local key and items go, and the user is asked to enable it
};
KeyCheck checkBackup(const Backup& backup, std::optional<qint64> localHashId, bool showPassword);

// The result of the password check. errorCode 0 with the key record; 1 the backup does not
// decrypt to a key record; 2 the password's digest does not match (or there is none).
struct Unlock {
  int errorCode = 0;
  std::shared_ptr<HashKey> key;
};
// The digests and the decryption; any thread (run off the GUI thread: it is the slow part).
Unlock unlockWithPassword(const QString& password, const QString& passwordHash, const QString& encryptedKey);

// Stores the unlocked key as the account's safe-box key on the account's write queue, first
// deleting the items created at or before `lastCreateTime` when given. False when the account's
// database did not open or the key was not stored. Never from inside that queue.
bool restoreKey(const HashKey& key, std::optional<qint64> lastCreateTime, const QString& accountName);

// "Incorrect password (error <code>)." in the in-app language.
QString wrongPasswordText(int errorCode);

}  // namespace safeboxbackup
