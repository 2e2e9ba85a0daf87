#include "ui/cells/KanbanMessageFields.h"

#include <QJsonArray>

#include "core/foundation/Log.h"
#include "ui/cells/PayloadFields.h"

namespace cells {
namespace {

KanbanMessageFields::ContentSource& contentSource() {
  static KanbanMessageFields::ContentSource source;
  return source;
}

using payloadfields::textOf;

std::optional<qint64> millisecondsOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  return value.toInteger();
}

}  // namespace

std::optional<KanbanMessageFields> KanbanMessageFields::fromJSON(const QJsonObject& payload) {
  if (payload.isEmpty()) return std::nullopt;
  KanbanMessageFields f;
  f.payload = payload;
  f.kanbanTitle = textOf(payload, "kanbanTitle");
  f.boardTitle = textOf(payload, "boardTitle");
  f.secondBoardTitle = textOf(payload, "newBoardTitle");
  f.cardTitle = textOf(payload, "cardTitle");
  f.title = payload.contains(QLatin1String("title")) ? textOf(payload, "title") : f.cardTitle;
  f.cardId = payload.value(QLatin1String("cardId"));
  f.createTime = millisecondsOf(payload, "createTime");
  f.modifyTime = millisecondsOf(payload, "modifyTime");
  f.expire = millisecondsOf(payload, "expire");
  const QJsonValue delegates = payload.value(QLatin1String("delegates"));
  if (delegates.isArray()) {
    for (const QJsonValue& entry : delegates.toArray()) {
      if (!entry.isObject()) continue;
      const QJsonObject d = entry.toObject();
      f.delegateJsonObjects.append({textOf(d, "userName"), textOf(d, "nickname"), textOf(d, "photo")});
    }
  } else if (delegates.isString()) {
    f.delegates = delegates.toString();
  }
  return f;
}

void KanbanMessageFields::setKanbanContentSource(ContentSource source) {
  contentSource() = std::move(source);
}

QString KanbanMessageFields::getKanbanContent(int kind, const QString& displayName) const {
  if (!contentSource()) {
    static bool logged = false;
    if (!logged) DLogInfo("kanban event texts are not available; kanban bubbles show no event line");
    logged = true;
    return QStringLiteral("");
  }
  const QString text = contentSource()(kind, payload, displayName);
  return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace cells
