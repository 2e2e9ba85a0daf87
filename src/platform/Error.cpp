#include "platform/Error.h"

namespace platform {

QString Error::description() const {
  QString text = domain + QStringLiteral(" (") + QString::number(code) + QStringLiteral(")");
  if (!message.isEmpty()) text += QStringLiteral(": ") + message;
  return text;
}

}  // namespace platform
