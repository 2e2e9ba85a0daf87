#include "app/KanbanTextsWiring.h"

#include <QJsonObject>

#include "core/export/ChatHistoryBuilder.h"
#include "core/kanban/KanbanMessage.h"
#include "core/notifications/NotificationManager.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/chat/ChatViewStatics.h"
#include "ui/chatlist/ChatTableCellView.h"

namespace app {
namespace {

// An empty payload is no message: the payload was missing or unreadable.
KanbanMessagePtr messageOf(const QJsonObject& payload) {
  return payload.isEmpty() ? nullptr : KanbanMessage::initWithJSONDic(payload);
}

QString activityWording(int kind, const QJsonObject& payload, const QString& displayName) {
  return KanbanMessage::getKanbanContent(kind, messageOf(payload), displayName, true);
}

QString chatWording(int kind, const QJsonObject& payload, const QString& displayName) {
  return KanbanMessage::getKanbanContent(kind, messageOf(payload), displayName, false);
}

}  // namespace

void installKanbanTexts() {
  ChatTableCellView::setKanbanContentSource(activityWording);
  NotificationManager::setKanbanContentSource(activityWording);
  ChatViewStatics::setKanbanContentSource(chatWording);
  cells::KanbanMessageFields::setKanbanContentSource(chatWording);
  // The history export words a kanban row as its bubble does, with no name in front.
  exporting::setKanbanTextSource(
      [](int kind, const QJsonObject& payload) { return chatWording(kind, payload, QStringLiteral("")); });
}

}  // namespace app
