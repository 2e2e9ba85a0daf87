#include "core/kanban/CardDraft.h"

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace carddraft {

namespace {

// Post drafts share the table, keyed by room; this prefix keeps the two apart.
const QString kRowPrefix = QStringLiteral("kanbanCardDraft:");

const platform::DispatchQueue::Ptr& draftQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Kanban.CardDraft"));
  return queue;
}

std::shared_ptr<database::DatabaseQueue> queueOf(const CardKey& card) {
  if (card.account.isEmpty()) return nullptr;
  return DataBaseManager::instance().getDBQueueWithAccountName(card.account);
}

}  // namespace

QString fieldKey(const QString& type, const QString& todoId) {
  if (type == kTodo && !todoId.isEmpty()) return todoId;
  return type;
}

QString rowKey(const CardKey& card, const QString& field) {
  return kRowPrefix + QString::number(card.kanbanId) + QLatin1Char(':') + QString::number(card.cardId) +
         QLatin1Char(':') + field;
}

bool saveNow(const CardKey& card, const QString& field, const QString& text) {
  const auto queue = queueOf(card);
  bool written = false;
  if (queue) {
    const QString key = rowKey(card, field);
    queue->inDatabase([&](database::Connection& db) {
      written =
          text.isEmpty()
              ? db.executeUpdate(QStringLiteral("DELETE FROM Draft WHERE identify_id = ?"), {key})
              : db.executeUpdate(QStringLiteral("REPLACE INTO Draft (identify_id, value) VALUES(?,?);"), {key, text});
    });
  }
  if (!written) DLogWarn("write draft fail");
  return written;
}

std::optional<QString> readNow(const CardKey& card, const QString& field) {
  const auto queue = queueOf(card);
  std::optional<QString> text;
  if (queue) {
    const QString key = rowKey(card, field);
    queue->inDatabase([&](database::Connection& db) {
      database::ResultSet set =
          db.executeQuery(QStringLiteral("SELECT value FROM Draft WHERE identify_id = ?;"), {key});
      QString found = QStringLiteral("");
      while (set.next()) found = set.stringForColumn(QStringLiteral("value"));
      if (!set.failed()) text = found;
    });
  }
  if (!text) DLogWarn("read draft fail");
  return text;
}

void save(const CardKey& card, const QString& field, const QString& text) {
  draftQueue()->async([card, field, text] { (void)saveNow(card, field, text); });
}

void read(const CardKey& card, const QString& field, std::function<void(const QString& text)> done) {
  draftQueue()->async([card, field, done = std::move(done)] {
    const QString text = readNow(card, field).value_or(QString());
    platform::DispatchQueue::main()->async([done, text] {
      if (done) done(text);
    });
  });
}

}  // namespace carddraft

namespace carddraft {

[[gnu::init_priority(101)]] const QString kTitle = QStringLiteral("title");
[[gnu::init_priority(101)]] const QString kDesc = QStringLiteral("desc");
[[gnu::init_priority(101)]] const QString kComment = QStringLiteral("comment");
[[gnu::init_priority(101)]] const QString kTodo = QStringLiteral("todo");

}  // namespace carddraft
