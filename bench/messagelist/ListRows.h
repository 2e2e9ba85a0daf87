#pragma once
// The list side's rows: what the one-to-one chat view gives its message list for the records it
// read (row models, bubble items and the message cells that paint them), holding at most as many
// rows as the chat view does. The harness reads the pages with the program's page query and
// drives the real IMTableView.
#include <QList>
#include <QString>
#include <memory>

#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/IMTableView.h"

namespace bench {

class ListRows : public IMTableViewDataSource {
 public:
  // Puts older records (oldest first) before the rows and inserts them at the top of the table
  // it was built for; answers how many rows it added.
  virtual int prependOlder(const QList<ChatPtr>& oldestFirst) = 0;
  // Rows let go below the screen so far, as the chat view lets them go past its limit.
  virtual int rowsLetGo() const = 0;
};

// The rows for the newest page (oldest first) of the room's one-to-one chat, with their cell
// kinds registered on the table.
std::unique_ptr<ListRows> buildListRows(IMTableView& table, const QList<ChatPtr>& oldestFirst, const ChatRoomPtr& room,
                                        const QString& account);

}  // namespace bench
