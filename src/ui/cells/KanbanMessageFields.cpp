/*
 * Turns a kanban event's JSON into the plain fields the bubbles read, and fetches the event's
 * display text. Parsing goes through the event record, while the payload is kept beside the fields
 * because the registered text source works from it. That source is one per process and must be set
 * before getKanbanContent can return any text.
 */
#include "ui/cells/KanbanMessageFields.h"

#include <QJsonArray>

#include "core/foundation/Log.h"
#include "core/kanban/KanbanMessage.h"
#include "ui/cells/PayloadFields.h"

namespace cells {
namespace {

KanbanMessageFields::ContentSource& contentSource() {
  static KanbanMessageFields::ContentSource source;
  return source;
}

using payloadfields::textOf;

}  // namespace

std::optional<KanbanMessageFields> KanbanMessageFields::fromJSON(const QJsonObject& payload) {
  if (payload.isEmpty()) return std::nullopt;
  const KanbanMessagePtr m = KanbanMessage::initWithJSONDic(payload);
  KanbanMessageFields f;
  f.payload = payload;
  f.kanbanTitle = m->kanbanTitle;
  f.boardTitle = m->boardTitle;
  f.secondBoardTitle = m->secondBoardTitle;
  f.cardTitle = m->cardTitle;
  f.title = m->title;
  // Taken from the payload itself, so the id keeps its JSON type and a missing key stays
  // undefined.
  f.cardId = payload.value(QLatin1String("cardId"));
  f.createTime = m->createTime;
  f.modifyTime = m->modifyTime;
  f.expire = m->expire;
  if (m->delegateJsonObjects) {
    for (const QJsonValue& entry : *m->delegateJsonObjects) {
      if (!entry.isObject()) continue;
      const QJsonObject d = entry.toObject();
      f.delegateJsonObjects.append({textOf(d, "userName"), textOf(d, "nickname"), textOf(d, "photo")});
    }
  }
  f.delegates = m->delegates;
  return f;
}

void KanbanMessageFields::setKanbanContentSource(ContentSource source) {
  contentSource() = std::move(source);
}

QString KanbanMessageFields::getKanbanContent(int kind, const QString& displayName) const {
  // Calling an empty std::function would throw, so no source means an empty text, logged once per
  // process.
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
