#include "core/crypto/KeychainNames.h"

#include "platform/Bundle.h"
#include "platform/Format.h"

namespace crypto {

QString KeychainNames::K_KEYCHAIN_NAME() {
  const QString name = platform::Bundle::stringForKey(QStringLiteral("K_KEYCHAIN_NAME"));
  return name.isNull() ? QStringLiteral("name") : name;
}

QString KeychainNames::getServiceName() {
  return platform::stringWithFormat("%@.%@", platform::Bundle::identifier(), K_KEYCHAIN_NAME());
}

QString KeychainNames::getOLDServiceName() {
  return platform::stringWithFormat("%@.%@", platform::Bundle::identifier(), QStringLiteral("kBrisvaneServiceName"));
}

}  // namespace crypto
