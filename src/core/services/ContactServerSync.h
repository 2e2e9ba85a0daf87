#pragma once
// Keeps table Contact in step with the service: the contact-list sync (download and merge in one
// transaction), the bot profile refresh, the checks that write a fetched photo key, display name
// or key flag only when it changed, and the table of temporary customer-service accounts.
//
// These are operations of the contact record that need the service API, which the database
// library cannot reach; they take the record as their first argument.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/database/Connection.h"
#include "core/rooms/Contact.h"

class ContactServerSync {
 public:
  // Deployment setting: the lower-case names of the temporary customer-service accounts.
  static constexpr const char* kTempCsdAccountsSetting = "tempCustomerServiceAccounts";
  // Seconds between two tries of a bot profile refresh that failed.
  static constexpr int kBotRefreshRetrySeconds = 5;

  // --- Contact-list sync ---
  // Starts the sync when the account has a stored token; returns at once.
  static void cloudContactSync(const QString& accountName);
  // Records the cloud-sync time and requests the list; the merge runs when the reply arrives.
  // `handled` runs once the reply was dealt with, the list stored or not, off the GUI thread.
  static void updateContactFromServer(const QString& accountName, const QString& token,
                                      std::function<void()> handled = {});
  // The merge of one successful reply's "contacts" and "secretbase" into the account's table, on
  // a handle inside the caller's transaction. Answers the bot rows it inserted, whose profile
  // refresh the caller starts once the transaction is over; nullopt when a new contact was not
  // stored, and the caller rolls the merge back. An entry without "displayName" keeps the name
  // the user gave the contact; an empty one clears it.
  static std::optional<QList<ContactPtr>> mergeContactList(const QString& accountName, const QJsonObject& reply,
                                                           database::Connection& db);

  // --- Bot profile refresh ---
  // Fetches a bot's public profile for the signed-in account and applies it; retries every 5 s
  // until the service answers 1, 26 or 30 (the two latter delete the row and its bot room).
  static void updateBotAccountInfoFromServer(const ContactPtr& contact);

  // --- Profile-change checks (write only a change) ---
  static void checkBotProfilePhotoChange(const QString& accountName, const QString& photoKey);
  static void checkContactProfileDiplayNameChange(const ContactPtr& contact, const QString& displayName);
  static void checkContactProfileContactHaveKey(const ContactPtr& contact, bool haveKey);

  // --- Temporary customer-service accounts ---
  static bool isTempCsdAccount(const Contact& contact);
  // Plain name -> "@" name.
  static QHash<QString, QString> tempCSDDisplayAccountNameInfo();
  // "@" name -> plain name.
  static QHash<QString, QString> tempCSDSearchInfo();

  // --- Hooks the records reach the contact sync through ---
  // Registers the temporary customer-service check of the contact list's business split
  // (Contact::setTempCsdAccountCheck); the application calls it at start. Any thread.
  static void registerRecordHooks();

  // --- Seams to subsystems built later; nothing happens while none is set. Any thread. ---
  // One-to-one sending: makes sure the bot's chat key of that version is stored.
  using ChatKeyUpdater = std::function<void(std::optional<qint64> businessAccountId, std::optional<qint64> keyVer,
                                            const QString& botName)>;
  static void setBusinessAccountChatKeyUpdater(ChatKeyUpdater updater);
  // The media file manager's image cache: drops the entry of a key.
  using ImageCacheRemover = std::function<void(const QString& key)>;
  static void setImageCacheRemover(ImageCacheRemover remover);

  // The per-account times kept in the preference store.
  static double getCloudContactSyncTimeByAccountName(const QString& accountName);
  static void setCloudContactSyncTime(double seconds, const QString& accountName);
};
