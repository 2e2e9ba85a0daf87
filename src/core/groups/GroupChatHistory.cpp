// GroupChat: pinned messages, text search, the reaction summary, the history export and the
// removal of a group's rows from before a date.
#include <QDateTime>

#include "core/database/records/ChatSearch.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupChatSearchHits.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {
using records::bindValue;

const messagetable::MessageTableStatements kGroupStatements = {
    "SELECT * FROM GroupMessage WHERE group_id=? AND msg_type=? AND show=1 ORDER BY server_time DESC",
    "SELECT * FROM GroupMessage WHERE (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ?) "
    "AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC",
    "SELECT * FROM GroupMessage WHERE group_id = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? "
    "OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, "
    "time DESC",
    "SELECT * FROM GroupMessage WHERE group_id = ? AND owner = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ? OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, "
    "time) DESC, time DESC",
    "SELECT * FROM GroupMessage WHERE group_id = ? AND owner = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ? OR msg_type = ?) AND show = ? ORDER BY IFNULL(server_time, time) DESC, time DESC",
    "SELECT * FROM GroupMessage WHERE group_id=? AND show=1 AND (time >= ? AND time <= ?) ORDER BY IFNULL(server_time, "
    "time)",
    // Only a first date means "from that date on"; an equality test would export almost nothing.
    "SELECT * FROM GroupMessage WHERE group_id=? AND show=1 AND time >= ? ORDER BY IFNULL(server_time, time)",
    "SELECT * FROM GroupMessage WHERE group_id=? AND show=1 ORDER BY IFNULL(server_time, time)",
};

// The kinds as each search statement binds them.
const QList<int> kSearchKinds = {foundation::kTypeText, foundation::kTypeImage, foundation::kTypeFile,
                                 foundation::kTypePostCommented, foundation::kTypeKanbanCardEvent};
const QList<int> kSearchInChatKinds = {foundation::kTypeText, foundation::kTypeImage, foundation::kTypeFile,
                                       foundation::kTypeKanbanCardEvent, foundation::kTypePostCommented};

const char kUpdateFeedbackRecordSQL[] = "UPDATE GroupMessage SET feedback_record = ? WHERE global_id = ?";
const char kUpdateFeedbackRecordFailLog[] = "%@ updateFeedbackRecordWithDB fail - %@ - %@";
const char kSelectBeforeServerTimeSQL[] = "SELECT * FROM GroupMessage WHERE group_id = ? AND server_time < ?";
const char kDeleteBeforeServerTimeSQL[] = "DELETE FROM GroupMessage WHERE group_id = ? AND server_time < ?";
const char kDeleteBeforeServerTimeFailLog[] = "DELETE FROM GroupMessage WHERE groupId %@ server_time < %@  fail";
const char kUploadFileReuseKeyFormat[] = "%d-chatroom#%d";

QString textOrNull(std::optional<qint64> value) {
  return value ? QString::number(*value) : QString();
}

// A date as the log shows one; the bare number when it is no date (the date comes from a notice).
QString dateText(double seconds) {
  const std::optional<qint64> ms = platform::checkedInt64(seconds * 1000.0);
  if (!ms) return QString::number(seconds);
  return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}
}  // namespace

QList<GroupChatPtr> GroupChat::listPinMessageWithGroupID(int groupId) {
  return messagetable::listPinMessages<GroupChat>(kGroupStatements, groupId);
}

std::optional<QList<GroupChatPtr>> GroupChat::listPinMessag() {
  return std::nullopt;
}

// An empty text keeps no row in the literal test, so there is nothing to look for.
QList<GroupChatPtr> GroupChat::searchTextMessage(const QString& text) {
  if (text.isEmpty()) return {};
  return messagetable::searchTextBound<GroupChat>(searchindex::kGroupMessageTable, kGroupStatements.searchAll,
                                                  messagetable::searchArguments(text, kSearchKinds, false), text);
}

messagesearch::Hits messagesearch::searchGroupChatHits(const QString& text, const StopCheck& stop) {
  if (text.isEmpty()) return {};
  return searchHits<GroupChat>(searchindex::kGroupMessageTable, kGroupStatements.searchAll, "group_id",
                               messagetable::searchArguments(text, kSearchKinds, false), text, stop);
}

QList<GroupChatPtr> messagesearch::readGroupChats(const QList<qint64>& ids) {
  return readByIds<GroupChat>(searchindex::kGroupMessageTable, ids);
}

QList<GroupChatPtr> GroupChat::searchTextMessageInChat(const QString& text, int groupId) {
  if (text.isEmpty()) return {};
  QVariantList values{groupId};
  values.append(messagetable::searchArguments(text, kSearchInChatKinds, true));
  return messagetable::searchTextBound<GroupChat>(searchindex::kGroupMessageTable, kGroupStatements.searchInRoom,
                                                  values, text);
}

QList<GroupChatPtr> GroupChat::searchTextMessageInChat(const QString& text, int groupId, const QString& owner) {
  if (text.isEmpty()) return searchTextMessageInChatRoomID(groupId, owner);
  QVariantList values{groupId, bindValue(owner)};
  values.append(messagetable::searchArguments(text, kSearchKinds, true));
  return messagetable::searchTextBound<GroupChat>(searchindex::kGroupMessageTable, kGroupStatements.searchInRoomByOwner,
                                                  values, text);
}

QList<GroupChatPtr> GroupChat::searchTextMessageInChatRoomID(int groupId, const QString& owner) {
  return messagetable::listInRoomByOwner<GroupChat>(kGroupStatements, groupId, owner);
}

bool GroupChat::feedbackHaveValue() const {
  return messagetable::feedbackHaveValue(feedback_record());
}

bool GroupChat::updateFeedbackRecordWithDB(database::Connection& db) {
  const QString record = feedback_record();
  const bool ok = db.executeUpdate(statement(kUpdateFeedbackRecordSQL), {bindValue(record), bindValue(global_id)});
  if (!ok) DLogDebug(kUpdateFeedbackRecordFailLog, className(), textOrNull(global_id), record);
  return ok;
}

QList<GroupChatPtr> GroupChat::fetchAllChatHistoryWithRoomID(int groupId, std::optional<double> firstDate,
                                                             std::optional<double> secondDate) {
  return messagetable::fetchHistory<GroupChat>(kGroupStatements, groupId, firstDate, secondDate);
}

QString GroupChat::uploadFileReuseKey() const {
  if (!chatId() || !groupID()) return QString("");
  return platform::stringWithFormat(kUploadFileReuseKeyFormat, static_cast<int>(*chatId()), *groupID());
}

void GroupChat::deleteGroupMessageBeforeServerTime(double date, int groupId) {
  records::inWriteQueue([&](database::Connection& db) { deleteGroupMessageBeforeServerTime(date, groupId, db); });
}

void GroupChat::deleteGroupMessageBeforeServerTime(double date, int groupId, database::Connection& db) {
  // Once the rows are gone nothing names their files: those go first.
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectBeforeServerTimeSQL), {groupId, date});
  for (const GroupChatPtr& row : records::readAll<GroupChat>(rs)) row->deleteFileWithDB(db);
  if (!db.executeUpdate(QString::fromLatin1(kDeleteBeforeServerTimeSQL), {groupId, date}))
    DLogDebug(kDeleteBeforeServerTimeFailLog, groupId, dateText(date));
}
