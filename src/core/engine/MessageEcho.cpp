#include "core/engine/MessageEcho.h"

#include <QHash>
#include <QUuid>

#include "core/engine/EngineKeys.h"
#include "core/engine/EngineNumbers.h"
#include "platform/Format.h"

namespace engine {

namespace {

// The hash of a newly made unique text, as unsigned decimal.
qulonglong uniqueNumber() {
  return static_cast<qulonglong>(qHash(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

QString echoOf(const QVariant& id, const QString& withId, const QString& withoutId) {
  if (const std::optional<qint64> rowId = checkedInt64(id, TextNumbers::Accept)) {
    return platform::stringWithFormat(withId, *rowId);
  }
  return platform::stringWithFormat(withoutId, uniqueNumber());
}

}  // namespace

QString createEchoWithChatId(const QVariant& id) {
  return echoOf(id, key::kEchoChatFormat, key::kEchoUniqueFormat);
}

QString createEchoWithGroupChatId(const QVariant& id) {
  return echoOf(id, key::kEchoGroupChatFormat, key::kEchoUniqueFormat);
}

QString createEchoWithAlbumMedia(const QVariant& id) {
  return echoOf(id, key::kEchoAlbumFormat, key::kEchoAlbumUniqueFormat);
}

}  // namespace engine
