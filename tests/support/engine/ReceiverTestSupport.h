#pragma once
// The engine fixture with receive servicers made for accounts of it (not launched unless a test
// does) and a way into each account's own database.
#include <functional>
#include <memory>

#include "EngineTestSupport.h"
#include "core/database/DatabaseQueue.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

namespace enginetest {

class ReceiverTest : public EngineTest {
 protected:
  // A receive servicer of the account, with its token, device and user id.
  static std::shared_ptr<DNMRIMMessageReceiveServicer> servicerOf(const QString& account) {
    auto servicer = std::make_shared<DNMRIMMessageReceiveServicer>();
    servicer->setUserName(account);
    servicer->setToken(tokenOf(account));
    servicer->setUuid(uuidOf(account));
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID(account));
    return servicer;
  }
  // Runs the block on the account's database queue.
  static void inDBOf(const QString& account, const std::function<void(database::Connection&)>& block) {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(block));
  }
};

}  // namespace enginetest
