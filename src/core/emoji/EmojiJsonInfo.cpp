#include "core/emoji/EmojiJsonInfo.h"

#include <mutex>

#include "core/api/RemoteSettingManager.h"
#include "core/emoji/EmojiDownloader.h"
#include "core/emoji/EmojiKeys.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

std::mutex todayMutex;
std::function<QDate()>& todayOverride() {
  static std::function<QDate()> today;
  return today;
}

// A stored number (not a text holding digits); nothing otherwise.
std::optional<qint64> storedNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return value.toLongLong();
    default:
      return std::nullopt;
  }
}

std::optional<EmojiResourceList> decodeKey(const QString& key) {
  const QVariant stored = defaults().objectForKey(key);
  if (stored.typeId() != QMetaType::QByteArray) return std::nullopt;
  return EmojiResourceDataModel::decodeList(stored.toByteArray());
}

}  // namespace

QString EmojiJsonInfo::emojiJSONInfoVersionKey() {
  return emoji::kEmojiJSONInfoVersionKey;
}

qint64 EmojiJsonInfo::todayNumber() {
  QDate today;
  {
    std::lock_guard lock(todayMutex);
    if (todayOverride()) today = todayOverride()();
  }
  if (!today.isValid()) today = QDate::currentDate();
  // Built from the Gregorian fields, never from the locale, so it is always eight ASCII digits.
  return static_cast<qint64>(today.year()) * 10000 + today.month() * 100 + today.day();
}

void EmojiJsonInfo::setTodayForTesting(std::function<QDate()> today) {
  std::lock_guard lock(todayMutex);
  todayOverride() = std::move(today);
}

void EmojiJsonInfo::getEmojiJsonInfoWithCompletion(
    const std::function<void(std::optional<EmojiResourceList>)>& completion) const {
  const qint64 today = todayNumber();
  const std::optional<qint64> marker = storedNumber(defaults().objectForKey(emoji::kEmojiJSONInfoVersionKey));
  // The marker holds today's number after today's first ask. A catalogue version above today's
  // number (one not written as a past date) counts as current too: otherwise every ask after its
  // refresh would find a version, answer nothing and make the callers download without end.
  if (marker && *marker >= today) {
    if (completion) completion(decodeKey(emoji::kEmojiJSONInfoKey));
    return;
  }
  defaults().setInteger(today, emoji::kEmojiJSONInfoVersionKey);
  if (completion) completion(std::nullopt);
}

void EmojiJsonInfo::downloadEmojiJsonInfoWithCompletion(std::function<void(bool stored)> completion) const {
  EmojiDownloader().downloadEmojiJSON([completion](const EmojiDownloader::JsonResult& result) {
    if (!result.success()) {
      defaults().removeObjectForKey(emoji::kEmojiJSONInfoVersionKey);
      if (completion) completion(false);
      return;
    }
    const EmojiJsonDataModel& document = *result.model;
    // A document without "emojis" is stored as the JSON literal null, which reads back as nothing.
    const QByteArray encoded =
        document.emojis ? EmojiResourceDataModel::encodeList(*document.emojis) : QByteArrayLiteral("null");
    defaults().setObject(encoded, emoji::kEmojiJSONInfoKey);

    const std::optional<qint64> stored = storedNumber(defaults().objectForKey(emoji::kEmojiJSONInfoVersionKey));
    if (document.jsonVersion && (!stored || *stored < *document.jsonVersion)) {
      defaults().setInteger(*document.jsonVersion, emoji::kEmojiJSONInfoVersionKey);
    }
    if (completion) completion(document.emojis.has_value());
  });
}

QString EmojiJsonInfo::findGIFNameWithValue(const QString& value, const EmojiResourceList& resource) {
  for (const EmojiResourceDataModelPtr& record : resource) {
    if (record && !record->value.isNull() && record->value == value) {
      return record->name.isNull() ? QStringLiteral("") : record->name;
    }
  }
  return QStringLiteral("");
}

void EmojiJsonInfo::storeRecentUsedEmojiWithEmojiItem(const EmojiResourceDataModelPtr& item) const {
  if (!item) return;
  std::optional<EmojiResourceList> list = decodeKey(emoji::kStoreRecentUsedEmojiKey);
  if (!list) {
    defaults().setObject(EmojiResourceDataModel::encodeList({item}), emoji::kStoreRecentUsedEmojiKey);
    return;
  }
  // The last entry goes before duplicates do, so a full list that held the item keeps 9.
  if (list->size() >= kMaxRecentUsedEmoji) list->removeLast();
  list->removeIf([&item](const EmojiResourceDataModelPtr& entry) {
    // Two absent values count as equal.
    return entry->value.isNull() == item->value.isNull() && (entry->value.isNull() || entry->value == item->value);
  });
  list->prepend(item);
  defaults().setObject(EmojiResourceDataModel::encodeList(*list), emoji::kStoreRecentUsedEmojiKey);
}

std::optional<EmojiResourceList> EmojiJsonInfo::getRecentUsedEmoji() const {
  return decodeKey(emoji::kStoreRecentUsedEmojiKey);
}

void EmojiJsonInfo::install() {
  api::RemoteSettingManager::setEmojiDownloadStarter(
      [] { EmojiJsonInfo().downloadEmojiJsonInfoWithCompletion([](bool) {}); });
}
