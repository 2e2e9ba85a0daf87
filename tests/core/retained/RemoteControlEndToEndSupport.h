#pragma once
// Remote controls between clients in processes of their own on the emulator: the group
// conversation fixture (alice in this process, bob and carol as children of the same executable),
// with the personal remote controls fetched as the application fetches them, and every client
// holding a position in its account's queue before the actions of the test, so that none of
// them is skipped as history.
#include <QElapsedTimer>
#include <optional>

#include "GroupConversationTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"

namespace remotee2e {

using peertest::Share;

inline void installWithRemoteControls() {
  grouptest::installAreas();
  DNMRIMRetainMessageServicer::setLaterAreas(
      {[](DNMRIMRetainMessageServicer& servicer) { servicer.remoteControl_fetchPersonalRemoteControl(); }, {}});
}

inline qint64 position(const QString& account) {
  return AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(account);
}

// The signed-in client adopted a position in its queue: `id` when given, else any (0 and -1 mean
// none yet). Its start-up fetch or the socket's notice usually does it; a fetch is asked again
// now and then.
inline bool holdsPosition(const QString& account, std::optional<qint64> id = std::nullopt) {
  QElapsedTimer sinceAsked;
  sinceAsked.start();
  return testsupport::spinUntil([&] {
    if (id ? position(account) == *id : position(account) > 0) return true;
    if (sinceAsked.elapsed() > 2000) {
      if (const auto servicer = grouptest::retained()) servicer->remoteControl_getPersonalRemoteControl();
      sinceAsked.restart();
    }
    return false;
  });
}

// In a child: this process becomes the client `key` of the share, fetching its remote controls.
inline bool bringUpChild(const Share& share, const QString& key) {
  return peertest::childBringUp(share, key, installWithRemoteControls) && holdsPosition(key);
}

class RemoteControlConversation : public grouptest::GroupConversation {
 protected:
  void SetUp() override {
    DNMRIMRetainMessageServicer::setLaterAreas(
        {[](DNMRIMRetainMessageServicer& servicer) { servicer.remoteControl_fetchPersonalRemoteControl(); }, {}});
    grouptest::GroupConversation::SetUp();
    if (HasFatalFailure()) return;
    // A first control in every queue: a client's first fetch adopts the queue's newest id. This
    // process may hold alice's position in the queue of an earlier test's service.
    AccountPreferenceManager::instance().setLastRemoteControlID(-1, alice.name);
    qint64 first = 0;
    for (const QString& name : {alice.name, bob.name, carol.name}) {
      const qint64 id = emulator->control("account.issueRemoteControl", {{"name", name}, {"type", 999}})
                            .toObject()
                            .value("id")
                            .toInteger();
      if (name == alice.name) first = id;
    }
    ASSERT_TRUE(holdsPosition(alice.name, first));
  }
  void TearDown() override {
    grouptest::GroupConversation::TearDown();
    DNMRIMRetainMessageServicer::setLaterAreas({});
    AccountPreferenceManager::instance().setLastRemoteControlID(-1, alice.name);
  }
};

}  // namespace remotee2e
