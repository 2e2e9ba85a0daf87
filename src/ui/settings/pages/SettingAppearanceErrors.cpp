/*
 * Maps the outcome of a profile request to one message, with a transport error taking precedence
 * over the status in the reply.
 */
#include "ui/settings/pages/SettingAppearanceErrors.h"

#include "core/api/ApiTypes.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"

namespace settingspages {

QString profileSaveErrorText(const QJsonValue& reply, const std::optional<platform::Error>& error) {
  const QString unknown = foundation::localized(foundation::textkey::kUnknownError);
  if (error) {
    if (error->code == -1009) return foundation::localized(foundation::textkey::kNoNetwork);
    if (error->code == -599 || error->code == -1001 || error->code == -1005)
      return foundation::localized(foundation::textkey::kTimeout);
    return QStringLiteral("%1 (%2)").arg(unknown).arg(error->code);
  }
  const qint64 status = api::replyStatus(reply);
  // Success is a null string, not merely an empty one, because the appearance page tests the
  // result with isNull().
  if (status == 1) return QString();
  return QStringLiteral("%1 (%2)").arg(unknown).arg(status);
}

}  // namespace settingspages
