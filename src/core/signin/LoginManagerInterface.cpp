// The session manager's services for the interface of other subsystems.
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

QString LoginManager::getErrorMsgFromState(qint64 code) {
  switch (code) {
    case -1009:
      return foundation::localized(QStringLiteral("msg_no_network"));
    case -1004:
      return foundation::localized(QStringLiteral("msg_server_unavailable"));
    case -599:
      return foundation::localized(QStringLiteral("msg_timeout"));
    default:
      // The unknown-error text is a format taking the code.
      return platform::stringWithFormat(foundation::localized(QStringLiteral("msg_unknown_error")),
                                        static_cast<int>(code));
  }
}
