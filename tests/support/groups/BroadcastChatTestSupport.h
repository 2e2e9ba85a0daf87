#pragma once
// Fixture of the broadcast message tests: the message-record fixture (signed-in account, media
// folder, fake hub) with stored messages of broadcast list 5.
#include <QString>
#include <memory>

#include "ChatTestSupport.h"
#include "GroupTestSupport.h"
#include "core/database/ResultSet.h"
#include "core/groups/BroadcastChat.h"

namespace broadcasttest {

using grouptest::networkNow;

// An unsaved message of list 5 as the send path writes it (own, from this device, read).
inline BroadcastChatPtr message(int kind, const QString& payload, std::optional<int> status = 2) {
  return grouptest::ownMessage<BroadcastChat>(5, kind, payload, status);
}

class BroadcastChatTest : public chattest::ChatTest {
 protected:
  BroadcastChatPtr stored(int kind, const QString& payload, int sendStatus = 2) {
    BroadcastChatPtr chat = message(kind, payload, sendStatus);
    chat->sender = accountName;
    EXPECT_TRUE(chat->create());
    return chat;
  }
  // The row as it is now, hidden or not.
  static BroadcastChatPtr reread(const BroadcastChat& chat) { return BroadcastChat::readEvenHide(chat.chatId()); }
  // One value of a row of the account's database.
  QVariant value(const QString& sql, const QVariantList& args = {}) {
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  int rows(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};

}  // namespace broadcasttest
