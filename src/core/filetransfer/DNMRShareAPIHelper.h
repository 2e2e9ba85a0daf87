#pragma once
// Base address and headers of the schedule-send call. That call does not go through the service
// API client: it goes to the service host in use (the domain controller's current API host, on
// the deployment's service port) and borrows only the default client headers. Class operations
// only.
#include <QString>

#include "core/api/ApiTypes.h"

namespace filetransfer {

class DNMRShareAPIHelper {
 public:
  // The bundle's "CFBundleShortVersionString".
  static QString appVersion();
  // The service API client's default headers with "language"; the flag is ignored.
  static api::HeaderMap getDefaultHeaders(bool isSubAccount);
  // The bundle's "API_DOMAIN" value; a null text when the bundle has none.
  static QString getAPIDomain();
  // "https://" and getAPIDomain(); a null text when the bundle has no "API_DOMAIN".
  static QString buildFileServerURL();
  // "https://" and the current service-API host (with the deployment's port unless 443); a null
  // text while there is none.
  static QString buildMessageServer();
};

}  // namespace filetransfer
