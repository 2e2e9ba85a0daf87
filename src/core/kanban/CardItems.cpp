#include "core/kanban/CardItems.h"

#include "core/foundation/DictionaryUtil.h"

using namespace cardjson;

CardTodoPtr CardTodo::initWithData(const QJsonObject& data) {
  auto todo = std::make_shared<CardTodo>();
  todo->itemId = integerOf(data, QStringLiteral("itemId"));
  todo->title = textOf(data, QStringLiteral("title"));
  todo->position = realOf(data, QStringLiteral("position"));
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
  reply->replyId = integerOf(data, QStringLiteral("replyId"));
  reply->creatorId = integerOf(data, QStringLiteral("creatorId"));
  reply->creatorName = textOf(data, QStringLiteral("creatorName"));
  reply->payload = textOf(data, QStringLiteral("payload"));
  reply->createTime = integerOf(data, QStringLiteral("createTime"));
  return reply;
}

CardFileDataPtr CardFileData::initWithJSONDic(const QJsonObject& data) {
  auto file = std::make_shared<CardFileData>();
  file->objectID = textOf(data, QStringLiteral("objectId"));
  file->creatorId = integerOf(data, QStringLiteral("creatorId"));
  file->creatorName = textOf(data, QStringLiteral("creatorName"));
  file->fileName = textOf(data, QStringLiteral("filename"));
  file->size = integerOf(data, QStringLiteral("size"));
  file->createTime = integerOf(data, QStringLiteral("establishTime"));
  return file;
}

bool CardFileData::isImageFile() const {
  const QString name = fileName.toLower();
  for (const char* suffix : {"gif", "jpg", "png", "jpeg", "bmp"})
    if (name.endsWith(QLatin1String(suffix))) return true;
  return false;
}
