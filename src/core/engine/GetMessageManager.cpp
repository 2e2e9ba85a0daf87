/*
 * Brings the signed-in account's topics up to date in two phases. The state phase asks which
 * topics changed since a remembered time and stores a target sequence id for each. The topic phase
 * then takes one pending topic per pass, fetches a page from its stored position and commits the
 * messages together with the new position, until no topic is pending. The processing flags and the
 * failure count are touched only on messageStateLockQueue_, while replies do their database work
 * outside it.
 */
#include "core/engine/GetMessageManager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include "core/api/calls/MessageStateCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageState.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

constexpr int kStatusOk = 1;
constexpr int kStatusTopicGone = 702;
// A failed topic pass waits this long before the next one, doubling up to the cap.
constexpr double kFirstPassDelay = 0.5;
constexpr double kPassDelayCap = 8.0;

std::mutex& consoleMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<void(const QString&)>& consoleWriter() {
  static std::function<void(const QString&)> writer;
  return writer;
}

void console(const QString& line) {
  std::function<void(const QString&)> writer;
  {
    std::lock_guard lock(consoleMutex());
    // Copied under the lock and called after it is released: a writer that itself calls
    // setConsoleWriter would otherwise deadlock on this non-recursive mutex.
    writer = consoleWriter();
  }
  if (writer) {
    writer(line);
    return;
  }
  DLogDebug("%@", line);
}

std::optional<qint64> integer(const QJsonValue& value) {
  return engine::checkedInt64(value, engine::TextNumbers::Refuse);
}

}  // namespace

GetMessageManager& GetMessageManager::instance() {
  // Queued tasks and reply callbacks capture a bare this, so the manager has to outlive them all.
  static GetMessageManager* manager = new GetMessageManager();  // never destroyed
  return *manager;
}

GetMessageManager::GetMessageManager()
    : messageStateLockQueue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

void GetMessageManager::setConsoleWriter(std::function<void(const QString& line)> writer) {
  std::lock_guard lock(consoleMutex());
  consoleWriter() = std::move(writer);
}

qint64 GetMessageManager::latestModifyTime(const QString& accountName) {
  if (accountName.isEmpty()) return 0;
  const QVariant value = AccountPreferenceManager::instance().getAccountPreferenceByKey(
      QString::fromLatin1(kLatestModifyTimeKey), accountName);
  // With no usable number the state request starts from 0.
  return engine::checkedInt64(value, engine::TextNumbers::Refuse).value_or(0);
}

bool GetMessageManager::isGetMessageStateProcessing() const {
  bool value = false;
  // Do not call this from a task on the same queue: sync would then wait for itself.
  messageStateLockQueue_->sync([&] { value = isGetMessageStateProcessing_; });
  return value;
}

bool GetMessageManager::isGetTopicMessageProcessing() const {
  bool value = false;
  messageStateLockQueue_->sync([&] { value = isGetTopicMessageProcessing_; });
  return value;
}

void GetMessageManager::getMessageStateIfNeeded() {
  console(QStringLiteral("[G] getMessageStateIfNeeded"));
  messageStateLockQueue_->async([this] {
    if (isGetMessageStateProcessing_) {
      // Calls made while a request is out fold into one: three of them still cause a single
      // further fetch, started at the end of onStateReply.
      needsFetchAgain_ = true;
      return;
    }
    isGetMessageStateProcessing_ = true;
    needsFetchAgain_ = false;
    // Leaves the lock queue, so the account lookups and the request do not hold up the flags.
    platform::DispatchQueue::global()->async([this] { sendStateRequest(); });
  });
}

void GetMessageManager::sendStateRequest() {
  const QString account = LoginManager::instance().loginAccountName();
  const QString token = LoginManager::instance().token();
  if (account.isEmpty() || token.isEmpty()) {
    // Nobody signed in: nothing to ask for.
    messageStateLockQueue_->async([this] {
      // A flag left set here would make each later call, even after a sign-in, only note its wish
      // and never send.
      isGetMessageStateProcessing_ = false;
      needsFetchAgain_ = false;
    });
    return;
  }
  api::MessageStateCalls::instance().getMessageState(
      account, token, latestModifyTime(account),
      [this, account](const QJsonValue& reply) { onStateReply(account, reply); });
}

