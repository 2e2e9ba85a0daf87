#pragma once
// The keychain service names of the application: the current one, which names every keychain
// item, and the one older installations used, read only as a fallback.
#include <QString>

namespace crypto {

class KeychainNames {
 public:
  // The bundle value "K_KEYCHAIN_NAME"; "name" when the bundle lacks the key.
  static QString K_KEYCHAIN_NAME();
  // "<bundle identifier>.<K_KEYCHAIN_NAME>".
  static QString getServiceName();
  // "<bundle identifier>.kBrisvaneServiceName".
  static QString getOLDServiceName();
};

}  // namespace crypto
