/*
 * Gives a name at once and the looked-up one later: displayName() answers from cache_ or with the
 * account name itself, startLookup() runs lookup() on a background queue shared by all objects,
 * and deliver() stores the answer back on the main queue and announces it. cache_, pending_ and
 * changeQueued_ have no lock, so they must stay on the main thread; the background block works on
 * copied names.
 */
#include "core/chatlist/ChatListDisplayNames.h"

#include <QPointer>

#include "core/rooms/Announce.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace chatlist {

namespace {

const QString kAnonymousPrefix = QStringLiteral("anonymous");

platform::DispatchQueue::Ptr lookupQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ChatList.DisplayNames"));
  return queue;
}

}  // namespace

ChatListDisplayNames::ChatListDisplayNames(QObject* parent) : QObject(parent) {}

ChatListDisplayNames::~ChatListDisplayNames() = default;

QString ChatListDisplayNames::lookup(const QString& accountName) {
  const QString login = LoginManager::instance().loginAccountName();
  // Asked before every other rule, so an answer here wins even for a null name, the login's own
  // name or an anonymous one.
  if (std::optional<QString> retained = Announce::retainedDisplayName(login, accountName)) return *retained;
  if (accountName.isNull()) return QStringLiteral("");
  if (accountName == login) return LoginManager::instance().loginDisplayName();
  if (accountName.startsWith(kAnonymousPrefix)) return accountName;
  if (ContactPtr contact = Contact::readByAccountName(accountName)) {
    const QString key = contact->searchKey();
    if (!key.isEmpty()) return key;
  }
  return accountName;
}

QString ChatListDisplayNames::displayName(const QString& accountName) {
  if (accountName.isNull()) return QStringLiteral("");
  // Never kept: the name is its own answer.
  if (accountName.startsWith(kAnonymousPrefix)) return accountName;
  auto cached = cache_.constFind(accountName);
  if (cached != cache_.constEnd()) return cached.value();
  startLookup(accountName);
  return accountName;
}

void ChatListDisplayNames::clear() {
  cache_.clear();
}

void ChatListDisplayNames::waitForLookupsForTesting() {
  lookupQueue()->sync([] {});
}

void ChatListDisplayNames::startLookup(const QString& accountName) {
  // A repaint before the answer arrives asks again; pending_ keeps that from queueing a second
  // lookup.
  if (pending_.contains(accountName)) return;
  pending_.insert(accountName);
  QPointer<ChatListDisplayNames> self(this);
  lookupQueue()->async([self, accountName] {
    const QString name = lookup(accountName);
    platform::DispatchQueue::main()->async([self, accountName, name] {
      // The object may have been destroyed during the lookup; the answer is then dropped.
      if (self) self->deliver(accountName, name);
    });
  });
}

void ChatListDisplayNames::deliver(const QString& accountName, const QString& name) {
  pending_.remove(accountName);
  cache_.insert(accountName, name);
  if (changeQueued_) return;
  // One signal for the answers that arrive together.
  changeQueued_ = true;
  QPointer<ChatListDisplayNames> self(this);
  platform::DispatchQueue::main()->async([self] {
    if (!self) return;
    // Reset before the signal, so an answer delivered while a slot runs can queue another one.
    self->changeQueued_ = false;
    Q_EMIT self->namesChanged();
  });
}

}  // namespace chatlist
