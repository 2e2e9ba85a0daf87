#include "core/kanban/CardItems.h"

#include "core/foundation/DictionaryUtil.h"
#include "core/kanban/KanbanJson.h"

CardTodoPtr CardTodo::initWithData(const QJsonObject& data) {
  auto todo = std::make_shared<CardTodo>();
  todo->itemId = kanban::json::integer(data, "itemId");
  todo->title = kanban::json::text(data, "title");
  todo->position = kanban::json::number(data, "position");
  const QJsonValue checked = foundation::objectExistForKey(data, QStringLiteral("checked"));
  // JSON true counts as the number 1, as the service's other clients read it.
  todo->checked = checked.isBool() ? checked.toBool() : checked.isDouble() && checked.toDouble() == 1.0;
  return todo;
}

bool CardTodo::isEqual(const CardTodo& other) const {
  if (this == &other) return true;
  if (itemId && other.itemId) return *itemId == *other.itemId;
  if (!title.isNull() && !other.title.isNull()) return title == other.title;
  return false;
}

CardReplyPtr CardReply::initWithData(const QJsonObject& data) {
  auto reply = std::make_shared<CardReply>();
  reply->replyId = kanban::json::integer(data, "replyId");
  reply->creatorId = kanban::json::integer(data, "creatorId");
  reply->creatorName = kanban::json::text(data, "creatorName");
  reply->payload = kanban::json::text(data, "payload");
  reply->createTime = kanban::json::integer(data, "createTime");
  return reply;
}

CardFileDataPtr CardFileData::initWithJSONDic(const QJsonObject& data) {
  auto file = std::make_shared<CardFileData>();
  file->objectID = kanban::json::text(data, "objectId");
  file->creatorId = kanban::json::integer(data, "creatorId");
  file->creatorName = kanban::json::text(data, "creatorName");
  file->fileName = kanban::json::text(data, "filename");
  file->size = kanban::json::integer(data, "size");
  file->createTime = kanban::json::integer(data, "establishTime");
  return file;
}

bool CardFileData::isImageFile() const {
  const QString name = fileName.toLower();
  for (const char* suffix : {"gif", "jpg", "png", "jpeg", "bmp"})
    if (name.endsWith(QLatin1String(suffix))) return true;
  return false;
}