void GetMessageManager::onStateReply(const QString& accountName, const QJsonValue& reply) {
  // Cleared before the reply is worked through and whatever its status, so a failed reply cannot
  // block later fetches.
  messageStateLockQueue_->sync([this] { isGetMessageStateProcessing_ = false; });
  const QJsonObject object = reply.toObject();
  if (engine::replyStatus(reply) == kStatusOk) {
    const QJsonValue topicsValue = object.value(QStringLiteral("topics"));
    if (!topicsValue.isArray()) {
      console(QStringLiteral("topicArray is empty"));
    } else {
      const QJsonArray topics = topicsValue.toArray();
      const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
      std::optional<qint64> latest;
      // A topic whose target was not stored keeps the remembered time where it was, so that the
      // next state fetch reports the topic again.
      bool targetsStored = true;
      for (const QJsonValue& element : topics) {
        const QJsonObject item = element.toObject();
        const QJsonValue topicValue = item.value(QStringLiteral("topic"));
        const auto last = integer(item.value(QStringLiteral("lastSequenceId")));
        const auto modified = integer(item.value(QStringLiteral("lastModifyTimestamp")));
        if (!element.isObject() || !topicValue.isString() || !last || !modified) continue;
        const QString topic = topicValue.toString();
        if (queue) {
          queue->inDatabase([&](database::Connection& db) {
            MessageState state;
            state.getMessageStateWithTopic(topic, db);
            bool stored = false;
            // A topic still empty after the lookup means there is no stored row, which decides
            // between update and insert.
            if (!state.topic.isEmpty()) {
              state.targetSequenceId = *last;
              // With a stored position of 40, a target of 45 leaves the topic to fetch; a target
              // of 40 or less marks it caught up.
              state.priority =
                  state.sequenceId >= *last ? MessageState::kPriorityCaughtUp : MessageState::kPriorityToFetch;
              stored = state.updateMessageStateWithDb(db);
            } else {
              state.topic = topic;
              state.sequenceId = 0;
              state.targetSequenceId = *last;
              state.priority = MessageState::kPriorityToFetch;
              stored = state.insertMessageStateWithDb(db);
            }
            if (!stored) {
              DLogWarn("[G] the state of %@ was not stored", topic);
              targetsStored = false;
            }
          });
        }
        // Keeps the highest time, so the order of topics in the reply does not matter: 120 then
        // 100 remembers 120.
        latest = std::max(latest.value_or(0), *modified);
      }
      if (targetsStored && latest) {
        AccountPreferenceManager::instance().setAccountPreference(
            QVariant::fromValue(*latest), QString::fromLatin1(kLatestModifyTimeKey), accountName);
      }
      // A topic phase that rested after failing passes starts again too, so rows left behind
      // do not wait for the next new message.
      bool rested = false;
      messageStateLockQueue_->sync([&] {
        // Read and reset in one task, so no pass can end in between and change the count. The
        // reset also gives the new phase its full number of attempts.
        rested = topicFailures_ >= kTopicFailLimit;
        topicFailures_ = 0;
      });
      // So does a topic left behind its target by a pass that never finished (the program was
      // stopped or killed inside a page): the service reports no change for it any more.
      bool unfinished = false;
      // The lookup is needed only when neither of the other two reasons already starts the topic
      // phase.
      if (topics.isEmpty() && !rested && queue) {
        queue->inDatabase([&](database::Connection& db) {
          MessageState pending;
          pending.getUnProcessMessageStateWithDb(db);
          unfinished = !pending.topic.isEmpty();
        });
      }
      if (!topics.isEmpty() || rested || unfinished) getAllTopicMessage();
    }
  }
  bool again = false;
  messageStateLockQueue_->sync([&] { again = needsFetchAgain_; });
  if (again) getMessageStateIfNeeded();
}

void GetMessageManager::getAllTopicMessage() {
  messageStateLockQueue_->async([this] {
    // One chain of passes at a time: the flag stays set from here until the pass ends, so extra
    // calls change nothing.
    if (isGetTopicMessageProcessing_) return;
    isGetTopicMessageProcessing_ = true;
    messageStateLockQueue_->async([this] { runTopicPass(); });
  });
}

void GetMessageManager::runTopicPass() {
  const QString account = LoginManager::instance().loginAccountName();
  const QString token = LoginManager::instance().token();
  const auto queue = account.isEmpty() ? nullptr : DataBaseManager::instance().getDBQueueWithAccountName(account);
  MessageState state;
  if (queue && !token.isEmpty())
    queue->inDatabase([&](database::Connection& db) { state.getUnProcessMessageStateWithDb(db); });
  // Also reached without an account, token or database queue, since the state then stays as
  // constructed.
  if (state.topic.isEmpty()) {
    // Written directly because the pass already runs on the lock queue.
    isGetTopicMessageProcessing_ = false;
    console(QStringLiteral("[G] no more unProcessMessageState"));
    return;
  }
  const QString topic = state.topic;
  // Account and topic are captured by value: the reply comes after this state is gone and must go
  // to the account that asked.
  api::MessageStateCalls::instance().getTopicMessage(
      account, token, state.sequenceId, topic,
      [this, account, topic](const QJsonValue& reply) { onTopicReply(account, topic, reply); });
}

