/*
 * Turns one JSON log object into a shared entry and decides which event kinds each log shows and
 * when two entries are the same. Parsing fills just the fields taken from the service; the log
 * models set the remaining flags before the text is requested, because displayPayload picks its
 * form from showForCardLog.
 */
#include "core/kanban/BoardActivityLog.h"

#include "core/foundation/DictionaryUtil.h"

BoardActivityLogPtr BoardActivityLog::initWithDict(const QJsonObject& dict) {
  using foundation::integerExistForKey;
  using foundation::stringExistForKey;
  auto log = std::make_shared<BoardActivityLog>();
  log->logId = integerExistForKey(dict, QStringLiteral("id"));
  log->kanbanId = integerExistForKey(dict, QStringLiteral("kanbanId"));
  log->userId = integerExistForKey(dict, QStringLiteral("userId"));
  log->userName = stringExistForKey(dict, QStringLiteral("userName"));
  log->cardId = integerExistForKey(dict, QStringLiteral("cardId"));
  log->cardTitle = stringExistForKey(dict, QStringLiteral("cardTitle"));
  log->boardId = integerExistForKey(dict, QStringLiteral("boardId"));
  log->boardTitle = stringExistForKey(dict, QStringLiteral("boardTitle"));
  log->createTime = integerExistForKey(dict, QStringLiteral("createTime"));
  log->actionType = integerExistForKey(dict, QStringLiteral("actionType"));
  log->actionValue = stringExistForKey(dict, QStringLiteral("actionValue"));
  log->customID = stringExistForKey(dict, QStringLiteral("customId"));
  return log;
}

QString BoardActivityLog::displayPayload() const {
  return showForCardLog ? getCardLogDisplayString() : getKanbanLogDisplayString();
}

const QList<int>& BoardActivityLog::kanbanDisplayLog() {
  // Each kind listed here has a kanban text. A kind added without one would be shown as its bare
  // number, since the text lookup falls back to that.
  static const QList<int> kinds{0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 21, 22, 23, 24, 25, 26};
  return kinds;
}

const QList<int>& BoardActivityLog::cardDisplayLog() {
  static const QList<int> kinds{2, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22, 26};
  return kinds;
}

bool BoardActivityLog::isEqual(const BoardActivityLog& other) const {
  // Both ids must be present: two empty optionals compare equal, which would make unrelated
  // entries without ids replace each other in a merge.
  return logId.has_value() && other.logId.has_value() && *logId == *other.logId;
}
