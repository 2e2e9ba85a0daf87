#include "ui/contacts/ContactListLoader.h"

#include <QDateTime>
#include <mutex>

#include "core/foundation/Log.h"
#include "ui/contacts/ContactListLater.h"

namespace contactlist {

struct ContactListLoader::State {
  std::atomic<bool> alive{true};
  std::atomic<quint64> generation{0};
  std::mutex hookMutex;
  std::function<void(quint64)> afterLoad;
};

ContactListLoader::ContactListLoader()
    : state_(std::make_shared<State>()), queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

ContactListLoader::~ContactListLoader() {
  state_->alive.store(false);
}

quint64 ContactListLoader::requestLoad(const QString& loginAccountName, LoadHandler onMain) {
  const quint64 generation = ++state_->generation;
  queue_->async([state = state_, generation, loginAccountName, onMain = std::move(onMain)] {
    if (!state->alive.load() || state->generation.load() != generation) return;
    QList<ContactPtr> suggested;
    if (const auto source = contactlistlater::later().getSuggestedFriendList) {
      suggested = source();
    } else {
      DLogDebug("contact list: no suggested-friend source registered");
    }
    // The new-contacts window follows the machine's own clock, not the network clock.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    Lists lists = loadContactListData(loginAccountName, suggested, now);
    std::function<void(quint64)> hook;
    {
      std::lock_guard lock(state->hookMutex);
      hook = state->afterLoad;
    }
    if (hook) hook(generation);
    platform::DispatchQueue::main()->async([state, generation, lists = std::move(lists), onMain] {
      // Requests are made on the main thread, so this sees every newer one.
      if (!state->alive.load() || state->generation.load() != generation) return;
      if (onMain) onMain(lists, generation);
    });
  });
  return generation;
}

quint64 ContactListLoader::loadGeneration() const {
  return state_->generation.load();
}

void ContactListLoader::setAfterLoadForTesting(std::function<void(quint64)> hook) {
  std::lock_guard lock(state_->hookMutex);
  state_->afterLoad = std::move(hook);
}

}  // namespace contactlist