void GetMessageManager::onTopicReply(const QString& accountName, const QString& topic, const QJsonValue& reply) {
  // Failure is the default, so a missing queue, a vanished row or an unexpected status counts as
  // one without its own branch.
  bool failed = true;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (queue) {
    // The page's rows reach the hub once the unit committed: the rooms they name are there then.
    const bool committed = IMManager::inAnnouncedTransaction(*queue, [&](database::Connection& db, bool& rollback) {
      // The stored target may have been raised while the request was out.
      MessageState state;
      state.getMessageStateWithTopic(topic, db);
      if (state.topic.isEmpty()) return;
      const QJsonValue messages = reply.toObject().value(QStringLiteral("messages"));
      const std::optional<qint64> status = engine::replyStatus(reply);
      if (status == kStatusOk && messages.isArray()) {
        engine::FetchedPage page;
        qint64 highest = 0;
        int skipped = 0;
        for (const QJsonValue& element : messages.toArray()) {
          const auto result = GetMessageResult::initWithDict(element);
          if (!result) {
            // A malformed message does not fail its page; it is left out of both the page and the
            // highest id.
            ++skipped;
            continue;
          }
          page << result;
          highest = std::max(highest, result->topicSequenceId);
        }
        if (skipped > 0) DLogWarn("[%@] topic page of %@: %d malformed messages skipped", accountName, topic, skipped);
        if (page.isEmpty()) {
          // Marked caught up even if the position is below the target; left pending, the topic
          // would be asked for with the same position again and again.
          state.priority = MessageState::kPriorityCaughtUp;
          failed = !state.updateMessageStateWithDb(db);
        } else if (onGetMessageSuccessWithState(state, highest, 0, page, db)) {
          failed = false;
        } else {
          rollback = true;  // nothing of the page is kept; it is fetched again
        }
      } else if (status == kStatusTopicGone) {
        // With its row deleted the topic is no longer picked as pending, so the pass counts as a
        // success and the next topic follows at once.
        state.deleteMessageStateWithDb(db);
        failed = false;
      }
    });
    // The unit may have cleared failed and still not been committed, in which case nothing was
    // stored.
    failed = failed || !committed;
  }
  console(QStringLiteral("[G] getAllTopicMessage defer"));
  endTopicPass(failed);
}

void GetMessageManager::endTopicPass(bool failed) {
  messageStateLockQueue_->async([this, failed] {
    // Must come before getAllTopicMessage below, which returns at once while the flag is set.
    isGetTopicMessageProcessing_ = false;
    if (!failed) {
      // Only failures in a row count towards the limit; one good pass clears them.
      topicFailures_ = 0;
      getAllTopicMessage();
      return;
    }
    // A failing topic is asked for again later, not at once, and the phase rests after a few
    // failures until the next state fetch.
    ++topicFailures_;
    if (topicFailures_ >= kTopicFailLimit) {
      DLogWarn("[G] topic fetch failed %d times; waiting for the next state fetch", topicFailures_);
      return;
    }
    double delay = kFirstPassDelay;
    // The first failure waits 0.5 s, the second 1 s and the third 2 s, as the loop doubles once
    // for each failure after the first.
    for (int i = 1; i < topicFailures_; ++i) delay = std::min(delay * 2, kPassDelayCap);
    // The flag is already down during the wait, so a state reply may start a pass earlier; if that
    // pass is still running, the delayed call does nothing.
    messageStateLockQueue_->after(std::chrono::milliseconds(static_cast<qint64>(delay * 1000)),
                                  [this] { getAllTopicMessage(); });
  });
}

// Runs inside the caller's transaction: false makes the caller roll back, so messages already
// dispatched from the page are not kept without the position that covers them.
bool GetMessageManager::onGetMessageSuccessWithState(MessageState& state, qint64 maxSequenceId, qint64,
                                                     const engine::FetchedPage& newMessages, database::Connection& db) {
  QElapsedTimer elapsed;
  elapsed.start();
  const QString account = LoginManager::instance().loginAccountName();
  if (maxSequenceId != 0 && !newMessages.isEmpty()) {
    // A topic without a receive route dispatches nothing, yet its position still moves on below,
    // so it does not stay pending on this page.
    if (engine::receiveRouteForTopic(state.topic)) {
      const auto receiver = DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account);
      if (!receiver) {
        DLogDebug("[%@] handle message fail getMessageReceiveServicerWithAccountName nil", account);
        return false;
      }
      if (!engine::dispatchPage(*receiver, newMessages, state.topic, db)) return false;
    }
  }
  DLogDebug("[%@] TRACE get_message handle %f", account, elapsed.nsecsElapsed() / 1e9);
  state.sequenceId = maxSequenceId;
  // The target comes from the row as read in this transaction. A page ending at 45 with a target
  // of 50 keeps the topic pending, and the next pass asks from 45.
  state.priority =
      maxSequenceId >= state.targetSequenceId ? MessageState::kPriorityCaughtUp : MessageState::kPriorityToFetch;
  // The page is kept only with its position.
  return state.updateMessageStateWithDb(db);
}
