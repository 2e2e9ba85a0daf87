/*
 * Turns delete requests into job rows that are stored in an account's database before the
 * sync-delete area hears of them. The create methods check their input, build a JSON payload and
 * end in storeJob, which picks the database by account name. The add methods call them with this
 * servicer's userName() and pass the row to the area only if it was stored. A null result
 * therefore means that nothing was stored and nothing was handed on.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "platform/NetworkClock.h"

namespace {

// "g-<group id>" or "p-<account name>"; a null text for an entry without a name.
QString chatroomJobName(const QVariant& entry) {
  const QVariantMap info = entry.toMap();
  const QVariant name = info.value(QStringLiteral("chatroomName"));
  QString text;
  // Text is tested first because a string also counts as convertible to qint64: "007" must stay
  // "007" and not become 7.
  if (name.typeId() == QMetaType::QString) {
    text = name.toString();
  } else if (name.canConvert<qint64>() && name.isValid() && !name.isNull()) {
    text = QString::number(name.toLongLong());
  }
  // An empty name ends here too, so a bare "g-" or "p-" is never produced. The null string is what
  // the caller tests for.
  if (text.isEmpty()) return {};
  const bool isGroup = info.value(QStringLiteral("isGroup")).toBool();
  return (isGroup ? QStringLiteral("g-") : QStringLiteral("p-")) + text;
}

// Inserts the job row in the account's database; null when it could not be stored.
std::shared_ptr<UnFinishedControl> storeJob(int controlType, const QJsonObject& payload, const QString& userName) {
  auto row = std::make_shared<UnFinishedControl>();
  row->control_type = controlType;
  row->payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName);
  // Stays false when there is no queue or the insert fails, so both end in the same null result.
  // It is read right after inDatabase, which must have run the block by then.
  bool stored = false;
  if (queue) queue->inDatabase([&](database::Connection& db) { stored = row->createWithDB(db); });
  if (!stored) {
    DLogWarn("#SDS - [%@] the job was not stored", userName);
    return nullptr;
  }
  return row;
}

const QString kSecretBasePrefix = QStringLiteral("#secretbase_");

}  // namespace

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_createJobFromChatroomName(
    const QString& chatroomName, bool isGroup, const QList<qint64>& globalIds, const QString& userName) {
  if (globalIds.isEmpty() || chatroomName.isEmpty()) return nullptr;
  QString name;
  // A name with this prefix is replaced as a whole: "#secretbase_x" for account "amy" gives
  // "sb-amy", and isGroup has no effect. Other names keep their text, so "12" as a group gives
  // "g-12".
  if (chatroomName.startsWith(kSecretBasePrefix)) {
    name = QStringLiteral("sb-") + userName;
  } else {
    name = (isGroup ? QStringLiteral("g-") : QStringLiteral("p-")) + chatroomName;
  }
  QJsonArray ids;
  for (const qint64 id : globalIds) ids.append(id);
  const QJsonObject payload{{QStringLiteral("chatroomName"), name}, {QStringLiteral("globalId"), ids}};
  return storeJob(UnFinishedControl::kDeleteForMe, payload, userName);
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_addSetJobWithChatroomName(
    const QString& chatroomName, bool isGroup, const QList<qint64>& globalIds) {
  auto row = syncDelete_createJobFromChatroomName(chatroomName, isGroup, globalIds, userName());
  if (row) callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.syncDelete_addSetJobWithControl(row); });
  return row;
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_createClearHistortJob(
    std::optional<qint64> clientTimeMs, const QString& userName) {
  // The optional is tested, not its value, so a given time of 0 is kept; the network clock fills
  // in only when no time is given.
  const qint64 time = clientTimeMs ? *clientTimeMs : platform::NetworkClock::sharedNetworkClock().nowMs();
  // Uses the same job type and keys as a list of rooms, with one fixed entry in place of the "g-"
  // and "p-" names.
  const QJsonObject payload{{QStringLiteral("chatroomNames"), QJsonArray{QStringLiteral("a-clear-history")}},
                            {QStringLiteral("clientTimeMs"), time}};
  return storeJob(UnFinishedControl::kDeleteRooms, payload, userName);
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_addSetJobWithClearHistoryClientTimeMs(
    std::optional<qint64> clientTimeMs) {
  auto row = syncDelete_createClearHistortJob(clientTimeMs, userName());
  if (row) callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.syncDelete_addSetJobWithControl(row); });
  return row;
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_createChatroomInfoJob(
    const QVariantList& chatroomInfos, std::optional<qint64> clientTimeMs, const QString& userName) {
  if (chatroomInfos.isEmpty()) return nullptr;
  QJsonArray names;
  for (const QVariant& entry : chatroomInfos) {
    const QString name = chatroomJobName(entry);
    // An entry without a name is skipped and the others still go in: 12 with isGroup set, a
    // nameless entry and "amy" give ["g-12", "p-amy"].
    if (!name.isNull()) names.append(name);
  }
  // Entries may all have been nameless; no job is stored with an empty room list.
  if (names.isEmpty()) return nullptr;
  const qint64 time = clientTimeMs ? *clientTimeMs : platform::NetworkClock::sharedNetworkClock().nowMs();
  const QJsonObject payload{{QStringLiteral("chatroomNames"), names}, {QStringLiteral("clientTimeMs"), time}};

  return storeJob(UnFinishedControl::kDeleteRooms, payload, userName);
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_addSetJobWithChatroomInfos(
    const QVariantList& chatroomInfos, std::optional<qint64> clientTimeMs) {
  auto row = syncDelete_createChatroomInfoJob(chatroomInfos, clientTimeMs, userName());
  if (row) callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.syncDelete_addSetJobWithControl(row); });
  return row;
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_createDeleteForAllJob(const QJsonObject& sendDict,
                                                                                       const QString& topic,
                                                                                       const QString& userName) {
  if (sendDict.isEmpty() || topic.isEmpty()) return nullptr;
  // Both values go in as given; unlike the room jobs, the topic gets no prefix.
  const QJsonObject payload{{QStringLiteral("sendDict"), sendDict}, {QStringLiteral("topic"), topic}};
  return storeJob(UnFinishedControl::kDeleteForEveryone, payload, userName);
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_addDeleteForAllJobWith(const QJsonObject& sendDict,
                                                                                        const QString& topic) {
  auto row = syncDelete_createDeleteForAllJob(sendDict, topic, userName());
  // This job goes to the area's send call, not to the set-job call the other add methods use.
  if (row) callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.sendDeleteForAllByUnfinishedJob(row); });
  return row;
}
