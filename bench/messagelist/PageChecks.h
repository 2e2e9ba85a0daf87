#pragma once
// The check that the record API's page (oldest first, the statement's rows turned round) and the
// bare side's (newest first, as read) hold the same messages: ids, senders and texts.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "BareMessageList.h"

namespace bench {

template <typename Record>
bool pageAgrees(const QList<std::shared_ptr<Record>>& program, const std::vector<BarePageRow>& rows, int offset,
                QString& problem) {
  if (program.size() != static_cast<qsizetype>(rows.size()) || rows.empty()) {
    problem = QStringLiteral("the page at %1: the program read %2 rows, the bare side %3")
                  .arg(offset)
                  .arg(program.size())
                  .arg(rows.size());
    return false;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::shared_ptr<Record>& chat = program[program.size() - 1 - static_cast<qsizetype>(i)];
    const QString text = chat->txtDict() ? chat->txtDict()->value(QStringLiteral("msg")).toString() : QString();
    if (!chat->chatId() || *chat->chatId() != rows[i].id || text != rows[i].text || chat->sender != rows[i].owner) {
      problem = QStringLiteral("the page at %1 differs at row %2: program %3 from %4 \"%5\", bare %6 from %7 \"%8\"")
                    .arg(offset)
                    .arg(i)
                    .arg(chat->chatId().value_or(-1))
                    .arg(chat->sender, text)
                    .arg(rows[i].id)
                    .arg(rows[i].owner, rows[i].text);
      return false;
    }
  }
  return true;
}

}  // namespace bench
