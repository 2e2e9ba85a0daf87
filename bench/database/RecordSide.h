#pragma once
// The record side: the same work through the account database's record API, on the signed-in
// account's write queue and read pool, as the receiver, the chat view and the chat list do it.
#include <QMap>
#include <QString>
#include <QVector>
#include <map>
#include <memory>
#include <vector>

#include "Workload.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"

namespace bench {

// A Chat with every stored property taken from the values.
ChatPtr chatFrom(const MessageValues& m);

// A GroupChat with every stored property taken from the values.
GroupChatPtr groupChatFrom(const MessageValues& m);

// Inserts every room's rows through the record's createWithDB on the write queue, each room's
// rows in transactions of at most `page` rows. The new row ids, in order; false when a
// transaction or an insert failed.
bool insertChats(const MessageSet& set, int page, std::vector<qint64>& ids, QString& error);
bool insertGroupChats(const MessageSet& set, int page, std::vector<qint64>& ids, QString& error);

// Room id (decimal text) -> count, as the record API answers it, turned into numbers.
std::map<qint64, qint64> countsFromRecord(const QMap<QString, int>& counts);

}  // namespace bench
