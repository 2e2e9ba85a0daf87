// Service replies read into records: the safe-box key backup and the scheduled-message entries
// (the envelope's content, the date line and the repetition text). Numbers in them come as JSON
// reals of any size.
//
// Property checked: a number beyond 64 bits never reads as a key id or a time.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "FuzzSupport.h"
#include "core/safebox/SafeBoxKeyBackup.h"
#include "core/schedule/ScheduleEntry.h"

namespace {

constexpr int kMaxSize = 8 * 1024;

// A real the 64-bit whole numbers cannot hold.
bool beyond64Bits(const QJsonValue& value) {
  if (!value.isDouble()) return false;
  const double number = value.toDouble();
  return !std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0;
}

void readBackup(const QJsonObject& reply) {
  const safeboxbackup::Backup backup = safeboxbackup::fromReply(reply);
  if (beyond64Bits(reply.value(QStringLiteral("hash_id")))) FUZZ_CHECK(!backup.hashId.has_value());
  if (beyond64Bits(reply.value(QStringLiteral("last_create_time")))) FUZZ_CHECK(!backup.lastCreateTime.has_value());
  for (const std::optional<qint64>& local : {std::optional<qint64>(), std::optional<qint64>(1)})
    for (const bool prompt : {false, true}) safeboxbackup::checkBackup(backup, local, prompt);
}

void readScheduleEntry(const QJsonObject& entry) {
  const auto noDecryption = [](const QString&, const QString&, const QString&) { return std::optional<QString>(); };
  const std::optional<QJsonObject> content = scheduleentry::decodeContent(entry, noDecryption);
  const QJsonObject inner = entry.value(QStringLiteral("content")).toObject();
  for (const std::optional<QJsonObject>& shown : {content, std::optional<QJsonObject>(inner)}) {
    BVMeDetailMessageUIModel record;
    const scheduleentry::StoredMedia stored;
    const scheduleentry::Pending pending = scheduleentry::fillContent(record, entry, shown, stored);
    scheduleentry::applyStoredPaths(record, pending, stored);
    scheduleentry::subString(record, entry, QDateTime::fromSecsSinceEpoch(1700000000));
    scheduleentry::localCopyName(record);
  }
  scheduleentry::repeatString(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxSize) return 0;
  const QJsonDocument document = QJsonDocument::fromJson(fuzzsupport::bytes(data, size));
  if (!document.isObject()) return 0;
  const QJsonObject object = document.object();
  readBackup(object);
  readScheduleEntry(object);
  // A list reply's entries one by one, as the schedule model reads them.
  for (const QJsonValue& entry : object.value(QStringLiteral("data")).toArray())
    if (entry.isObject()) readScheduleEntry(entry.toObject());
  return 0;
}
