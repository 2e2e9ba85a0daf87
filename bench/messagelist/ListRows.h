#pragma once
// The list side's rows: what the chat view gives its message list for the records it read
// (row models, bubble items and the message cells that paint them). The harness reads the pages
// with the program's page query and drives the real IMTableView; building the rows is the one
// step left to fill in once the cells and text items are in place.
#include <QList>
#include <QString>
#include <memory>

#include "core/database/records/Chat.h"
#include "ui/chat/IMTableView.h"

namespace bench {

class ListRows : public IMTableViewDataSource {
 public:
  // Puts older records (oldest first) before the rows; answers how many rows it added at the top.
  virtual int prependOlder(const QList<ChatPtr>& oldestFirst) = 0;
};

// The rows for the newest page (oldest first), with their cell kinds registered on the table;
// null while the list side's rows cannot be built yet.
std::unique_ptr<ListRows> buildListRows(IMTableView& table, const QList<ChatPtr>& oldestFirst, const QString& account);

}  // namespace bench
