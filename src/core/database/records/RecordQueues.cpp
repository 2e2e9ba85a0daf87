// The forms without a handle reach the signed-in account's database here.
#include "core/database/DataBaseManager.h"
#include "core/database/records/RecordSupport.h"

namespace records {

bool inWriteQueue(const std::function<void(database::Connection&)>& block) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return false;
  return queue->inDatabase(block);
}

bool inReadPool(const std::function<void(database::Connection&)>& block) {
  const std::shared_ptr<database::DatabasePool> pool = DataBaseManager::instance().getReadOnlyDBPool();
  if (!pool) return false;
  return pool->inDatabase(block);
}

void updateInWriteQueue(const QString& table, const std::function<bool(database::Connection&)>& update) {
  if (!fromWriteQueue<bool>(update, false)) DLogWarn(kNotUpdatedLog, table);
}

void createEachInOwnTransaction(qsizetype count, const std::function<bool(database::Connection&, qsizetype)>& insert,
                                const std::function<void(qsizetype)>& failed) {
  if (count <= 0) return;
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return;
  for (qsizetype i = 0; i < count; ++i) {
    bool ok = false;
    queue->inTransaction([&](database::Connection& db, bool& rollback) {
      ok = insert(db, i);
      rollback = !ok;
    });
    if (!ok) failed(i);
  }
}

}  // namespace records
