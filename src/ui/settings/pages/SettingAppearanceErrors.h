#pragma once
// The text the appearance page shows for the service's answer to a profile change: a null text
// when it succeeded ("status" 1); "msg_no_network" for an unreachable service, "msg_timeout" for
// codes -599, -1001 and -1005, else "msg_unknown_error (code)" or "msg_unknown_error (status)".
#include <QJsonValue>
#include <QString>
#include <optional>

#include "platform/Error.h"

namespace settingspages {
QString profileSaveErrorText(const QJsonValue& reply, const std::optional<platform::Error>& error);
}
