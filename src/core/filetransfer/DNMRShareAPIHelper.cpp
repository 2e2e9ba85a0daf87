#include "core/filetransfer/DNMRShareAPIHelper.h"

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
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
  // The service host in use now: a host the bundle names may be one the service has moved from.
  const QString domain = api::DomainConfig::instance().accountSystemDomain();
  if (domain.isEmpty()) return QString();
  return api::url::httpsUrl(domain, QString());
}

}  // namespace filetransfer
