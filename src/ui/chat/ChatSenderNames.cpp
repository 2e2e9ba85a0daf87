#include "ui/chat/ChatSenderNames.h"

#include <QList>
#include <algorithm>
#include <vector>

#include "core/chatlist/ChatListDisplayNames.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace {

const QString kAnonymousPrefix = QStringLiteral("anonymous");

using Waiter = std::weak_ptr<ChatSenderNames*>;

// One background look-up of the accounts asked in one turn, and who waits for each.
struct Flight {
  QHash<QString, std::vector<Waiter>> waiters;
  // The signed-in account it reads for: a view of another one never joins it.
  QString login;
};

ChatSenderNames::Lookup& lookupOverride() {
  static ChatSenderNames::Lookup lookup;
  return lookup;
}

platform::DispatchQueue::Ptr lookupQueue() {
  // Serial: a later look-up of an account answers after an earlier one.
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Chat.SenderNames"));
  return queue;
}

bool sameWaiter(const Waiter& a, const Waiter& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

void addWaiter(std::vector<Waiter>& waiters, const Waiter& waiter) {
  for (const Waiter& w : waiters)
    if (sameWaiter(w, waiter)) return;
  waiters.push_back(waiter);
}

}  // namespace

// The look-ups of every chat view, shared: GUI thread only.
struct ChatSenderFlights {
  // Asked in this turn; started at the next.
  std::shared_ptr<Flight> gathering;
  // The latest started look-up of each account, which a later ask joins.
  QHash<QString, std::shared_ptr<Flight>> running;

  static ChatSenderFlights& instance() {
    static ChatSenderFlights flights;
    return flights;
  }

  void join(const QString& account, const Waiter& waiter, bool fresh) {
    // A fresh ask must read after now, so it does not join a look-up already started.
    if (!fresh)
      if (const std::shared_ptr<Flight> started = running.value(account);
          started && started->login == LoginManager::instance().loginAccountName()) {
        addWaiter(started->waiters[account], waiter);
        return;
      }
    if (!gathering) {
      gathering = std::make_shared<Flight>();
      platform::DispatchQueue::main()->async([] { instance().start(); });
    }
    addWaiter(gathering->waiters[account], waiter);
  }

  void start() {
    const std::shared_ptr<Flight> flight = std::exchange(gathering, nullptr);
    if (!flight) return;
    flight->login = LoginManager::instance().loginAccountName();
    const QStringList accounts = flight->waiters.keys();
    for (const QString& account : accounts) running.insert(account, flight);
    const ChatSenderNames::Lookup lookup =
        lookupOverride() ? lookupOverride() : ChatSenderNames::Lookup(&ChatSenderNames::lookup);
    lookupQueue()->async([flight, accounts, lookup] {
      auto names = std::make_shared<QHash<QString, ChatSenderNames::Answer>>();
      for (const QString& account : accounts) names->insert(account, lookup(account));
      platform::DispatchQueue::main()->async([flight, names] { instance().answered(flight, *names); });
    });
  }

  void answered(const std::shared_ptr<Flight>& flight, const QHash<QString, ChatSenderNames::Answer>& names) {
    for (auto it = names.cbegin(); it != names.cend(); ++it)
      if (running.value(it.key()) == flight) running.remove(it.key());
    // Each view takes the answers it waited for at once.
    std::vector<std::pair<Waiter, QHash<QString, ChatSenderNames::Answer>>> perView;
    for (auto it = flight->waiters.cbegin(); it != flight->waiters.cend(); ++it) {
      for (const Waiter& waiter : it.value()) {
        auto view = std::find_if(perView.begin(), perView.end(),
                                 [&](const auto& entry) { return sameWaiter(entry.first, waiter); });
        if (view == perView.end()) view = perView.insert(perView.end(), {waiter, {}});
        view->second.insert(it.key(), names.value(it.key()));
      }
    }
    for (const auto& [waiter, answers] : perView)
      if (const auto self = waiter.lock()) (*self)->came(answers);
  }
};

ChatSenderNames::ChatSenderNames(Shown shown, Renamed renamed, Instant instant, Recoloured recoloured,
                                 InstantColour instantColour)
    : shown_(std::move(shown)),
      renamed_(std::move(renamed)),
      instant_(std::move(instant)),
      recoloured_(std::move(recoloured)),
      instantColour_(std::move(instantColour)),
      alive_(std::make_shared<ChatSenderNames*>(this)) {}

