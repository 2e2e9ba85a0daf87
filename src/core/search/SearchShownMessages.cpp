#include "core/search/SearchShownMessages.h"

#include <QSet>
#include <utility>

#include "core/database/records/MessageProtocol.h"
#include "core/search/GlobalSearchModel.h"
#include "platform/DispatchQueue.h"

namespace globalsearch {

namespace {
using Key = std::pair<bool, qint64>;
}  // namespace

struct ShownMessages::State : std::enable_shared_from_this<State> {
  struct Entry {
    Record record;
    quint64 generation = 0;  // the answer it was read for
  };
  std::function<void()> arrived;
  std::shared_ptr<platform::DispatchQueue> queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Search.Shown"));
  QHash<Key, Entry> kept;
  QList<Key> order;  // kept keys, the least recently read first
  QSet<Key> asked;   // to read, or being read, for the current generation
  QList<Key> toRead;
  QHash<Key, QList<std::function<void(const Record&)>>> waiting;
  quint64 generation = 1;
  bool readScheduled = false;

  bool fresh(const Key& key) const {
    const auto it = kept.constFind(key);
    return it != kept.constEnd() && it->generation == generation;
  }

  void ask(const Key& key) {
    if (asked.contains(key)) return;
    asked.insert(key);
    toRead.append(key);
    if (readScheduled) return;
    readScheduled = true;
    std::weak_ptr<State> weak = weak_from_this();
    // Every row painted in this event asks first: one read for all of them.
    platform::DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock()) self->startRead();
    });
  }

  void startRead() {
    readScheduled = false;
    QList<qint64> groupIds;
    QList<qint64> chatIds;
    for (const Key& key : std::as_const(toRead)) (key.first ? groupIds : chatIds).append(key.second);
    const QList<Key> keys = std::exchange(toRead, {});
    if (keys.isEmpty()) return;
    std::weak_ptr<State> weak = weak_from_this();
    const quint64 readFor = generation;
    queue->async([weak, keys, groupIds, chatIds, readFor] {
      auto records = std::make_shared<QHash<Key, Record>>();
      for (const Record& record : readMessages(true, groupIds))
        if (record->chatId()) records->insert({true, *record->chatId()}, record);
      for (const Record& record : readMessages(false, chatIds))
        if (record->chatId()) records->insert({false, *record->chatId()}, record);
      platform::DispatchQueue::main()->async([weak, keys, records, readFor] {
        if (auto self = weak.lock()) self->take(keys, *records, readFor);
      });
    });
  }

  void take(const QList<Key>& keys, const QHash<Key, Record>& records, quint64 readFor) {
    // Read for an earlier answer: what is still shown has been asked for again.
    if (readFor != generation) return;
    for (const Key& key : keys) {
      asked.remove(key);
      const Record record = records.value(key);
      order.removeOne(key);
      order.append(key);
      kept.insert(key, {record, readFor});
      for (const auto& done : waiting.take(key)) done(record);
    }
    while (order.size() > kLimit) kept.remove(order.takeFirst());
    if (arrived) arrived();
  }
};

ShownMessages::ShownMessages(std::function<void()> arrived) : state_(std::make_shared<State>()) {
  state_->arrived = std::move(arrived);
}

ShownMessages::~ShownMessages() = default;

ShownMessages::Record ShownMessages::find(bool group, qint64 id) {
  const Key key{group, id};
  if (!state_->fresh(key)) state_->ask(key);
  const auto it = state_->kept.constFind(key);
  return it == state_->kept.constEnd() ? nullptr : it->record;
}

void ShownMessages::with(bool group, qint64 id, std::function<void(const Record&)> done) {
  const Key key{group, id};
  if (state_->fresh(key)) {
    done(state_->kept.value(key).record);
    return;
  }
  state_->waiting[key].append(std::move(done));
  state_->ask(key);
}

void ShownMessages::markStale() {
  ++state_->generation;
  // What was asked for an earlier answer is asked again; its waiters still get the new read.
  state_->asked.clear();
  state_->toRead.clear();
  for (auto it = state_->waiting.cbegin(); it != state_->waiting.cend(); ++it) state_->ask(it.key());
}

void ShownMessages::clear() {
  // A read under way comes back for this generation no more.
  ++state_->generation;
  state_->kept.clear();
  state_->order.clear();
  state_->asked.clear();
  state_->toRead.clear();
  state_->waiting.clear();
}

qsizetype ShownMessages::size() const {
  return state_->kept.size();
}

}  // namespace globalsearch
