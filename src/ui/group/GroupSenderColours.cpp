#include "ui/group/GroupSenderColours.h"

#include "core/database/records/RecordSupport.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

GroupSenderColours::Read& readOverride() {
  static GroupSenderColours::Read read;
  return read;
}

}  // namespace

GroupSenderColours::GroupSenderColours(Arrived arrived)
    : arrived_(std::move(arrived)), alive_(std::make_shared<GroupSenderColours*>(this)) {}

QHash<QString, qint64> GroupSenderColours::readFromPool(const QStringList& accounts) {
  return records::fromReadPool<QHash<QString, qint64>>([&](database::Connection& db) {
    QHash<QString, qint64> colours;
    for (const QString& account : accounts) {
      const ContactPtr contact = Contact::readByAccountName(account, db);
      colours.insert(account, contact ? contact->textBubbleColor.value_or(0) : 0);
    }
    return colours;
  });
}

void GroupSenderColours::setReadForTesting(Read read) {
  readOverride() = std::move(read);
}

std::optional<qint64> GroupSenderColours::colour(const QString& account) {
  if (account.isEmpty()) return 0;
  if (const auto known = known_.constFind(account); known != known_.constEnd()) return *known;
  if (asked_.contains(account)) return std::nullopt;
  asked_.insert(account);
  queued_.append(account);
  // The senders of a whole page are asked in one pass; they are read together after it.
  if (queued_.size() == 1) {
    std::weak_ptr<GroupSenderColours*> alive = alive_;
    platform::DispatchQueue::main()->async([alive] {
      if (const auto self = alive.lock()) (*self)->readQueued();
    });
  }
  return std::nullopt;
}

void GroupSenderColours::readQueued() {
  const QStringList asked = std::exchange(queued_, {});
  if (asked.isEmpty()) return;
  const Read read = readOverride() ? readOverride() : Read(&GroupSenderColours::readFromPool);
  std::weak_ptr<GroupSenderColours*> alive = alive_;
  platform::DispatchQueue::global()->async([alive, asked, read] {
    auto colours = std::make_shared<QHash<QString, qint64>>(read(asked));
    platform::DispatchQueue::main()->async([alive, asked, colours] {
      if (const auto self = alive.lock()) (*self)->came(asked, *colours);
    });
  });
}

void GroupSenderColours::came(const QStringList& asked, const QHash<QString, qint64>& colours) {
  for (const QString& account : asked) asked_.remove(account);
  // An account the read did not answer (no store open) is asked again by the next row.
  for (auto it = colours.cbegin(); it != colours.cend(); ++it) known_.insert(it.key(), it.value());
  if (arrived_ && !colours.isEmpty()) arrived_(colours);
}
