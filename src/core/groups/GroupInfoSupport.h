#pragma once
// Pieces the group record's source files share: row readers, reload flags, the notification,
// and the reads of the group's messages that the rows are filled with.
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/groups/GroupInfo.h"

namespace groupinfo {

inline constexpr char kReadByIdSQL[] = "SELECT * FROM GroupInfo WHERE id=?";

QString text(const database::ResultSet& rs, const char* column);
qint64 number(const database::ResultSet& rs, const char* column);
qint32 number32(const database::ResultSet& rs, const char* column);
bool flag(const database::ResultSet& rs, const char* column);
std::optional<double> date(const database::ResultSet& rs, const char* column);
QVariant bindFlag(bool value);

// Reload flags of the database manager: all three (chat list, contacts, favourites) or one.
void setAllReloadFlags();
void setChatListFlag();
void setContactFlag();
void setFavoriteFlag();
// "kConatctDataUpdate", no object and no user information, on the calling thread.
void postContactDataUpdate();
QString avatarCacheKey(std::optional<qint64> groupId);

// A message's instant: its server time, else its local time.
std::optional<double> messageInstant(const GroupChat& chat);

// --- Reads of the group's messages ---
// The shown message with that row id, or nullptr.
GroupChatPtr readShownMessage(qint64 chatId, database::Connection& db);
// The group's newest shown message, or nullptr.
GroupChatPtr latestMessage(GroupInfo& group, database::Connection& db);
// Unread group messages of the group (-1 when the count cannot be read).
qint64 unreadCount(const GroupInfo& group, database::Connection& db);
// Unread group messages plus unread album items of the group.
qint64 unreadCountWithAlbums(const GroupInfo& group, database::Connection& db);
// Group id as decimal text -> unread messages plus album items, for every group.
QHash<QString, qint64> unreadMap(database::Connection& db);
bool haveExpiredMessages(GroupInfo& group, database::Connection& db);
// Hides every message of the group.
void hideMessagesOfGroup(qint64 groupId);
void hideMessagesOfGroup(qint64 groupId, database::Connection& db);

// lastMessage from last_msg_id; when that names no shown message of this group, the group's
// newest message instead, its id taken into lastReceiveMessageId (and, with repair, written
// back later in the write queue). lastUpdateTime follows the last message.
void fillLastMessage(GroupInfo& group, database::Connection& db, bool repair);

}  // namespace groupinfo
