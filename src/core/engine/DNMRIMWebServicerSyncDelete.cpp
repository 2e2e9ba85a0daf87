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
  if (name.typeId() == QMetaType::QString) {
    text = name.toString();
  } else if (name.canConvert<qint64>() && name.isValid() && !name.isNull()) {
    text = QString::number(name.toLongLong());
  }
  if (text.isEmpty()) return {};
  const bool isGroup = info.value(QStringLiteral("isGroup")).toBool();
  return (isGroup ? QStringLiteral("g-") : QStringLiteral("p-")) + text;
}

}  // namespace

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_createChatroomInfoJob(
    const QVariantList& chatroomInfos, std::optional<qint64> clientTimeMs, const QString& userName) {
  if (chatroomInfos.isEmpty()) return nullptr;
  QJsonArray names;
  for (const QVariant& entry : chatroomInfos) {
    const QString name = chatroomJobName(entry);
    if (!name.isNull()) names.append(name);
  }
  if (names.isEmpty()) return nullptr;
  const qint64 time = clientTimeMs ? *clientTimeMs : platform::NetworkClock::sharedNetworkClock().nowMs();
  const QJsonObject payload{{QStringLiteral("chatroomNames"), names}, {QStringLiteral("clientTimeMs"), time}};

  auto row = std::make_shared<UnFinishedControl>();
  row->control_type = UnFinishedControl::kDeleteRooms;
  row->payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));

  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName);
  bool stored = false;
  if (queue) queue->inDatabase([&](database::Connection& db) { stored = row->createWithDB(db); });
  if (!stored) {
    DLogWarn("#SDS - [%@] the chat-room clear job was not stored", userName);
    return nullptr;
  }
  return row;
}

std::shared_ptr<UnFinishedControl> DNMRIMWebServicer::syncDelete_addSetJobWithChatroomInfos(
    const QVariantList& chatroomInfos, std::optional<qint64> clientTimeMs) {
  auto row = syncDelete_createChatroomInfoJob(chatroomInfos, clientTimeMs, userName());
  if (row) callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.syncDelete_addSetJobWithControl(row); });
  return row;
}
