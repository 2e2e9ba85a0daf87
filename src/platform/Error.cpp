/*
 * Builds an error's log text and defines the URL error domain.
 */
#include "platform/Error.h"

namespace platform {

QString Error::description() const {
  QString text = domain + QStringLiteral(" (") + QString::number(code) + QStringLiteral(")");
  if (!message.isEmpty()) text += QStringLiteral(": ") + message;
  return text;
}

}  // namespace platform

namespace platform::urlerror {

// Constructed before statics of default priority, so their initialisers can use it.
[[gnu::init_priority(101)]] const QString kDomain = QStringLiteral("NSURLErrorDomain");

}  // namespace platform::urlerror
