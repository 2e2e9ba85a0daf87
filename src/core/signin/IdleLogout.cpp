#include "core/signin/IdleLogout.h"

#include <QTimer>
#include <limits>
#include <optional>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/IdleTime.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

struct IdleLogout::State {
  IdleReader reader;
  platform::DispatchQueue::Ptr queue = platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel));
  bool checking = false;  // GUI thread only
};

namespace {

// The current account while it holds a token; none otherwise. Reads the keychain cache.
std::optional<QString> signedInAccount() {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  if (account.isEmpty() || login.token().isEmpty()) return std::nullopt;
  return account;
}

}  // namespace

const QList<int>& IdleLogout::idleCheckTimeChoices() {
  static const QList<int> choices{kIdleCheckOff, 300, 900, 1800, 3600, 10800};
  return choices;
}

IdleLogout& IdleLogout::instance() {
  // Made once and kept to the end: its Qt objects must not outlive the application object's
  // teardown in static destruction.
  static IdleLogout* const shared = [] {
    auto* idleTime = new platform::IdleTime();
    return new IdleLogout([idleTime](std::function<void(double)> answer) { idleTime->idleSeconds(std::move(answer)); });
  }();
  return *shared;
}

IdleLogout::IdleLogout(IdleReader reader) : state_(std::make_shared<State>()) {
  state_->reader = std::move(reader);
}

IdleLogout::~IdleLogout() = default;

void IdleLogout::idelCheck_startIdleTimer() {
  if (idleCheckTimer_) return;
  idleCheckTimer_ = std::make_unique<QTimer>();
  idleCheckTimer_->setInterval(kCheckInterval);
  idleCheckTimer_->callOnTimeout([this] { idleCheck_idleCheckTimer(); });
  idleCheckTimer_->start();
}

int IdleLogout::idleCheck_getCuurentIdleCheckTime() {
  const QVariant stored = platform::UserDefaults::standard().objectForKey(QString::fromLatin1(kIdleCheckTimeKey));
  if (!stored.isValid()) return kIdleCheckOff;
  const std::optional<qint64> seconds = platform::checkedInt64(stored);
  if (!seconds || *seconds < std::numeric_limits<int>::min() || *seconds > std::numeric_limits<int>::max())
    return kIdleCheckOff;
  return static_cast<int>(*seconds);
}

void IdleLogout::idleCheck_setIdeleCheckTime(int seconds) {
  platform::UserDefaults::standard().setInteger(seconds, QString::fromLatin1(kIdleCheckTimeKey));
}

QString IdleLogout::idelCheck_getIdleCheckTimeString(int seconds) {
  using namespace foundation::textkey;
  switch (seconds) {
    case kIdleCheckOff:
      return foundation::localized(QString::fromLatin1(kOffTextKey));
    case 300:
      return MiscUtil::countWithUnit(5, kTimeUnitMinute);
    case 900:
      return MiscUtil::countWithUnit(15, kTimeUnitMinute);
    case 1800:
      return MiscUtil::countWithUnit(30, kTimeUnitMinute);
    case 3600:
      return MiscUtil::countWithUnit(1, kTimeUnitHour);
    case 10800:
      return MiscUtil::countWithUnit(3, kTimeUnitHour);
    default:
      return QStringLiteral("");
  }
}

QString IdleLogout::idelCheck_getCurrentIdleCheckTimeString() {
  return idelCheck_getIdleCheckTimeString(idleCheck_getCuurentIdleCheckTime());
}

void IdleLogout::idleCheck_getIdleTimeInterval(std::function<void(double seconds)> answer) {
  state_->reader(std::move(answer));
}

void IdleLogout::idleCheck_idleCheckTimer(CheckDone done) {
  const auto finish = [done](bool loggedOut) {
    if (done) done(loggedOut);
  };
  const int limit = idleCheck_getCuurentIdleCheckTime();
  // Only a positive limit is a choice: a stored 0 or other negative value would otherwise log the
  // account out, and delete its data, at every tick.
  if (limit <= 0 || state_->checking) return finish(false);
  state_->checking = true;

  const std::weak_ptr<State> weak = state_;
  const auto end = [weak, finish](bool loggedOut) {
    platform::DispatchQueue::main()->async([weak, finish, loggedOut] {
      if (const auto state = weak.lock()) state->checking = false;
      finish(loggedOut);
    });
  };
  // The token comes from the keychain, which the GUI thread never waits on.
  state_->queue->async([weak, limit, end] {
    const std::optional<QString> account = signedInAccount();
    if (!account) return end(false);
    platform::DispatchQueue::main()->async([weak, limit, end, account = *account] {
      const auto state = weak.lock();
      if (!state) return end(false);
      state->reader([weak, limit, end, account](double idle) {
        if (!(idle > limit)) return end(false);
        const auto state = weak.lock();
        if (!state) return end(false);
        state->queue->async([limit, end, account, idle] {
          // Whoever signed in or out while the idle time was asked is not logged out for it.
          if (signedInAccount() != account) return end(false);
          DLogInfo("LOGOUT by idleCheck idleTime:%f, checkTime:%d", idle, limit);
          LoginManager::instance().logoutCurrentAccount(true);
          end(true);
        });
      });
    });
  });
}
