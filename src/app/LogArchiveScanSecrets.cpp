/*
 * Gathers the account's secret values into one flat list, each with its kind. The sign-in,
 * keychain and database values come first, then the recent message texts, which one template reads
 * from both message tables. Empty values are left out throughout, so an item that was not stored
 * adds no entry. Nothing is kept between calls; each one reads its sources again.
 */
#include "app/LogArchiveScanSecrets.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/records/Chat.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace logsecrets {

namespace {

// Text messages and pins carry what the user typed; newest rows first.
const QString kRecentChats = QStringLiteral("SELECT * FROM Message WHERE msg_type IN (?, ?) ORDER BY id DESC LIMIT ?");
const QString kRecentGroupChats =
    QStringLiteral("SELECT * FROM GroupMessage WHERE msg_type IN (?, ?) ORDER BY id DESC LIMIT ?");

// Record must offer setDataWithDBResult and getMessageString, as Chat and GroupChat do.
template <typename Record>
void readTexts(database::Connection& db, const QString& sql, int count, QStringList& texts) {
  // The values are bound by position: the two message types, then the row limit.
  database::ResultSet rs = db.executeQuery(sql, {foundation::kTypeText, foundation::kTypePin, count});
  while (rs.next()) {
    Record record;
    record.setDataWithDBResult(rs);
    const QString text = record.getMessageString();
    // A row without text has still used up one of the limit's places, so a table may yield fewer
    // texts than count.
    if (!text.isEmpty()) texts.append(text);
  }
}

}  // namespace

QStringList recentMessageTexts(int count) {
  QStringList texts;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPool();
  // A count below zero must stop here, since SQLite takes a negative LIMIT as no limit and would
  // read the whole table.
  if (!pool || count <= 0) return texts;
  pool->inDatabase([&](database::Connection& db) {
    // The count applies to each table: 200 gives at most 400 texts, the one-to-one ones first and
    // the group ones after them, not merged by age.
    readTexts<Chat>(db, kRecentChats, count, texts);
    readTexts<GroupChat>(db, kRecentGroupChats, count, texts);
  });
  return texts;
}

QList<logscan::Secret> accountSecrets() {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  if (account.isEmpty()) return {};
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  const auto stored = [&](const char* key) {
    return prefs.getAccountKeyChainPassword(QString::fromLatin1(key), account);
  };

  QList<logscan::Secret> secrets;
  // The keyMaterial flag is set just for the entries of kind kKindKey.
  const auto add = [&secrets](const QString& kind, const QString& value, bool keyMaterial = false) {
    if (!value.isEmpty()) secrets.append({kind, value, keyMaterial});
  };
  add(logscan::kKindToken, login.token());
  add(logscan::kKindToken, stored(AccountPreferenceManager::kJWTToken));
  add(logscan::kKindToken, stored(AccountPreferenceManager::kV5JWTToken));
  add(logscan::kKindToken, stored(AccountPreferenceManager::kAPI2JWTToken));

  add(logscan::kKindKey, stored(AccountPreferenceManager::kPriKey), true);
  add(logscan::kKindKey, stored(AccountPreferenceManager::kECPrikey), true);
  add(logscan::kKindKey, stored(AccountPreferenceManager::kKemPrikey), true);
  add(logscan::kKindKey, stored(AccountPreferenceManager::kKeyZipString), true);
  // Comes from the database manager without an account name, and is listed as a key rather than a
  // pass phrase.
  add(logscan::kKindKey, DataBaseManager::getSecureUUID(), true);

  add(logscan::kKindPassPhrase, login.loginVerifyCode());
  add(logscan::kKindPassPhrase, stored(AccountPreferenceManager::kAppPascode));
  add(logscan::kKindPassPhrase, stored(AccountPreferenceManager::kBackupPassword));
  add(logscan::kKindPassPhrase, stored(AccountPreferenceManager::kKeepPassword));

  for (const QString& text : recentMessageTexts(kRecentMessageCount)) add(logscan::kKindMessageText, text);
  return secrets;
}

}  // namespace logsecrets
