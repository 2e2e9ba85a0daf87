#include "core/emoji/EmojiResourceDataModel.h"
#include "platform/Numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

const QString kValue = QStringLiteral("value");
const QString kName = QStringLiteral("name");
const QString kKeywords = QStringLiteral("keywords");

std::optional<QStringList> textList(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  QStringList out;
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isString()) return std::nullopt;
    out << item.toString();
  }
  return out;
}

}  // namespace

EmojiResourceDataModelPtr EmojiResourceDataModel::fromJson(const QJsonObject& object) {
  EmojiResourceDataModelPtr record(new EmojiResourceDataModel);
  if (object.value(kValue).isString()) record->value = object.value(kValue).toString();
  if (object.value(kName).isString()) record->name = object.value(kName).toString();
  record->keywords = textList(object.value(kKeywords));
  return record;
}

QJsonObject EmojiResourceDataModel::toJson() const {
  QJsonObject object;
  if (!value.isNull()) object.insert(kValue, value);
  if (!name.isNull()) object.insert(kName, name);
  if (keywords) object.insert(kKeywords, QJsonArray::fromStringList(*keywords));
  return object;
}

QByteArray EmojiResourceDataModel::encodeList(const EmojiResourceList& list) {
  QJsonArray array;
  for (const EmojiResourceDataModelPtr& record : list) {
    if (record) array.append(record->toJson());
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<EmojiResourceList> EmojiResourceDataModel::decodeList(const QByteArray& data) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  EmojiResourceList list;
  for (const QJsonValue& item : document.array()) {
    if (!item.isObject()) return std::nullopt;
    const QJsonObject object = item.toObject();
    // The cached form is ours: a field of the wrong type means the data is not ours to trust.
    const QJsonValue value = object.value(kValue), name = object.value(kName), keywords = object.value(kKeywords);
    if ((!value.isUndefined() && !value.isString()) || (!name.isUndefined() && !name.isString())) return std::nullopt;
    if (!keywords.isUndefined() && !textList(keywords)) return std::nullopt;
    list << fromJson(object);
  }
  return list;
}

std::shared_ptr<EmojiJsonDataModel> EmojiJsonDataModel::fromJson(const QJsonObject& object) {
  std::shared_ptr<EmojiJsonDataModel> model(new EmojiJsonDataModel);
  const QJsonValue version = object.value(QStringLiteral("version"));
  if (version.isDouble()) model->jsonVersion = platform::checkedInt64(version);
  const QJsonValue emojis = object.value(QStringLiteral("emojis"));
  if (emojis.isArray()) {
    EmojiResourceList list;
    for (const QJsonValue& item : emojis.toArray()) {
      if (item.isObject()) list << EmojiResourceDataModel::fromJson(item.toObject());
    }
    model->emojis = list;
  }
  return model;
}
