// JSON texts from outside (payloads, replies, stored rows) through the program's reader, its one
// writer and the typed dictionary reads, in both the JSON and the variant-map form; every number
// found also goes through the date and duration helpers that take numbers from payloads.
//
// Properties checked: what the writer writes reads back as the same document, and writing that
// again gives the same text.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "FuzzSupport.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/JsonText.h"
#include "core/foundation/MiscUtil.h"

namespace {

constexpr int kMaxDepth = 8;

void readNumber(double number) {
  MiscUtil::dateFromMsObj(QVariant(number));
  MiscUtil::msStringFromDate(number);
  MiscUtil::convertTimerStringByTimeInterval(number);
  MiscUtil::isTimerNotCustom(number);
  MiscUtil::secondToDurationString(number);
  MiscUtil::fileLenghtToSizeString(number);
}

void readVariantMap(const QVariantMap& map) {
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const QString& key = it.key();
    foundation::objectExistForKey(map, key);
    foundation::stringExistForKey(map, key);
    const QVariant number = foundation::numberExistForKey(map, key);
    if (number.isValid()) {
      number.toLongLong();
      number.toDouble();
      number.toBool();
    }
    foundation::boolExistForKey(map, key);
    foundation::dictionaryExistForKey(map, key);
    foundation::arrayExistForKey(map, key);
    MiscUtil::dateFromMsObj(it.value());
  }
}

void readValue(const QJsonValue& value, int depth);

void readObject(const QJsonObject& object, int depth) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key();
    foundation::objectExistForKey(object, key);
    foundation::stringExistForKey(object, key);
    const QVariant number = foundation::numberExistForKey(object, key);
    if (number.isValid()) {
      number.toLongLong();
      number.toDouble();
      number.toBool();
    }
    foundation::boolExistForKey(object, key);
    foundation::dictionaryExistForKey(object, key);
    foundation::arrayExistForKey(object, key);
    readValue(it.value(), depth + 1);
  }
  readVariantMap(object.toVariantMap());
}

void readValue(const QJsonValue& value, int depth) {
  if (depth > kMaxDepth) return;
  if (value.isDouble()) {
    readNumber(value.toDouble());
    MiscUtil::secondsConvertToFormatString(value.toInteger());
    MiscUtil::dateFromMsObj(QVariant::fromValue(value));
  } else if (value.isString()) {
    MiscUtil::dateFromMsObj(QVariant(value.toString()));
  } else if (value.isObject()) {
    readObject(value.toObject(), depth);
  } else if (value.isArray()) {
    for (const QJsonValue& item : value.toArray()) readValue(item, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzzsupport::text(data, size);
  MiscUtil::dateFromMsObj(QVariant(text));
  const QJsonDocument document = MiscUtil::receiveJson(text);
  FUZZ_CHECK(document.isNull() == MiscUtil::receiveJsonObject(text).isNull());
  if (document.isNull()) return 0;

  if (document.isObject()) {
    readObject(document.object(), 0);
  } else {
    readValue(document.array(), 0);
  }

  const QString written = MiscUtil::dictionaryToString(document);
  // Only a number the writer cannot write (not finite) makes it refuse.
  if (written.isNull()) return 0;
  FUZZ_CHECK(written == MiscUtil::ObjToString(document));
  const QJsonDocument reread = MiscUtil::receiveJson(written);
  FUZZ_CHECK(!reread.isNull());
  FUZZ_CHECK(reread == document);
  FUZZ_CHECK(MiscUtil::dictionaryToString(reread) == written);
  FUZZ_CHECK(foundation::jsonText(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array())) ==
             written);
  return 0;
}
