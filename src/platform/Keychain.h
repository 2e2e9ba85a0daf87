#pragma once
// Generic passwords kept by service and account, as in the system keychain.
//
// Items live in the freedesktop Secret Service (its "default" collection). A service without a
// default collection is asked to make one (its alias "default"), as other desktop programs do.
// Only where no Secret Service answers at all (no session bus, or nothing owns or can activate
// org.freedesktop.secrets), or it has no default collection and makes none, they live in a
// private file (mode 0600, folder 0700) instead, with one warning. The store is chosen once per
// process. While the Secret Service is in use, an item it lacks but a leftover file still holds
// (stored while the service was down) is returned and moved into the service.
//
// Making the default collection is the only step that may prompt (the service decides, when the
// store is chosen). A locked collection makes the store Unavailable, never NotFound, as does any
// D-Bus failure, so that callers never mistake an unreachable secret for a missing one.
// Every call is safe from any thread (calls are serialised) and blocks while the store answers.
#include <QByteArray>
#include <QString>

namespace platform {

class Keychain {
 public:
  enum class Status {
    Found,        // the item exists (read) or existed and was removed (remove)
    NotFound,     // the store answered: there is no such item
    Unavailable,  // the store could not answer: locked, no service, D-Bus error, unreadable file
  };

  struct ReadResult {
    Status status = Status::Unavailable;
    QByteArray secret;  // the item's secret when found, else empty
    // The answer came from the fallback file, in use because no Secret Service answers: NotFound
    // then says only that the file lacks the item, which the Secret Service may hold.
    bool fallback = false;
  };

  enum class Backend { SecretService, FileStore };

  static ReadResult readPassword(const QString& service, const QString& account);
  // Adds the item, or replaces the secret of the existing one; false when the store could not take it.
  static bool savePassword(const QString& service, const QString& account, const QByteArray& secret);
  // Removes one item: Found when it was removed, NotFound when there was none.
  static Status deletePassword(const QString& service, const QString& account);
  // Removes every item of the service; false when the store could not remove them all.
  static bool purgeService(const QString& service);

  // The keychain service name of the application: "%@.%@" of the bundle identifier and the
  // bundle value "K_KEYCHAIN_NAME" ("name" when the key is absent).
  static QString getServiceName();
  // The previous service name, "%@.%@" of the bundle identifier and "kBrisvaneServiceName";
  // read only as a fallback.
  static QString getOLDServiceName();

  // The store in use, chosen at first use: the file named by DNMR_KEYCHAIN_FILE when that is set,
  // else the Secret Service when one answers and has (or makes) a default collection, else the
  // file store.
  static Backend backend();
  // The store's file: the fallback store, or the leftover file looked at while the Secret Service
  // is in use. By default appSupport()/<bundle identifier>.keychain/keychain.json, kept apart from
  // the program's data folder so that removing account data never removes a secret.
  static QString fileStorePath();

  // Whether a Secret Service answers on the session bus now (owned or activatable; may start it).
  static bool secretServiceAnswers();

  // Tests: pin the store (and its file) for the rest of the process, or forget the choice so that
  // the next call chooses again.
  static void useFileStoreForTesting(const QString& path);
  static void useSecretServiceForTesting(const QString& leftoverFilePath);
  static void resetForTesting();
};

}  // namespace platform
