#include "core/kanban/CardData.h"

#include "core/kanban/KanbanJson.h"

CardDataPtr CardData::initWithData(const QJsonObject& data) {
  auto card = std::make_shared<CardData>();
  card->cardId = kanban::json::integer(data, "cardId");
  card->boardId = kanban::json::integer(data, "boardId");
  card->position = kanban::json::number(data, "position");
  card->roomId = kanban::json::text(data, "roomId");
  card->title = kanban::json::text(data, "title");
  return card;
}

bool CardData::isEqual(const CardData& other) const {
  if (this == &other) return true;
  return cardId && other.cardId && *cardId == *other.cardId;
}
