#include "core/filetransfer/DNMRShareAPIHelper.h"

#include "core/api/AccountSysAPI.h"
#include "platform/Bundle.h"
#include "platform/Format.h"

namespace filetransfer {

QString DNMRShareAPIHelper::appVersion() {
  return platform::Bundle::shortVersion();
}

api::HeaderMap DNMRShareAPIHelper::getDefaultHeaders(bool /*isSubAccount*/) {
  return api::AccountSysAPI::getDefaultHeaders();
}

QString DNMRShareAPIHelper::getAPIDomain() {
  return platform::Bundle::stringForKey(QStringLiteral("API_DOMAIN"));
}

QString DNMRShareAPIHelper::buildFileServerURL() {
  const QString domain = getAPIDomain();
  if (domain.isEmpty()) return QString();
  return platform::stringWithFormat("https://%@", domain);
}

QString DNMRShareAPIHelper::buildMessageServer() {
  return buildFileServerURL();
}

}  // namespace filetransfer