std::optional<QString> ChatSenderNames::name(const QString& account) {
  if (const auto known = known_.constFind(account); known != known_.constEnd()) return *known;
  // While asked, the rows show the stand-in until the answer: an instant name now (which the
  // look-up may itself have put in that cache) would change them unseen.
  if (asked_.contains(account)) return std::nullopt;
  if (instant_)
    if (std::optional<QString> now = instant_(account)) {
      known_.insert(account, *now);
      return now;
    }
  ask(account, false);
  return std::nullopt;
}

std::optional<qint64> ChatSenderNames::colour(const QString& account) {
  if (const auto known = colours_.constFind(account); known != colours_.constEnd()) return *known;
  if (asked_.contains(account)) return std::nullopt;
  if (instantColour_)
    if (std::optional<qint64> now = instantColour_(account)) {
      colours_.insert(account, *now);
      return now;
    }
  // No row shows a stand-in for the account yet: an instant name is kept first, so the rows asking
  // while the colour is looked up show it.
  if (instant_ && !known_.contains(account))
    if (std::optional<QString> now = instant_(account)) known_.insert(account, *now);
  ask(account, false);
  return std::nullopt;
}

void ChatSenderNames::refresh(const QString& account) {
  // Only kept accounts: one never asked is looked up when asked; an answer on its way stands.
  if (known_.contains(account) || colours_.contains(account)) ask(account, true);
}

void ChatSenderNames::refreshAll() {
  QSet<QString> kept(known_.keyBegin(), known_.keyEnd());
  for (auto it = colours_.keyBegin(); it != colours_.keyEnd(); ++it) kept.insert(*it);
  for (const QString& account : kept) ask(account, true);
}

ChatSenderNames::Answer ChatSenderNames::lookup(const QString& account) {
  Answer answer{chatlist::ChatListDisplayNames::lookup(account), std::nullopt};
  if (account.isEmpty() || account.startsWith(kAnonymousPrefix)) {
    answer.colour = 0;
    return answer;
  }
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && account == login) {
    answer.colour = AccountPreferenceManager::instance().getBubbleColor(login);
  } else if (const auto servicer = DNMRIMRetainMessageServicer::forAccount(login)) {
    // Through the servicer, so its cache holds the colour for the rows' instant answers; it keeps
    // only colours of stored rows.
    const qint64 number = servicer->getTextBubbleColorFromAccountName(account);
    if (servicer->cachedTextBubbleColor(account)) answer.colour = number;
  } else if (const ContactPtr contact = Contact::readByAccountName(account)) {
    answer.colour = contact->textBubbleColor.value_or(0);
  }
  return answer;
}

void ChatSenderNames::setLookupForTesting(Lookup lookup) {
  lookupOverride() = std::move(lookup);
}

void ChatSenderNames::ask(const QString& account, bool fresh) {
  if (asked_.contains(account)) return;
  asked_.insert(account);
  ChatSenderFlights::instance().join(account, alive_, fresh);
}

void ChatSenderNames::came(const QHash<QString, Answer>& answers) {
  // What the view showed is asked while the account still counts as asked, so nothing is asked again.
  QHash<QString, QString> before;
  for (auto it = answers.cbegin(); it != answers.cend(); ++it)
    before.insert(it.key(), shown_ ? shown_(it.key()) : QString());
  QHash<QString, qint64> recoloured;
  for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
    known_.insert(it.key(), it->name);
    if (it->colour) {
      if (const auto was = colours_.constFind(it.key()); was == colours_.constEnd() || *was != *it->colour)
        recoloured.insert(it.key(), *it->colour);
      colours_.insert(it.key(), *it->colour);
    }
    asked_.remove(it.key());
  }
  QHash<QString, std::pair<QString, QString>> renamed;
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    const QString now = shown_ ? shown_(it.key()) : it.value();
    if (now != it.value()) renamed.insert(it.key(), {it.value(), now});
  }
  if (!renamed.isEmpty() && renamed_) renamed_(renamed);
  if (!recoloured.isEmpty() && recoloured_) recoloured_(recoloured);
}
